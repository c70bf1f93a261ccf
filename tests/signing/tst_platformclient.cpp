#include "adapters/apperror.h"
#include "adapters/jsontext.h"
#include "signing/platformclient.h"
#include "signing/webinterparam.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/peergate.h"
#include "tests/support/adapters/silentpeer.h"
#include "tests/support/adapters/testcerts.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/signing/signingstandins.h"
#include "tests/support/store/programfixture.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Room above a time-out for a loaded machine: a request must end, not end quickly.
constexpr qint64 kSlackMs = 30000;

// Accepts one plain HTTP connection on 127.0.0.1 and keeps the request bytes exactly as sent.
class RawRequestCapture {
public:
    // Binds to port 0 on the loopback address (the zeroed sockaddr leaves sin_port 0), so the
    // kernel picks a free port; getsockname reads that port back. The serving thread starts last,
    // once the socket is listening and m_port is set, so address() is usable as soon as the object
    // exists.
    RawRequestCapture() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The same length serves bind, and getsockname then updates it in place.
        socklen_t length = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        // sin_port is in network byte order; ntohs turns it into the number used in the address.
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serveOne(); });
    }
    // Shutting down the listener wakes an accept that is still waiting; it returns a negative
    // value, serveOne returns, and the join cannot hang when no client ever connected.
    ~RawRequestCapture() {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    // Plain http with a final slash, so callers append paths such as "v3/bid-sign/loginTasks"
    // directly.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Joining first means the serving thread has finished writing m_request before it is read. A
    // second call finds the thread no longer joinable and returns the same bytes.
    QByteArray request() {
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }
    // Stops listening; what arrived until then (nothing when no client came).
    QByteArray closeUnanswered() {
        ::shutdown(m_listener, SHUT_RDWR);
        // After the shutdown no client can arrive, so the result is empty unless a request came in
        // earlier.
        return request();
    }

private:
    // Reads until the blank line that ends the header block, then answers with a fixed 200 and the
    // 10-byte body {"code":0}. The whole buffer is searched after each recv, so a terminator split
    // across two reads is still found. A client that closes early (n of 0) or an error ends the
    // loop with whatever has arrived; body bytes that came in the same read are kept too.
    void serveOne() {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        char buffer[4096];
        while (!m_request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            m_request.append(buffer, n);
        }
        // sizeof reply - 1 leaves out the terminating NUL. MSG_NOSIGNAL makes a write to a client
        // that has gone fail instead of raising SIGPIPE.
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n{\"code\":0}";
        ::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
        ::close(client);
    }

    // Stays -1 until the constructor opens the socket.
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    // Written only by the serving thread; read only after that thread has been joined.
    QByteArray m_request;
};

bool answerWith(httplib::Response& response, int status, const std::string& body,
                const std::string& type = "application/json") {
    response.status = status;
    response.set_content(body, type.c_str());
    return true;
}

} // namespace

class TestPlatformClient : public QObject {
    Q_OBJECT

    ProgramFixture m_program; // one program folder: its log gathers every test
    SigningStandIns m_standIns{SigningStandIns::Serving::Platform};

    // platformBaseAddress trims the site and ends it with exactly one slash, so paths are appended
    // without a leading slash.
    QString base() const { return platformBaseAddress(rWebInterParam.WebSite); }

    // One GET through RequestData to a path that the test's override answers.
    void requestProbe(QString* code, QString* sMsg, JsonText* reply = nullptr) {
        JsonText parsed;
        QByteArray stream;
        RequestData(false, base() + QStringLiteral("probe"), QString(), *code, *sMsg, parsed, stream);
        if (reply)
            *reply = parsed;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_standIns.listening()); }

    void init() { m_standIns.reset(1); }

    // Section and key names in other letter cases ("service", "site", "APPID") are still read, and
    // values lose surrounding blanks and tabs, including a CRLF line end. CAFile's backslash path
    // resolves inside the program folder to Cert/ca.pem. Loading also leaves AppToken empty.
    void readsServiceSectionTrimmed() {
        m_program.writeFile(QStringLiteral("Velmorant.ini"),
                            "[service]\r\nsite =  https://sign.example/api  \r\nAPPID= id-1 \r\n"
                            "AppSecret=\t秘密 \r\nCAFile=Cert\\ca.pem\r\n");
        loadWebInterParam(m_program.file(QStringLiteral("Velmorant.ini")));
        QCOMPARE(rWebInterParam.WebSite, QStringLiteral("https://sign.example/api"));
        QCOMPARE(rWebInterParam.AuthID, QStringLiteral("id-1"));
        QCOMPARE(rWebInterParam.AuthSecret, QStringLiteral("秘密"));
        QCOMPARE(rWebInterParam.AppToken, QString());
        QCOMPARE(extraCaFilePath(), m_program.file(QStringLiteral("Cert/ca.pem")));

        // A missing file empties the settings instead of keeping those loaded before.
        loadWebInterParam(m_program.file(QStringLiteral("missing.ini")));
        QVERIFY(rWebInterParam.WebSite.isEmpty() && rWebInterParam.AuthID.isEmpty() &&
                rWebInterParam.AuthSecret.isEmpty() && rWebInterParam.CAFile.isEmpty());
    }

    // The file gives seconds and the client keeps milliseconds: RequestTimeout=45 becomes 45000.
    // The defaults are 10 s to connect, 30 s per request and 3600 s for the agent. A value that is
    // not a whole number, is zero or negative, or exceeds a day (86401 s) falls back to its
    // default. A key left out, such as AgentTimeout in the last row, also keeps the default.
    void readsTimeouts_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<int>("connectMs");
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<int>("agentMs");
        QTest::newRow("defaults") << QByteArray() << 10000 << 30000 << 3600000;
        QTest::newRow("seconds") << QByteArray(
                                        "connecttimeout= 5 \r\nRequestTimeout=45\r\nAgentTimeout=7200\r\n")
                                 << 5000 << 45000 << 7200000;
        QTest::newRow("no number, none, past a day")
            << QByteArray("ConnectTimeout=abc\r\nRequestTimeout=0\r\nAgentTimeout=86401\r\n") << 10000
            << 30000 << 3600000;
        QTest::newRow("negative, fraction")
            << QByteArray("ConnectTimeout=-3\r\nRequestTimeout=1.5\r\n") << 10000 << 30000 << 3600000;
    }
    // Each row writes a [Service] section with a site and then its own lines; "connecttimeout" in
    // lower case shows that key names match in any case.
    void readsTimeouts() {
        QFETCH(QByteArray, lines);
        QFETCH(int, connectMs);
        QFETCH(int, requestMs);
        QFETCH(int, agentMs);
        m_program.writeFile(QStringLiteral("Velmorant.ini"),
                            "[Service]\r\nSite=https://sign.example/\r\n" + lines);
        loadWebInterParam(m_program.file(QStringLiteral("Velmorant.ini")));
        QCOMPARE(rWebInterParam.ConnectTimeoutMs, connectMs);
        QCOMPARE(rWebInterParam.RequestTimeoutMs, requestMs);
        QCOMPARE(rWebInterParam.AgentTimeoutMs, agentMs);
    }

    // A peer that accepts and stays silent, one that goes silent after the handshake, one that drips
    // its reply: each request runs out at its time-out (not before, and not long after), fails with
    // the time-out's text and leaves a line in the log. The peers hold out until the test has seen
    // the end, however slow the machine.
    void noRequestWaitsWithoutEnd_data() {
        // For the silent peer, the request time-out (20 s) is far above the connect time-out (1
        // s), so only the connect limit can end the wait and its text is expected. The other peers
        // complete the handshake, so both limits are 3 s and the request limit's text applies.
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("post");
        QTest::addColumn<int>("connectMs");
        QTest::addColumn<int>("requestMs");
        QTest::addColumn<QString>("failure");
        const QString connect = MessageTexts::kConnectTimedOut;
        // The peers that answer the handshake get room for it on a loaded (or instrumented) machine: a
        // handshake still running when the time runs out is reported as a failed connection.
        const QString total = QStringLiteral("请求超时（3秒内未完成）");
        QTest::newRow("silent from the start, GET") << "silent" << false << 1000 << 20000 << connect;
        QTest::newRow("silent from the start, POST") << "silent" << true << 1000 << 20000 << connect;
        QTest::newRow("silent after the handshake, GET") << "mute" << false << 3000 << 3000 << total;
        QTest::newRow("dripping its reply, GET") << "drip" << false << 3000 << 3000 << total;
        QTest::newRow("dripping its reply, POST") << "drip" << true << 3000 << 3000 << total;
    }
    void noRequestWaitsWithoutEnd() {
        QFETCH(QString, peer);
        QFETCH(bool, post);
        QFETCH(int, connectMs);
        QFETCH(int, requestMs);
        QFETCH(QString, failure);
        SilentPeer silent;
        QVERIFY(silent.listening());
        const auto gate = std::make_shared<PeerGate>();
        const auto release = qScopeGuard([gate] { gate->open(); });
        if (peer == QLatin1String("silent"))
            rWebInterParam.WebSite = silent.address();
        else if (peer == QLatin1String("mute"))
            m_standIns.platform->setOverride([gate](const httplib::Request&, httplib::Response&) {
                gate->wait();
                return false;
            });
        else
            m_standIns.platform->setOverride([gate](const httplib::Request&, httplib::Response& response) {
                // One byte every 100 ms: never slow enough for a read time-out.
                response.set_chunked_content_provider(
                    "application/json", [gate](size_t offset, httplib::DataSink& sink) {
                        // Sends "{" and then a blank every 100 ms, with the gate checked before
                        // each byte, so bytes keep flowing and a read time-out never fires; only
                        // the limit on the whole request can end it. Opening the gate finishes the
                        // chunked reply.
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        if (!gate->isOpen())
                            return sink.write(offset == 0 ? "{" : " ", 1);
                        sink.done();
                        return true;
                    });
                return true;
            });
        rWebInterParam.ConnectTimeoutMs = connectMs;
        rWebInterParam.RequestTimeoutMs = requestMs;
        // The silent peer never completes a connection, so its bound is the connect time-out;
        // every other peer is bound by the request time-out. For the drip rows the elapsed time
        // must therefore lie between 3000 and 33000 ms.
        const int timeoutMs = peer == QLatin1String("silent") ? connectMs : requestMs;
        // The log size is taken before the request so that only lines written by this request are
        // searched.
        const qint64 logBefore = m_program.todaysLog().size();
        QElapsedTimer clock;
        clock.start();
        QString code;
        QString sMsg;
        JsonText reply;
        QByteArray stream;
        RequestData(post, base() + QStringLiteral("v3/bid-sign/loginTasks"), QStringLiteral("{}"), code, sMsg,
                    reply, stream);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= timeoutMs && elapsed < timeoutMs + kSlackMs,
                 qPrintable(QString::number(elapsed)));
        QCOMPARE(code, QStringLiteral("-1"));
        if (post) // the socket's error number, two blanks and the description
            QVERIFY2(sMsg.endsWith(QStringLiteral("  ") + failure), qPrintable(sMsg));
        else
            QCOMPARE(sMsg, failure);
        QVERIFY(m_program.todaysLog().mid(logBefore).contains(QStringLiteral("请求失败：") + base()));
        // Exactly one connection was accepted, so the client did not retry after the time-out.
        if (peer == QLatin1String("silent"))
            QCOMPARE(silent.accepted(), 1);
    }

    // A peer that writes after its client has gone takes no signal (which the test library would
    // catch and spend seconds reporting): the write fails and the test process goes on.
    void peerWritingToAClosedConnectionGoesOn() {
        SilentPeer silent;
        QVERIFY(silent.listening());
        // Passing null as the new action only reads the current SIGPIPE disposition, which must
        // already be set to ignore in this process.
        struct sigaction current {};
        QVERIFY(::sigaction(SIGPIPE, nullptr, &current) == 0);
        QVERIFY(current.sa_handler == SIG_IGN);
        int ends[2];
        // With one end of the pair closed, a send on the other end has no reader; it must return
        // -1 with EPIPE instead of stopping the process with a signal.
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
        ::close(ends[1]);
        // Cleared first so the errno captured next can only come from send.
        errno = 0;
        const ssize_t written = ::send(ends[0], "x", 1, 0);
        const int error = errno;
        ::close(ends[0]);
        QCOMPARE(written, ssize_t(-1));
        QCOMPARE(error, EPIPE);
    }

    void baseAddressGetsOneFinalSlash_data() {
        QTest::addColumn<bool>("finalSlash");
        QTest::newRow("without final slash") << false;
        QTest::newRow("with final slash") << true;
    }
    // The leading blank in the site is dropped, and exactly one final slash results whether the
    // site had one or not. The override then answers only /gateway/v1/oauth2/access_token, so the
    // token fetch succeeds only if the /gateway/ prefix survives and the path joins without a
    // doubled slash.
    void baseAddressGetsOneFinalSlash() {
        QFETCH(bool, finalSlash);
        QString site = QStringLiteral(" https://127.0.0.1:%1/gateway").arg(m_standIns.platform->port());
        if (finalSlash)
            site += QLatin1Char('/');
        QCOMPARE(platformBaseAddress(site),
                 QStringLiteral("https://127.0.0.1:%1/gateway/").arg(m_standIns.platform->port()));

        m_standIns.platform->setOverride([](const httplib::Request& request, httplib::Response& response) {
            if (request.path != "/gateway/v1/oauth2/access_token")
                return answerWith(response, 404, "{}");
            return answerWith(response, 200, R"({"code":0,"data":{"token":"t1"}})");
        });
        rWebInterParam.WebSite = site;
        QString sMsg;
        QVERIFY2(GetAppToken(platformBaseAddress(rWebInterParam.WebSite), sMsg), qPrintable(sMsg));
    }

    // Form-style encoding: a blank becomes "+", while "+", "&", "=", "/", "~" and "%" are
    // percent-encoded in upper-case hex. A non-ASCII character is encoded byte by byte in UTF-8,
    // so 中 (E4 B8 AD) becomes %E4%B8%AD. Letters, digits and *@._-$!'() are left as they are.
    void encodesQueryValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("blank") << QStringLiteral("a b") << QStringLiteral("a+b");
        QTest::newRow("plus") << QStringLiteral("a+b") << QStringLiteral("a%2Bb");
        QTest::newRow("ampersand") << QStringLiteral("a&b") << QStringLiteral("a%26b");
        QTest::newRow("chinese") << QStringLiteral("中") << QStringLiteral("%E4%B8%AD");
        QTest::newRow("kept") << QStringLiteral("Az09*@._-$!'()") << QStringLiteral("Az09*@._-$!'()");
        QTest::newRow("others") << QStringLiteral("=/~%") << QStringLiteral("%3D%2F%7E%25");
    }
    void encodesQueryValues() {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(encodeQueryValue(value), encoded);
    }

    void tokenRequestCarriesEncodedCredentials() {
        rWebInterParam.AuthID = QStringLiteral("app 1+&中");
        rWebInterParam.AuthSecret = QStringLiteral("s=cret~");
        m_standIns.platform->setCredentials(rWebInterParam.AuthID, rWebInterParam.AuthSecret);
        QString sMsg;
        QVERIFY2(GetAppToken(base(), sMsg), qPrintable(sMsg));
        QCOMPARE(rWebInterParam.AppToken, m_standIns.platform->lastToken());
        QCOMPARE(m_standIns.platform->requests().constLast().target,
                 QStringLiteral("/v1/oauth2/access_token?appId=app+1%2B%26%E4%B8%AD&secret=s%3Dcret%7E"
                                "&grantType=client_credentials"));
    }

    // The first fetch runs with no token held and carries none of the three platform header lines.
    // The second carries the app id, the token from the first fetch and the JSON content type. A
    // new token on each fetch shows the second one was actually stored.
    void tokenHeaderLinesOnlyWithHeldToken() {
        QString sMsg;
        QVERIFY2(GetAppToken(base(), sMsg), qPrintable(sMsg));
        const QString firstToken = rWebInterParam.AppToken;
        QVERIFY2(GetAppToken(base(), sMsg), qPrintable(sMsg));
        QVERIFY(rWebInterParam.AppToken != firstToken);

        const auto requests = m_standIns.platform->requests();
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests[0].hasHeader("X-Tsign-Open-App-Id"));
        QVERIFY(!requests[0].hasHeader("X-Tsign-Open-Token"));
        QVERIFY(!requests[0].hasHeader("Content-Type"));
        QCOMPARE(requests[1].header("X-Tsign-Open-App-Id"), rWebInterParam.AuthID);
        QCOMPARE(requests[1].header("X-Tsign-Open-Token"), firstToken);
        QCOMPARE(requests[1].header("Content-Type"), QStringLiteral("application/json"));
    }

    // The token request is logged as an information line with the secret replaced by ***, and the
    // reply is logged pretty-printed ("\"code\": 0" with a blank). Neither the secret nor the
    // token issued appears anywhere in the log.
    void logHoldsNeitherSecretNorToken() {
        rWebInterParam.AuthSecret = QStringLiteral("Top-Secret-42");
        m_standIns.platform->setCredentials(rWebInterParam.AuthID, rWebInterParam.AuthSecret);
        QString sMsg;
        QVERIFY2(GetAppToken(base(), sMsg), qPrintable(sMsg));
        const QString log = m_program.todaysLog();
        QVERIFY(log.contains(
            QStringLiteral("信息:") + base() +
            QStringLiteral("v1/oauth2/access_token?appId=velmorant-test&secret=***&grantType=")));
        QVERIFY(log.contains(QStringLiteral("\"code\": 0")));
        QVERIFY(!log.contains(QStringLiteral("Top-Secret-42")));
        QVERIFY(!log.contains(rWebInterParam.AppToken));
    }

    // The code is read from the reply's "code" field, number or text. Code 0 gives an empty
    // message; any other code gives the platform's message in parentheses. Code 1 with an empty or
    // blank message is reported as -1, while code 1 with real text stays 1. A null message shows
    // as "(null)", an empty body as -1 with "()". The last row's body is in GB18030 with status
    // 401: a failing status is still read from its body.
    void readsReplyCode_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sMsg");
        QTest::newRow("code number 0") << 200 << QByteArray(R"({"code":0,"message":"成功"})") << "0"
                                       << "";
        QTest::newRow("code text 0") << 200 << QByteArray(R"({"code":"0"})") << "0"
                                     << "";
        QTest::newRow("code 1, empty message") << 200 << QByteArray(R"({"code":1,"message":""})") << "-1"
                                               << "()";
        QTest::newRow("code 1, blanks as message")
            << 200 << QByteArray(R"({"code":1,"message":"  "})") << "-1"
            << "(  )";
        QTest::newRow("code 1 with message") << 200 << QByteArray(R"({"code":1,"message":"签名失败"})") << "1"
                                             << "(签名失败)";
        QTest::newRow("null message") << 200 << QByteArray(R"({"code":7,"message":null})") << "7"
                                      << "(null)";
        QTest::newRow("empty body") << 200 << QByteArray() << "-1"
                                    << "()";
        QTest::newRow("GB18030 body")
            << 401 << QByteArray("{\"code\":9,\"message\":\"\xCE\xDE\xD0\xA7\"}") << "9"
            << "(无效)";
    }
    // The override answers every path, the probe included, with the row's status and body.
    void readsReplyCode() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, sMsg);
        m_standIns.platform->setOverride(
            [status, body](const httplib::Request&, httplib::Response& response) {
                return answerWith(response, status, body.toStdString());
            });
        QString gotCode;
        QString gotMsg;
        requestProbe(&gotCode, &gotMsg);
        QCOMPARE(gotCode, code);
        QCOMPARE(gotMsg, sMsg);
    }

    // Hostile replies: past the bounds of size and nesting the request fails like a reply that is no
    // JSON; a long reply that passes reaches the log cut short.
    void boundedReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("headers"); // header lines of 2000 bytes
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sMsgStart");
        QByteArray large = "{\"code\":0,\"data\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
        QByteArray nested = "{\"code\":0,\"data\":" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}";
        QByteArray flat = "{\"code\":0,\"data\":[";
        for (int i = 0; i < 20000; ++i)
            flat += QByteArray::number(i) + ",";
        flat += "0]}";
        QTest::newRow("2 MiB") << large << 0 << "-1" << QStringLiteral("请求数据失败,应答超过1048576字节");
        QTest::newRow("80 kB of header lines") << QByteArray(R"({"code":0})") << 40 << "-1"
                                               << QStringLiteral("请求数据失败,应答头超过65536字节");
        QTest::newRow("nested 50000 deep") << nested << 0 << "-1" << QStringLiteral("请求数据失败,");
        QTest::newRow("long but sound") << flat << 30 << "0" << QString();
    }
    void boundedReplies() {
        QFETCH(QByteArray, body);
        QFETCH(int, headers);
        QFETCH(QString, code);
        QFETCH(QString, sMsgStart);
        m_standIns.platform->setOverride(
            [body, headers](const httplib::Request&, httplib::Response& response) {
                for (int i = 0; i < headers; ++i)
                    response.set_header("X-Filler-" + std::to_string(i), std::string(2000, 'h'));
                return answerWith(response, 200, body.toStdString());
            });
        // Measured in UTF-8 bytes so that the 64 KiB bound counts bytes, not characters.
        const qint64 logBefore = m_program.todaysLog().toUtf8().size();
        QString gotCode;
        QString gotMsg;
        requestProbe(&gotCode, &gotMsg);
        QCOMPARE(gotCode, code);
        QVERIFY2(gotMsg.startsWith(sMsgStart), qPrintable(gotMsg.left(200)));
        QVERIFY(m_program.todaysLog().toUtf8().size() - logBefore < 64 * 1024);
    }

    // The expected message is the fixed prefix plus JsonText's own error for the same HTML,
    // obtained by parsing it directly here and catching the AppError. The 404 status does not
    // change that.
    void htmlReplyGivesParserText() {
        const std::string html = "<html><body>404 Not Found</body></html>";
        m_standIns.platform->setOverride([html](const httplib::Request&, httplib::Response& response) {
            return answerWith(response, 404, html, "text/html");
        });
        QString parserText;
        try {
            JsonText::parse(QByteArray::fromStdString(html));
        } catch (const AppError& e) {
            parserText = e.message();
        }
        QVERIFY(!parserText.isEmpty());
        QString code;
        QString sMsg;
        requestProbe(&code, &sMsg);
        QCOMPARE(code, QStringLiteral("-1"));
        QCOMPARE(sMsg, QStringLiteral("请求数据失败,") + parserText);
    }

    // A token of blanks counts as no token: the fetch fails with the fixed message and no token is
    // kept.
    void emptyTokenFails() {
        m_standIns.platform->setOverride([](const httplib::Request&, httplib::Response& response) {
            return answerWith(response, 200, R"({"code":0,"data":{"token":"  "}})");
        });
        QString sMsg;
        QVERIFY(!GetAppToken(base(), sMsg));
        QCOMPARE(sMsg, QStringLiteral("获取远程AppToken失败."));
        QVERIFY(rWebInterParam.AppToken.isEmpty());
    }

    void postCarriesHeaderLinesAndBody() {
        QString code;
        QString sMsg;
        JsonText reply;
        QByteArray stream;
        const QString body = QStringLiteral(R"({"signRawData": "Tr4kWq8LzN0vPx2YbHc7uA==","type": 1})");
        RequestData(true, base() + QStringLiteral("v3/bid-sign/loginTasks"), body, code, sMsg, reply, stream);
        QCOMPARE(code, QStringLiteral("401")); // no token held: the platform refuses
        QCOMPARE(sMsg, QStringLiteral("(token无效)"));
        RecordedRequest request = m_standIns.platform->requests().constLast();
        QCOMPARE(request.header("X-Tsign-Open-App-Id"), rWebInterParam.AuthID);
        // (the stand-in's server library drops header lines without a value: headerLineOrder checks it)
        QCOMPARE(request.header("Content-Type"), QStringLiteral("application/json"));
        QCOMPARE(request.body, body.toUtf8());

        QVERIFY2(GetAppToken(base(), sMsg), qPrintable(sMsg));
        RequestData(true, base() + QStringLiteral("v3/bid-sign/loginTasks"), body, code, sMsg, reply, stream);
        QCOMPARE(code, QStringLiteral("0"));
        QVERIFY(!reply.text(QStringLiteral("data.taskId")).isEmpty());
        QVERIFY(reply.text(QStringLiteral("data.url")).startsWith(QStringLiteral("https://")));
        QCOMPARE(JsonText::parse(stream).text(QStringLiteral("data.taskId")),
                 reply.text(QStringLiteral("data.taskId")));

        RequestData(true, base() + QStringLiteral("v3/bid-sign/loginTasks"), QStringLiteral("  "), code, sMsg,
                    reply, stream);
        request = m_standIns.platform->requests().constLast();
        QVERIFY(request.body.isEmpty());
        QVERIFY(!request.hasHeader("Content-Type"));
    }

    void headerLineOrder() {
        // A POST without a held token: both lines, the token empty; no body for a blank one.
        RawRequestCapture post;
        QString failure;
        QByteArray stream;
        QVERIFY2(HttpPostData(post.address() + QStringLiteral("v3/bid-sign/loginTasks"), QStringLiteral(" "),
                              stream, failure),
                 qPrintable(failure));
        const QByteArray postRequest = post.request();
        QVERIFY2(postRequest.contains("\r\nX-Tsign-Open-App-Id: velmorant-test\r\nX-Tsign-Open-Token:\r\n"),
                 postRequest.constData());
        QVERIFY(postRequest.contains("\r\nContent-Length: 0\r\n"));
        QVERIFY(!postRequest.contains("Content-Type"));

        // A GET with a held token: the three lines in order, after the client's own.
        rWebInterParam.AppToken = QStringLiteral("tok-1");
        RawRequestCapture get;
        QVERIFY(HttpGetData(get.address() + QStringLiteral("v3/bid-sign/loginTasks/t1"), stream, failure));
        const QByteArray getRequest = get.request();
        QVERIFY2(
            getRequest.endsWith("\r\nX-Tsign-Open-App-Id: velmorant-test\r\nX-Tsign-Open-Token: tok-1\r\n"
                                "Content-Type: application/json\r\n\r\n"),
            getRequest.constData());
    }

    // A 301 is followed as a POST with the same body, not turned into a GET, and the relative
    // Location resolves against the platform's address. Both hops are recorded.
    void postFollowsMovedPermanently() {
        m_standIns.platform->setOverride([](const httplib::Request& request, httplib::Response& response) {
            if (request.path == "/old/tasks") {
                response.status = 301;
                response.set_header("Location", "/new/tasks");
                return true;
            }
            if (request.path == "/new/tasks")
                return answerWith(response, 200, R"({"code":"0","data":{"taskId":"moved"}})");
            return false;
        });
        QString failure;
        QByteArray stream;
        QVERIFY2(
            HttpPostData(base() + QStringLiteral("old/tasks"), QStringLiteral("{\"a\": 1}"), stream, failure),
            qPrintable(failure));
        QCOMPARE(JsonText::parse(stream).text(QStringLiteral("data.taskId")), QStringLiteral("moved"));
        const auto requests = m_standIns.platform->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].method, QStringLiteral("POST"));
        QCOMPARE(requests[1].body, QByteArray("{\"a\": 1}"));
    }

    // Redirects within the platform share the request's one time-out: a platform that moves the
    // request to itself after a pause each time ends it at the time-out, not a fresh one per hop.
    void redirectsShareOneTimeout() {
        m_standIns.platform->setOverride([](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            response.status = 301;
            response.set_header("Location", "/v3/bid-sign/loginTasks");
            return true;
        });
        rWebInterParam.RequestTimeoutMs = 2000;
        QElapsedTimer clock;
        clock.start();
        QString code;
        QString sMsg;
        JsonText reply;
        QByteArray stream;
        RequestData(true, base() + QStringLiteral("v3/bid-sign/loginTasks"), QStringLiteral("{}"), code, sMsg,
                    reply, stream);
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(sMsg.endsWith(QStringLiteral("  请求超时（2秒内未完成）")), qPrintable(sMsg));
        QVERIFY2(elapsed >= 2000 && elapsed < 2000 + kSlackMs, qPrintable(QString::number(elapsed)));
        QVERIFY(m_standIns.platform->requests().size() <= 3);
    }

    // A redirect that leaves HTTPS or the platform's host would carry the token and app id there.
    void postRedirectLeavingThePlatformIsRefused_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("to plain http") << QStringLiteral("http");
        QTest::newRow("to another host") << QStringLiteral("host");
        QTest::newRow("to another port of the host") << QStringLiteral("port");
        // The transport and Qt read these differently; the same reading by both is required. A
        // Location is read through Qt before either looks at it, so the configured address is
        // where the readings part (the transport keeps the wide digits as a host name of their own).
        QTest::newRow("site in wide digits") << QStringLiteral("wide");
        QTest::newRow("Location with three slashes") << QStringLiteral("slashes");
    }
    void postRedirectLeavingThePlatformIsRefused() {
        QFETCH(QString, target);
        RawRequestCapture plain;
        SigningPlatformStub otherPort(m_standIns.certificates());
        QVERIFY(otherPort.listening());
        const int port = m_standIns.platform->port();
        const std::string location =
            target == "http"      ? QString(plain.address() + QStringLiteral("tasks")).toStdString()
            : target == "host"    ? QStringLiteral("https://localhost:%1/new/tasks").arg(port).toStdString()
            : target == "wide"    ? QStringLiteral("https://127.0.0.1:%1/new/tasks").arg(port).toStdString()
            : target == "slashes" ? QStringLiteral("https:///127.0.0.1:%1/new/tasks").arg(port).toStdString()
                                  : QString(otherPort.address() + QStringLiteral("new/tasks")).toStdString();
        if (target == "wide")
            rWebInterParam.WebSite = QStringLiteral("https://１２７.0.0.1:%1/").arg(port);
        m_standIns.platform->setOverride(
            [location](const httplib::Request& request, httplib::Response& response) {
                if (request.path != "/old/tasks")
                    return answerWith(response, 200, R"({"code":"0"})");
                response.status = 301;
                response.set_header("Location", location);
                return true;
            });
        // A token is held, so a redirect that was followed would carry it to the other listener.
        rWebInterParam.AppToken = QStringLiteral("tok-secret");
        QString failure;
        QByteArray stream;
        QVERIFY(!HttpPostData(base() + QStringLiteral("old/tasks"), QStringLiteral("{}"), stream, failure));
        // Error number 0, the two blanks, and no description: the refusal comes from the client,
        // not from the socket.
        QCOMPARE(failure, QStringLiteral("0  "));
        QCOMPARE(m_standIns.platform->requests().size(), 1);
        QVERIFY(otherPort.requests().isEmpty());
        // The plain listener received nothing (the capture's listener is closed unanswered).
        QVERIFY(plain.closeUnanswered().isEmpty());
    }

    // A value with a line break would add header lines of its own: the request is not sent.
    void headerValueWithControlCharacterIsRefused_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("CR LF") << QStringLiteral("tok\r\nX-Injected: 1");
        QTest::newRow("LF") << QStringLiteral("tok\nX-Injected: 1");
        QTest::newRow("NUL") << QStringLiteral("tok") + QChar(0) + QStringLiteral("x");
    }
    void headerValueWithControlCharacterIsRefused() {
        QFETCH(QString, token);
        rWebInterParam.AppToken = token;
        QString code;
        QString sMsg;
        JsonText reply;
        QByteArray stream;
        RequestData(true, base() + QStringLiteral("v3/bid-sign/loginTasks"), QStringLiteral("{}"), code, sMsg,
                    reply, stream);
        QCOMPARE(code, QStringLiteral("-1"));
        QVERIFY(!sMsg.isEmpty());
        RequestData(false, base() + QStringLiteral("v3/bid-sign/loginTasks/t1"), QString(), code, sMsg, reply,
                    stream);
        QCOMPARE(code, QStringLiteral("-1"));
        QVERIFY(!sMsg.isEmpty());
        QVERIFY(m_standIns.platform->requests().isEmpty());
    }

    // A 401 is read like any reply with a body. A 500 fails, a 302 is not followed, a 301 with no
    // Location fails, and a 301 back to the same /loop path (base() plus "loop") repeats until the
    // redirect bound ends it. Each failure reports "0  ".
    void postFailsOnStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("ok");
        QTest::newRow("401 is read") << 401 << QString() << true;
        QTest::newRow("500") << 500 << QString() << false;
        QTest::newRow("302 is not followed") << 302 << QStringLiteral("/elsewhere") << false;
        QTest::newRow("301 without Location") << 301 << QString() << false;
        QTest::newRow("301 to itself, endlessly") << 301 << QStringLiteral("/loop") << false;
    }
    void postFailsOnStatus() {
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(bool, ok);
        m_standIns.platform->setOverride(
            [status, location](const httplib::Request&, httplib::Response& response) {
                response.status = status;
                if (!location.isEmpty())
                    response.set_header("Location", location.toStdString());
                response.set_content(R"({"code":0})", "application/json");
                return true;
            });
        QString failure;
        QByteArray stream;
        QCOMPARE(HttpPostData(base() + QStringLiteral("loop"), QStringLiteral("{}"), stream, failure), ok);
        QCOMPARE(failure, ok ? QString() : QStringLiteral("0  "));
        // Six requests at most: the first plus a bounded number of redirect hops.
        QVERIFY(m_standIns.platform->requests().size() <= 6); // redirects are bounded
    }

    // The server's certificate comes from another CA, so TLS fails before any HTTP is exchanged
    // and the stub records nothing. The token fetch's message is a transport text, neither the
    // parse prefix nor a parenthesised platform message. The POST failure is an error number, two
    // blanks, then a description.
    void untrustedCertificateIsTransportFailure() {
        QTemporaryDir otherFolder;
        const TestCertificates otherCerts(otherFolder.path(), QStringLiteral("Unknown CA"));
        SigningPlatformStub untrusted(otherCerts);
        QVERIFY(untrusted.listening());
        rWebInterParam.WebSite = untrusted.address();

        QString sMsg;
        QVERIFY(!GetAppToken(base(), sMsg));
        QVERIFY2(!sMsg.isEmpty() && !sMsg.startsWith(QStringLiteral("请求数据失败")) && !sMsg.startsWith('('),
                 qPrintable(sMsg));
        QVERIFY(untrusted.requests().isEmpty());

        QString failure;
        QByteArray stream;
        QVERIFY(!HttpPostData(base() + QStringLiteral("v3/bid-sign/loginTasks"), QStringLiteral("{}"), stream,
                              failure));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+  \\S")).match(failure).hasMatch(),
                 qPrintable(failure));
        QVERIFY(untrusted.requests().isEmpty());
    }

    void pollWaitsForPublicKey() {
        QString sMsg;
        QVERIFY2(GetAppToken(base(), sMsg), qPrintable(sMsg));
        QString code;
        JsonText reply;
        QByteArray stream;
        RequestData(true, base() + QStringLiteral("v3/bid-sign/loginTasks"), QStringLiteral("{}"), code, sMsg,
                    reply, stream);
        const QString taskId = reply.text(QStringLiteral("data.taskId"));
        m_standIns.platform->setLogin(QStringLiteral("  华康医疗器械有限公司 "),
                                      QStringLiteral("MIIBIjANBgkq"));

        sPublicKey = QStringLiteral("old");
        sOrgName = QStringLiteral("old");
        QVERIFY(!QueryLoginTask(taskId)); // the key is still null
        QVERIFY(sPublicKey.isEmpty());
        QVERIFY(sOrgName.isEmpty());

        QVERIFY(QueryLoginTask(taskId));
        QCOMPARE(sPublicKey, QStringLiteral("MIIBIjANBgkq"));
        QCOMPARE(sOrgName, QStringLiteral("华康医疗器械有限公司"));
        QVERIFY(sLoginInfo.contains(QStringLiteral("\n  \"data\": {\n    \"taskId\"")));
        QVERIFY(sLoginInfo.contains(QStringLiteral("华康医疗器械有限公司")));
        QCOMPARE(m_standIns.platform->pollCount(taskId), 2);
    }

    // A null key is not an arrival, yet the org name is still taken. An absent key counts as an
    // arrival while leaving the key empty. A platform error or a reply that is not JSON returns
    // false and leaves the org name empty. sLoginInfo is replaced only on an arrival.
    void pollReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<QString>("orgName");
        QTest::newRow("null key with orgName")
            << QByteArray(R"({"code":0,"data":{"orgName":"甲公司","publicKey":null}})") << false << "甲公司";
        QTest::newRow("absent key ends the wait")
            << QByteArray(R"({"code":0,"data":{"orgName":"甲公司"}})") << true << "甲公司";
        QTest::newRow("platform error") << QByteArray(R"({"code":5,"message":"任务不存在"})") << false << "";
        QTest::newRow("not JSON") << QByteArray("busy") << false << "";
    }
    void pollReplies() {
        QFETCH(QByteArray, body);
        QFETCH(bool, arrived);
        QFETCH(QString, orgName);
        m_standIns.platform->setOverride([body](const httplib::Request&, httplib::Response& response) {
            return answerWith(response, 200, body.toStdString());
        });
        rWebInterParam.AppToken = QStringLiteral("held");
        sLoginInfo = QStringLiteral("previous");
        QCOMPARE(QueryLoginTask(QStringLiteral("task-9")), arrived);
        QCOMPARE(sOrgName, orgName);
        QVERIFY(sPublicKey.isEmpty());
        QCOMPARE(sLoginInfo == QStringLiteral("previous"), !arrived);
        // The poll is a request to loginTasks/ followed by the task id.
        QCOMPARE(m_standIns.platform->requests().constLast().target,
                 QStringLiteral("/v3/bid-sign/loginTasks/task-9"));
    }
};

VELMORANT_TEST_MAIN(TestPlatformClient)
#include "tst_platformclient.moc"
