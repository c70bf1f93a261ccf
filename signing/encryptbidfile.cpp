#include "signing/encryptbidfile.h"

#include "adapters/apperror.h"
#include "adapters/jsontext.h"
#include "adapters/programfolder.h"
#include "adapters/qrencoder.h"
#include "adapters/ziparchive.h"
#include "signing/agentclient.h"
#include "signing/frmsm.h"
#include "signing/platformclient.h"
#include "signing/signinglog.h"
#include "signing/webinterparam.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "store/stagingdatabase.h"

#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <memory>

namespace {

// The login task's fixed request: the raw data to sign and the task type.
const QString kLoginTaskBody = QStringLiteral(R"({"signRawData": "Tr4kWq8LzN0vPx2YbHc7uA==","type": 1})");
const QString kNoQrCode = QStringLiteral("获取登录二维码失败");

// The longest file name, in bytes, that the file systems take.
constexpr qsizetype kMaxNameBytes = 255;

// A part of a file name taken from outside: control characters and the nine characters that no
// name may hold are dropped, and with them trailing dots and blanks, which Windows strips.
QString cleanNamePart(QString text) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c); });
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Removes the last character, both halves of a surrogate pair together.
void chopCharacter(QString& text) {
    text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
}

QString projectFolderPath() {
    return ProgramFolder::file(QStringLiteral("Project\\") + sCurPrjName);
}

// The token exchange with its one retry, the second time without the header lines of a held token.
bool obtainToken(const QString& base, QString& sMsg) {
    if (GetAppToken(base, sMsg))
        return true;
    rWebInterParam.AppToken.clear();
    return GetAppToken(base, sMsg);
}

// Shows the login address as a QR code until the bidder has logged in or closed the window.
void waitForLogin(QWidget* owner, const QString& taskId, const QString& url, const QString& scanMode) {
    auto window = std::make_unique<TfrmSM>(owner);
    frmSM = window.get();
    if (!scanMode.isEmpty())
        window->lbl1->setText(scanMode);
    window->sTaskID = taskId;
    window->sQRUrl = url;
    window->tmr1->start();
    window->exec();
    frmSM = nullptr;
}

// Indented JSON with a CR LF after every line, the last included, as UTF-8 without BOM.
void writeSignatureInformation(const QString& path, const JsonText& info) {
    QString text = info.toIndentedText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw AppError(QStringLiteral("无法写入文件：") + path);
}

} // namespace

QString bidDocumentName(const QString& orgName, const QString& bdbh) {
    const QString suffix = QStringLiteral("_投标文件.pdf");
    QString org = cleanNamePart(orgName);
    QString section = cleanNamePart(bdbh);
    // The organisation's name gives way first, then the section number, whole characters at a time.
    const auto fits = [&] {
        return (org + QLatin1Char('_') + section + suffix).toUtf8().size() <= kMaxNameBytes;
    };
    while (!fits() && !org.isEmpty())
        chopCharacter(org);
    while (!fits() && !section.isEmpty())
        chopCharacter(section);
    return org + QLatin1Char('_') + section + suffix;
}

bool copyStagingDatabaseToProject() {
    return copyStagingToProject(sCurPrjName);
}

bool EncryptBidFile(const QString& ssgPath, const QString& sskPath, const QString& sigInfoPath, QString& sMsg,
                    QWidget* owner) {
    sMsg.clear();
    if (rWebInterParam.WebSite.trimmed().isEmpty()) {
        sMsg = QStringLiteral("接口参数未配置.");
        return false;
    }
    const QString base = platformBaseAddress(rWebInterParam.WebSite);
    if (!obtainToken(base, sMsg))
        return false;

    QString code;
    JsonText task;
    QByteArray stream;
    RequestData(true, base + QStringLiteral("v3/bid-sign/loginTasks"), kLoginTaskBody, code, sMsg, task,
                stream);
    if (code != QLatin1String("0")) {
        sMsg = kNoQrCode;
        return false;
    }
    const QString url = task.text(QStringLiteral("data.url")).trimmed();
    const QString taskId = task.text(QStringLiteral("data.taskId")).trimmed();
    const QString scanMode = task.text(QStringLiteral("data.scanMode")).trimmed();
    // An address longer than a QR code holds cannot be scanned: no window, no login.
    if (url.isEmpty() || taskId.isEmpty() || encodeQr(url.toUtf8()).size == 0) {
        sMsg = kNoQrCode;
        return false;
    }
    // A window closed before any poll must not leave the login of an earlier run in place.
    sPublicKey.clear();
    sOrgName.clear();
    sLoginInfo.clear();
    waitForLogin(owner, taskId, url, scanMode);
    if (sPublicKey.trimmed().isEmpty()) {
        sMsg = QStringLiteral("获取身份信息失败");
        return false;
    }

    const QString bdbh = DM->GetBDBH();
    const QString bdname = DM->GetBDName();
    if (!sOrgName.isEmpty() && !bdbh.isEmpty()) {
        // The archive must carry the database rows with the new name: a rename whose rows could not
        // be stored (file and rows then keep the old name), or rows that do not reach the project's
        // copy, end the sequence.
        if (!DM->ChangeTBFileName(bidDocumentName(sOrgName, bdbh)) || !copyStagingDatabaseToProject()) {
            sMsg = QStringLiteral("投标文件重命名失败");
            return false;
        }
    }

    QString error;
    if (!ZipArchive::zipFolder(projectFolderPath() + QStringLiteral("/TBFile"), ssgPath, &error))
        throw AppError(error);

    const QString bidFileName = QFileInfo(sskPath).fileName();
    const QString request = AgentRequestText(rKingSoftSet, QFileInfo(ssgPath).absoluteFilePath(),
                                             QFileInfo(sskPath).absoluteFilePath(), sPublicKey);
    signingLog(request);
    QString envelope;
    if (!EncryptByAgent(request.toLocal8Bit(), sMsg, envelope))
        return false;

    JsonText info = JsonText::parse(sLoginInfo.toUtf8());
    info.appendDetected(QStringLiteral("data"), QStringLiteral("digitalEnvelopeB64"), envelope);
    info.appendDetected(QStringLiteral("data"), QStringLiteral("bidFileName"), bidFileName);
    info.appendDetected(QStringLiteral("data"), QStringLiteral("bdbh"), bdbh);
    info.appendDetected(QStringLiteral("data"), QStringLiteral("bdname"), bdname);
    writeSignatureInformation(sigInfoPath, info);
    return true;
}
