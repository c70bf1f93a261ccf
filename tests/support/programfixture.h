#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TDM;

// A complete program folder in a temporary directory: empty working and staging databases made from
// the delivered schema, the Images/help/Seal folders of the demo installation, and a data module
// connected to it. The open-project state is reset.
class ProgramFixture {
public:
    explicit ProgramFixture(bool withDataModule = true);
    ~ProgramFixture();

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
