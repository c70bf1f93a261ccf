#include "tests/support/platform/programfolderfixture.h"

#include "tests/support/adapters/tempfiles.h"

#include "adapters/programfolder.h"
#include "platform/application.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <stdexcept>

void ProgramFolderFixture::createDatabase(const QString& path) {
    QFile schema(QStringLiteral(VELMORANT_SCHEMA_FILE));
    if (!schema.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema file missing");
    QDir().mkpath(QFileInfo(path).absolutePath());
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(schema.readAll().toStdString());
}

ProgramFolderFixture::ProgramFolderFixture() {
    ProgramFolder::setPath(m_dir.path());
    ProgramFolder::setExecutableName(QStringLiteral("Velmorant"));
    createDatabase(file(QStringLiteral("DB/SSTBBase.db")));
    createDatabase(file(QStringLiteral("DB/SSTBPack.db")));
    QDir().mkpath(file(QStringLiteral("Project")));
    Application::resetTerminateRequest();
}

ProgramFolderFixture::~ProgramFolderFixture() {
    ProgramFolder::setPath(QString());
}

QString ProgramFolderFixture::file(const QString& relative) const {
    return ProgramFolder::file(relative);
}

void ProgramFolderFixture::writeFile(const QString& relative, const QByteArray& bytes) const {
    writeTestFile(file(relative), bytes);
}

QString ProgramFolderFixture::todaysLog() const {
    QFile f(file(QStringLiteral("Log/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                 QStringLiteral(".Log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll());
}
