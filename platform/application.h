#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is caught here: its text is
// shown in a message box and the program goes on, as the platform's default error handler does.
// Signal connections catch their handlers' errors themselves (platform/guarded.h); this is the
// last net for event handlers.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error's text the way the default handler does.
    static void showError(const QString& message);
    // Shows the error being handled; call only inside a catch block.
    static void showCurrentError();

    // The data module asks for termination during start-up; start-up still runs its remaining
    // steps and the windows it shows close as cancelled.
    static void requestTerminate();
    static bool terminateRequested();
    static void resetTerminateRequest();
};
