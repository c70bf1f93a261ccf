#include "workspace/checkthread.h"

#include "platform/spapplication.h"
#include "workspace/frmmain.h"

#include <QCoreApplication>

std::mutex& mainWindowLock() {
    static std::mutex lock;
    return lock;
}

void CheckThread::launch() {
    auto* thread = new CheckThread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void CheckThread::run() {
    try {
        TSPApplication::probe();
    } catch (...) {
        const std::lock_guard<std::mutex> guard(mainWindowLock());
        if (frmMain)
            QCoreApplication::postEvent(frmMain, new CheckSigEvent(kCheckSigFailed, -1));
    }
}
