#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <functional>

// Drives a modal window that the code under test opens itself: the first window of class W shown
// from now on gets `action` once its modal loop runs (a queued call, no timer).
template <class W> void whenShown(std::function<void(W*)> action) {
    class Watcher : public QObject {
    public:
        explicit Watcher(std::function<void(W*)> a) : m_action(std::move(a)) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                if (W* window = qobject_cast<W*>(watched)) {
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
    };
    qApp->installEventFilter(new Watcher(std::move(action)));
}
