/*
 * Locates the installed seal picture and loads it; construction throws when none is found or it
 * cannot be decoded, so any existing engine holds a non-null image.
 */
#include "platform/sealengine.h"

#include "adapters/apperror.h"
#include "adapters/programfolder.h"

#include <QDir>
#include <QFileInfo>

QString SealEngine::picturePath() {
    const QDir folder(ProgramFolder::file(QStringLiteral("Seal")));
    const QString standard = folder.filePath(QStringLiteral("seal.png"));
    if (QFileInfo(standard).isFile())
        return standard;
    // Sorting by name keeps the fallback stable: with a.png and b.jpg present, a.png is chosen.
    const QStringList pictures = folder.entryList(
        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp")},
        QDir::Files, QDir::Name);
    return pictures.isEmpty() ? QString() : folder.filePath(pictures.first());
}

SealEngine::SealEngine() {
    const QString path = picturePath();
    if (path.isEmpty() || !m_picture.load(path) || m_picture.isNull())
        throw AppError(QStringLiteral("检测到尚未安装电子签章，请先安装电子签章"));
}
