#include "tests/support/adapters/stubserver.h"

#include "tests/support/adapters/brokenpipe.h"
#include "tests/support/adapters/testcerts.h"

#include <QDir>

#include <chrono>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

QString RecordedRequest::header(const char* name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? QString() : QString::fromStdString(it->second);
}

StubServer::StubServer(const TestCertificates& certificates, int port)
    : m_server(certificates.serverCertFile().toLocal8Bit().constData(),
               certificates.serverKeyFile().toLocal8Bit().constData()),
      m_requestedPort(port) {
    ignoreBrokenPipes();
    const auto route = [this](const httplib::Request& request, httplib::Response& response) {
        dispatch(request, response);
    };
    m_server.Get("(.*)", route);
    m_server.Post("(.*)", route);
    // The library's default adds SO_REUSEPORT, with which a second test run on this machine would bind
    // the agent's fixed port as well and the kernel would share the connections between the two.
    m_server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

StubServer::~StubServer() {
    stop();
}

void StubServer::start() {
    if (!m_server.is_valid()) {
        m_startFailure = QStringLiteral("the server certificate or key cannot be loaded");
        return;
    }
    if (m_requestedPort == 0) {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            m_startFailure = QStringLiteral("no free port on 127.0.0.1");
    } else if (bindFixedPort()) {
        m_port = m_requestedPort;
    }
    if (m_port <= 0) {
        m_port = 0;
        return;
    }
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only ends a server that is already running.
    for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {

// The port may be held for minutes by the tests of other builds on a busy machine; the wait stays
// below the test's own time limit.
std::chrono::seconds fixedPortPatience{500};

QString lockPath(int port) {
    return QDir::temp().filePath(QStringLiteral("velmorant-test-port-%1.lock").arg(port));
}

// The machine-wide lock of a fixed port, taken by the first stand-in of this process that binds it
// and held until the process ends: a test of another build on this machine then waits for the whole
// run, instead of taking the port between two stand-ins of this one (a test that restarts its agent).
bool holdPortLock(int port, std::chrono::steady_clock::time_point deadline) {
    static std::set<int> held;
    if (held.count(port))
        return true;
    const QByteArray path = lockPath(port).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return true; // no lock to be had: the bind below still keeps the port exclusive
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    held.insert(port); // the descriptor stays open: the lock ends with the process
    return true;
}

} // namespace

void StubServer::setFixedPortPatience(std::chrono::seconds patience) {
    fixedPortPatience = patience;
}

bool StubServer::bindFixedPort() {
    const auto deadline = std::chrono::steady_clock::now() + fixedPortPatience;
    if (!holdPortLock(m_requestedPort, deadline)) {
        m_startFailure =
            QStringLiteral("port %1 is held by a test run or another demo on this machine (lock %2)")
                .arg(m_requestedPort)
                .arg(lockPath(m_requestedPort));
        return false;
    }
    while (!m_server.bind_to_port("127.0.0.1", m_requestedPort)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            m_startFailure =
                QStringLiteral("port %1 on 127.0.0.1 is in use by another program").arg(m_requestedPort);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

void StubServer::stop() {
    if (m_thread.joinable()) {
        m_server.stop();
        m_thread.join();
    }
}

QString StubServer::address() const {
    return QStringLiteral("https://127.0.0.1:%1/").arg(m_port);
}

void StubServer::setOverride(Override answer) {
    std::lock_guard lock(m_mutex);
    m_override = std::move(answer);
}

QList<RecordedRequest> StubServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void StubServer::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void StubServer::dispatch(const httplib::Request& request, httplib::Response& response) {
    Override answer;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append({QString::fromStdString(request.method), QString::fromStdString(request.target),
                           QString::fromStdString(request.path), QByteArray::fromStdString(request.body),
                           request.headers});
        answer = m_override;
    }
    if (answer && answer(request, response))
        return;
    handle(request, response);
}
