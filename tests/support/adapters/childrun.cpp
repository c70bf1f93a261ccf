/*
 * Runs work in a forked child and sends its result back over a socket pair. After sending, the
 * child shuts down its write side, so the parent's read loop ends and the constructor returns with
 * the full result. The child then blocks until end() sends one byte, and exits with _exit. Its
 * exit status is 0 only if both the send and the release succeeded.
 */
#include "tests/support/adapters/childrun.h"

#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

ChildRun::ChildRun(const std::function<QByteArray()>& work) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // In the child, a thrown exception ends it at once with status 1.
    m_pid = ::fork();
    if (m_pid == 0) {
        QByteArray said;
        try {
            said = work();
        } catch (...) {
            ::_exit(1); // never back into the test's own code
        }
        const bool told = ::send(ends[1], said.constData(), size_t(said.size()), MSG_NOSIGNAL) == said.size();
        // The end of the result even where a later child holds a copy of this end.
        ::shutdown(ends[1], SHUT_WR);
        char byte = 0;
        // Holds the child here, keeping whatever work made, until end() sends its byte.
        const bool released = ::recv(ends[1], &byte, 1, 0) == 1;
        ::_exit(told && released ? 0 : 1);
    }
    ::close(ends[1]);
    if (m_pid < 0) {
        ::close(ends[0]);
        return;
    }
    m_channel = ends[0];
    char buffer[4096];
    for (ssize_t n; (n = ::recv(m_channel, buffer, sizeof buffer, 0)) > 0;)
        m_result.append(buffer, n);
}

ChildRun::~ChildRun() {
    end();
}

void ChildRun::end() {
    if (m_channel >= 0) {
        const char byte = 1;
        // If the byte cannot be sent, the child is killed so that waitpid cannot hang.
        if (::send(m_channel, &byte, 1, MSG_NOSIGNAL) != 1)
            ::kill(m_pid, SIGKILL);
        ::close(m_channel);
        m_channel = -1;
    }
    if (m_pid > 0) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}
