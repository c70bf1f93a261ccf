#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// Everything below a folder that an operation may change, in a form that compares: each SQLite file
// as the rows of each of its tables (values with their types, rows sorted), each zip archive as its
// members (name, size, checksum; one without a readable directory by its bytes), every other file by a digest
// of its bytes, every folder by its name. Read beside the data module, so it shows what was committed.
// Folders named in `skipped` (relative, such as the day's log) are left out.
class StoreSnapshot {
public:
    static StoreSnapshot take(const QString& folder, const QStringList& skipped = {QStringLiteral("Log")});

    bool operator==(const StoreSnapshot& other) const { return m_entries == other.m_entries; }
    bool operator!=(const StoreSnapshot& other) const { return !(*this == other); }

    // The relative paths of the files (databases and zip archives included), not of folders or tables.
    QStringList files() const;
    bool holds(const QString& relative) const { return m_entries.contains(relative); }
    // Every relative path (a table as "file#table"), and what one holds (empty when absent).
    QStringList paths() const { return m_entries.keys(); }
    QStringList entry(const QString& relative) const { return m_entries.value(relative); }
    // The snapshot with what stands at these relative paths and below them (tables, members) taken
    // from another snapshot.
    StoreSnapshot withPartsOf(const StoreSnapshot& other, const QStringList& paths) const;
    // Those of the paths at which this snapshot holds what `before` held, or a part of what `after`
    // holds there (entries missing, none that differs): a refresh not yet done or cut off between
    // its steps, never a file half written.
    QStringList asBeforeOrPartOfAfter(const StoreSnapshot& before, const StoreSnapshot& after,
                                      const QStringList& paths) const;
    // The snapshot without the entries whose relative path the predicate picks.
    StoreSnapshot without(const std::function<bool(const QString&)>& leftOut) const;

    // What differs between two snapshots, a line per entry (for a failure message); empty when equal.
    // Past maxLines (when not negative) the rest is counted, not shown.
    static QString difference(const StoreSnapshot& before, const StoreSnapshot& after, int maxLines = -1);

private:
    QMap<QString, QStringList> m_entries; // relative path (a table as "file#table") -> content lines
};
