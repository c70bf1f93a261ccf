/*
 * Reads project names from the working database through DM->qryrun and matches a given name
 * against the project list. readProjectNames picks a select by scope, runs it with DM->findRow and
 * collects the PrjName column of every row. lookUpProject reads the list scope and compares each
 * stored name with sameProjectName, in stored order.
 */
#include "store/projectlookup.h"

#include "store/datamodule.h"
#include "store/projectname.h"

namespace {

QString namesSelect(NameScope scope) {
    switch (scope) {
    case NameScope::ProjectList:
        return QStringLiteral("select PrjName from tPrjBaseInfo order by rowid");
    case NameScope::AnyRow:
        break;
    }
    // AnyRow falls through to this text; the union drops duplicates across the seven tables, so a
    // name used in several of them appears once.
    return QStringLiteral(
        "select PrjName from tPrjBaseInfo union select PrjName from tFile union select PrjName from "
        "tOpenBidSet union select PrjName from tPassReview union select PrjName from tScoringReview "
        "union select PrjName from tZBSourceInfo union select PrjName from tPrjSourceInfo");
}

} // namespace

LookupResult<QStringList> readProjectNames(NameScope scope) {
    LookupResult<QStringList> names;
    names.result = DM->findRow(namesSelect(scope), {}, &names.failure);
    if (names.result != Lookup::Found)
        return names;
    // The rows are read from DM->qryrun only after findRow reports Found; each row adds its
    // PrjName as text.
    for (TQuery& q = DM->qryrun; !q.eof(); q.next())
        names.value.append(q.asText(QStringLiteral("PrjName")));
    return names;
}

LookupResult<QString> lookUpProject(const QString& name) {
    const LookupResult<QStringList> names = readProjectNames(NameScope::ProjectList);
    if (names.result == Lookup::Failed)
        return {Lookup::Failed, {}, names.failure};
    // Names come in rowid order, so when two stored names are equal in form C, the earlier row is
    // the one returned.
    for (const QString& stored : names.value)
        if (sameProjectName(stored, name))
            return {Lookup::Found, stored, {}};
    return {Lookup::Absent, {}, {}};
}
