#pragma once

#include "store/lookup.h"
#include "store/query.h"
#include "store/sqlvalue.h"

#include <QObject>
#include <QString>
#include <memory>

namespace SQLite {
class Database;
}

// The data module: the program's only way to its SQLite databases. Connections never create a file.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* owner = nullptr);
    ~TDM() override;

    // Creation handler: checks and opens the working and staging databases; each failure shows its
    // message and asks the application to terminate.
    void DataModuleCreate(QObject* Sender);

    // One statement on the working database, values bound; logs the statement when it fails.
    [[nodiscard]] bool ExcSQL(const QString& sql, const SqlParams& params = {});
    // One statement on the staging database; nothing logged.
    [[nodiscard]] bool ExcSQLPack(const QString& sql, const SqlParams& params = {});
    // A query on the working database into qryrun.
    [[nodiscard]] bool RunSQL(const QString& sql, const SqlParams& params = {});
    // Whether a query on the working database returns a row (qryrun then stands on it). Failed when
    // the read failed: the statement is logged, qryrun closed, and failure (when given) gets the
    // message that names the database file and the cause.
    [[nodiscard]] Lookup findRow(const QString& sql, const SqlParams& params = {},
                                 QString* failure = nullptr);

    [[nodiscard]] int ConnectZBDB(QString& sMsg);
    [[nodiscard]] int ConnectZBTempDB(QString& sMsg);
    void DisConnectZBTempDB();
    void DisConnectZBDB();
    void WriteLog(const QString& sLog);
    [[nodiscard]] int InitTBBase(const QString& sPrjName, const QString& ZBFilePath, QString& sMsg);
    // The open project's lot number and name; empty when the tender has none. A failed read throws
    // DataReadError.
    [[nodiscard]] QString GetBDBH();
    [[nodiscard]] QString GetBDName();
    // Renames the open project's bid document on disk and in both databases. Nothing to rename (no
    // bid document, the same name, a name taken or no bare name) is no failure. False when the row
    // cannot be read or the rows or the file cannot be changed: file and rows then keep the old name.
    [[nodiscard]] bool ChangeTBFileName(const QString& sTBFileName);
    [[nodiscard]] int ConnectExportDB(const QString& sDBDir);
    void DisConnectExportDB();

    // Connections (null when closed), for operations that run several writes in one transaction.
    SQLite::Database* baseDb() const { return DISQLite3Database1.get(); }
    SQLite::Database* packDb() const { return DISQLite3Database2.get(); }
    SQLite::Database* zbDb() const { return DISQLite3Database3.get(); }
    SQLite::Database* zbTempDb() const { return DISQLite3Database4.get(); }
    SQLite::Database* exportDb() const { return DISQLite3Database5.get(); }

    // How long a statement waits for a lock that another connection holds before it fails.
    static constexpr int kBusyTimeoutMs = 5000;
    // Opens an existing SQLite file for reading and writing; null when it is missing or no database.
    [[nodiscard]] static std::unique_ptr<SQLite::Database> connectFile(const QString& path);
    // The same for a database that came from outside (a tender package, a project file): null also
    // when it holds anything but tables (views, triggers, virtual tables); each value it gives is
    // bounded in length.
    [[nodiscard]] static std::unique_ptr<SQLite::Database> connectOutsideFile(const QString& path);

    TQuery qryrun;
    TQuery qry1;
    TQuery qry3;
    TQuery qry4;
    TQuery qryexport;

private:
    bool exec(SQLite::Database* db, const QString& sql, const SqlParams& params);
    // The rows of both databases and the file, changed together.
    bool renameBidDocument(const QString& oldFull, const QString& newFull, const QString& newName,
                           const QString& newPath);
    // The open project's tender value of this node; empty when it has none. Throws DataReadError
    // when it cannot be read.
    QString tenderInfo(const QString& nodeName);

    std::unique_ptr<SQLite::Database> DISQLite3Database1;
    std::unique_ptr<SQLite::Database> DISQLite3Database2;
    std::unique_ptr<SQLite::Database> DISQLite3Database3;
    std::unique_ptr<SQLite::Database> DISQLite3Database4;
    std::unique_ptr<SQLite::Database> DISQLite3Database5;
};

extern TDM* DM;

// The open project, shared by every window.
extern QString sCurPrjName;
extern QString sCurTypeIndex;
extern bool bPrjChanged;
