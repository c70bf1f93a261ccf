#pragma once

#include <QEvent>
#include <QThread>
#include <mutex>

// The message the viewer probe posts to the main window (window message 2124, WM_USER + 1100).
constexpr int WM_CHECKSIG = 2124;
// wParam of the message: creating the viewer control failed.
constexpr qintptr kCheckSigFailed = 98;

class CheckSigEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 1100);
    CheckSigEvent(qintptr wParam, qintptr lParam) : QEvent(kType), WParam(wParam), LParam(lParam) {}
    qintptr WParam;
    qintptr LParam;
};

// Creates the viewer control's engine once, off screen, and reports to the main window when that
// fails (the electronic seal is not installed). Nothing waits for it; it deletes itself when done.
class CheckThread : public QThread {
    Q_OBJECT
public:
    // Starts a new probe.
    static void launch();
    // Probes launched and not yet ended (a failed probe has posted its message by then).
    static int running();

protected:
    void run() override;
};

// Guards the main window pointer between the probe thread and the window's destruction.
std::mutex& mainWindowLock();
