#pragma once

#include <QString>

// Whether a name is taken by a stored project. Names that are equal in Unicode normal form C are one
// name ("é" composed and as "e" with a combining accent print the same in the list and on disk), so
// a project is found by any form of its name; each project keeps its name in the form it was given.
struct ProjectLookup {
    enum Result { Free, Taken, Unreadable };
    Result result = Unreadable;
    QString storedName; // when Taken: the name as the project stores it
};

// Reads the project names of the working database (DM->qryrun). Unreadable when the read fails.
[[nodiscard]] ProjectLookup lookUpProject(const QString& name);
