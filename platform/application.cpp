/*
 * Catches exceptions that escape event dispatch, shows their text in an error message box, and
 * keeps a process-wide termination flag. notify hands each event to QApplication and sends any
 * std::exception to showCurrentError. That method rethrows the exception in flight and picks a
 * message by its type.
 */
#include "platform/application.h"

#include "adapters/apperror.h"
#include "platform/dialogs.h"

#include <atomic>
#include <new>

namespace {
// Atomic, so any thread can set or read the flag without a data race.
std::atomic_bool g_terminate{false};
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        showCurrentError();
    }
    // After an error has been shown, the event is reported as not handled.
    return false;
}

void Application::showCurrentError() {
    try {
        // Rethrowing the current exception lets the clauses below sort it by type; AppError comes
        // first so that its own message is shown instead of a generic what() text.
        throw;
    } catch (const AppError& e) {
        showError(e.message());
    } catch (const std::bad_alloc&) {
        showError(QStringLiteral("内存不足，操作未能完成（std::bad_alloc）"));
    } catch (const std::exception& e) {
        showError(QStringLiteral("操作未能完成（") + QString::fromUtf8(e.what()) + QStringLiteral("）"));
    }
}

void Application::showError(const QString& message) {
    Dialogs::instance().message(nullptr, message, QString(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok);
}

void Application::requestTerminate() {
    g_terminate = true;
}
bool Application::terminateRequested() {
    return g_terminate;
}
void Application::resetTerminateRequest() {
    g_terminate = false;
}
