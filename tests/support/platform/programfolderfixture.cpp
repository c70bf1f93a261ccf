/*
 * Sets up a temporary program folder for each test and points the program folder at the temporary
 * directory for the fixture's life. Both databases are copies of one empty database, built once
 * per process from the schema file.
 */
#include "tests/support/platform/programfolderfixture.h"

#include "tests/support/adapters/tempfiles.h"

#include "adapters/programfolder.h"
#include "platform/application.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <stdexcept>

namespace {

// The bytes of an empty database with every delivered table, made once: each of its statements
// commits on its own, which on a busy disk takes seconds, and some suites make thousands of fixtures.
const QByteArray& emptyDatabase() {
    // The static is initialised on the first call only. A missing schema file throws from that
    // call.
    static const QByteArray bytes = [] {
        QFile schema(QStringLiteral(VELMORANT_SCHEMA_FILE));
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("schema file missing");
        // The database is built in a temporary folder and only its bytes are kept.
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.db"));
        {
            SQLite::Database db(QFile::encodeName(path).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // With synchronous writes off, no disk flush follows each schema statement; the file
            // only serves as a template.
            db.exec("PRAGMA synchronous = OFF");
            db.exec(schema.readAll().toStdString());
        }
        // The inner scope has already closed the database, so the bytes read here are complete.
        return readTestFile(path);
    }();
    return bytes;
}

} // namespace

void ProgramFolderFixture::createDatabase(const QString& path) {
    writeTestFile(path, emptyDatabase());
}

ProgramFolderFixture::ProgramFolderFixture() {
    // Set first, because file() and createDatabase's paths resolve through it.
    ProgramFolder::setPath(m_dir.path());
    ProgramFolder::setExecutableName(QStringLiteral("Velmorant"));
    createDatabase(file(QStringLiteral("DB/SSTBBase.db")));
    createDatabase(file(QStringLiteral("DB/SSTBPack.db")));
    QDir().mkpath(file(QStringLiteral("Project")));
    Application::resetTerminateRequest();
}

ProgramFolderFixture::~ProgramFolderFixture() {
    // Cleared in the body, before m_dir and its folder are destroyed.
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
    // A day without a log gives an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll());
}
