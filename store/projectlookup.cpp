#include "store/projectlookup.h"

#include "store/datamodule.h"
#include "store/projectname.h"

ProjectLookup lookUpProject(const QString& name) {
    ProjectLookup answer;
    switch (
        DM->FindRow(QStringLiteral("select PrjName from tPrjBaseInfo order by rowid"), {}, &answer.failure)) {
    case Lookup::Failed:
        return answer;
    case Lookup::Absent:
        answer.result = ProjectLookup::Free;
        return answer;
    case Lookup::Found:
        break;
    }
    for (TQuery& q = DM->qryrun; !q.eof(); q.next()) {
        const QString stored = q.asText(QStringLiteral("PrjName"));
        if (sameProjectName(stored, name))
            return {ProjectLookup::Taken, stored, {}};
    }
    answer.result = ProjectLookup::Free;
    return answer;
}
