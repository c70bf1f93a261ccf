#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <functional>

// Drives a modal window that the code under test opens itself: the first window of class W shown
// from now on gets `action` once its modal loop runs (a queued call, no timer). `atShow`, when given,
// runs at once as the window is shown: on a busy machine a timer the window started before showing
// itself may fire before the queued call, so what a test observes of the window is taken here.
template <class W> void whenShown(std::function<void(W*)> action, std::function<void(W*)> atShow = {}) {
    class Watcher : public QObject {
    public:
        Watcher(std::function<void(W*)> a, std::function<void(W*)> s)
            : m_action(std::move(a)), m_atShow(std::move(s)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                if (W* window = qobject_cast<W*>(watched)) {
                    if (m_atShow)
                        m_atShow(window);
                    QPointer<W> guard(window);
                    auto action = m_action;
                    QMetaObject::invokeMethod(
                        window,
                        [guard, action] {
                            if (guard)
                                action(guard.data());
                        },
                        Qt::QueuedConnection);
                    qApp->removeEventFilter(this);
                    deleteLater();
                }
            }
            return false;
        }

    private:
        std::function<void(W*)> m_action;
        std::function<void(W*)> m_atShow;
    };
    qApp->installEventFilter(new Watcher(std::move(action), std::move(atShow)));
}
