/*
 * Reduces a folder tree to a sorted map from relative path to content lines, so two states compare
 * with ==. take walks the tree and classifies each entry by link, folder and leading bytes:
 * databases are read through SQLite into one entry per table, zip archives into member lines,
 * other files into a SHA-256 digest. withPartsOf, asBeforeOrPartOfAfter and without cut and splice
 * these maps by path, and difference turns two of them into readable lines for a failure message.
 */
#include "tests/support/store/storesnapshot.h"

#include "tests/support/adapters/rawzip.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// A file that cannot be opened or is shorter yields fewer bytes, so the checks below simply do not
// match it.
QByteArray head(const QString& path, int bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

bool isSqliteFile(const QString& path) {
    // The length 16 takes the literal's terminating zero byte too, matching SQLite's 16-byte
    // header string.
    return head(path, 16) == QByteArray("SQLite format 3", 16);
}

bool isZipFile(const QString& path) {
    // Only the local-file-header signature is checked, so an archive starting with anything else
    // is hashed as a plain file.
    return head(path, 4) == QByteArray("PK\x03\x04", 4);
}

// Members by name, size and checksum (the times written differ from run to run); none for a file
// that is no whole zip archive (one cut off while written compares by its bytes).
std::optional<QStringList> zipMembers(const QString& path) {
    if (!isZipFile(path))
        return std::nullopt;
    // A runtime_error while reading the central directory, as from an archive cut off while
    // written, sends the file to hashing by bytes instead.
    QStringList members;
    try {
        // Each member becomes "name size crc", the CRC in hex right-aligned in 8 characters padded
        // with spaces, so 0xabcd shows as "    abcd".
        for (const RawZip::Entry& e : RawZip::readDirectory(path))
            members.append(QString::fromUtf8(e.name) +
                           QStringLiteral(" %1 %2").arg(e.size).arg(e.crc, 8, 16));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    // Sorted so the order members were written in does not matter, only the set of members.
    members.sort();
    return members;
}

// Type prefixes keep integer 1, float 1 and text "1" apart as "i:1", "f:1" and "t:1"; 17
// significant digits make any change of a double show.
QString cellText(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QStringLiteral("null");
    case SQLITE_INTEGER:
        return QStringLiteral("i:") + QString::number(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return QStringLiteral("f:") + QString::number(sqlite3_column_double(stmt, column), 'g', 17);
    case SQLITE_BLOB:
        return QStringLiteral("b:") +
               QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                              sqlite3_column_bytes(stmt, column))
                                       .toHex());
    // Text is taken by its byte count, so zero bytes inside a value are kept.
    default:
        return QStringLiteral("t:") +
               QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

QList<QStringList> query(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    QList<QStringList> rows;
    int rc = SQLITE_OK;
    // rc keeps the code that ended the loop, so a busy or failing step throws instead of passing
    // as the end of the table.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row.append(cellText(stmt, c));
        rows.append(row);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return rows;
}

// Table name -> its rows, sorted.
QMap<QString, QStringList> tablesOf(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // The handle is closed even on a failed open, since sqlite3_open_v2 may still allocate
        // one.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    // Lets each read wait up to 10 seconds for a lock held by the live data module instead of
    // failing at once.
    sqlite3_busy_timeout(db, 10000);
    QMap<QString, QStringList> tables;
    try {
        for (const QStringList& t :
             query(db, QStringLiteral("select name from sqlite_master where type='table' order by name"))) {
            // Strips the "t:" prefix cellText put on the name.
            const QString name = t[0].mid(2);
            QStringList rows;
            for (const QStringList& row :
                 query(db, QStringLiteral("select * from \"") + name + QStringLiteral("\"")))
                rows.append(row.join(QLatin1Char('|')));
            // Rows are joined by '|' and sorted, so a table compares equal whatever order its rows
            // were written in.
            rows.sort();
            tables.insert(name, rows);
        }
    } catch (...) {
        // Closes the connection before rethrowing, so a failing table leaves no open handle.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return tables;
}

} // namespace

StoreSnapshot StoreSnapshot::take(const QString& folder, const QStringList& skipped) {
    StoreSnapshot snapshot;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        // A skipped name matches itself and everything below it: "Log" skips "Log/x.txt" but not
        // "Logs".
        bool skip = false;
        for (const QString& s : skipped)
            skip = skip || relative == s || relative.startsWith(s + QLatin1Char('/'));
        if (skip)
            continue;
        const QFileInfo info(path);
        // Checked before isDir, so a link is recorded by its target and its content is not read
        // through it.
        if (info.isSymLink()) {
            snapshot.m_entries.insert(relative, {QStringLiteral("link ") + info.symLinkTarget()});
        } else if (info.isDir()) {
            snapshot.m_entries.insert(relative, {QStringLiteral("folder")});
        } else if (isSqliteFile(path)) {
            const QMap<QString, QStringList> tables = tablesOf(path);
            // A database gets a "database" marker plus one "file#table" entry per table, which
            // files() and difference use to tell tables from files.
            snapshot.m_entries.insert(relative, {QStringLiteral("database")});
            for (auto t = tables.begin(); t != tables.end(); ++t)
                snapshot.m_entries.insert(relative + QLatin1Char('#') + t.key(), t.value());
        } else if (const std::optional<QStringList> members = zipMembers(path)) {
            snapshot.m_entries.insert(relative, QStringList{QStringLiteral("zip")} + *members);
        } else {
            // A file that cannot be opened lands here, since the header checks read nothing, and
            // throws rather than being recorded.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read " + path.toStdString());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(&file);
            snapshot.m_entries.insert(relative, {QString::fromLatin1(hash.result().toHex())});
        }
    }
    return snapshot;
}

namespace {

// "a.db" covers "a.db#t", "dir" covers "dir/x", but "dir" does not cover "dir2".
bool isAt(const QString& key, const QString& path) {
    return key == path || key.startsWith(path + QLatin1Char('/')) || key.startsWith(path + QLatin1Char('#'));
}

} // namespace

StoreSnapshot StoreSnapshot::withPartsOf(const StoreSnapshot& other, const QStringList& paths) const {
    const auto at = [&paths](const QString& key) {
        for (const QString& path : paths)
            if (isAt(key, path))
                return true;
        return false;
    };
    // This snapshot's entries at the paths are dropped first, so entries present only here vanish
    // rather than linger beside the other's.
    StoreSnapshot mixed = without(at);
    for (auto e = other.m_entries.begin(); e != other.m_entries.end(); ++e)
        if (at(e.key()))
            mixed.m_entries.insert(e.key(), e.value());
    return mixed;
}

QStringList StoreSnapshot::asBeforeOrPartOfAfter(const StoreSnapshot& before, const StoreSnapshot& after,
                                                 const QStringList& paths) const {
    QStringList held;
    for (const QString& path : paths) {
        const auto notAt = [&path](const QString& key) { return !isAt(key, path); };
        const StoreSnapshot now = without(notAt);
        // Entries after holds that this lacks are allowed, which is what part of means; an empty
        // slice, a path wholly missing, counts as part of after.
        bool partOfAfter = true;
        for (auto e = now.m_entries.begin(); e != now.m_entries.end() && partOfAfter; ++e)
            partOfAfter = after.m_entries.value(e.key()) == e.value() && after.m_entries.contains(e.key());
        // Otherwise the slice must equal before's slice exactly, missing entries included.
        if (partOfAfter || now == before.without(notAt))
            held.append(path);
    }
    return held;
}

StoreSnapshot StoreSnapshot::without(const std::function<bool(const QString&)>& leftOut) const {
    StoreSnapshot part;
    for (auto e = m_entries.begin(); e != m_entries.end(); ++e)
        if (!leftOut(e.key()))
            part.m_entries.insert(e.key(), e.value());
    return part;
}

// A key is a table only when what precedes its last '#' is a database entry, so a plain file named
// "a#b" still counts as a file.
QStringList StoreSnapshot::files() const {
    QStringList files;
    for (auto e = m_entries.begin(); e != m_entries.end(); ++e) {
        const qsizetype hash = e.key().lastIndexOf(QLatin1Char('#'));
        const bool table =
            hash > 0 && m_entries.value(e.key().left(hash)) == QStringList{QStringLiteral("database")};
        if (!table && e.value() != QStringList{QStringLiteral("folder")})
            files.append(e.key());
    }
    return files;
}

QString StoreSnapshot::difference(const StoreSnapshot& before, const StoreSnapshot& after, int maxLines) {
    QStringList lines;
    // The union of both key sets, sorted, so the message lists entries in a stable order.
    QStringList keys = before.m_entries.keys() + after.m_entries.keys();
    keys.removeDuplicates();
    keys.sort();
    // A table of a database that came or went as a whole goes without saying.
    const auto ofWholeDatabase = [&](const QString& key) {
        // hash > 0 keeps keys without '#' out, since left(-1) returns the whole key and a file
        // that came or went would otherwise be skipped.
        const qsizetype hash = key.lastIndexOf(QLatin1Char('#'));
        const QString file = key.left(hash);
        return hash > 0 && before.m_entries.contains(file) != after.m_entries.contains(file);
    };
    for (const QString& key : keys) {
        // When "new.db" appears, only "new: new.db" is listed, not each "new.db#table".
        if (ofWholeDatabase(key))
            continue;
        if (!after.m_entries.contains(key)) {
            lines.append(QStringLiteral("gone: ") + key);
        } else if (!before.m_entries.contains(key)) {
            lines.append(QStringLiteral("new: ") + key);
        } else if (before.m_entries[key] != after.m_entries[key]) {
            const QStringList& a = before.m_entries[key];
            const QStringList& b = after.m_entries[key];
            lines.append(QStringLiteral("changed: ") + key);
            for (const QString& row : a)
                if (!b.contains(row))
                    lines.append(QStringLiteral("  - ") + row);
            for (const QString& row : b)
                if (!a.contains(row))
                    lines.append(QStringLiteral("  + ") + row);
        }
    }
    // With 12 lines and maxLines 10, ten are kept and "... and 2 lines more" follows; maxLines 0
    // keeps only that summary.
    if (maxLines >= 0 && lines.size() > maxLines) {
        const qsizetype more = lines.size() - maxLines;
        lines.resize(maxLines);
        lines.append(QStringLiteral("... and %1 lines more").arg(more));
    }
    return lines.join(QLatin1Char('\n'));
}
