#include "store/projectlookup.h"

#include "store/datamodule.h"
#include "store/projectname.h"

ProjectLookup lookUpProject(const QString& name) {
    if (!DM->RunSQL(QStringLiteral("select PrjName from tPrjBaseInfo")))
        return {};
    for (TQuery& q = DM->qryrun; !q.eof(); q.next()) {
        const QString stored = q.asText(QStringLiteral("PrjName"));
        if (sameProjectName(stored, name))
            return {ProjectLookup::Taken, stored};
    }
    return {ProjectLookup::Free, {}};
}
