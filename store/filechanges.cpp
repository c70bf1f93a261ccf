#include "store/filechanges.h"

#include "adapters/filesteps.h"
#include "adapters/programfolder.h"
#include "store/datamodule.h"
#include "store/statementseam.h"

#include <QDir>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <optional>

// The ticket rides in the working database's user_version, a header field that the delivered schema
// leaves at 0 and nothing else writes. It changes inside the transaction, so it is committed with the
// rows or not at all: a journal whose ticket the user_version has reached belongs to a committed run.
// Tickets only grow, and every ticketed transaction first recovers each dead journal under the write
// lock, so no commit can pass the ticket of a dead run that never committed.

namespace {

using Record = FileJournal::Record;

QString projectsFolder() {
    return ProgramFolder::file(QStringLiteral("Project"));
}

bool stands(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::optional<qint64> userVersion(SQLite::Database& db, QString& error) {
    try {
        StatementSeam::admit("PRAGMA user_version");
        return db.execAndGet("PRAGMA user_version").getInt64();
    } catch (const SQLite::Exception& e) {
        error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Finishes or undoes one journal folder that no live run holds, then removes it. False only when a
// run that never committed could not be undone: its journal stays for the next recovery.
bool recoverOne(const QString& folder, qint64 committed, QString& error) {
    FileJournal journal;
    if (!journal.adopt(folder))
        return true; // a live run's, or gone meanwhile
    const QList<Record> records = journal.records();
    qint64 ticket = 0;
    bool undone = false;
    for (const Record& r : records) {
        if (r.kind == Record::Ticket)
            ticket = r.ticket;
        undone = undone || r.kind == Record::Undone;
    }
    // No ticket: ended before its first step, holding nothing but what it staged.
    if (ticket > committed && !undone) {
        if (!journal.undo() || !journal.append({Record::Undone, {}, {}, 0})) {
            error = QStringLiteral("无法恢复“") + folder + QStringLiteral("”");
            DM->WriteLog(error);
            return false;
        }
    }
    if (!journal.remove())
        DM->WriteLog(QStringLiteral("无法删除“") + folder + QStringLiteral("”"));
    return true;
}

// Every journal in Project\ but the live ones (this run's own included: its lock is held).
bool recoverJournals(qint64 committed, QString& error) {
    bool recovered = true;
    for (const QString& folder : FileJournal::foldersIn(projectsFolder()))
        recovered = recoverOne(folder, committed, error) && recovered;
    return recovered;
}

} // namespace

FileChanges::FileChanges() : m_transaction(DM ? DM->baseDb() : nullptr) {}

FileChanges::~FileChanges() {
    if (!m_done)
        undo();
}

bool FileChanges::fail(const QString& text) {
    m_error = text;
    return false;
}

bool FileChanges::open() {
    if (!m_journal.folder().isEmpty())
        return true;
    if (!FileSteps::makePath(projectsFolder()) || !m_journal.create(projectsFolder()))
        return fail(QStringLiteral("无法建立文件日志：") + projectsFolder());
    return true;
}

QString FileChanges::stagingPath(const QString& name) const {
    return m_journal.folder() + QStringLiteral("/new-") + name;
}

bool FileChanges::begin() {
    if (!open())
        return false;
    if (!m_transaction.begin(Transaction::Lock::Immediate))
        return fail(m_transaction.error());
    m_begun = true;
    SQLite::Database* db = DM->baseDb();
    QString error;
    const std::optional<qint64> committed = userVersion(*db, error);
    if (!committed)
        return fail(error);
    if (!recoverJournals(*committed, error))
        return fail(error);
    const qint64 ticket = *committed + 1;
    try {
        const std::string sql = "PRAGMA user_version = " + std::to_string(ticket);
        StatementSeam::admit(sql);
        db->exec(sql);
    } catch (const SQLite::Exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (!m_journal.append({Record::Ticket, {}, {}, ticket}))
        return fail(QStringLiteral("无法写入文件日志：") + m_journal.folder());
    return true;
}

bool FileChanges::setAside(const QString& path) {
    if (!stands(path))
        return true;
    const QString item = m_journal.folder() + QStringLiteral("/aside-") + QString::number(++m_aside);
    if (!m_journal.append({Record::Aside, path, item, 0}) || !FileSteps::rename(path, item))
        return fail(QStringLiteral("无法移开“") + path + QStringLiteral("”"));
    return true;
}

bool FileChanges::place(const QString& staged, const QString& target) {
    if (stands(target) || !m_journal.append({Record::Place, staged, target, 0}) ||
        !FileSteps::rename(staged, target))
        return fail(QStringLiteral("无法将“") + staged + QStringLiteral("”放到“") + target +
                    QStringLiteral("”"));
    return true;
}

bool FileChanges::move(const QString& from, const QString& to) {
    const QString item = m_journal.folder() + QStringLiteral("/aside-") + QString::number(m_aside + 1);
    return setAside(from) && place(item, to);
}

bool FileChanges::makeFolders(const QString& path) {
    QStringList missing;
    for (QString folder = QDir::cleanPath(path); !stands(folder); folder = QFileInfo(folder).absolutePath())
        missing.prepend(folder);
    for (const QString& folder : missing)
        if (!m_journal.append({Record::Made, folder, {}, 0}) || !FileSteps::makePath(folder))
            return fail(QStringLiteral("无法建立“") + folder + QStringLiteral("”"));
    return true;
}

bool FileChanges::commit() {
    if (!m_begun)
        return fail(QStringLiteral("no transaction to commit"));
    if (!m_transaction.commit())
        return fail(m_transaction.error());
    m_done = true;
    if (!m_journal.remove())
        DM->WriteLog(QStringLiteral("无法删除“") + m_journal.folder() + QStringLiteral("”"));
    return true;
}

void FileChanges::abandon() {
    if (m_done)
        return;
    m_done = true;
    undo();
}

void FileChanges::undo() {
    if (m_journal.folder().isEmpty()) {
        m_transaction.rollback();
        return;
    }
    // The steps are undone while the write lock is still held, so that no other copy commits in
    // between. One that cannot be undone keeps its journal, let go before the lock: the next
    // ticketed transaction of any copy then recovers it before it commits, rather than pass its
    // ticket while it is held.
    if (!m_journal.undo() || !m_journal.append({Record::Undone, {}, {}, 0})) {
        DM->WriteLog(QStringLiteral("无法恢复“") + m_journal.folder() + QStringLiteral("”"));
        m_journal.release();
        m_transaction.rollback();
        return;
    }
    m_transaction.rollback();
    if (!m_journal.remove())
        DM->WriteLog(QStringLiteral("无法删除“") + m_journal.folder() + QStringLiteral("”"));
}

bool FileChanges::recoverAll(QString* error, const std::function<bool()>& thenUnderLock) {
    QString cause;
    const auto failed = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!DM || !DM->baseDb())
        return failed(QStringLiteral("数据库未连接"));
    Transaction lock(DM->baseDb());
    if (!lock.begin(Transaction::Lock::Immediate))
        return failed(lock.error());
    const std::optional<qint64> committed = userVersion(*DM->baseDb(), cause);
    if (!committed)
        return failed(cause);
    if (QFileInfo(projectsFolder()).isDir() && !recoverJournals(*committed, cause))
        return failed(cause);
    if (thenUnderLock && !thenUnderLock())
        return failed(QString());
    return true; // the lock is let go by rolling back: it changed no row
}
