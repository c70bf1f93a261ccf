/*
 * Runs the viewer probe on its own thread. launch counts the probe in probesRunning and starts it.
 * run calls TSPApplication::probe and, on any exception, posts a failure event to frmMain while
 * holding mainWindowLock. It then lowers the count.
 */
#include "workspace/checkthread.h"

#include "platform/spapplication.h"
#include "workspace/frmmain.h"

#include <QCoreApplication>
#include <atomic>

namespace {
std::atomic<int> probesRunning{0};
}

std::mutex& mainWindowLock() {
    static std::mutex lock;
    return lock;
}

void CheckThread::launch() {
    auto* thread = new CheckThread;
    ++probesRunning;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

int CheckThread::running() {
    return probesRunning;
}

void CheckThread::run() {
    try {
        TSPApplication::probe();
    } catch (...) {
        const std::lock_guard<std::mutex> guard(mainWindowLock());
        if (frmMain)
            QCoreApplication::postEvent(frmMain, new CheckSigEvent(kCheckSigFailed, -1));
    }
    // The count drops only after any failure event has been posted, so running() at zero means no
    // failure message is still to come.
    --probesRunning;
}
