#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds a stand-in's answer until the test opens the gate (at the latest after a minute), so a peer
// stays silent for as long as the test measures, however slow the machine.
class PeerGate {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        m_opened.wait_for(lock, std::chrono::minutes(1), [this] { return m_open; });
    }
    bool isOpen() {
        std::lock_guard lock(m_mutex);
        return m_open;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};
