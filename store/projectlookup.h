#pragma once

#include <QString>

// Whether a name is taken by a stored project. Names that are equal in Unicode normal form C are one
// name ("é" composed and as "e" with a combining accent print the same in the list and on disk), so
// a project is found by any form of its name; each project keeps its name in the form it was given.
struct ProjectLookup {
    enum Result { Free, Taken, Unreadable };
    Result result = Unreadable;
    QString storedName; // when Taken: the name as the project stores it
    QString failure;    // when Unreadable: the read's own message (the database file and the cause)
};

// Reads the project names of the working database (DM->qryrun) in stored order, so that of two names
// stored before this rule the older is found. Unreadable when the read fails: an
// unread name may be taken.
[[nodiscard]] ProjectLookup lookUpProject(const QString& name);
