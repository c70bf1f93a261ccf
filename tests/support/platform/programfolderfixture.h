#pragma once

#include <QString>
#include <QTemporaryDir>

// A complete program folder in a temporary directory: empty working and staging databases made from
// the delivered schema and an empty Project folder. The program folder points at it while it lives.
class ProgramFolderFixture {
public:
    ProgramFolderFixture();
    ~ProgramFolderFixture();
    ProgramFolderFixture(const ProgramFolderFixture&) = delete;
    ProgramFolderFixture& operator=(const ProgramFolderFixture&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;
    void writeFile(const QString& relative, const QByteArray& bytes) const;

    // Creates an empty database file with every delivered table.
    static void createDatabase(const QString& path);
    // Reads the day's log (empty when none).
    QString todaysLog() const;

private:
    QTemporaryDir m_dir;
};
