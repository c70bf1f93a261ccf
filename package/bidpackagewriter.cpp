#include "package/bidpackagewriter.h"

#include "adapters/apperror.h"
#include "adapters/filebeside.h"
#include "adapters/privatefolder.h"
#include "adapters/withcause.h"
#include "adapters/ziparchive.h"
#include "package/packagesettings.h"
#include "signing/encryptbidfile.h"
#include "store/datamodule.h"
#include "store/filekinds.h"
#include "store/stagingdatabase.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

namespace {

const QString kPackageFailed = QStringLiteral("生成投标文件失败");
const QString kNameTooLong = QStringLiteral("文件名过长，请使用较短的文件名");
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
            {QStringLiteral("select * from tFile where PrjName=? and FileZTType=?"),
             QStringLiteral("tFile"),
             {QStringLiteral("FileName"), QStringLiteral("FileType"), QStringLiteral("FilePath"),
              QStringLiteral("FileBZ")},
             {QStringLiteral("FileType")},
             {FileSide::Bid}},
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

// The names the package's name decides (the package, its envelope and archive beside it in the
// private folder) fit the file system. Checked before the bidder logs in, not found out after.
bool intermediateNamesFit(const QString& packagePath) {
    const QFileInfo package(packagePath);
    const QString base = withExtension(package.fileName(), QString());
    for (const QString& name :
         QStringList{package.fileName(), base + QStringLiteral(".SSK"), base + QStringLiteral(".SSG")})
        if (QFile::encodeName(name).size() > NAME_MAX)
            return false;
    const qsizetype longestPath = QFile::encodeName(package.absolutePath()).size() +
                                  PrivateFolder::kExtraPathBytes + 1 +
                                  QFile::encodeName(base + QStringLiteral(".SSG")).size();
    return longestPath < PATH_MAX;
}

} // namespace

QString withExtension(const QString& path, const QString& extension) {
    const qsizetype separator =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > separator ? path.left(dot) : path) + extension;
}

void zipBidPackage(const QString& packagePath, const QString& sskPath, const QString& sigInfoPath) {
    FileBeside part(packagePath);
    if (!part.isOpen())
        throw AppError(QStringLiteral("无法写入文件：") + packagePath);
    ZipArchive::ZipWriter::Options options;
    options.compressionLevel = kPackageCompressionLevel;
    options.passphrase = bidPackagePassword();
    QString error;
    if (!ZipArchive::zipMembers(part.handle(),
                                {{sskPath, QFileInfo(sskPath).fileName()}, {sigInfoPath, kSigInfoName}},
                                options, &error))
        throw AppError(error);
    if (!part.commit())
        throw AppError(QStringLiteral("无法写入文件：") + packagePath);
}

int writeBidPackage(const QString& packagePath, QWidget* owner, QString& sMsg) {
    sMsg.clear();
    if (!intermediateNamesFit(packagePath)) {
        sMsg = kNameTooLong;
        return -1;
    }
    try {
        // The intermediate files (the archive of the bid folder and its envelope, each as large as the
        // bid) live in a private folder beside the package, removed at every end; a killed run's
        // folder, and its part of a package, go with the next run into the same folder. Named after
        // the package, they can never be the package itself, whatever its extension.
        const QString folder = QFileInfo(packagePath).absolutePath();
        PrivateFolder::removeLeftovers(folder);
        FileBeside::removeLeftovers(folder);
        PrivateFolder work(folder);
        if (!work.isValid()) {
            sMsg = withCause(kPackageFailed, QStringLiteral("无法写入文件夹：") + folder);
            return -1;
        }
        sMsg = refillStaging(sCurPrjName, packageContent());
        if (!sMsg.isEmpty())
            return -1;
        // The archive must carry the rows just staged.
        if (!copyStagingDatabaseToProject()) {
            sMsg = kPackageFailed;
            return -1;
        }
        const QString base = withExtension(QFileInfo(packagePath).fileName(), QString());
        const QString ssgPath = work.filePath(base + QStringLiteral(".SSG"));
        const QString sskPath = work.filePath(base + QStringLiteral(".SSK"));
        const QString sigInfoPath = work.filePath(kSigInfoName);
        if (!EncryptBidFile(ssgPath, sskPath, sigInfoPath, sMsg, owner))
            return -1;
        zipBidPackage(packagePath, sskPath, sigInfoPath);
    } catch (const AppError& e) { // the cause in the writer's own words
        sMsg = withCause(kPackageFailed, e.message());
        return -1;
    } catch (const std::exception&) {
        sMsg = kPackageFailed;
        return -1;
    }
    return 0;
}
