#include "package/bidpackagewriter.h"

#include "package/packagesettings.h"
#include "platform/apperror.h"
#include "platform/ziparchive.h"
#include "signing/encryptbidfile.h"
#include "store/datamodule.h"
#include "store/stagingdatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kPackageFailed = QStringLiteral("生成投标文件失败");
const QString kSigInfoName = QStringLiteral("SigInfo.txt");
constexpr int kPackageCompressionLevel = 6;

// What a bid package carries: the project's rows the buyer reads, numbers written as numbers.
const StagingContent& packageContent() {
    static const StagingContent content = {
        {QStringLiteral("PrjName"), QStringLiteral("PrjType"), QStringLiteral("PrjWay"),
         QStringLiteral("CreateTime"), QStringLiteral("TypeIndex"), QStringLiteral("Mac"),
         QStringLiteral("JMMac"), QStringLiteral("IDE"), QStringLiteral("JMIDE")},
        {
            {QStringLiteral("select * from tOpenBidSet where PrjName=?"),
             QStringLiteral("tOpenBidSet"),
             {QStringLiteral("ControlCaption"), QStringLiteral("IsTBBJ"), QStringLiteral("NodeData")},
             {QStringLiteral("IsTBBJ")}},
            {QStringLiteral("select * from tFile where PrjName=? and FileZTType=1"),
             QStringLiteral("tFile"),
             {QStringLiteral("FileName"), QStringLiteral("FileType"), QStringLiteral("FilePath"),
              QStringLiteral("FileBZ")},
             {QStringLiteral("FileType")}},
            {QStringLiteral("select * from tPassReview where PrjName=? "),
             QStringLiteral("tPassReview"),
             {QStringLiteral("psType"), QStringLiteral("psElement"), QStringLiteral("Location")},
             {}},
            {QStringLiteral("select * from tScoringReview where PrjName=? "),
             QStringLiteral("tScoringReview"),
             {QStringLiteral("pfType"), QStringLiteral("pfElement"), QStringLiteral("Location")},
             {}},
        }};
    return content;
}

// Removes the listed files when the writer ends, however it ends.
class IntermediateFiles {
public:
    explicit IntermediateFiles(QStringList paths) : m_paths(std::move(paths)) {}
    ~IntermediateFiles() {
        for (const QString& path : m_paths)
            QFile::remove(path);
    }
    IntermediateFiles(const IntermediateFiles&) = delete;
    IntermediateFiles& operator=(const IntermediateFiles&) = delete;

private:
    QStringList m_paths;
};

// Zips the two members under the package password into a file beside the package, then renames it
// over the package.
void writePackage(const QString& packagePath, const QString& sskPath, const QString& sigInfoPath) {
    const QFileInfo target(packagePath);
    const QString part =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    IntermediateFiles partFile({part});
    ZipArchive::ZipWriter::Options options;
    options.compressionLevel = kPackageCompressionLevel;
    options.passphrase = bidPackagePassword();
    {
        ZipArchive::ZipWriter writer(options);
        if (!writer.open(part) || !writer.addFile(sskPath, QFileInfo(sskPath).fileName()) ||
            !writer.addFile(sigInfoPath, kSigInfoName) || !writer.close())
            throw AppError(writer.errorString());
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(packagePath).constData()) != 0)
        throw AppError(QStringLiteral("无法写入文件：") + packagePath);
}

} // namespace

QString withExtension(const QString& path, const QString& extension) {
    const qsizetype separator =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > separator ? path.left(dot) : path) + extension;
}

int writeBidPackage(const QString& packagePath, QWidget* owner, QString& sMsg) {
    sMsg.clear();
    try {
        sMsg = refillStaging(sCurPrjName, packageContent());
        if (!sMsg.isEmpty())
            return -1;
        // The archive must carry the rows just staged.
        if (!copyStagingDatabaseToProject()) {
            sMsg = kPackageFailed;
            return -1;
        }
        const QString ssgPath = withExtension(packagePath, QStringLiteral(".SSG"));
        const QString sskPath = withExtension(packagePath, QStringLiteral(".SSK"));
        // The signature information waits in a folder of its own, never beside the user's files.
        QTemporaryDir work;
        if (!work.isValid()) {
            sMsg = kPackageFailed;
            return -1;
        }
        const QString sigInfoPath = work.filePath(kSigInfoName);
        const IntermediateFiles intermediates({ssgPath, sskPath, sigInfoPath});
        if (!EncryptBidFile(ssgPath, sskPath, sigInfoPath, sMsg, owner))
            return -1;
        writePackage(packagePath, sskPath, sigInfoPath);
    } catch (const std::exception&) {
        sMsg = kPackageFailed;
        return -1;
    }
    return 0;
}
