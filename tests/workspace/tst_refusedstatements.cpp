// The workspace's writes, each run with every one of its steps (statements and file steps) refused in
// turn: a run either reports failure and leaves every row and file as before, or reports success with
// the outcome of the unfailed run. And each ended with the process at every step in turn: the next
// start finds the project as before the operation or as after it.

#include "store/datamodule.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/everystatement.h"
#include "tests/support/store/killatstep.h"
#include "tests/support/store/programfixture.h"
#include "workspace/bidattachments.h"
#include "workspace/bidimport.h"
#include "workspace/reviewitems.h"
#include "workspace/templateforms.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QWidget>

// Registers RefusableOperation with Qt's meta-type system so that it can serve as a QTest data
// column and be read back with QFETCH.
Q_DECLARE_METATYPE(RefusableOperation)

namespace {

// The apostrophe in the project name goes through every statement and folder path that carries the
// name, so each step runs with a quote character in its data.
const QString kProject = QStringLiteral("演示'项目");
// The bid folder relative to the program root, with forward slashes, for writing the files on disk
// through run.program.writeFile.
const QString kBidFolder = QStringLiteral("Project/演示'项目/TBFile/File/");
// The same folder written with backslashes, as tFile.FilePath stores it; rows name files this way
// while disk writes use kBidFolder.
const QString kStored = QStringLiteral("Project\\演示'项目\\TBFile\\File\\");

// Runs a setup statement with bound parameters through DM->ExcSQL. A false return ends the process
// with qFatal, so a broken setup can never be counted as a refused step.
void exec(const QString& sql, const SqlParams& params = {}) {
    if (!DM->ExcSQL(sql, params))
        qFatal("cannot prepare: %s", qPrintable(sql));
}

// Inserts one tFile row for kProject with FileZTType fixed at 1. Here type 4 marks the bid
// document and 5 an attachment. The name and the stored path may differ, as the third row in
// openProject shows.
void addFileRow(const QString& name, int type, const QString& stored) {
    exec(
        QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values (?,1,?,?,?)"),
        {kProject, name, type, stored});
}

// A project with its bid document (in both databases, as after a package was written), an
// attachment, an attachment row that names the bid document's file (as an imported project's may),
// linked review items and a bid-opening field.
void openProject(OperationRun& run) {
    // These globals name the current project and type for the workspace code that runs after
    // setup.
    sCurPrjName = kProject;
    sCurTypeIndex = QStringLiteral("1");
    // The two files on disk match the first two tFile rows, so each row's FilePath points at real
    // bytes.
    run.program.writeFile(kBidFolder + "投标文件_标准.pdf", "%PDF bid");
    run.program.writeFile(kBidFolder + "资质.pdf", "%PDF licence");
    addFileRow(QStringLiteral("投标文件_标准.pdf"), 4, kStored + "投标文件_标准.pdf");
    addFileRow(QStringLiteral("资质.pdf"), 5, kStored + "资质.pdf");
    // This row keeps its own name but points at the bid document's file. The "file named by
    // another row" case deletes this row while another row still names that file.
    addFileRow(QStringLiteral("无害附件.pdf"), 5, kStored + "投标文件_标准.pdf");
    // The bid row goes into the second database through ExcSQLPack rather than exec, and it aborts
    // just as exec does if the insert fails.
    if (!DM->ExcSQLPack(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                                       "values (?,1,'投标文件_标准.pdf',4,?)"),
                        {kProject, QString(kStored + "投标文件_标准.pdf")}))
        qFatal("cannot prepare the staging row");
    // Location '1,2' links the licence item to two pages, which gives the unlink row something to
    // clear.
    exec(QStringLiteral(
             "insert into tPassReview(PrjName,psType,psElement,Location) values (?,'资格','营业执照','1,2')"),
         {kProject});
    // The scoring item starts on page 3; the "link" row sets it to 7.
    exec(QStringLiteral(
             "insert into tScoringReview(PrjName,pfType,pfElement,Location) values (?,'技术','方案','3')"),
         {kProject});
    // ControlName edtPrice matches the object name of the price field that saveForm builds.
    // NodeData '1' is the stored value before the save writes 25.
    exec(QStringLiteral(
             "insert into tOpenBidSet(PrjName,NodeName,ControlName,ControlCaption,ControlType,"
             "DataType,IsTBBJ,NodeData) values (?,'tbbj','edtPrice','投标报价','TRZEdit','float',1,'1')"),
         {kProject});
    // The template row for the project-information field edtName has no project column. The
    // tPrjSourceInfo row that follows holds '旧名称', and saveForm offers '新名称', so the save has a
    // change to write.
    exec(QStringLiteral("insert into tBaseInfoMode(NodeName,ControlName,ControlType,ControlCaption,[IsNull],"
                        "Category) values ('xmmc','edtName','TRZEdit','项目名称',0,'')"));
    exec(QStringLiteral("insert into tPrjSourceInfo(PrjName,NodeName,NodeCaption,NodeData,iType) values "
                        "(?,'xmmc','项目名称','旧名称',0)"),
         {kProject});
}

// Writes the given bytes to run.outside + "/" + name and returns that path, for example
// "<outside>/业绩.pdf". A failed open or a short write ends the process.
QString writeOutside(const OperationRun& run, const QString& name, const QByteArray& bytes) {
    const QString path = run.outside + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The forms' fields as the saves find them by name.
bool saveForm(bool bidOpening) {
    // The owner lives on the stack, and both line edits are its children, so they are destroyed
    // when saveForm returns. The saves find them only by object name.
    QWidget owner;
    auto* price = new QLineEdit(QStringLiteral("25"), &owner);
    price->setObjectName(QStringLiteral("edtPrice"));
    auto* name = new QLineEdit(QStringLiteral("新名称"), &owner);
    name->setObjectName(QStringLiteral("edtName"));
    // true runs the bid-opening save (SaveKBYLB), false the project-information save. Its bool
    // result is the operation's outcome.
    return bidOpening ? SaveKBYLB(&owner) : SavePrjSourceInfo(&owner);
}

} // namespace

class TestRefusedStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both tests take their rows from operations(), so every operation is run under both refusal
    // and kill.
    void everyStepRefusedInTurn_data() { operations(); }
    void everyStepRefusedInTurn() {
        QFETCH(RefusableOperation, operation);
        // The row passes only if refuseEachStatement returns a positive number; zero fails it.
        QVERIFY(refuseEachStatement(operation) > 0);
    }
    void processKilledAtEachStep_data() { operations(); }
    void processKilledAtEachStep() {
        QFETCH(RefusableOperation, operation);
        // Same rule for killAtEachStep: a non-positive result fails the row.
        QVERIFY(killAtEachStep(operation) > 0);
    }

private:
    static void operations() {
        QTest::addColumn<RefusableOperation>("operation");
        // Setup shared by every row but the first import: the opened project plus two files
        // outside the program tree, a new bid document and a references attachment.
        const auto prepare = [](OperationRun& run) {
            openProject(run);
            writeOutside(run, QStringLiteral("新投标文件.pdf"), "%PDF new bid");
            writeOutside(run, QStringLiteral("业绩.pdf"), "%PDF references");
        };
        QTest::newRow("bid document import") << RefusableOperation{
            prepare, [](OperationRun& run) {
                // The current document is read before staging, and replaceDocument gets it as
                // previous. The optional allows for a project that has none.
                const std::optional<QString> previous = BidImport::importedDocument(kProject);
                const BidImport::StagedDocument staged(kProject);
                // The && stops a failed copy before replaceDocument runs, so the operation then
                // reports false.
                return staged.copyFrom(run.outside + QStringLiteral("/新投标文件.pdf")) &&
                       BidImport::replaceDocument(kProject, staged, previous,
                                                  QStringLiteral("投标文件_标准.pdf"));
            }};
        // The first import writes no tFile row and no bid file. It creates only the ZBFile folder
        // and a review item with an empty Location.
        QTest::newRow("first bid document import") << RefusableOperation{
            [](OperationRun& run) {
                sCurPrjName = kProject;
                // Only the folder is needed, so it is made with mkpath instead of by writing a
                // file into it.
                QDir().mkpath(run.program.file(QStringLiteral("Project/演示'项目/ZBFile")));
                exec(QStringLiteral("insert into tPassReview(PrjName,psType,psElement,Location) values "
                                    "(?,'资格','营业执照','')"),
                     {kProject});
                writeOutside(run, QStringLiteral("新投标文件.pdf"), "%PDF new bid");
            },
            [](OperationRun& run) {
                const std::optional<QString> previous = BidImport::importedDocument(kProject);
                const BidImport::StagedDocument staged(kProject);
                return staged.copyFrom(run.outside + QStringLiteral("/新投标文件.pdf")) &&
                       BidImport::replaceDocument(kProject, staged, previous,
                                                  QStringLiteral("投标文件_标准.pdf"));
            }};
        QTest::newRow("attachment add") << RefusableOperation{
            prepare, [](OperationRun& run) {
                // Adds the outside file as "业绩.pdf" with type 5, the same FileType the attachment
                // rows use, and a remark.
                return BidAttachments::add(kProject, run.outside + QStringLiteral("/业绩.pdf"),
                                           QStringLiteral("业绩.pdf"), 5, QStringLiteral("备注"));
            }};
        QTest::newRow("attachment delete") << RefusableOperation{
            prepare, [](OperationRun&) {
                // Removes the row and the file that only it names; FileType is passed as the
                // string "5".
                return BidAttachments::remove(kProject, QStringLiteral("资质.pdf"), kStored + "资质.pdf",
                                              QStringLiteral("5"));
            }};
        QTest::newRow("attachment delete, file named by another row") << RefusableOperation{
            prepare, [](OperationRun&) {
                // The stored path here is the bid document's file, which the type-4 row also
                // names.
                return BidAttachments::remove(kProject, QStringLiteral("无害附件.pdf"),
                                              kStored + "投标文件_标准.pdf", QStringLiteral("5"));
            }};
        QTest::newRow("link") << RefusableOperation{
            prepare, [](OperationRun&) {
                // Arguments are element, type, project and the new Location. Only Lookup::Found
                // counts as success, so a lookup that finds no item fails the run.
                return ReviewItems::setLocation(QStringLiteral("方案"), QStringLiteral("技术"), kProject,
                                                QStringLiteral("7")) == Lookup::Found;
            }};
        QTest::newRow("unlink") << RefusableOperation{
            prepare, [](OperationRun&) {
                // An empty QString as Location unlinks the licence item, which held '1,2'.
                return ReviewItems::setLocation(QStringLiteral("营业执照"), QStringLiteral("资格"), kProject,
                                                QString()) == Lookup::Found;
            }};
        QTest::newRow("bid document rename")
            << RefusableOperation{prepare, [](OperationRun&) {
                                      // Only the new file name is passed; the call's bool result
                                      // is the outcome.
                                      return DM->ChangeTBFileName(QStringLiteral("签名后的投标文件.pdf"));
                                  }};
        // The same saveForm helper drives both saves; the flag alone picks the form.
        QTest::newRow("bid-opening save")
            << RefusableOperation{prepare, [](OperationRun&) { return saveForm(true); }};
        QTest::newRow("project-information save")
            << RefusableOperation{prepare, [](OperationRun&) { return saveForm(false); }};
    }
};

// This test main and the moc include after it are needed because the Q_OBJECT class is declared in
// this .cpp file.
VELMORANT_TEST_MAIN(TestRefusedStatements)
#include "tst_refusedstatements.moc"
