#include "adapters/apperror.h"
#include "signing/agentclient.h"
#include "signing/webinterparam.h"
#include "tests/support/adapters/agentstub.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/peergate.h"
#include "tests/support/adapters/silentpeer.h"
#include "tests/support/adapters/testcerts.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/signing/signingstandins.h"
#include "tests/support/store/programfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace {

// The agent settings that every request here is built from; encryptsThroughAgent expects the
// encParam version in the request to read 6, taken from this set.
KingSoftSet defaultSet() {
    return {QStringLiteral("0DADE507-64D6-4306-956A-2ED144FF0ED1"), QStringLiteral("EncryptFileEx"),
            QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("e签盾")};
}

} // namespace

class TestAgentClient : public QObject {
    Q_OBJECT

    ProgramFixture m_program; // one program folder: its log gathers every test
    SigningStandIns m_standIns{SigningStandIns::Serving::Agent};
    QString m_publicKey = makeBidderPublicKeyB64();

    void answerWith(int status, const QByteArray& body, const QString& location = {}) {
        m_standIns.agent->setOverride([=](const httplib::Request& request, httplib::Response& response) {
            if (request.target != "/TGCtrlApi")
                return false; // a redirect target: the stand-in's own answer
            response.status = status;
            if (!location.isEmpty())
                response.set_header("Location", location.toStdString());
            response.set_content(body.toStdString(), "application/json");
            return true;
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_standIns.listening(), "port 7688 is taken"); }

    void init() { m_standIns.reset(); }

    void requestTextIsExact() {
        const QString text = AgentRequestText(defaultSet(), QStringLiteral("C:\\Bid\\项目\\a.SSG"),
                                              QStringLiteral("C:\\Bid\\a.SSK"), QStringLiteral("MIIB+/="));
        // The expected text, one line without line end, as the agent expects it.
        QFile expected(QStringLiteral(VELMORANT_TEST_DATA_DIR "/agent_request.txt"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        // The comparison is on UTF-8 bytes, so any change in key order, spacing or escaping of the
        // non-ASCII path shows up as a failure.
        QCOMPARE(text.toUtf8(), expected.readAll());
    }

    void encryptsThroughAgent() {
        QTemporaryDir work;
        // The source name holds a blank and double quotes, which the request text has to carry
        // through its nested JSON; the checks at the end parse the name back out.
        const QString src = work.filePath(QStringLiteral("华康 \"公司\".SSG"));
        const QString dst = work.filePath(QStringLiteral("华康.SSK"));
        QFile file(src);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200000, 'x'));
        file.close();

        const QString text = AgentRequestText(defaultSet(), src, dst, m_publicKey);
        QString sMsg;
        QString envelope;
        QVERIFY2(EncryptByAgent(text.toLocal8Bit(), sMsg, envelope), qPrintable(sMsg));
        QVERIFY(sMsg.isEmpty());
        QVERIFY(!envelope.isEmpty() && !envelope.contains(QLatin1Char('"')));
        QCOMPARE(QByteArray::fromBase64(envelope.toLatin1()).size(), 256); // wrapped for an RSA-2048 key

        const RecordedRequest request = m_standIns.agent->requests().constLast();
        QCOMPARE(request.body, text.toLocal8Bit()); // byte for byte, in the locale's encoding
        QCOMPARE(request.header("Content-Type"), QStringLiteral("application/json"));
        QFile encrypted(dst);
        QVERIFY(encrypted.open(QIODevice::ReadOnly));
        QVERIFY(encrypted.read(6) == "VMENV1");
        // The expected size is 6 + 12 + 200000 + 16 = 200034 bytes: the 200000 source bytes plus
        // 34 fixed bytes, 6 of which are the marker read above.
        QCOMPARE(encrypted.size(), 6 + 12 + 200000 + 16);

        // A quote in a path stays inside its string at every level.
        const auto outer = nlohmann::json::parse(request.body.toStdString());
        // The param field is itself a JSON string holding another document, and encParam is a
        // third level inside that. Each level is parsed in turn, and version must come out as a
        // JSON number, not as the string "6" from the settings.
        const auto param = nlohmann::json::parse(outer["param"].get<std::string>());
        QCOMPARE(QString::fromStdString(param["srcFile"].get<std::string>()), src);
        const auto encParam = nlohmann::json::parse(param["encParam"].get<std::string>());
        QVERIFY(encParam["version"].is_number());
        QCOMPARE(encParam["version"].get<int>(), 6);

        // The log is the program folder's shared log. It must hold the address line ending in CR
        // LF and the agent's reply with a blank after the colon.
        const QString log = m_program.todaysLog();
        QVERIFY(log.contains(QStringLiteral("信息:https://127.0.0.1:7688/TGCtrlApi\r\n")));
        QVERIFY(log.contains(QStringLiteral("\"errorCode\": 0")));
    }

    void readsAgentReply_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("sMsg");
        QTest::addColumn<QString>("envelope");
        const QString failed = QStringLiteral("加密出错，请重新加密");
        const QString none = QStringLiteral("加密未获取到数字信封，加密失败，请重新加密");
        const QByteArray good =
            "{\"errorCode\":0,\"result\":\"{\\\"digitalEnvelopeB64\\\":\\\"QUJD+/==\\\",\\\"n\\\":1}\"}";
        // A reply succeeds only with errorCode 0, as a number or as the string "0", and a
        // non-empty digitalEnvelopeB64 inside the result string. The envelope value is cut out of
        // that inner text.
        QTest::newRow("envelope not last") << 200 << QString() << good << true << QString() << "QUJD+/==";
        QTest::newRow("envelope last keeps its quote")
            << 200 << QString()
            << QByteArray("{\"errorCode\":\"0\",\"result\":\"{\\\"digitalEnvelopeB64\\\":\\\"QUJD\\\"}\"}")
            << true << QString() << "QUJD\"";
        QTest::newRow("401 read like 200") << 401 << QString() << good << true << QString() << "QUJD+/==";
        QTest::newRow("no errorCode")
            << 200 << QString()
            << QByteArray("{\"result\":\"{\\\"digitalEnvelopeB64\\\":\\\"QUJD\\\",\\\"n\\\":1}\"}") << false
            << failed << "";
        QTest::newRow("errorCode 1") << 200 << QString() << QByteArray("{\"errorCode\":1,\"result\":\"\"}")
                                     << false << failed << "";
        // A good errorCode without an envelope, or with an empty one, gets its own text, distinct
        // from the general failure text.
        QTest::newRow("no envelope") << 200 << QString()
                                     << QByteArray("{\"errorCode\":0,\"result\":\"{\\\"x\\\":1}\"}") << false
                                     << none << "";
        QTest::newRow("empty envelope")
            << 200 << QString()
            << QByteArray(
                   "{\"errorCode\":0,\"result\":\"{\\\"digitalEnvelopeB64\\\":\\\"\\\",\\\"n\\\":1}\"}")
            << false << none << "";
        // Status 500, and a 301 without a Location header, give the same text whatever the body
        // holds, even the good one.
        QTest::newRow("status 500") << 500 << QString() << good << false << "0  "
                                    << "";
        QTest::newRow("301 without Location") << 301 << QString() << good << false << "0  "
                                              << "";
        // Followed: the stand-in then refuses the request bytes "{}" with its own error code.
        QTest::newRow("301 on the loopback address")
            << 301 << QStringLiteral("https://127.0.0.1:7688/TGCtrlApi?moved=1") << good << false << failed
            << "";
        // Not followed: a followed redirect would get the stand-in's own refusal, or no connection.
        QTest::newRow("301 leaving the loopback address")
            << 301 << QStringLiteral("https://localhost:7688/TGCtrlApi?moved=1") << good << false << "0  "
            << "";
        // Host, port and scheme each count: a different loopback address, port 7689 or plain http
        // all end like the unfollowed localhost row.
        QTest::newRow("301 to another loopback address")
            << 301 << QStringLiteral("https://127.0.0.2:7688/TGCtrlApi?moved=1") << good << false << "0  "
            << "";
        QTest::newRow("301 to another port")
            << 301 << QStringLiteral("https://127.0.0.1:7689/TGCtrlApi?moved=1") << good << false << "0  "
            << "";
        QTest::newRow("301 to plain http")
            << 301 << QStringLiteral("http://127.0.0.1:7688/TGCtrlApi?moved=1") << good << false << "0  "
            << "";
    }
    void readsAgentReply() {
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, sMsg);
        QFETCH(QString, envelope);
        answerWith(status, body, location);
        // Both outputs start as "stale", so each row proves that EncryptByAgent overwrites them,
        // including clearing them to empty where the row expects nothing.
        QString gotMsg = QStringLiteral("stale");
        QString gotEnvelope = QStringLiteral("stale");
        QCOMPARE(EncryptByAgent("{}", gotMsg, gotEnvelope), ok);
        QCOMPARE(gotMsg, sMsg);
        QCOMPARE(gotEnvelope, envelope);
    }

    void redirectOnLoopbackIsFollowed() {
        // The moved address answers with the stand-in's own reply to the same request bytes.
        m_standIns.agent->setOverride([](const httplib::Request& request, httplib::Response& response) {
            if (request.path != "/TGCtrlApi")
                return false;
            response.status = 301;
            response.set_header("Location", "/TGCtrlApi/v2");
            return true;
        });
        QString sMsg;
        QString envelope;
        QVERIFY(!EncryptByAgent("{\"param\":1}", sMsg, envelope));
        const auto requests = m_standIns.agent->requests();
        // Exactly two requests show the redirect was followed once, with the original body sent
        // again unchanged.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[1].path, QStringLiteral("/TGCtrlApi/v2"));
        QCOMPARE(requests[1].body, QByteArray("{\"param\":1}"));
    }

    // Replies that are no JSON, or past the bounds of size and nesting, raise as one.
    void replyThatIsNoJsonRaises_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html") << QByteArray("<html>busy</html>");
        // Both the 2 MiB string and the 50000-deep nesting are well-formed JSON, so the throw
        // comes from the size and depth bounds, not from a syntax error.
        QTest::newRow("2 MiB") << "{\"errorCode\":0,\"result\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}";
        QTest::newRow("nested 50000 deep")
            << "{\"errorCode\":0,\"x\":" + QByteArray(50000, '[') + QByteArray(50000, ']') + "}";
    }
    void replyThatIsNoJsonRaises() {
        QFETCH(QByteArray, body);
        answerWith(200, body);
        QString sMsg;
        QString envelope;
        // Unlike transport and status failures, which return false with a message, these replies
        // must raise AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, EncryptByAgent("{}", sMsg, envelope));
    }

    void untrustedAgentIsTransportFailure() {
        m_standIns.agent.reset();
        QTemporaryDir otherFolder;
        const TestCertificates otherCerts(otherFolder.path(), QStringLiteral("Unknown CA"));
        {
            AgentStub untrusted(otherCerts);
            QVERIFY(untrusted.listening());
            QString sMsg;
            QString envelope;
            QVERIFY(!EncryptByAgent("{}", sMsg, envelope));
            QCOMPARE(sMsg, QStringLiteral("加密出错，请重新加密"));
            // The certificate is refused before the stub records any request, yet the caller sees
            // the same text as for any other failed encryption.
            QVERIFY(untrusted.requests().isEmpty());
        }
        QString sMsg;
        QString envelope;
        QVERIFY(!EncryptByAgent("{}", sMsg, envelope)); // nothing listens now
        QCOMPARE(sMsg, QStringLiteral("加密出错，请重新加密"));
        QVERIFY(m_program.todaysLog().contains(QStringLiteral("https://127.0.0.1:7688/TGCtrlApi")));
        // Puts back an agent trusted by the client for the tests that follow.
        m_standIns.agent = std::make_unique<AgentStub>(m_standIns.certificates());
    }

    // An agent that accepts and never answers runs out at the connect time-out; one that goes silent
    // while it works, at the read time-out. Either fails like a failed transfer, with a log line.
    void silentAgentRunsOut_data() {
        QTest::addColumn<bool>("handshake");
        QTest::addColumn<QString>("logged");
        QTest::newRow("silent from the start") << false << MessageTexts::kConnectTimedOut;
        QTest::newRow("silent while it works") << true << QStringLiteral("请求超时（1秒内未收到数据）");
    }
    void silentAgentRunsOut() {
        QFETCH(bool, handshake);
        QFETCH(QString, logged);
        std::unique_ptr<SilentPeer> silent;
        const auto gate = std::make_shared<PeerGate>();
        const auto release = qScopeGuard([gate] { gate->open(); });
        if (handshake) {
            m_standIns.agent->setOverride([gate](const httplib::Request&, httplib::Response&) {
                gate->wait();
                return false;
            });
        } else {
            m_standIns.agent.reset();
            // In the other row, a peer on the agent's port accepts the connection and never sends
            // anything.
            silent = std::make_unique<SilentPeer>(AgentStub::kPort);
            QVERIFY(silent->listening());
        }
        // An agent that answers the handshake gets room for it on a loaded (or instrumented) machine.
        rWebInterParam.ConnectTimeoutMs = handshake ? 3000 : 1000;
        rWebInterParam.AgentTimeoutMs = 1000;
        // The log length is taken before the call so the check below looks only at the lines this
        // request added.
        const qint64 logBefore = m_program.todaysLog().size();
        QElapsedTimer clock;
        clock.start();
        QString sMsg;
        QString envelope;
        const bool encrypted = EncryptByAgent("{}", sMsg, envelope);
        const qint64 elapsed = clock.elapsed();
        // The gate is opened right after the call so the held handler can finish before the silent
        // peer and the agent are replaced.
        gate->open();
        if (silent) {
            // Exactly one accepted connection shows the client tried once and did not retry after
            // the time-out.
            QCOMPARE(silent->accepted(), 1);
            silent.reset();
            m_standIns.agent = std::make_unique<AgentStub>(m_standIns.certificates());
        }
        QVERIFY(!encrypted);
        // Both rows run out after one second (connecting, or the agent's silence); a loaded machine
        // may take far longer to notice, but the request ends.
        QVERIFY2(elapsed >= 1000 && elapsed < 1000 + 30000, qPrintable(QString::number(elapsed)));
        QCOMPARE(sMsg, QStringLiteral("加密出错，请重新加密"));
        // The logged failure pairs the agent's address with the time-out text named in the row.
        QVERIFY(m_program.todaysLog().mid(logBefore).contains(
            QStringLiteral("请求失败：https://127.0.0.1:7688/TGCtrlApi ") + logged));
    }

    void cutsEnvelope_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("envelope");
        // GetDigitalEnvelope works on the result text without its braces. It looks for the key,
        // colon and opening quote with nothing between them, so the row with a blank after the
        // colon finds no envelope.
        QTest::newRow("first of two") << "\"digitalEnvelopeB64\":\"AAA=\",\"b\":\"c\""
                                      << "AAA=";
        QTest::newRow("last") << "\"a\":1,\"digitalEnvelopeB64\":\"AAA=\""
                              << "AAA=\"";
        QTest::newRow("blank after colon is no marker") << "\"digitalEnvelopeB64\": \"AAA=\""
                                                        << "";
        QTest::newRow("none") << "\"a\":\"b\""
                              << "";
    }
    void cutsEnvelope() {
        QFETCH(QString, result);
        QFETCH(QString, envelope);
        QCOMPARE(GetDigitalEnvelope(result), envelope);
    }
};

VELMORANT_TEST_MAIN(TestAgentClient)
#include "tst_agentclient.moc"
