#pragma once

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

// A peer on 127.0.0.1 that accepts every connection and never sends a byte (a hung server): an HTTPS
// client waits in its TLS handshake. Connections stay open until the peer is destroyed.
class SilentPeer {
public:
    // port 0 takes any free port.
    explicit SilentPeer(int port = 0);
    ~SilentPeer();
    SilentPeer(const SilentPeer&) = delete;
    SilentPeer& operator=(const SilentPeer&) = delete;

    bool listening() const { return m_port > 0; }
    int port() const { return m_port; }
    QString address() const; // "https://127.0.0.1:<port>/"
    int accepted() const { return m_accepted; }

private:
    void acceptAll();

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::vector<int> m_clients;
    std::thread m_thread;
};
