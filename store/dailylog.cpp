/*
 * Writes one diagnostic line to the debug output category and appends it to a file for the current
 * day in the program folder's Log folder. The folder is created when missing, and each failure to
 * create, open or write throws AppError.
 */
#include "store/dailylog.h"

#include "adapters/apperror.h"
#include "adapters/debugoutput.h"
#include "adapters/programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

void writeDailyLog(const QString& text) {
    qCInfo(lcDebugOutput).noquote() << text;
    const QString folder = ProgramFolder::file(QStringLiteral("Log"));
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("无法创建目录 ") + folder);
    const QDateTime now = QDateTime::currentDateTime();
    // One timestamp names the file and stamps the line, so a call made at midnight cannot write
    // the next day's time into the previous day's file.
    QFile file(folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(".Log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw AppError(QStringLiteral("无法写入文件 ") + file.fileName() + QStringLiteral(": ") +
                       file.errorString());
    const QString line = QStringLiteral("时间:") + now.toString(QStringLiteral("HH:mm:ss:zzz")) +
                         QStringLiteral("信息:") + text + QStringLiteral("\r\n");
    // Encoded in the local 8-bit code page, so the bytes in the file follow the system locale; a
    // short write is reported as an error.
    const QByteArray bytes = line.toLocal8Bit();
    if (file.write(bytes) != bytes.size())
        throw AppError(QStringLiteral("无法写入文件 ") + file.fileName() + QStringLiteral(": ") +
                       file.errorString());
}
