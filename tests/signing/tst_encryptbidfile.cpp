// The bid encryption sequence against the HTTPS stand-ins of the signing platform and the agent.

#include "adapters/programfolder.h"
#include "signing/encryptbidfile.h"
#include "signing/frmsm.h"
#include "signing/platformclient.h"
#include "signing/webinterparam.h"
#include "tests/signing/bidfixture.h"
#include "tests/support/adapters/whenshown.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"

#include <QLabel>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

using namespace BidFixture;

namespace {
const QString kProject = QStringLiteral("华康's 投标项目");
const QString kOrgName = QStringLiteral("演示医疗器械有限公司");

// Counts the QR windows shown while it lives and closes each one, so a test that expects none cannot
// hang in one.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* window = qobject_cast<TfrmSM*>(watched)) {
                ++m_count;
                QMetaObject::invokeMethod(window, &QDialog::reject, Qt::QueuedConnection);
            }
        return false;
    }

private:
    int m_count = 0;
};
} // namespace

class TestEncryptBidFile : public QObject {
    Q_OBJECT

    SigningStandIns m_services;
    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<QTemporaryDir> m_work;

    QString ssg() const { return m_work->filePath(QStringLiteral("投标包.SSG")); }
    QString ssk() const { return m_work->filePath(QStringLiteral("投标包.SSK")); }
    QString sigInfo() const { return m_work->filePath(QStringLiteral("SigInfo.txt")); }

    // A project whose bid section number is bdbh (no "bdbh" row when it is null).
    void makeProject(const QString& bdbh) {
        TenderPackage tender = TenderPackage::sample();
        tender.sourceInfo.removeIf([](const TenderPackage::SourceField& f) { return f.nodeName == "bdbh"; });
        if (!bdbh.isNull())
            tender.sourceInfo.append({QStringLiteral("bdbh"), QStringLiteral("标段编号"), bdbh, "0"});
        createProject(kProject, tender);
        completeBid();
        // The staging database as the package writer leaves it before the sequence runs.
        QVERIFY(DM->ExcSQLPack(
            QStringLiteral("insert into tFile(FileName,FileType,FilePath,FileBZ) values (?,4,?,'')"),
            {kBidFileName, bidStoredPath(kProject)}));
        QVERIFY(copyStagingDatabaseToProject());
    }

    // The QR window answers at its first poll, without waiting for the timer.
    static void pollOnceShown() {
        whenShown<TfrmSM>([](TfrmSM* window) { window->tmr1Timer(); });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_services.listening(), "port 7688 is taken"); }

    void init() {
        m_program = std::make_unique<ProgramFixture>();
        m_work = std::make_unique<QTemporaryDir>();
        m_services.reset();
        rWebInterParam.AppToken.clear();
    }

    void cleanup() {
        m_program.reset();
        m_work.reset();
    }

    void encryptsAndWritesSignatureInformation_data() {
        QTest::addColumn<QString>("bdbh");
        QTest::addColumn<QString>("orgName");
        QTest::addColumn<QString>("bidName");
        QTest::addColumn<QString>("sigBdbh"); // as JSON
        QTest::newRow("digits only") << "01" << kOrgName << kOrgName + QStringLiteral("_01_投标文件.pdf")
                                     << "1";
        QTest::newRow("letters and digits")
            << "HC-017-01" << kOrgName << kOrgName + QStringLiteral("_HC-017-01_投标文件.pdf")
            << "\"HC-017-01\"";
        QTest::newRow("no section number") << QString() << kOrgName << kBidFileName << "\"\"";
        QTest::newRow("no organisation") << "01" << QString() << kBidFileName << "1";
        QTest::newRow("separators in the reply") << "01" << QStringLiteral("../../华康\\医疗/")
                                                 << QStringLiteral("....华康医疗_01_投标文件.pdf") << "1";
        QTest::newRow("characters no name may hold") << "01" << QStringLiteral("华康:医疗*?\"<>|公司. .")
                                                     << QStringLiteral("华康医疗公司_01_投标文件.pdf") << "1";
        // 255 bytes at most: the organisation's name is cut by whole characters (3 bytes each).
        QTest::newRow("name too long")
            << "01" << QString(200, QChar(0x534E))
            << QString(78, QChar(0x534E)) + QStringLiteral("_01_投标文件.pdf") << "1";
    }
    void encryptsAndWritesSignatureInformation() {
        QFETCH(QString, bdbh);
        QFETCH(QString, orgName);
        QFETCH(QString, bidName);
        QFETCH(QString, sigBdbh);
        makeProject(bdbh);
        m_services.platform->setLogin(orgName, makeBidderPublicKeyB64());
        m_services.platform->setScanMode(QStringLiteral("请使用e签宝APP扫码"));
        QString caption;
        whenShown<TfrmSM>([](TfrmSM* window) { window->tmr1Timer(); },
                          [&caption](TfrmSM* window) { caption = window->lbl1->text(); });

        QString sMsg;
        QVERIFY2(EncryptBidFile(ssg(), ssk(), sigInfo(), sMsg), qPrintable(sMsg));
        QVERIFY(sMsg.isEmpty());
        QCOMPARE(caption, QStringLiteral("请使用e签宝APP扫码"));

        // The bid PDF under its final name, on disk and in both databases.
        const QString fileFolder =
            m_program->file(QStringLiteral("Project/") + kProject + QStringLiteral("/TBFile/File/"));
        QVERIFY(QFileInfo::exists(fileFolder + bidName));
        QCOMPARE(dbRows(m_program->file(QStringLiteral("DB/SSTBBase.db")),
                        QStringLiteral("select FileName from tFile where FileType=4")),
                 (QList<QStringList>{{bidName}}));

        // The archive holds the whole TBFile folder; its database copy already carries the new name.
        QStringList members = readZipMemberNames(ssg());
        members.sort(); // the folder walk's order is the file system's
        QCOMPARE(members, (QStringList{QStringLiteral("Data/STZBPack.db"), QStringLiteral("File/") + bidName,
                                       QStringLiteral("File/") + kAttachmentName}));
        const QString copy = m_work->filePath(QStringLiteral("copy.db"));
        writeTestFile(copy, unzipMember(ssg(), QStringLiteral("Data/STZBPack.db")));
        QCOMPARE(dbRows(copy, QStringLiteral("select FileName from tFile")), (QList<QStringList>{{bidName}}));

        // The agent's encryption of the archive.
        QFile envelopeFile(ssk());
        QVERIFY(envelopeFile.open(QIODevice::ReadOnly));
        QCOMPARE(envelopeFile.read(6), QByteArray("VMENV1"));
        QCOMPARE(envelopeFile.size(), QFileInfo(ssg()).size() + 6 + 12 + 16);

        // The login reply, extended under "data", as UTF-8 without BOM with CR LF after every line.
        QFile sig(sigInfo());
        QVERIFY(sig.open(QIODevice::ReadOnly));
        const QByteArray bytes = sig.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("}\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        if (orgName == kOrgName)
            QVERIFY(bytes.contains(orgName.toUtf8())); // unescaped
        const auto json = nlohmann::ordered_json::parse(bytes.toStdString());
        const auto& data = json["data"];
        QVERIFY(!data["digitalEnvelopeB64"].get<std::string>().empty());
        QCOMPARE(data["bidFileName"].get<std::string>(), std::string("投标包.SSK"));
        QCOMPARE(QString::fromStdString(data["bdbh"].dump()), sigBdbh);
        QCOMPARE(data["bdname"].get<std::string>(), std::string("一次性医用耗材"));
        std::vector<std::string> lastFour;
        for (auto it = data.begin(); it != data.end(); ++it)
            lastFour.push_back(it.key());
        lastFour.erase(lastFour.begin(), lastFour.end() - 4);
        QCOMPARE(lastFour, (std::vector<std::string>{"digitalEnvelopeB64", "bidFileName", "bdbh", "bdname"}));

        // The agent received full paths with slashes; no secret reached the log.
        const auto request =
            nlohmann::json::parse(m_services.agent->requests().constLast().body.toStdString());
        const auto param = nlohmann::json::parse(request["param"].get<std::string>());
        QCOMPARE(QString::fromStdString(param["srcFile"].get<std::string>()),
                 QFileInfo(ssg()).absoluteFilePath());
        const QString log = m_program->todaysLog();
        QVERIFY(log.contains(QStringLiteral("EncryptFileEx")));
        QVERIFY(!log.contains(QStringLiteral("test-secret")));
        QVERIFY(!log.contains(m_services.platform->lastToken()));
    }

    void failuresGiveTheirText_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("sMsg");
        QTest::newRow("site blank") << "site"
                                    << "接口参数未配置.";
        QTest::newRow("task refused") << "task"
                                      << "获取登录二维码失败";
        QTest::newRow("task without address") << "address"
                                              << "获取登录二维码失败";
        QTest::newRow("address too long for a QR code") << "long"
                                                        << "获取登录二维码失败";
        QTest::newRow("window closed") << "closed"
                                       << "获取身份信息失败";
        QTest::newRow("agent fails") << "agent"
                                     << "0  ";
        QTest::newRow("bid document not renamed") << "rename"
                                                  << "投标文件重命名失败";
        QTest::newRow("renamed rows not copied to the project") << "copy"
                                                                << "投标文件重命名失败";
    }
    void failuresGiveTheirText() {
        QFETCH(QString, fault);
        QFETCH(QString, sMsg);
        makeProject(QStringLiteral("01"));
        if (fault == "site")
            rWebInterParam.WebSite = QStringLiteral("   ");
        if (fault == "task" || fault == "address" || fault == "long")
            m_services.platform->setOverride([fault](const httplib::Request& request,
                                                     httplib::Response& response) {
                if (request.method != "POST")
                    return false;
                // Level L holds at most 2953 bytes.
                const std::string longUrl = "https://sign.example/" + std::string(3000, 'q');
                response.set_content(fault == "task" ? R"({"code":1,"message":"任务失败"})"
                                     : fault == "address"
                                         ? R"({"code":0,"data":{"taskId":"t1","url":" "}})"
                                         : R"({"code":0,"data":{"taskId":"t1","url":")" + longUrl + R"("}})",
                                     "application/json");
                return true;
            });
        std::unique_ptr<ShownWindows> shown;
        if (fault == "long")
            shown = std::make_unique<ShownWindows>();
        // The window opens only once the task exists; a poll of its timer before the close finds no login.
        qsizetype requestsAtClose = -1;
        if (fault == "closed") {
            m_services.platform->setPollsBeforeLogin(1000);
            whenShown<TfrmSM>([this, &requestsAtClose](TfrmSM* window) {
                requestsAtClose = m_services.platform->requests().size();
                window->reject();
            });
        }
        if (fault == "agent" || fault == "rename" || fault == "copy")
            pollOnceShown();
        if (fault == "copy") {
            const QString copy =
                QStringLiteral("Project/") + kProject + QStringLiteral("/TBFile/Data/STZBPack.db");
            QVERIFY(QFile::remove(m_program->file(copy)));
            m_program->writeFile(copy + QStringLiteral("/占位"), "a folder, not a file");
        }
        if (fault == "rename")
            SQLite::Database(m_program->file(QStringLiteral("DB/SSTBPack.db")).toStdString(),
                             SQLite::OPEN_READWRITE)
                .exec(
                    "create trigger refuse before update on tFile begin select raise(abort, 'refused'); end");
        if (fault == "agent")
            m_services.agent->setOverride([](const httplib::Request&, httplib::Response& response) {
                response.status = 500;
                return true;
            });

        QString text;
        QVERIFY(!EncryptBidFile(ssg(), ssk(), sigInfo(), text));
        QCOMPARE(text, sMsg);
        QVERIFY(!QFileInfo::exists(sigInfo()));
        if (fault == "site")
            QVERIFY(m_services.platform->requests().isEmpty());
        if (fault != "agent")
            QVERIFY(!QFileInfo::exists(ssg())); // nothing archived before the login
        if (fault == "rename") {
            // The bid document keeps its name on disk and in the rows, and nothing went to the agent.
            QVERIFY(QFileInfo::exists(m_program->file(bidStoredPath(kProject))));
            QCOMPARE(dbRows(m_program->file(QStringLiteral("DB/SSTBBase.db")),
                            QStringLiteral("select FileName from tFile where FileType=4")),
                     QList<QStringList>{{kBidFileName}});
            QVERIFY(m_services.agent->requests().isEmpty());
        }
        if (fault == "long") {
            // No window without a code to scan, and no poll: token and task only.
            QCOMPARE(shown->count(), 0);
            QCOMPARE(m_services.platform->requests().size(), 2);
        }
        if (fault == "closed") {
            // Token and task, and no poll once the window is closed.
            QVERIFY(requestsAtClose >= 2);
            QCOMPARE(m_services.platform->requests().size(), requestsAtClose);
        }
    }

    // What killed runs left in the bid folder (the part of an attachment add or of the database copy,
    // a work folder) never goes into the archive that the agent encrypts for the buyer.
    void archiveLeavesOutTheProgramsOwnEntries() {
        makeProject(QStringLiteral("01"));
        const QString bidFolder =
            m_program->file(QStringLiteral("Project/") + kProject + QStringLiteral("/TBFile/"));
        for (const char* leftover : {"File/.velmorant-3jpmQB.part", "Data/.velmorant-Ab12Cd.part",
                                     "File/.velmorant-work-Ab12Cd/a.SSG"})
            writeTestFile(bidFolder + QString::fromUtf8(leftover), "left by a killed run");
        pollOnceShown();
        QString sMsg;
        QVERIFY2(EncryptBidFile(ssg(), ssk(), sigInfo(), sMsg), qPrintable(sMsg));
        QStringList members = readZipMemberNames(ssg());
        members.sort();
        QCOMPARE(members,
                 (QStringList{QStringLiteral("Data/STZBPack.db"),
                              QStringLiteral("File/") + kOrgName + QStringLiteral("_01_投标文件.pdf"),
                              QStringLiteral("File/") + kAttachmentName}));
    }

    // A second sequence of the run whose window is closed before any poll has no login of its own:
    // the earlier bidder's key must not be used.
    void closedWindowDoesNotReuseEarlierLogin() {
        makeProject(QStringLiteral("01"));
        pollOnceShown();
        QString sMsg;
        QVERIFY2(EncryptBidFile(ssg(), ssk(), sigInfo(), sMsg), qPrintable(sMsg));
        QVERIFY(!sPublicKey.isEmpty());
        m_services.agent->clearRequests();

        whenShown<TfrmSM>([](TfrmSM* window) { window->reject(); });
        QVERIFY(!EncryptBidFile(m_work->filePath(QStringLiteral("二.SSG")),
                                m_work->filePath(QStringLiteral("二.SSK")),
                                m_work->filePath(QStringLiteral("二.txt")), sMsg));
        QCOMPARE(sMsg, QStringLiteral("获取身份信息失败"));
        QVERIFY(m_services.agent->requests().isEmpty());
        QVERIFY(sOrgName.isEmpty() && sLoginInfo.isEmpty());
    }

    // The platform's scan-mode text is shown as it is, never read as markup.
    void scanModeIsPlainText() {
        makeProject(QStringLiteral("01"));
        const QString markup = QStringLiteral("<b>请扫码</b><img src=\"x.png\">");
        m_services.platform->setScanMode(markup);
        QString caption;
        Qt::TextFormat format = Qt::AutoText;
        whenShown<TfrmSM>([&](TfrmSM* window) {
            caption = window->lbl1->text();
            format = window->lbl1->textFormat();
            window->reject();
        });
        QString sMsg;
        QVERIFY(!EncryptBidFile(ssg(), ssk(), sigInfo(), sMsg));
        QCOMPARE(caption, markup);
        QCOMPARE(format, Qt::PlainText);
    }

    // A refused token is asked for once more, without the header lines of the token held.
    void tokenRetriedOnceWithoutHeaders() {
        makeProject(QStringLiteral("01"));
        rWebInterParam.AppToken = QStringLiteral("stale-token");
        m_services.platform->setCredentials(QStringLiteral("velmorant-test"), QStringLiteral("other"));
        QString sMsg;
        QVERIFY(!EncryptBidFile(ssg(), ssk(), sigInfo(), sMsg));
        QCOMPARE(sMsg, QStringLiteral("(应用标识或密钥错误)"));
        const QList<RecordedRequest> requests = m_services.platform->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).header("X-Tsign-Open-Token"), QStringLiteral("stale-token"));
        QVERIFY(!requests.at(1).hasHeader("X-Tsign-Open-Token"));
        QVERIFY(rWebInterParam.AppToken.isEmpty());
    }
};

VELMORANT_TEST_MAIN(TestEncryptBidFile)
#include "tst_encryptbidfile.moc"
