// The start-up's clean-up of what killed runs left in the project folders.

#include "store/datamodule.h"
#include "store/runparts.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/refusedread.h"

#include <QFileInfo>

class TestRunParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // While the rows cannot be read, nothing is removed: a part's shape alone does not tell that no
    // row names the file.
    void nothingGoesWhileTheRowsCannotBeRead() {
        ProgramFixture fx;
        const QString part = QStringLiteral("Project/项目/TBFile/File/.velmorant-3jpmQB.part");
        fx.writeFile(part, "left by a killed run");
        {
            RefusedRead refusal(DM->baseDb(), "tFile", 1);
            removeRunPartsInProjects();
            QCOMPARE(refusal.reads(), 1);
        }
        QVERIFY(QFileInfo::exists(fx.file(part)));
        removeRunPartsInProjects();
        QVERIFY(!QFileInfo::exists(fx.file(part)));
    }
};

VELMORANT_TEST_MAIN(TestRunParts)
#include "tst_runparts.moc"
