#pragma once

#include "store/lookup.h"

#include <QString>
#include <QStringList>

// Which rows' project names are read.
enum class NameScope {
    ProjectList, // the project list (tPrjBaseInfo), in stored order
    AnyRow,      // every table whose rows carry a project name, each name once
};

// The project names of the working database, read through DM->qryrun. Found with at least one name,
// Absent when none is stored, Failed when the read failed (the statement is logged): an unread
// name may be taken.
[[nodiscard]] LookupResult<QStringList> readProjectNames(NameScope scope);

// Whether a name is taken by a stored project: Found with the name as the project stores it, Absent
// when it is free, Failed when the names cannot be read. Names that are equal in Unicode normal form
// C are one name ("é" composed and as "e" with a combining accent print the same in the list and on
// disk), so a project is found by any form of its name; each project keeps its name in the form it
// was given. Of two names stored before this rule, the older is found.
[[nodiscard]] LookupResult<QString> lookUpProject(const QString& name);
