/*
 * Runs a loopback TCP listener whose thread accepts connections and keeps them without ever
 * reading or writing. The sockets stay open until the destructor joins the thread and closes them
 * all.
 */
#include "tests/support/adapters/silentpeer.h"

#include "tests/support/adapters/brokenpipe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// If any setup step fails, m_port stays 0 and no thread starts, so listening() reports false.
SilentPeer::SilentPeer(int port) {
    ignoreBrokenPipes();
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return;
    int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    // getsockname reads back the port the kernel picked when port is 0.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { acceptAll(); });
}

// Shutting down the listener wakes the blocked accept with an error, so acceptAll returns and join
// can finish. Only then are the client sockets closed, because the thread is the only writer of
// m_clients.
SilentPeer::~SilentPeer() {
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    for (const int client : m_clients)
        ::close(client);
    if (m_listener >= 0)
        ::close(m_listener);
}

QString SilentPeer::address() const {
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_port);
}

// Stops at the first accept error, which includes the shutdown done by the destructor.
void SilentPeer::acceptAll() {
    for (;;) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        m_clients.push_back(client);
        ++m_accepted;
    }
}
