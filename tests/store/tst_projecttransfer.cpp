/*
 * Tests the export and import of projects through the project list form. Export stages one
 * project's rows into the staging database, copies that database into the project folder and zips
 * the folder into a project file. Import unpacks such a file into a timestamp-named folder in the
 * program folder, checks it, writes the rows and moves the folder into place. The helpers at the
 * top read rows table by table, find import folders, probe flock locks and drive the form's
 * buttons with scripted dialogs. Each test function builds a fresh ProgramFixture, clicks btnDC or
 * btnDR, then compares the boxes shown, the database rows and the files on disk; failures are
 * forced through StatementFailer, StatementSeam hooks, a second SQLite connection or an unwritable
 * folder.
 */
#include "adapters/filebeside.h"
#include "adapters/ziparchive.h"
#include "platform/components.h"
#include "store/datamodule.h"
#include "store/frmprjinfo.h"
#include "store/leftovers.h"
#include "store/projectdelete.h"
#include "store/statementseam.h"
#include "tests/support/adapters/childrun.h"
#include "tests/support/adapters/filefilter.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/rawzip.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/adapters/unwritable.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/statementfailer.h"
#include "tests/support/store/storesnapshot.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tests read scriptedDialogs() right after this returns, so the form's handler and every box
// it opens must be done by then.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// The columns of a project's rows that travel in a project file, per table, in insertion order.
const QList<QPair<QString, QString>>& travellingColumns() {
    // The order of this list decides the order of the rows that projectRows and stagedRows return,
    // so comparisons depend on it. Every column list starts with PrjName, which stagedRows strips
    // for the staging form of every table except tPrjBaseInfo.
    static const QList<QPair<QString, QString>> columns = {
        {QStringLiteral("tPrjBaseInfo"), QStringLiteral("PrjName,PrjType,PrjWay,PBBF,CreateTime,TypeIndex")},
        {QStringLiteral("tOpenBidSet"),
         QStringLiteral("PrjName,NodeName,ControlName,ControlCaption,ControlType,DataType,IsTBBJ,NodeData")},
        {QStringLiteral("tFile"), QStringLiteral("PrjName,FileName,FileType,FileZTType,FilePath,FileBZ")},
        {QStringLiteral("tPassReview"), QStringLiteral("PrjName,psType,psElement,Location")},
        {QStringLiteral("tScoringReview"), QStringLiteral("PrjName,pfType,pfElement,Location")},
        {QStringLiteral("tZBSourceInfo"),
         QStringLiteral("PrjName,NodeName,NodeCaption,NodeData,ControlType")},
    };
    // The list is built once on first call and shared by every caller.
    return columns;
}

// Reads every travelling table's rows for one project in rowid order, each prefixed with its table
// name, so two reads compare equal only when each table holds the same values in the same
// insertion order. A project with no rows gives an empty list.
QList<QStringList> projectRows(const QString& db, const QString& name) {
    QList<QStringList> rows;
    for (const auto& [table, columns] : travellingColumns())
        for (QStringList row : dbRows(db,
                                      QStringLiteral("select ") + columns + QStringLiteral(" from ") + table +
                                          QStringLiteral(" where PrjName=? order by rowid"),
                                      {name})) {
            // Keeps rows of different tables apart when their values happen to be equal.
            row.prepend(table);
            rows.append(row);
        }
    return rows;
}

// Rows of a staging-form database (only tPrjBaseInfo carries PrjName).
QList<QStringList> stagedRows(const QString& db) {
    // Example: tFile's "PrjName,FileName,FileType,FileZTType,FilePath,FileBZ" becomes
    // "FileName,FileType,FileZTType,FilePath,FileBZ", while tPrjBaseInfo keeps PrjName and gains
    // the four machine identifier columns. This is the same reshaping exportWritesProjectFile
    // applies to projectRows output when it builds its expectation.
    QList<QStringList> rows;
    for (const auto& [table, columns] : travellingColumns()) {
        QString cols = columns;
        if (table != QStringLiteral("tPrjBaseInfo"))
            cols.remove(QStringLiteral("PrjName,"));
        else
            cols += QStringLiteral(",Mac,JMMac,IDE,JMIDE");
        // No PrjName filter here: every row of the table is read, so rows left by an earlier
        // export would show up in the comparison.
        for (QStringList row : dbRows(db, QStringLiteral("select ") + cols + QStringLiteral(" from ") +
                                              table + QStringLiteral(" order by rowid"))) {
            row.prepend(table);
            rows.append(row);
        }
    }
    return rows;
}

// Counts the rows of all projects across the six travelling tables; a refused or undone import
// must leave this count as it was.
int totalRows(const ProgramFixture& fx) {
    int n = 0;
    for (const auto& [table, columns] : travellingColumns())
        n += dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("select 1 from ") + table)
                 .size();
    return n;
}

// The import's folders in the program folder, by their paths.
QStringList importFolders(const ProgramFixture& fx) {
    // Anchored at both ends, so only an entry whose whole name is four digits followed by five
    // two-digit groups, each with its unit character, matches. Only the program folder's direct
    // subfolders are listed, so a matching name nested deeper or a plain file with such a name is
    // never counted.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}年\\d{2}月\\d{2}日\\d{2}时\\d{2}分\\d{2}秒$"));
    QStringList folders;
    for (const QString& entry : QDir(fx.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (pattern.match(entry).hasMatch())
            folders.append(fx.file(entry));
    return folders;
}

// True when any import folder is still in the program folder, which every test that runs an import
// checks at its end.
bool importFolderLeft(const ProgramFixture& fx) {
    return !importFolders(fx).isEmpty();
}

// Whether some run holds the entry: its lock cannot be taken without waiting.
bool held(const QString& path) {
    // A path that cannot be opened counts as not held.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes flock fail at once instead of waiting when another open file description holds
    // a lock; flock locks belong to the open file description, so even a lock taken elsewhere in
    // this process blocks this probe. Closing the descriptor drops the probe's own lock if it got
    // one.
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !taken;
}

// The names of an archive's members as Info-ZIP's reader lists them, sorted.
QStringList listedMembers(const QString& archive) {
    // Runs the unzip tool with -Z1, which prints one member name per line.
    QProcess zipinfo;
    zipinfo.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    // A run that takes over 60 seconds or exits nonzero yields one marker entry instead of an
    // empty list, so a comparison fails instead of matching an empty expectation.
    if (!zipinfo.waitForFinished(60000) || zipinfo.exitCode() != 0)
        return {QStringLiteral("(unreadable)")};
    // The trailing newline leaves an empty last entry, removed next; sorting lets the list be
    // compared with filesBelow.
    QStringList names = QString::fromUtf8(zipinfo.readAllStandardOutput()).split(QLatin1Char('\n'));
    names.removeAll(QString());
    names.sort();
    return names;
}

// A project as a bidder leaves it: created from the sample package, with a bid document, values
// entered, review items linked and machine identifiers recorded.
void makeProject(ProgramFixture& fx, const QString& name, const QString& package) {
    // InitTBBase is expected to return 0. A failed QCOMPARE or QVERIFY here returns from this
    // helper only; QTest has already recorded the failure.
    QString msg;
    QCOMPARE(DM->InitTBBase(name, package, msg), 0);
    // Afterwards no project counts as open; exportRefusalsAndCancel shows that an open project is
    // refused.
    sCurPrjName.clear();
    sCurTypeIndex.clear();
    // The stored path is relative to the program folder and uses backslashes, the form the file
    // rows keep, while the file itself is written below with forward slashes.
    const QString stored =
        QStringLiteral("Project\\") + name + QStringLiteral("\\TBFile\\File\\投标文件_标准.pdf");
    QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                                      "values (?,1,'投标文件_标准.pdf',4,?)"),
                       {name, stored}));
    fx.writeFile(QStringLiteral("Project/") + name + QStringLiteral("/TBFile/File/投标文件_标准.pdf"),
                 makePdf(QStringLiteral("投标文件"), {name}));
    // Changes one bid-opening value, so a round trip checks values entered after creation and not
    // just the package's defaults.
    QVERIFY(
        DM->ExcSQL(QStringLiteral("update tOpenBidSet set NodeData=? where PrjName=? and NodeName='Col1'"),
                   {QStringLiteral("1680000.00"), name}));
    QVERIFY(DM->ExcSQL(QStringLiteral("update tPassReview set Location='3,4' where PrjName=?"), {name}));
    // The staging form carries these four machine identifiers, while
    // exportThenImportGivesSameProject expects them empty after an import.
    QVERIFY(DM->ExcSQL(
        QStringLiteral("update tPrjBaseInfo set Mac='AA-BB',JMMac='x',IDE='y',JMIDE='z' where PrjName=?"),
        {name}));
}

// Finds the project by the text in column 0 of the grid and selects its row; QFAIL returns from
// this helper when no row matches.
void selectName(TfrmPrjInfo& w, const QString& name) {
    QAbstractItemModel* model = w.cxgrdbtblvwGrid1DBTableView1->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == name)
            return w.cxgrdbtblvwGrid1DBTableView1->selectRow(r);
    QFAIL("project not listed");
}

// The save dialog returns the primed file name when the click opens it; the form is destroyed on
// return, so each export starts from a fresh list.
void exportThroughList(const QString& name, const QString& file) {
    TfrmPrjInfo w;
    w.show();
    selectName(w, name);
    scriptedDialogs().setNextFileName(file);
    click(w.btnDC);
}

// Imports through the list's "导入"; returns the texts of the boxes shown.
QStringList importThroughList(const QString& file, QStringList* listed = nullptr,
                              std::optional<MsgResult> answer = std::nullopt) {
    // Clearing first means texts() returns only this import's boxes. An empty file name makes the
    // open dialog report a cancel.
    scriptedDialogs().clear();
    TfrmPrjInfo w;
    w.show();
    scriptedDialogs().setNextFileName(file);
    // The primed answer replies to the question asked when the project already exists; without it
    // nothing is primed.
    if (answer)
        scriptedDialogs().setNextAnswer(*answer);
    click(w.btnDR);
    // The grid is read after the click, so it shows the list as it stands once the import has
    // finished.
    if (listed) {
        QAbstractItemModel* model = w.cxgrdbtblvwGrid1DBTableView1->model();
        for (int r = 0; r < model->rowCount(); ++r)
            listed->append(model->index(r, 0).data().toString());
    }
    return scriptedDialogs().texts();
}

// Writes the file an import starts from.
using WriteImportFile = std::function<void(const QString& file)>;

// Members are captured by value, so the returned writer can run later, when importRefusals fetches
// its data row.
WriteImportFile rawZip(const QList<RawZip::Member>& members) {
    return [members](const QString& file) { RawZip::write(file, members); };
}

// The sample project file, changed by `change` before it is written.
WriteImportFile projectFile(const std::function<void(ProjectFile&)>& change) {
    // Each call starts from a fresh sample named 导入项目, so one data row's change never leaks into
    // another.
    return [change](const QString& file) {
        ProjectFile p = ProjectFile::sample(QStringLiteral("导入项目"));
        change(p);
        p.write(file);
    };
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry the writer through the data table.
Q_DECLARE_METATYPE(WriteImportFile)

class TestProjectTransfer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Writes the sample tender package once for the whole run; every makeProject creates its
    // project from it.
    void initTestCase();
    // Runs before every test function, including each data row.
    void init() {
        scriptedDialogs().clear();
        scriptedDialogs().nestedLoop = true; // every box runs an event loop of its own
    }
    void exportWritesProjectFile();
    void exportRefusalsAndCancel();
    void failedExportKeepsStagingAndFile_data();
    void failedExportKeepsStagingAndFile();
    void unreadableTableFailsTheExport_data();
    void unreadableTableFailsTheExport();
    void exportFileFailures_data();
    void exportFileFailures();
    void exportLeavesOutTheProgramsOwnEntries();
    void exportBesideAnotherLiveExport();
    void exportThenImportGivesSameProject();
    void importOverExistingProject_data();
    void importOverExistingProject();
    void unreadExistenceImportsNothing();
    void importFailingHalfwayKeepsExistingProject();
    void importFindsProjectInAnotherNormalForm();
    void importRefusals_data();
    void importRefusals();
    void importDialogShowsEveryCaseOfTheExtension();
    void importTakesOnlyTheNamedProjectRow();
    void failedProjectFolderUndoesImport_data();
    void failedProjectFolderUndoesImport();
    void folderThatCannotBePutInPlaceUndoesImport_data();
    void folderThatCannotBePutInPlaceUndoesImport();
    void importSkipsMissingAndUnlistedFilesAndReusesLeftoverFolder();
    void importedRowsNameTheirOwnFiles_data();
    void importedRowsNameTheirOwnFiles();
    void importRemovesLeftoversOfKilledUnpacks();
    void unpackFolderOfALiveImportStays();
    void importHoldsItsUnpackFolder();
    void unreadableProjectDatabaseReachesErrorReport();

private:
    // Holds the sample package and the project files tests write; it and its contents are removed
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // Path of the sample tender package inside m_dir.
    QString m_package;
};

void TestProjectTransfer::initTestCase() {
    m_package = m_dir.filePath(QStringLiteral("sample.tFile"));
    TenderPackage::sample().write(m_package);
}

// Two projects are made so the staging rows must leave the other project out; the exported name
// holds an apostrophe, so it must reach SQL statements and file paths intact.
void TestProjectTransfer::exportWritesProjectFile() {
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("其他项目"), m_package);
    makeProject(fx, QStringLiteral("导出'项目"), m_package);
    const QString file = m_dir.filePath(QStringLiteral("导出'项目.bxFile"));
    // What a killed export left beside its file goes with the next export into that folder.
    const QString leftover = writeTestFile(m_dir.filePath(QStringLiteral(".velmorant-Ab12Cd.part")), "half");
    exportThroughList(QStringLiteral("导出'项目"), file);
    QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("导出投标项目成功")});
    QVERIFY(!QFileInfo::exists(leftover));
    // The single box shown is an information box.
    QCOMPARE(scriptedDialogs().shown[0].caption, MessageTexts::kInfoCaption);

    // The staging database and the project's copy hold this project's rows and no other's.
    const QString copy = fx.file(QStringLiteral("Project/导出'项目/TBFile/Data/STZBPack.db"));
    // The project's copy of the staging database must hold exactly the rows of the staging
    // database itself.
    const QList<QStringList> staged = stagedRows(fx.file(QStringLiteral("DB/SSTBPack.db")));
    QCOMPARE(stagedRows(copy), staged);
    QList<QStringList> expected;
    // The expectation is built from the main database in staging form: index 1 after the table
    // name is PrjName, removed for every table but tPrjBaseInfo, which instead gains the
    // identifiers makeProject stored.
    for (QStringList row :
         projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("导出'项目"))) {
        if (row[0] != QStringLiteral("tPrjBaseInfo"))
            row.removeAt(1);
        else
            row += QStringList{QStringLiteral("AA-BB"), QStringLiteral("x"), QStringLiteral("y"),
                               QStringLiteral("z")};
        expected.append(row);
    }
    QCOMPARE(staged, expected);

    // The archive: every file of the project folder, '/' names in UTF-8 with the flag, deflate.
    const QString folder = fx.file(QStringLiteral("Project/导出'项目"));
    QStringList names;
    // Every member name is collected from the central directory as read by RawZip, independent of
    // the program's own zip code.
    for (const RawZip::Entry& e : RawZip::readDirectory(file)) {
        QVERIFY(e.utf8Flag());
        QCOMPARE(e.method, quint16(8));
        names.append(QString::fromUtf8(e.name));
    }
    names.sort();
    // The sorted member names must match the files below the project folder one for one, so the
    // archive holds no member beyond them and misses none.
    QCOMPARE(names, filesBelow(folder));
    QVERIFY(names.contains(QStringLiteral("TBFile/Data/STZBPack.db")));
    QVERIFY(names.contains(QStringLiteral("ZBFile/File/招标文件.pdf")));

    // An outside unzip must accept the archive, and every extracted member must hold the same
    // bytes as the file it came from.
    QTemporaryDir back;
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-q"), file, QStringLiteral("-d"), back.path()});
    QVERIFY(unzip.waitForFinished() && unzip.exitCode() == 0);
    for (const QString& n : names)
        QCOMPARE(readTestFile(back.filePath(n)), readTestFile(folder + QLatin1Char('/') + n));
}

// While sCurPrjName names the project, the export is refused before any file dialog opens.
void TestProjectTransfer::exportRefusalsAndCancel() {
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("打开的项目"), m_package);
    sCurPrjName = QStringLiteral("打开的项目");
    exportThroughList(QStringLiteral("打开的项目"), m_dir.filePath(QStringLiteral("x.bxFile")));
    QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("该项目已经被打开不允许导出")});
    QVERIFY(scriptedDialogs().fileDialogTitles.isEmpty());

    // No file name is primed after clear, so the save dialog returns a cancel.
    sCurPrjName.clear();
    scriptedDialogs().clear();
    TfrmPrjInfo w;
    w.show();
    click(w.btnDC); // the save dialog is cancelled: no message, nothing written
    // One dialog opened and no box followed; the staging tFile is still empty because no export
    // ran in this fixture.
    QCOMPARE(scriptedDialogs().fileDialogTitles.size(), 1);
    QVERIFY(scriptedDialogs().shown.isEmpty());
    QVERIFY(
        dbRows(fx.file(QStringLiteral("DB/SSTBPack.db")), QStringLiteral("select * from tFile")).isEmpty());

    // A name typed without extension is used as typed and replaces an existing file.
    const QString plain = m_dir.filePath(QStringLiteral("没有扩展名"));
    // An existing file holding "old" must be replaced by a real archive, checked below by reading
    // its central directory.
    QFile junk(plain);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("old");
    junk.close();
    // The project is no longer open, so the same export is now allowed.
    exportThroughList(QStringLiteral("打开的项目"), plain);
    QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("导出投标项目成功"));
    QVERIFY(!RawZip::readDirectory(plain).isEmpty());
}

// A failed insert keeps the staging rows of the previous export; without the project's row the
// staging database is left empty. Neither writes a project file.
void TestProjectTransfer::failedExportKeepsStagingAndFile_data() {
    // rowGone deletes the project's row after it was selected; refused names one statement for
    // StatementFailer to refuse.
    QTest::addColumn<bool>("rowGone");
    QTest::addColumn<QString>("refused"); // a statement of the refill refused
    QTest::addColumn<QString>("message");
    QTest::newRow("project row gone")
        << true << QString() << QStringLiteral("导出投标项目失败[未查询到项目信息]");
    // Sets IsTBBJ to a value the staging insert refuses, as the non-numeric value does in
    // importFailingHalfwayKeepsExistingProject.
    QTest::newRow("insert fails") << false << QString()
                                  << QStringLiteral("导出投标项目失败[复制投标文件数据错误]");
    // The previous export's rows would travel beside this project's.
    QTest::newRow("delete of the staged rows fails")
        << false << QStringLiteral("delete from tFile")
        << QStringLiteral("导出投标项目失败[复制投标文件数据错误]");
}

// The first export fills the staging database with 先导出's rows, captured as staged; the failing
// export of 坏项目 must then leave them, or an empty staging database when the project row is gone.
void TestProjectTransfer::failedExportKeepsStagingAndFile() {
    QFETCH(bool, rowGone);
    QFETCH(QString, refused);
    QFETCH(QString, message);
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("先导出"), m_package);
    makeProject(fx, QStringLiteral("坏项目"), m_package);
    exportThroughList(QStringLiteral("先导出"), m_dir.filePath(QStringLiteral("先导出.bxFile")));
    const QList<QStringList> staged = stagedRows(fx.file(QStringLiteral("DB/SSTBPack.db")));

    scriptedDialogs().clear();
    TfrmPrjInfo w;
    w.show();
    selectName(w, QStringLiteral("坏项目"));
    // The row goes after selectName, so the list still offers the project but the export's read
    // finds nothing.
    if (rowGone)
        QVERIFY(DM->ExcSQL(QStringLiteral("delete from tPrjBaseInfo where PrjName='坏项目'")));
    else if (refused.isEmpty())
        QVERIFY(DM->ExcSQL(QStringLiteral("update tOpenBidSet set IsTBBJ='是' where PrjName='坏项目'")));
    const QString file = m_dir.filePath(QStringLiteral("坏项目.bxFile"));
    scriptedDialogs().setNextFileName(file);
    {
        // The failer lives only for the click, so the stagedRows read that follows is not refused.
        const StatementFailer failer(refused);
        click(w.btnDC);
    }
    QCOMPARE(scriptedDialogs().texts(), QStringList{message});
    // With the project row gone the staging database is left empty; otherwise it still holds the
    // first export's rows.
    QCOMPARE(stagedRows(fx.file(QStringLiteral("DB/SSTBPack.db"))), rowGone ? QList<QStringList>{} : staged);
    QVERIFY(!QFileInfo::exists(file));
    // No copy of the staging rows may be written into the failed project's folder.
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/坏项目/TBFile/Data/STZBPack.db"))));
}

// A table of the project that cannot be read (another program holds the database, or the table is
// gone) fails the export with the read's own message: the staging rows of the previous export stay,
// and no project file or copy of the rows is written.
void TestProjectTransfer::unreadableTableFailsTheExport_data() {
    // An empty table name locks the whole database; a named table is renamed away so the export
    // finds it missing.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("cause");
    // The causes are compared in full, each ending with SQLite's own text in parentheses.
    QTest::newRow("database locked") << ""
                                     << "数据读取错误（database is locked）";
    QTest::newRow("bid-opening values") << "tOpenBidSet"
                                        << "文件中缺少所需的数据表或字段（no such table: tOpenBidSet）";
    QTest::newRow("file list") << "tFile"
                               << "文件中缺少所需的数据表或字段（no such table: tFile）";
    QTest::newRow("tender values, read last")
        << "tZBSourceInfo"
        << "文件中缺少所需的数据表或字段（no such table: tZBSourceInfo）";
}

void TestProjectTransfer::unreadableTableFailsTheExport() {
    QFETCH(QString, table);
    QFETCH(QString, cause);
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("先导出"), m_package);
    makeProject(fx, QStringLiteral("读不出"), m_package);
    exportThroughList(QStringLiteral("先导出"), m_dir.filePath(QStringLiteral("先导出.bxFile")));
    const QList<QStringList> staged = stagedRows(fx.file(QStringLiteral("DB/SSTBPack.db")));

    scriptedDialogs().clear();
    TfrmPrjInfo w;
    w.show();
    selectName(w, QStringLiteral("读不出"));
    // With a 100 ms busy timeout the export gives up on the locked database quickly instead of
    // waiting long.
    DM->baseDb()->setBusyTimeout(100);
    // A second connection on the same base database, as another program would hold it.
    SQLite::Database other(fx.file(QStringLiteral("DB/SSTBBase.db")).toStdString(), SQLite::OPEN_READWRITE);
    if (table.isEmpty())
        other.exec("begin exclusive");
    else
        other.exec(QStringLiteral("alter table %1 rename to %1_gone").arg(table).toStdString());
    const QString file = m_dir.filePath(QStringLiteral("读不出.bxFile"));
    scriptedDialogs().setNextFileName(file);
    click(w.btnDC);
    // Ends the exclusive transaction so later reads of the base database are not blocked.
    if (table.isEmpty())
        other.exec("rollback");
    // The failure box wraps the read's message, which names the database file and the cause.
    QCOMPARE(scriptedDialogs().texts(),
             QStringList{QStringLiteral("导出投标项目失败[读取文件“SSTBBase.db”失败：") + cause +
                         QStringLiteral("]")});
    QCOMPARE(stagedRows(fx.file(QStringLiteral("DB/SSTBPack.db"))), staged);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/读不出/TBFile/Data/STZBPack.db"))));
}

// The rows are staged, but the project's copy of them or the project file cannot be written.
// The zip writer's own words follow.
void TestProjectTransfer::exportFileFailures_data() {
    // Each fault blocks a different write: the project's copy of the staging database, the project
    // file, or one entry of the project folder.
    QTest::addColumn<QString>("fault");
    QTest::newRow("copy of the staging database") << QStringLiteral("copy");
    QTest::newRow("project file") << QStringLiteral("file");
    QTest::newRow("link to a folder in the project") << QStringLiteral("link");
}

void TestProjectTransfer::exportFileFailures() {
    QFETCH(QString, fault);
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("写不出"), m_package);
    QTemporaryDir out;
    QString file = out.filePath(QStringLiteral("写不出.bxFile"));
    QString cause;
    // A folder with an entry stands at the copy's path, so the staging database cannot be copied
    // there; cause stays empty, so no detail follows the failure text.
    if (fault == QStringLiteral("copy")) {
        fx.writeFile(QStringLiteral("Project/写不出/TBFile/Data/STZBPack.db/占位"), "a folder, not a file");
    } else if (fault == QStringLiteral("file")) {
        // A plain file named 文件 takes the place of the folder the project file would go in, so the
        // archive cannot be created there.
        QFile blocker(out.filePath(QStringLiteral("文件")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        file = out.filePath(QStringLiteral("文件/写不出.bxFile"));
        cause = QStringLiteral("[无法创建压缩文件：") + file + QStringLiteral("]");
    } else {
        // A symbolic link to the Data folder inside the project folder; the zip writer refuses
        // entries that are not regular files.
        const QString link = fx.file(QStringLiteral("Project/写不出/TBFile/File/附件"));
        QVERIFY(QFile::link(fx.file(QStringLiteral("Project/写不出/TBFile/Data")), link));
        cause = QStringLiteral("[不是普通文件，无法压缩：") + link + QStringLiteral("]");
    }
    exportThroughList(QStringLiteral("写不出"), file);
    QCOMPARE(scriptedDialogs().texts(),
             QStringList{QStringLiteral("导出投标项目失败[导出文件失败") + cause + QStringLiteral("]")});
    // In each case no project file may be left at the target path.
    QVERIFY(!QFileInfo::exists(file));
}

// A killed attachment add or database copy leaves its part in the project folder, a killed package
// writer its work folder: the export succeeds and leaves them out.
void TestProjectTransfer::exportLeavesOutTheProgramsOwnEntries() {
    // Each leftover name holds ".velmorant-", the marker the expected list filters on below.
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("有残留"), m_package);
    for (const char* leftover :
         {"TBFile/File/.velmorant-3jpmQB.part", "TBFile/Data/.velmorant-Ab12Cd.part",
          "TBFile/File/.velmorant-work-Ab12Cd/a.SSG", "ZBFile/File/.velmorant-Zb12Cd.part"})
        fx.writeFile(QStringLiteral("Project/有残留/") + QString::fromUtf8(leftover), "left by a killed run");
    const QString file = m_dir.filePath(QStringLiteral("有残留.bxFile"));
    exportThroughList(QStringLiteral("有残留"), file);
    QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("导出投标项目成功")});
    // Expected members are the project's files with every path containing the marker left out.
    QStringList expected;
    for (const QString& f : filesBelow(fx.file(QStringLiteral("Project/有残留"))))
        if (!f.contains(QStringLiteral(".velmorant-")))
            expected.append(f);
    // Guards against an empty expectation, which a broken filter would let match an empty archive.
    QVERIFY(expected.contains(QStringLiteral("TBFile/File/投标文件_标准.pdf")));
    // The archive is listed with the outside tool, so its members are checked as another reader
    // sees them.
    QCOMPARE(listedMembers(file), expected);
}

// Another copy of the program is still writing its export into the same folder: this export's
// clean-up of killed runs leaves that part alone, and both exports succeed.
void TestProjectTransfer::exportBesideAnotherLiveExport() {
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("同时导出"), m_package);
    QTemporaryDir out;
    // other is an open FileBeside for 另一个.bxFile in the same folder; three bytes are written
    // through its handle before the export runs.
    FileBeside other(out.filePath(QStringLiteral("另一个.bxFile")));
    QVERIFY(other.isOpen());
    QCOMPARE(::write(other.handle(), "zip", 3), ssize_t(3));
    exportThroughList(QStringLiteral("同时导出"), out.filePath(QStringLiteral("同时导出.bxFile")));
    QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("导出投标项目成功")});
    // The export's clean-up left other's work alone, so its commit still succeeds and the target
    // holds exactly the three bytes.
    QVERIFY(other.commit());
    QCOMPARE(readTestFile(out.filePath(QStringLiteral("另一个.bxFile"))), QByteArray("zip"));
}

// A second project is made after the exported one, so the list order after the import shows where
// the import puts its project.
void TestProjectTransfer::exportThenImportGivesSameProject() {
    ProgramFixture fx;
    const QString name = QStringLiteral("往返'项目");
    makeProject(fx, name, m_package);
    makeProject(fx, QStringLiteral("后建项目"), m_package);
    const QString file = m_dir.filePath(QStringLiteral("往返.bxFile"));
    exportThroughList(name, file);
    // Rows and the files below "/File/" folders, with their bytes, are recorded before the project
    // is deleted, then compared after the import.
    const QList<QStringList> rows = projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), name);
    QStringList files;
    QList<QByteArray> contents;
    for (const QString& f : filesBelow(fx.file(QStringLiteral("Project/") + name)))
        if (f.contains(QStringLiteral("/File/"))) {
            files.append(f);
            contents.append(readTestFile(fx.file(QStringLiteral("Project/") + name + QLatin1Char('/') + f)));
        }

    // As a second installation would: the project is not there, then comes in from the file.
    QCOMPARE(DeletePrj(name), 0);
    QStringList listed;
    QCOMPARE(importThroughList(file, &listed), QStringList{QStringLiteral("导入文件成功")});
    QCOMPARE(scriptedDialogs().shown[0].caption, MessageTexts::kInfoCaption);
    QCOMPARE(listed, QStringList({name, QStringLiteral("后建项目")})); // the imported project comes first
    QCOMPARE(projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), name), rows);
    // The machine identifiers are not taken over from the project file: the imported row has them
    // empty.
    QCOMPARE(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                    QStringLiteral("select Mac,JMMac,IDE,JMIDE from tPrjBaseInfo where PrjName=?"), {name}),
             (QList<QStringList>{{QString(), QString(), QString(), QString()}}));
    const QString folder = fx.file(QStringLiteral("Project/") + name);
    QCOMPARE(filesBelow(folder), files);
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(readTestFile(folder + QLatin1Char('/') + files[i]), contents[i]);
    // The import's unpack folder is gone once it has finished.
    QVERIFY(!importFolderLeft(fx));
}

// The answer to the question asked because the project already exists: Yes replaces it, No keeps
// it.
void TestProjectTransfer::importOverExistingProject_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// The project file holds the state at export time; a value changed and an attachment added
// afterwards show whether the import replaced the project.
void TestProjectTransfer::importOverExistingProject() {
    QFETCH(bool, replace);
    ProgramFixture fx;
    const QString name = QStringLiteral("重复项目");
    makeProject(fx, name, m_package);
    const QString file = m_dir.filePath(QStringLiteral("重复.bxFile"));
    exportThroughList(name, file);
    // Work done after the export: a new value and an attachment.
    QVERIFY(DM->ExcSQL(QStringLiteral("update tOpenBidSet set NodeData='改过' where PrjName=?"), {name}));
    fx.writeFile(QStringLiteral("Project/重复项目/TBFile/File/附件.pdf"), "attachment");
    const QList<QStringList> before = projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), name);
    const QStringList filesBefore = filesBelow(fx.file(QStringLiteral("Project/") + name));

    QStringList listed;
    const QStringList shown = importThroughList(file, &listed, replace ? MsgResult::Yes : MsgResult::No);
    // The first box is the question, with Yes and No buttons.
    QCOMPARE(shown.first(), QStringLiteral("项目[重复项目]已经存在，是否要重新导入？"));
    QCOMPARE(scriptedDialogs().shown[0].buttons, MsgButtons::YesNo);
    const QString folder = fx.file(QStringLiteral("Project/") + name);
    // Replacing brings back the exported value, drops the later attachment and puts the project
    // first in the list.
    if (replace) {
        QCOMPARE(shown, QStringList({shown.first(), QStringLiteral("导入文件成功")}));
        const QList<QStringList> after = projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), name);
        QVERIFY(after != before);
        QVERIFY(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                       QStringLiteral("select 1 from tOpenBidSet where NodeData='改过'"))
                    .isEmpty());
        QVERIFY(!QFileInfo::exists(folder +
                                   QStringLiteral("/TBFile/File/附件.pdf"))); // the old folder is replaced
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/TBFile/File/投标文件_标准.pdf")));
        QCOMPARE(listed.first(), name);
    } else {
        // Answering No shows only the question and leaves rows and files exactly as they were.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), name), before);
        QCOMPARE(filesBelow(folder), filesBefore);
    }
    QVERIFY(!importFolderLeft(fx));
}

// A project file whose name differs from a stored project's only in its Unicode normal form names
// that project: the question is asked, and Yes replaces it under its own name.
void TestProjectTransfer::importFindsProjectInAnotherNormalForm() {
    // The stored name uses é as one code point (U+00E9); the project file's name uses e followed
    // by the combining accent U+0301.
    ProgramFixture fx;
    const QString composed = QStringLiteral("Caf\u00e9医疗项目");
    makeProject(fx, composed, m_package);
    const QString file = m_dir.filePath(QStringLiteral("另一形式.bxFile"));
    ProjectFile::sample(QStringLiteral("Cafe\u0301医疗项目")).write(file);

    QStringList listed;
    QCOMPARE(importThroughList(file, &listed, MsgResult::Yes),
             QStringList({QStringLiteral("项目[") + composed + QStringLiteral("]已经存在，是否要重新导入？"),
                          QStringLiteral("导入文件成功")}));
    // After replacing, the list holds one entry under the stored, composed name.
    QCOMPARE(listed, QStringList{composed});
    // Only one folder exists, also under the composed name, so no second copy was made under the
    // file's form.
    QCOMPARE(QDir(fx.file(QStringLiteral("Project"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{composed});
    QVERIFY(!importFolderLeft(fx));
}

// The read that tells whether the project exists fails (another program holds the database): the
// import says so and changes nothing, rather than add a second copy of the project.
void TestProjectTransfer::unreadExistenceImportsNothing() {
    // The project already exists, so a failed existence read must not be taken as "absent" and
    // lead to a second copy.
    ProgramFixture fx;
    const QString name = QStringLiteral("已有项目");
    makeProject(fx, name, m_package);
    const QString file = m_dir.filePath(QStringLiteral("已有.bxFile"));
    exportThroughList(name, file);
    const int rowsBefore = totalRows(fx);
    const QStringList filesBefore = filesBelow(fx.path() + QStringLiteral("/Project"));

    QStringList listed;
    QStringList shown;
    {
        // Refuses only the statement whose text matches this existence read.
        const StatementFailer failer(QStringLiteral("select PrjName from tPrjBaseInfo order by rowid"));
        shown = importThroughList(file, &listed);
        // refused() shows the statement ran and was refused, so the test cannot pass by the import
        // skipping the read.
        QVERIFY(failer.refused());
    }
    QCOMPARE(shown.size(), 1);
    // The single box starts with the working database's read-failure text.
    QVERIFY2(shown[0].startsWith(MessageTexts::kWorkingDbReadFailed), qPrintable(shown[0]));
    QCOMPARE(totalRows(fx), rowsBefore);
    // The list still shows the existing project once.
    QCOMPARE(listed, QStringList{name});
    QCOMPARE(filesBelow(fx.path() + QStringLiteral("/Project")), filesBefore);
    QVERIFY(!importFolderLeft(fx));
}

// A second project checks that the undo touches no row of any other project.
void TestProjectTransfer::importFailingHalfwayKeepsExistingProject() {
    ProgramFixture fx;
    const QString name = QStringLiteral("现有项目");
    makeProject(fx, name, m_package);
    makeProject(fx, QStringLiteral("别的项目"), m_package);
    fx.writeFile(QStringLiteral("Project/现有项目/TBFile/File/附件.pdf"), "attachment");
    const QList<QStringList> before = projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), name);
    const int allBefore = totalRows(fx);
    const QStringList filesBefore = filesBelow(fx.file(QStringLiteral("Project/") + name));

    // The project row and the files go in first; a bid-opening row then fails.
    ProjectFile p = ProjectFile::sample(name);
    // Only the last bid-opening row gets a non-numeric IsTBBJ, so the insert fails after earlier
    // rows and files have gone in.
    p.openBid.last().isTBBJ = QStringLiteral("非数字");
    const QString file = m_dir.filePath(QStringLiteral("半途失败.bxFile"));
    p.write(file);
    const QStringList shown = importThroughList(file, nullptr, MsgResult::Yes);
    QCOMPARE(shown, QStringList({QStringLiteral("项目[现有项目]已经存在，是否要重新导入？"),
                                 QStringLiteral("导入文件失败")}));
    QCOMPARE(projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), name), before);
    QCOMPARE(totalRows(fx), allBefore);
    QCOMPARE(filesBelow(fx.file(QStringLiteral("Project/") + name)), filesBefore);
    // The day's log names the failing insert, so the failure is recorded where it happened.
    QVERIFY(fx.todaysLog().contains(QStringLiteral("insert into tOpenBidSet")));
    QVERIFY(!importFolderLeft(fx));
}

// Each row writes a project file the import must refuse, with the exact box text expected.
void TestProjectTransfer::importRefusals_data() {
    QTest::addColumn<WriteImportFile>("write");
    QTest::addColumn<QString>("message");
    const QString unpackFailed = QStringLiteral("导入文件失败[解压缩文件失败]");
    const QString invalidName = QStringLiteral("导入文件失败[项目名称无效]");
    const QString damaged = QStringLiteral("导入文件失败[项目文件已经损坏]");
    const QString noConnection = QStringLiteral("导入文件失败[连接导入数据失败]");
    // Bytes with no zip central directory at all.
    QTest::newRow("not a zip") << WriteImportFile([](const QString& file) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("this is no zip archive") > 0);
    }) << unpackFailed + QStringLiteral("[压缩文件已损坏：未找到中央目录]");
    // One member climbs out of the unpack folder with "..", beside a valid member.
    QTest::newRow("member outside") << rawZip(
                                           {{"TBFile/Data/x", "x", true}, {"../../escaped.txt", "x", true}})
                                    << unpackFailed +
                                           QStringLiteral("[压缩文件成员路径不安全：../../escaped.txt]");
    QTest::newRow("absolute member")
        << rawZip({{"/tmp/velmorant-import-escaped.txt", "x", true}})
        << unpackFailed + QStringLiteral("[压缩文件成员路径不安全：/tmp/velmorant-import-escaped.txt]");
    // 0120777 sets the symbolic link type bits with 0777 permissions, so the member unpacks as a
    // link pointing three levels up.
    RawZip::Member link{"TBFile/File", "../../..", true};
    link.unixMode = 0120777;
    QTest::newRow("link member") << rawZip({link, {"TBFile/File/x.pdf", "x", true}})
                                 << unpackFailed + QStringLiteral("[压缩文件含有链接：TBFile/File]");
    // 2 GiB of zeros in about 2 MB
    QTest::newRow("2 GiB of zeros")
        << rawZip({RawZip::deflatedZeros("TBFile/File/zeros.pdf", qint64(2048) << 20)})
        << unpackFailed + QStringLiteral("[压缩文件成员解压后过大：TBFile/File/zeros.pdf]");
    // 0010644 sets the named pipe type bits, a special file the unpack must refuse.
    RawZip::Member pipe{"TBFile/File/pipe", "", true};
    pipe.unixMode = 0010644;
    QTest::newRow("named pipe member")
        << rawZip({pipe}) << unpackFailed + QStringLiteral("[压缩文件含有特殊文件：TBFile/File/pipe]");
    // A valid archive with no STZBPack.db in TBFile/Data.
    QTest::newRow("no data file") << rawZip({{"TBFile/File/x.pdf", "x", true}})
                                  << QStringLiteral("导入文件失败[未发现数据文件]");
    // The data file is present but holds text, not a database, so connecting to it fails.
    QTest::newRow("data file no database")
        << rawZip({{"TBFile/Data/STZBPack.db", "no database here", true}}) << noConnection;
    // The project file's database holds no tPrjBaseInfo row at all.
    QTest::newRow("no project row") << projectFile([](ProjectFile& p) { p.withProjectRow = false; })
                                    << QStringLiteral("导入文件失败[未发现投标项目]");
    // Names that cannot serve as one folder name are refused: a separator, "..", or one too long.
    QTest::newRow("name with slash") << projectFile([](ProjectFile& p) { p.prjName = QStringLiteral("a/b"); })
                                     << invalidName;
    QTest::newRow("name dot-dot") << projectFile([](ProjectFile& p) { p.prjName = QStringLiteral(".."); })
                                  << invalidName;
    QTest::newRow("name too long for a folder") << projectFile([](ProjectFile& p) {
        // 270 bytes is over the 255-byte limit that common Linux file systems set on one name.
        p.prjName = QString(90, QChar(0x9879)); // 270 bytes as a folder name
    }) << invalidName;
    // A file row's name holding folders that climb out.
    QTest::newRow("file name with folder")
        << projectFile([](ProjectFile& p) { p.files[0].fileName = QStringLiteral("../../逃逸.pdf"); })
        << QStringLiteral("导入文件失败[项目文件含有无效的文件名称]");
    // A stored path that climbs from the project folder up to the base database.
    QTest::newRow("file path outside") << projectFile([](ProjectFile& p) {
        p.files[1].filePath = QStringLiteral("Project\\导入项目\\..\\..\\DB\\SSTBBase.db");
    }) << QStringLiteral("导入文件失败[项目文件含有无效的文件路径]");
    // The change marks the file's project as open when the file is written, before the import
    // runs.
    QTest::newRow("project open") << projectFile([](ProjectFile& p) { sCurPrjName = p.prjName; })
                                  << QStringLiteral("导入文件失败[该项目已被打开，不允许导入]");
    // tPassReview replaced by a view with the expected columns: connecting to the import data
    // fails.
    QTest::newRow("review table is a view") << projectFile([](ProjectFile& p) {
        p.extraSql = {QStringLiteral("drop table tPassReview"),
                      QStringLiteral("create view tPassReview as select 'a' as psType, 'b' as psElement, "
                                     "'' as Location")};
    }) << noConnection;
    // The recursive query inserts 100000 review rows, past the import's bound, so the file counts
    // as damaged.
    QTest::newRow("review rows beyond the bound") << projectFile([](ProjectFile& p) {
        p.extraSql = {QStringLiteral("insert into tPassReview(psType,psElement) with recursive c(n) as "
                                     "(select 1 union all select n+1 from c where n<100000) "
                                     "select '资格性审查', 'x'||n from c")};
    }) << damaged;
    // 100000 project rows under the same name, also past the bound.
    QTest::newRow("project rows beyond the bound") << projectFile([](ProjectFile& p) {
        p.extraSql = {QStringLiteral("insert into tPrjBaseInfo(PrjName) with recursive c(n) as "
                                     "(select 1 union all select n+1 from c where n<100000) "
                                     "select '导入项目' from c")};
    }) << damaged;
}

// Every refusal must show exactly one information box and leave the fixture with no rows, no new
// or changed file and no unpack folder.
void TestProjectTransfer::importRefusals() {
    QFETCH(WriteImportFile, write);
    QFETCH(QString, message);
    ProgramFixture fx;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bxFile"));
    write(file);
    const QStringList before = filesBelow(fx.path());

    QCOMPARE(importThroughList(file), QStringList{message});
    QCOMPARE(scriptedDialogs().shown[0].caption, MessageTexts::kInfoCaption);
    QCOMPARE(totalRows(fx), 0);
    QCOMPARE(filesBelow(fx.path()), before);
    QVERIFY(!importFolderLeft(fx));
    // Neither escaping member may exist after the refusal, in /tmp or beside the project file.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/velmorant-import-escaped.txt")));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("escaped.txt"))));
}

// An empty primed file name cancels the import with no box, while the dialog's filter is recorded.
void TestProjectTransfer::importDialogShowsEveryCaseOfTheExtension() {
    ProgramFixture fx;
    QVERIFY(importThroughList(QString()).isEmpty()); // cancelled
    QCOMPARE(scriptedDialogs().fileDialogFilters.size(), 1);
    const QString filter = scriptedDialogs().fileDialogFilters.first();
    // The filter must show the extension in every letter case and nothing that merely contains it.
    QVERIFY(filter.startsWith(QStringLiteral("*.bxfile")));
    for (const char* name : {"项目.bxfile", "项目.bxFile", "项目.BXFILE", "项目.BxFile"})
        QVERIFY2(filterShows(filter, QString::fromUtf8(name)), name);
    for (const char* name : {"项目.tFile", "项目.bxFile.bak", "项目bxFile"})
        QVERIFY2(!filterShows(filter, QString::fromUtf8(name)), name);
}

// Further project rows of the file are never taken over, whatever their names.
void TestProjectTransfer::importTakesOnlyTheNamedProjectRow() {
    // The file holds extra tPrjBaseInfo rows, one with a climbing name, besides the sample
    // project's row.
    ProgramFixture fx;
    ProjectFile p = ProjectFile::sample(QStringLiteral("甲项目"));
    p.extraProjectNames = {QStringLiteral("乙项目"), QStringLiteral("../逃逸")};
    const QString file = m_dir.filePath(QStringLiteral("多行.bxFile"));
    p.write(file);
    QCOMPARE(importThroughList(file), QStringList{QStringLiteral("导入文件成功")});
    // Only the named project's row arrives, with the sample's TypeIndex.
    QCOMPARE(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                    QStringLiteral("select PrjName,TypeIndex from tPrjBaseInfo")),
             (QList<QStringList>{{QStringLiteral("甲项目"), p.typeIndex}}));
    // Project holds one entry, so the climbing name created nothing.
    QCOMPARE(QDir(fx.file(QStringLiteral("Project"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("甲项目")});
}

// The project's folder cannot be made after the rows were written: the rows are undone, nothing in
// the way is touched and the import reports its failure.
void TestProjectTransfer::failedProjectFolderUndoesImport_data() {
    // A plain file blocks either the project's own folder or the Project folder above it.
    QTest::addColumn<QString>("blocker");
    QTest::newRow("a file named like the project") << QStringLiteral("Project/挡住的项目");
    QTest::newRow("a file named Project") << QStringLiteral("Project");
}

void TestProjectTransfer::failedProjectFolderUndoesImport() {
    QFETCH(QString, blocker);
    ProgramFixture fx;
    makeProject(fx, QStringLiteral("别的项目"), m_package);
    // Project is removed so a file can take its name in the second row; writing the first row's
    // blocker makes Project again.
    QDir(fx.file(QStringLiteral("Project"))).removeRecursively();
    fx.writeFile(blocker, "not a folder");
    const QString file = m_dir.filePath(QStringLiteral("挡住.bxFile"));
    ProjectFile::sample(QStringLiteral("挡住的项目")).write(file);
    const int rowsBefore = totalRows(fx);
    const QStringList filesBefore = filesBelow(fx.path());

    // The import fails after its rows were written; they must be undone.
    QCOMPARE(importThroughList(file), QStringList{QStringLiteral("导入文件失败")});
    QCOMPARE(totalRows(fx), rowsBefore);
    QVERIFY(projectRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("挡住的项目")).isEmpty());
    QCOMPARE(filesBelow(fx.path()), filesBefore);
    // The blocking file keeps its bytes.
    QCOMPARE(readTestFile(fx.file(blocker)), QByteArray("not a folder"));
    QVERIFY(!importFolderLeft(fx));
}

// The new project folder cannot be moved into its place (it is made unchangeable once the import has
// put it together): its rows are not committed, an existing project's folder is put back whole, and
// the import fails.
void TestProjectTransfer::folderThatCannotBePutInPlaceUndoesImport_data() {
    // With an existing project its folder, attachment included, must come back whole after the
    // failure.
    QTest::addColumn<bool>("existing");
    QTest::newRow("new project") << false;
    QTest::newRow("over an existing project") << true;
}

void TestProjectTransfer::folderThatCannotBePutInPlaceUndoesImport() {
    QFETCH(bool, existing);
    ProgramFixture fx;
    const QString name = QStringLiteral("别处的项目");
    makeProject(fx, QStringLiteral("别的项目"), m_package);
    const QString file = m_dir.filePath(QStringLiteral("别处.bxFile"));
    ProjectFile::sample(name).write(file);
    if (existing) {
        makeProject(fx, name, m_package);
        fx.writeFile(QStringLiteral("Project/") + name + QStringLiteral("/TBFile/File/附件.pdf"),
                     "attachment");
    }
    // Snapshots of Project and DB before the import; both must match afterwards.
    const StoreSnapshot projectsBefore = StoreSnapshot::take(fx.file(QStringLiteral("Project")));
    const StoreSnapshot databasesBefore = StoreSnapshot::take(fx.file(QStringLiteral("DB")));

    // The rows are written once the folder is put together: then it is made unchangeable.
    std::unique_ptr<Unwritable> stuck;
    // The hook runs before each statement and returns false, so no statement is refused. It looks
    // for a "new-project" folder inside any folder of Project, hidden ones included, and makes the
    // first one found unwritable, so moving it into place fails after the rows are written.
    StatementSeam::setHook([&](std::string_view) {
        const QDir projects(fx.file(QStringLiteral("Project")));
        for (const QFileInfo& folder :
             projects.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!stuck && QFileInfo::exists(folder.filePath() + QStringLiteral("/new-project")))
                stuck = std::make_unique<Unwritable>(folder.filePath() + QStringLiteral("/new-project"));
        return false;
    });
    const QStringList shown = importThroughList(file, nullptr, MsgResult::Yes);
    // Removed before any check, so later statements are watched no more.
    StatementSeam::setHook({});
    QVERIFY(stuck);
    // Unwritable may fail to make the folder unchangeable for this user, and then the case cannot
    // run.
    if (!stuck->made())
        QSKIP("cannot make a folder that this user cannot change");
    // Restores the folder's permissions so the clean-up can remove it.
    stuck.reset();
    // The staged folder could not go with the undo: its hidden journal stays for the next start.
    Leftovers::removeAll();

    // The import's last box reports failure.
    QCOMPARE(shown.last(), QStringLiteral("导入文件失败"));
    const StoreSnapshot projectsAfter = StoreSnapshot::take(fx.file(QStringLiteral("Project")));
    QVERIFY2(projectsAfter == projectsBefore,
             qPrintable(StoreSnapshot::difference(projectsBefore, projectsAfter)));
    const StoreSnapshot databasesAfter = StoreSnapshot::take(fx.file(QStringLiteral("DB")));
    QVERIFY2(databasesAfter == databasesBefore,
             qPrintable(StoreSnapshot::difference(databasesBefore, databasesAfter)));
}

// A folder without rows already exists under the project's name, holding an old attachment and an
// old tender file.
void TestProjectTransfer::importSkipsMissingAndUnlistedFilesAndReusesLeftoverFolder() {
    ProgramFixture fx;
    fx.writeFile(QStringLiteral("Project/留下的文件夹/TBFile/File/旧附件.pdf"), "old");
    fx.writeFile(QStringLiteral("Project/留下的文件夹/ZBFile/File/招标文件.pdf"), "old tender");
    ProjectFile p = ProjectFile::sample(QStringLiteral("留下的文件夹"));
    // This row lists a file the archive does not hold; its row is still imported, while no file is
    // made.
    ProjectFile::FileRow missing;
    missing.fileName = QStringLiteral("缺失.pdf");
    missing.fileType = QStringLiteral("5");
    missing.fileZTType = QStringLiteral("1");
    missing.inArchive = false;
    p.files.append(missing);
    // A member present in the archive but listed by no row; it must not be copied.
    p.extraMembers = {{QStringLiteral("TBFile/File/未列出.pdf"), QByteArray("unlisted")}};
    const QString file = m_dir.filePath(QStringLiteral("留下.bxFile"));
    p.write(file);

    QCOMPARE(importThroughList(file), QStringList{QStringLiteral("导入文件成功")});
    // The old attachment stays, the unlisted member is left out and no file appears for the
    // missing row.
    QCOMPARE(
        filesBelow(fx.file(QStringLiteral("Project/留下的文件夹"))),
        QStringList({QStringLiteral("TBFile/File/投标文件_标准.pdf"),
                     QStringLiteral("TBFile/File/旧附件.pdf"), QStringLiteral("ZBFile/File/招标文件.pdf")}));
    // The tender file is overwritten with the project file's content.
    QCOMPARE(readTestFile(fx.file(QStringLiteral("Project/留下的文件夹/ZBFile/File/招标文件.pdf"))),
             p.files[0].content);
    QCOMPARE(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                    QStringLiteral("select FileName from tFile order by rowid")),
             (QList<QStringList>{{QStringLiteral("招标文件.pdf")},
                                 {QStringLiteral("投标文件_标准.pdf")},
                                 {QStringLiteral("缺失.pdf")}}));
}

// Every imported file row names the file copied for it, in the folder of its side, whatever path the
// project file gave: an attachment row cannot name the bid document, which deleting the attachment
// would then remove.
void TestProjectTransfer::importedRowsNameTheirOwnFiles_data() {
    // side is the FileZTType value: "1" puts the file under TBFile, "0" under ZBFile, as the
    // expected paths show.
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("givenPath");
    QTest::addColumn<QString>("storedPath");
    const QString bidFolder = QStringLiteral("Project\\附件项目\\TBFile\\File\\");
    // An attachment whose given path names the bid document is stored under its own name instead.
    QTest::newRow("attachment naming the bid document")
        << QStringLiteral("1") << bidFolder + QStringLiteral("投标文件_标准.pdf")
        << bidFolder + QStringLiteral("无害附件.pdf");
    // A tender-side file given a bid-folder path is stored under ZBFile.
    QTest::newRow("tender file in the bid folder")
        << QStringLiteral("0") << bidFolder + QStringLiteral("无害附件.pdf")
        << QStringLiteral("Project\\附件项目\\ZBFile\\File\\无害附件.pdf");
    // A path given with forward slashes is stored in the backslash form.
    QTest::newRow("slashes") << QStringLiteral("1")
                             << QStringLiteral("Project/附件项目/TBFile/File/无害附件.pdf")
                             << bidFolder + QStringLiteral("无害附件.pdf");
}

void TestProjectTransfer::importedRowsNameTheirOwnFiles() {
    QFETCH(QString, side);
    QFETCH(QString, givenPath);
    QFETCH(QString, storedPath);
    ProgramFixture fx;
    ProjectFile p = ProjectFile::sample(QStringLiteral("附件项目"));
    ProjectFile::FileRow attachment;
    attachment.fileName = QStringLiteral("无害附件.pdf");
    attachment.fileType = QStringLiteral("5");
    attachment.fileZTType = side;
    attachment.filePath = givenPath;
    attachment.content = makePdf(QStringLiteral("附件"), {});
    p.files.append(attachment);
    const QString file = m_dir.filePath(QStringLiteral("附件.bxFile"));
    p.write(file);

    QCOMPARE(importThroughList(file), QStringList{QStringLiteral("导入文件成功")});
    QCOMPARE(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                    QStringLiteral("select FileName,FilePath from tFile order by rowid")),
             (QList<QStringList>{{QStringLiteral("招标文件.pdf"),
                                  QStringLiteral("Project\\附件项目\\ZBFile\\File\\招标文件.pdf")},
                                 {QStringLiteral("投标文件_标准.pdf"),
                                  QStringLiteral("Project\\附件项目\\TBFile\\File\\投标文件_标准.pdf")},
                                 {QStringLiteral("无害附件.pdf"), storedPath}}));
    // Turns the stored path into a path on disk; replace changes the local storedPath itself.
    const QString copied = fx.file(storedPath.replace(QLatin1Char('\\'), QLatin1Char('/')));
    // The file the row names holds the attachment's bytes, so the row and its file agree.
    QCOMPARE(readTestFile(copied), attachment.content);
}

// An import or a creation killed while unpacking leaves its folder; the next import removes such
// folders, and only those: never a folder that a row names or that holds more than an unpacked tender.
void TestProjectTransfer::importRemovesLeftoversOfKilledUnpacks() {
    // Only the timestamp folder at the top and the Project folder holding just an unpacked tender
    // without rows may go.
    ProgramFixture fx;
    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("有行的项目"), m_package, msg), 0); // ZBFile only, with rows
    // InitTBBase may leave its project open, which would refuse later work on it.
    sCurPrjName.clear();
    fx.writeFile(QStringLiteral("2025年01月02日03时04分05秒/TBFile/File/a.pdf"), "killed import");
    fx.writeFile(QStringLiteral("Project/半截项目/ZBFile/File/半截.pdf"), "killed creation");
    fx.writeFile(QStringLiteral("Project/留下的文件夹/ZBFile/File/a.pdf"), "tender");
    fx.writeFile(QStringLiteral("Project/留下的文件夹/TBFile/File/自己的.pdf"), "the bidder's");
    fx.writeFile(QStringLiteral("Project/带说明的/ZBFile/File/a.pdf"), "tender");
    fx.writeFile(QStringLiteral("Project/带说明的/说明.txt"), "the bidder's");
    fx.writeFile(QStringLiteral("备份/2025年01月02日03时04分05秒/a.pdf"), "not ours");
    // A plain file named like an import folder, which importFolders never counts.
    fx.writeFile(QStringLiteral("2025年01月02日03时04分06秒"), "a file, not a folder");
    const QString file = m_dir.filePath(QStringLiteral("清理.bxFile"));
    ProjectFile::sample(QStringLiteral("导入项目")).write(file);

    QCOMPARE(importThroughList(file), QStringList{QStringLiteral("导入文件成功")});
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("2025年01月02日03时04分05秒"))));
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/半截项目"))));
    // Each of these must stay: a folder with rows, folders holding more than a tender, a nested
    // timestamp folder and a plain file.
    for (const char* kept :
         {"Project/有行的项目/ZBFile/Data/SSZBPack.db", "Project/留下的文件夹/ZBFile/File/a.pdf",
          "Project/留下的文件夹/TBFile/File/自己的.pdf", "备份/2025年01月02日03时04分05秒/a.pdf",
          "Project/带说明的/说明.txt", "2025年01月02日03时04分06秒"})
        QVERIFY2(QFileInfo::exists(fx.file(QString::fromUtf8(kept))), kept);
}

// Another copy of the program is unpacking into its import folder: the clean-up of killed unpacks
// (at start-up, before an import or a creation) leaves it until that copy is gone.
void TestProjectTransfer::unpackFolderOfALiveImportStays() {
    ProgramFixture fx;
    const QString live = fx.file(QStringLiteral("2025年01月02日03时04分05秒"));
    const QString dead = fx.file(QStringLiteral("2025年01月02日03时04分06秒"));
    // The child run makes the live folder, opens it, takes an exclusive flock on it and writes a
    // file into it, then reports whether the lock was taken.
    ChildRun other([&] {
        const QByteArray path = QFile::encodeName(live);
        const int fd = ::mkdir(path.constData(), 0777) == 0
                           ? ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : -1;
        const bool holds = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        writeTestFile(live + QStringLiteral("/TBFile/File/a.pdf"), "being unpacked");
        return QByteArray(holds ? "held" : "not held");
    });
    // The test goes on only if the child holds the lock.
    QCOMPARE(other.result(), QByteArray("held"));
    fx.writeFile(QStringLiteral("2025年01月02日03时04分06秒/TBFile/File/a.pdf"), "killed import");

    // The first clean-up removes the dead folder and keeps the locked one.
    Leftovers::removeAll();
    QVERIFY(QFileInfo::exists(live + QStringLiteral("/TBFile/File/a.pdf")));
    QVERIFY(!QFileInfo::exists(dead));
    other.end(); // killed
    // With the child gone its lock is released, so the clean-up now removes the live folder too.
    Leftovers::removeAll();
    QVERIFY(!QFileInfo::exists(live));
}

// While the import runs (here: while it asks whether to replace the project), it holds its unpack
// folder, so a clean-up of another copy leaves it; the import then ends as it would alone.
void TestProjectTransfer::importHoldsItsUnpackFolder() {
    // A first import makes the project exist, so the second one asks the question and waits there.
    ProgramFixture fx;
    const QString file = m_dir.filePath(QStringLiteral("持有.bxFile"));
    ProjectFile::sample(QStringLiteral("持有的项目")).write(file);
    QCOMPARE(importThroughList(file), QStringList{QStringLiteral("导入文件成功")});

    scriptedDialogs().clear();
    QStringList folders;
    bool wasHeld = false;
    bool stayed = false;
    // Runs when the question box appears, while the import waits for its answer; later boxes
    // return early because folders is already filled.
    scriptedDialogs().onMessage = [&](const QString&) {
        if (!folders.isEmpty())
            return;
        folders = importFolders(fx);
        // Exactly one import folder must exist and be held by the running import.
        wasHeld = folders.size() == 1 && held(folders[0]);
        Leftovers::removeAll();
        // After the clean-up the unpacked data file is still there.
        stayed =
            folders.size() == 1 && QFileInfo::exists(folders[0] + QStringLiteral("/TBFile/Data/STZBPack.db"));
    };
    TfrmPrjInfo w;
    w.show();
    scriptedDialogs().setNextFileName(file);
    scriptedDialogs().setNextAnswer(MsgResult::Yes);
    click(w.btnDR);
    QCOMPARE(scriptedDialogs().texts(),
             (QStringList{QStringLiteral("项目[持有的项目]已经存在，是否要重新导入？"),
                          QStringLiteral("导入文件成功")}));
    QCOMPARE(folders.size(), 1);
    QVERIFY(wasHeld);
    QVERIFY(stayed);
    // Once done, the import removed its own folder.
    QVERIFY(!importFolderLeft(fx));
}

void TestProjectTransfer::unreadableProjectDatabaseReachesErrorReport() {
    ProgramFixture fx;
    QTemporaryDir dir;
    // The project file's database holds only a table named other, so reading tPrjBaseInfo fails.
    const QString db = dir.filePath(QStringLiteral("content/TBFile/Data/STZBPack.db"));
    QDir().mkpath(QFileInfo(db).absolutePath());
    SQLite::Database(db.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec("create table other(a)");
    const QString file = dir.filePath(QStringLiteral("p.bxFile"));
    // Zipped from content, so members start at TBFile as in a real project file.
    QVERIFY(ZipArchive::zipFolder(dir.filePath(QStringLiteral("content")), file));
    // The error report names the project file and the cause, with the library's text after them.
    QCOMPARE(importThroughList(file),
             QStringList{QStringLiteral(
                 "读取文件“p.bxFile”失败：文件中缺少所需的数据表或字段（no such table: tPrjBaseInfo）")});
    // This failure is shown as an error box, not an information box.
    QCOMPARE(scriptedDialogs().shown[0].icon, MsgIcon::Error);
    QVERIFY(!importFolderLeft(fx));
    // The failed import leaves no open connection from DM->exportDb().
    QVERIFY(DM->exportDb() == nullptr);
}

// Expands to the test program's main for this class.
VELMORANT_TEST_MAIN(TestProjectTransfer)
#include "tst_projecttransfer.moc"
