#include "platform/components.h"
#include "store/datamodule.h"
#include "store/frmaddprj.h"
#include "store/projectdelete.h"
#include "store/projectexport.h"
#include "store/projectimport.h"
#include "store/stagingdatabase.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/everystatement.h"
#include "tests/support/store/killatstep.h"
#include "tests/support/store/programfixture.h"

#include <QTemporaryDir>

// Every operation of the store that writes, failed at each of its steps (statements and file steps) in
// turn: it either says so and changes nothing, or succeeds as if nothing had failed. And the process
// ended at each step in turn: the next start finds the projects as before the operation or as after it.

namespace {

QString g_package;
QString g_newProjectFile;      // a project no program folder holds
QString g_existingProjectFile; // the project 乙项目 of twoProjects()

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A project with values typed, a bid document, an attachment and a linked review item.
void makeProject(OperationRun& run, const QString& name) {
    QString msg;
    QCOMPARE(DM->InitTBBase(name, g_package, msg), 0);
    sCurPrjName.clear();
    sCurTypeIndex.clear();
    for (const auto& [file, type] : {std::pair{"投标文件.pdf", 4}, std::pair{"附件.pdf", 5}}) {
        const QString fileName = QString::fromUtf8(file);
        QVERIFY(DM->ExcSQL(
            QStringLiteral(
                "insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values (?,1,?,?,?)"),
            {name, fileName, type,
             QString(QStringLiteral("Project\\") + name + QStringLiteral("\\TBFile\\File\\") + fileName)}));
        run.program.writeFile(QStringLiteral("Project/") + name + QStringLiteral("/TBFile/File/") + fileName,
                              fileName.toUtf8() + " of " + name.toUtf8());
    }
    QVERIFY(
        DM->ExcSQL(QStringLiteral("update tOpenBidSet set NodeData='1680000.00' where PrjName=?"), {name}));
    QVERIFY(DM->ExcSQL(QStringLiteral("update tPassReview set Location='3,4' where PrjName=?"), {name}));
}

// Two projects; the staging database holds the rows of the first, as after its export.
void twoProjects(OperationRun& run) {
    makeProject(run, QStringLiteral("甲项目"));
    makeProject(run, QStringLiteral("乙项目"));
    QString msg;
    QCOMPARE(exportProjectFile(QStringLiteral("甲项目"), run.outside + QStringLiteral("/甲.bxFile"), msg), 0);
    QFile::remove(run.outside + QStringLiteral("/甲.bxFile"));
}

struct Row {
    const char* name;
    RefusableOperation operation;
};

const QList<Row>& rows() {
    static const QList<Row> list = {
        {"create from a tender package",
         {twoProjects,
          [](OperationRun&) {
              TfrmAddPrj w;
              w.show();
              scriptedDialogs().setNextFileName(g_package);
              click(w.btn3);
              w.edtprjname->setText(QStringLiteral("新项目"));
              click(w.btn1);
              return w.result() == QDialog::Accepted;
          }}},
        // Rows an old database kept without their project's row go when the project is made anew.
        {"create over rows left without their project",
         {[](OperationRun& run) {
              twoProjects(run);
              QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType) "
                                                "values ('新项目',1,'旧的.pdf',5)")));
              QVERIFY(DM->ExcSQL(QStringLiteral("insert into tOpenBidSet(PrjName,NodeName,NodeData) "
                                                "values ('新项目','Col9','旧值')")));
          },
          [](OperationRun&) {
              QString msg;
              const bool created = DM->InitTBBase(QStringLiteral("新项目"), g_package, msg) == 0;
              sCurPrjName.clear();
              return created;
          }}},
        {"create under an existing name",
         {twoProjects,
          [](OperationRun&) {
              TfrmAddPrj w;
              w.show();
              scriptedDialogs().setNextFileName(g_package);
              click(w.btn3);
              w.edtprjname->setText(QStringLiteral("乙项目"));
              click(w.btn1);
              // Refused with its message: that is the success of this step.
              return scriptedDialogs().texts() == QStringList{MessageTexts::kProjectNameTaken};
          }}},
        // A folder whose rows are gone, as a run of an earlier version could leave it: the new
        // project takes nothing of it over.
        {"create over a folder without rows",
         {[](OperationRun& run) {
              twoProjects(run);
              run.program.writeFile(QStringLiteral("Project/丙项目/TBFile/File/旧的.pdf"),
                                    "not the new project's");
          },
          [](OperationRun&) {
              QString msg;
              const bool created = DM->InitTBBase(QStringLiteral("丙项目"), g_package, msg) == 0;
              sCurPrjName.clear();
              return created;
          }}},
        {"import a new project",
         {twoProjects, [](OperationRun&) { return importProjectFile(nullptr, g_newProjectFile); }}},
        {"import over an existing project",
         {twoProjects,
          [](OperationRun&) {
              scriptedDialogs().setNextAnswer(MsgResult::Yes);
              return importProjectFile(nullptr, g_existingProjectFile);
          }}},
        {"export",
         {twoProjects,
          [](OperationRun& run) {
              QString msg;
              return exportProjectFile(QStringLiteral("乙项目"), run.outside + QStringLiteral("/乙.bxFile"),
                                       msg) == 0;
          },
          // Refilled before every package and every export; the rows there are those of the
          // project either way.
          {QStringLiteral("DB/SSTBPack.db"), QStringLiteral("Project/乙项目/TBFile/Data")}}},
        {"staging refill",
         {twoProjects,
          [](OperationRun&) {
              const StagingContent content = {
                  {QStringLiteral("PrjName"), QStringLiteral("PrjType")},
                  {{QStringLiteral("select * from tFile where PrjName=? and FileZTType=?"),
                    QStringLiteral("tFile"),
                    {QStringLiteral("FileName"), QStringLiteral("FileType"), QStringLiteral("FilePath")},
                    {QStringLiteral("FileType")},
                    {1}},
                   {QStringLiteral("select * from tOpenBidSet where PrjName=?"),
                    QStringLiteral("tOpenBidSet"),
                    {QStringLiteral("ControlCaption"), QStringLiteral("NodeData")},
                    {}}}};
              return refillStaging(QStringLiteral("乙项目"), content).isEmpty();
          }}},
        {"delete a project",
         {twoProjects, [](OperationRun&) { return DeletePrj(QStringLiteral("乙项目")) == 0; }}},
    };
    return list;
}

} // namespace

class TestEveryStatement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        g_package = m_dir.filePath(QStringLiteral("sample.tFile"));
        TenderPackage::sample().write(g_package);
        // Written once: every run must meet the same bytes.
        g_newProjectFile = m_dir.filePath(QStringLiteral("丙.bxFile"));
        ProjectFile::sample(QStringLiteral("丙项目")).write(g_newProjectFile);
        g_existingProjectFile = m_dir.filePath(QStringLiteral("乙.bxFile"));
        ProjectFile::sample(QStringLiteral("乙项目")).write(g_existingProjectFile);
    }
    void init() {
        scriptedDialogs().clear();
        scriptedDialogs().nestedLoop = true;
    }
    void eachStepRefusedInTurn_data() { operations(); }
    void eachStepRefusedInTurn() {
        QFETCH(int, row);
        const int steps = refuseEachStatement(rows()[row].operation);
        QVERIFY(steps > 0);
        qInfo("%s: %d steps", rows()[row].name, steps);
    }
    void processKilledAtEachStep_data() { operations(); }
    void processKilledAtEachStep() {
        QFETCH(int, row);
        const int steps = killAtEachStep(rows()[row].operation);
        QVERIFY(steps > 0);
        qInfo("%s: %d steps", rows()[row].name, steps);
    }

private:
    static void operations() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i)
            QTest::newRow(rows()[i].name) << i;
    }

    QTemporaryDir m_dir;
};

VELMORANT_TEST_MAIN(TestEveryStatement)
#include "tst_everystatement.moc"
