#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

class TestCertificates;

// One request as a stand-in server received it.
struct RecordedRequest {
    QString method;
    QString target; // path and query exactly as sent
    QString path;
    QByteArray body;
    httplib::Headers headers;

    bool hasHeader(const char* name) const { return headers.find(name) != headers.end(); }
    QString header(const char* name) const;
};

// An HTTPS server on 127.0.0.1 running on its own thread, for the stand-ins of the signing platform
// and the signing agent. Subclasses answer in handle(); an override set by a test answers first.
class StubServer {
public:
    // Returns true when it has answered the request.
    using Override = std::function<bool(const httplib::Request&, httplib::Response&)>;

    StubServer(const TestCertificates& certificates, int port);
    virtual ~StubServer();
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;

    // How long a stand-in on a fixed port waits for it while another process holds it (the tests of
    // another build on a busy machine); set before the stand-ins are made. Zero: it gives up at once.
    static void setFixedPortPatience(std::chrono::seconds patience);

    bool listening() const { return m_port > 0; }
    // Why it does not listen, in words; empty while it listens.
    QString startFailure() const { return m_startFailure; }
    int port() const { return m_port; }
    QString address() const; // "https://127.0.0.1:<port>/"

    void setOverride(Override answer);
    QList<RecordedRequest> requests() const;
    void clearRequests();

protected:
    virtual void handle(const httplib::Request& request, httplib::Response& response) = 0;
    // Subclasses call start() at the end of their constructor and stop() first in their destructor.
    void start();
    void stop();
    mutable std::mutex m_mutex;

private:
    void dispatch(const httplib::Request& request, httplib::Response& response);
    bool bindFixedPort();

    httplib::SSLServer m_server;
    int m_requestedPort;
    int m_port = 0;
    QString m_startFailure;
    std::thread m_thread;
    Override m_override;
    QList<RecordedRequest> m_requests;
};
