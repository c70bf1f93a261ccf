#pragma once

#include <QList>
#include <QString>

// The journal of one run's file steps: a hidden folder in the projects folder
// (Project/.velmorant-journal-XXXXXX) holding the file "journal", one line per step written and
// synced before the step is taken, and the files the steps set aside or stage. The folder is locked
// (flock) for as long as its run holds it, so a clean-up never takes a live run's journal.
class FileJournal {
public:
    // Names starting so are this program's own work: never packed, never listed as a project.
    static const QString kPrefix;

    struct Record {
        enum Kind { Ticket, Aside, Place, Made, Undone } kind;
        QString first;  // Aside: the path set aside; Place: the staged path; Made: the folder
        QString second; // Aside: where it lies in the journal folder; Place: the target
        qint64 ticket = 0;
    };

    FileJournal() = default;
    ~FileJournal(); // lets go of the lock; the folder stays
    FileJournal(const FileJournal&) = delete;
    FileJournal& operator=(const FileJournal&) = delete;

    // Makes and locks a new journal folder in projects (the projects folder).
    [[nodiscard]] bool create(const QString& projects);
    // Locks the journal folder of a run that ended; false when a live run holds it or it is gone.
    [[nodiscard]] bool adopt(const QString& folder);

    const QString& folder() const { return m_folder; }
    bool hasJournal() const;
    // The steps recorded, in their order; a line cut off by the end of its run never counts.
    QList<Record> records() const;
    // Writes the record and syncs it. Paths are kept relative to the projects folder, so the
    // program folder may move between a run and its recovery; a path outside it is refused.
    [[nodiscard]] bool append(const Record& record);

    // Undoes the recorded steps in reverse order, each only as far as it was taken: false when one
    // cannot be undone (what was undone before it stays undone, and a retry goes on from there).
    [[nodiscard]] bool undo() const;
    // Removes the folder with all it holds; false (with what is left) when it cannot.
    [[nodiscard]] bool remove();
    // Lets go of the lock, leaving the folder to the next recovery.
    void release();

    // The journal folders below projects, live or not.
    static QStringList foldersIn(const QString& projects);

private:
    QString relative(const QString& path) const;
    QString absolute(const QString& path) const;
    QString m_folder;
    QString m_projects;
    int m_lock = -1;
};
