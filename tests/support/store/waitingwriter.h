#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <chrono>
#include <sqlite3.h>
#include <thread>

// Waits until a connection that commits to the database waits for the readers' locks to go: it then
// holds SQLite's pending lock, which refuses a new reader at once. True when that came within
// timeoutMs. Lets a test release a lock only once a write has met it.
inline bool writerIsWaiting(const QString& dbPath, int timeoutMs) {
    sqlite3* probe = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &probe, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(probe);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    bool waiting = false;
    while (!waiting && clock.elapsed() < timeoutMs) {
        const int rc = sqlite3_exec(probe, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        waiting = (rc & 0xFF) == SQLITE_BUSY;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sqlite3_close(probe);
    return waiting;
}
