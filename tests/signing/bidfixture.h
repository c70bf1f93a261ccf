#pragma once

// A bid in the making for the generate tests: a real project created from a tender package made by
// the fixture builder, its bid document (optionally sealed), an attachment and the bid-opening
// values. The stand-ins of the signing platform and the local signing agent are SigningStandIns.

#include "adapters/programfolder.h"
#include "platform/pdfseals.h"
#include "store/datamodule.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testpdf.h"
#include "tests/support/signing/signingstandins.h"
#include "tests/support/store/programfixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

namespace BidFixture {

inline const QString kBidFileName = QStringLiteral("投标文件_标准.pdf");
inline const QString kAttachmentName = QStringLiteral("资质证明.pdf");

inline QString bidStoredPath(const QString& project) {
    return QStringLiteral("Project\\") + project + QStringLiteral("\\TBFile\\File\\") + kBidFileName;
}

// Creates the project from the tender package and makes it the open project.
inline void createProject(const QString& name, const TenderPackage& tender = TenderPackage::sample()) {
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("tender.tFile"));
    tender.write(package);
    QString sMsg;
    if (DM->InitTBBase(name, package, sMsg) != 0)
        throw std::runtime_error("project not created: " + sMsg.toStdString());
    sCurPrjName = name;
    bPrjChanged = false;
}

// A fixture statement on the working database; a failure stops the test.
inline void store(const QString& sql, const SqlParams& params) {
    if (!DM->ExcSQL(sql, params))
        throw std::runtime_error("fixture statement failed: " + sql.toStdString());
}

// The bid document's row and file (5 pages), sealed on page 2 when asked.
inline QString importBidDocument(bool sealed) {
    const QString stored = bidStoredPath(sCurPrjName);
    const QString path = ProgramFolder::file(stored);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!TestPdf::write(path, 5))
        throw std::runtime_error("cannot write the bid PDF");
    if (sealed)
        PdfSeals::writeSealed(path, path, {{1, QPointF(200, 300), 100}},
                              QImage(QStringLiteral(VELMORANT_RESOURCES_DIR "/program/Seal/seal.png")));
    store(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath,FileBZ) "
                         "values (?,1,?,4,?,'')"),
          {sCurPrjName, kBidFileName, stored});
    return path;
}

inline void addAttachment() {
    const QString stored =
        QStringLiteral("Project\\") + sCurPrjName + QStringLiteral("\\TBFile\\File\\") + kAttachmentName;
    writeTestFile(ProgramFolder::file(stored), makePdf(QStringLiteral("资质"), {QStringLiteral("营业执照")}));
    store(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath,FileBZ) "
                         "values (?,1,?,5,?,?)"),
          {sCurPrjName, kAttachmentName, stored, QStringLiteral("供应商's 附件")});
}

// Every bid-opening field filled; the bid-price field with price.
inline void fillBidOpening(const QString& price = QStringLiteral("1250.50")) {
    store(QStringLiteral("update tOpenBidSet set NodeData=? where PrjName=?"),
          {QStringLiteral("华康's 医疗"), sCurPrjName});
    store(QStringLiteral("update tOpenBidSet set NodeData=? where PrjName=? and IsTBBJ=1"),
          {price, sCurPrjName});
}

// A complete, sealed bid.
inline void completeBid() {
    importBidDocument(true);
    addAttachment();
    fillBidOpening();
}

// A zip member read with the independent unzip tool; empty when it cannot be read.
inline QByteArray unzipMember(const QString& archive, const QString& member,
                              const QByteArray& password = {}) {
    QStringList args;
    if (!password.isEmpty())
        args << QStringLiteral("-P") << QString::fromLatin1(password);
    args << QStringLiteral("-p") << archive << member;
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), args);
    unzip.waitForFinished(60000);
    return unzip.exitCode() == 0 ? unzip.readAllStandardOutput() : QByteArray();
}

// "zipinfo" lines of the archive's members (name, method and encryption flag among them).
inline QString zipListing(const QString& archive) {
    QProcess zipinfo;
    zipinfo.start(QStringLiteral("zipinfo"), {archive});
    zipinfo.waitForFinished(60000);
    return QString::fromUtf8(zipinfo.readAllStandardOutput());
}

// The member names of an archive in the order it stores them, read with zipinfo.
inline QStringList readZipMemberNames(const QString& archive) {
    QProcess zipinfo;
    zipinfo.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    zipinfo.waitForFinished(60000);
    QStringList names = QString::fromUtf8(zipinfo.readAllStandardOutput()).split(QLatin1Char('\n'));
    names.removeAll(QString());
    return names;
}

} // namespace BidFixture
