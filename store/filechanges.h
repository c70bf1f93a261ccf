#pragma once

#include "store/filejournal.h"
#include "store/transaction.h"

#include <QString>
#include <functional>

// The file steps of one transaction on the working database: they stand when its commit stands and
// are undone when it does not, also after a kill. Each step is recorded in a journal (filejournal.h)
// before it is taken; the transaction carries a ticket into the database, so that a recovery tells
// a committed run's journal from one whose rows never reached the database.
//
// Use: open(), stage new content at stagingPath(), begin(), the statements and the steps, commit().
// Left without a commit, everything is undone: the rows are rolled back and the steps reversed.
class FileChanges {
public:
    FileChanges();
    ~FileChanges();
    FileChanges(const FileChanges&) = delete;
    FileChanges& operator=(const FileChanges&) = delete;

    // Makes the journal folder (in Project\, made when missing); begin() does it when not done.
    [[nodiscard]] bool open();
    // A path inside the journal folder for content made before it is put in place; open() first.
    QString stagingPath(const QString& name) const;

    // Begins the transaction holding the write lock, recovers the journals that no live run holds
    // and records this transaction's ticket.
    [[nodiscard]] bool begin();
    // Moves what stands at path (file, folder or link) into the journal folder; it is removed with the
    // commit and put back otherwise. Nothing there is no failure.
    [[nodiscard]] bool setAside(const QString& path);
    // Moves staged (a path inside the journal folder) to target, where nothing may stand; taken away
    // again unless committed.
    [[nodiscard]] bool place(const QString& staged, const QString& target);
    // A rename bound to the commit: from is set aside and then placed at to.
    [[nodiscard]] bool move(const QString& from, const QString& to);
    // Makes the folder and the missing folders above it; those still empty go again unless committed.
    [[nodiscard]] bool makeFolders(const QString& path);
    // Commits the rows and the steps together, then removes what was set aside (a failure of that is
    // logged: it leaves only the hidden journal folder, which the next recovery removes). When the
    // commit fails, everything is undone.
    [[nodiscard]] bool commit();

    // Undoes everything at once rather than when left, so that what follows sees the state before.
    void abandon();

    // Why the last step failed (not logged: the caller logs what it reports).
    const QString& error() const { return m_error; }

    // The recovery of the start: under the write lock, every journal folder that no live run holds is
    // finished when its ticket was committed, undone otherwise, then removed. Removes nothing while the
    // database cannot be read or locked. False with the cause when it could not run or a journal could
    // not be undone. thenUnderLock, when given, runs after the journals while the lock is still held.
    [[nodiscard]] static bool recoverAll(QString* error = nullptr,
                                         const std::function<bool()>& thenUnderLock = {});

private:
    bool fail(const QString& text);
    void undo();
    FileJournal m_journal;
    Transaction m_transaction;
    int m_aside = 0;
    bool m_begun = false;
    bool m_done = false;
    QString m_error;
};
