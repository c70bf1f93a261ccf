#include "store/datamodule.h"
#include "store/projectdelete.h"
#include "store/projectimport.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/everystatement.h"
#include "tests/support/store/programfixture.h"

#include "store/leftovers.h"
#include "store/statementseam.h"
#include "tests/support/store/storesnapshot.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <memory>

// The operations of the store that change files with their rows, ended abruptly at each of their
// steps in turn: after the next start's clean-up each project is as before or as after.

namespace {

QString g_package;
QString g_existingProjectFile; // the project 乙项目 of twoProjects()

// A project with a bid document, an attachment and a linked review item.
void makeProject(OperationRun& run, const QString& name) {
    QString msg;
    QCOMPARE(DM->InitTBBase(name, g_package, msg), 0);
    sCurPrjName.clear();
    sCurTypeIndex.clear();
    for (const char* file : {"投标文件.pdf", "附件.pdf"}) {
        const QString fileName = QString::fromUtf8(file);
        QVERIFY(DM->ExcSQL(
            QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                           "values (?,1,?,?,?)"),
            {name, fileName, fileName == QStringLiteral("附件.pdf") ? 5 : 4,
             QString(QStringLiteral("Project\\") + name + QStringLiteral("\\TBFile\\File\\") + fileName)}));
        run.program.writeFile(QStringLiteral("Project/") + name + QStringLiteral("/TBFile/File/") + fileName,
                              fileName.toUtf8() + " of " + name.toUtf8());
    }
    QVERIFY(DM->ExcSQL(QStringLiteral("update tPassReview set Location='3,4' where PrjName=?"), {name}));
}

void twoProjects(OperationRun& run) {
    makeProject(run, QStringLiteral("甲项目"));
    makeProject(run, QStringLiteral("乙项目"));
}

// A folder whose rows are gone, as a run of an earlier version could leave it.
void leftoverFolder(OperationRun& run) {
    twoProjects(run);
    run.program.writeFile(QStringLiteral("Project/丙项目/TBFile/File/旧的.pdf"), "not the new project's");
}

struct Row {
    const char* name;
    RefusableOperation operation;
};

const QList<Row>& rows() {
    static const QList<Row> list = {
        {"delete a project",
         {twoProjects, [](OperationRun&) { return DeletePrj(QStringLiteral("乙项目")) == 0; }}},
        {"import over an existing project",
         {twoProjects,
          [](OperationRun&) {
              scriptedDialogs().setNextAnswer(MsgResult::Yes);
              return importProjectFile(nullptr, g_existingProjectFile);
          }}},
        {"create over a folder without rows",
         {leftoverFolder,
          [](OperationRun&) {
              QString msg;
              return DM->InitTBBase(QStringLiteral("丙项目"), g_package, msg) == 0;
          }}},
        {"rename the bid document",
         {twoProjects,
          [](OperationRun&) {
              sCurPrjName = QStringLiteral("乙项目");
              return DM->ChangeTBFileName(QStringLiteral("新名字.pdf"));
          }}},
    };
    return list;
}

} // namespace

class TestKilledRuns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        g_package = m_dir.filePath(QStringLiteral("sample.tFile"));
        TenderPackage::sample().write(g_package);
        g_existingProjectFile = m_dir.filePath(QStringLiteral("乙.bxFile"));
        ProjectFile::sample(QStringLiteral("乙项目")).write(g_existingProjectFile);
    }
    void init() {
        scriptedDialogs().clear();
        scriptedDialogs().nestedLoop = true;
    }
    void eachStepKilledInTurn_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << i;
    }
    void eachStepKilledInTurn() {
        QFETCH(int, row);
        const int steps = killAtEachStep(rows()[row].operation);
        QVERIFY(steps > 0);
        qInfo("%s: %d steps", rows()[row].name, steps);
    }

    // What a dead run left: the journal of a delete that never committed (the folder set aside), the
    // folder of an import and an unpacked tender without rows. While the rows cannot be read nothing
    // of it goes; once they can, the folder is put back and the rest removed.
    void startupRemovesNothingWhileRowsCannotBeRead_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("statements refused") << false;
        QTest::newRow("database locked by another program") << true;
    }
    void startupRemovesNothingWhileRowsCannotBeRead() {
        QFETCH(bool, locked);
        ProgramFixture fx;
        const QString journal = QStringLiteral("Project/.velmorant-journal-a1b2c3/");
        fx.writeFile(journal + QStringLiteral("journal"),
                     "ticket 1\naside %E7%94%B2 .velmorant-journal-a1b2c3/aside-1\n");
        fx.writeFile(journal + QStringLiteral("aside-1/TBFile/File/a.pdf"), "the project's");
        fx.writeFile(QStringLiteral("2025年01月02日03时04分05秒/TBFile/File/b.pdf"), "killed import");
        fx.writeFile(QStringLiteral("Project/半截/ZBFile/File/c.pdf"), "killed creation");
        const StoreSnapshot before = StoreSnapshot::take(fx.path());
        std::unique_ptr<SQLite::Database> holder;
        if (locked) {
            holder = std::make_unique<SQLite::Database>(fx.file("DB/SSTBBase.db").toStdString(),
                                                        SQLite::OPEN_READWRITE);
            holder->exec("BEGIN EXCLUSIVE");
        } else {
            StatementSeam::setHook([](std::string_view) { return true; });
        }
        Leftovers::removeAll();
        StatementSeam::setHook({});
        holder.reset();
        const StoreSnapshot after = StoreSnapshot::take(fx.path());
        QVERIFY2(after == before, qPrintable(StoreSnapshot::difference(before, after)));

        Leftovers::removeAll();
        QCOMPARE(QDir(fx.file("Project")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("甲")});
        QVERIFY(QFileInfo::exists(fx.file("Project/甲/TBFile/File/a.pdf")));
        QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("2025年01月02日03时04分05秒"))));
    }

private:
    QTemporaryDir m_dir;
};

VELMORANT_TEST_MAIN(TestKilledRuns)
#include "tst_killedruns.moc"
