/*
 * Tests the project list dialog TfrmPrjInfo against a fixture program folder. Each test seeds
 * projects through addProject, shows the dialog and drives its buttons, header and grid with
 * simulated mouse clicks. It then checks the grid model, the rows counted by tableRows, the
 * project folders on disk and the globals sCurPrjName, sCurTypeIndex and bPrjChanged. Message
 * boxes and file pickers are scripted through scriptedDialogs(), which init() empties before every
 * test so that answers and recorded boxes never carry over. The new-project tests hand a
 * TenderPackage file to the TfrmAddPrj window through whenShown, whose callback drives that window
 * while it is open.
 */
#include "platform/application.h"
#include "platform/components.h"
#include "store/datamodule.h"
#include "store/frmaddprj.h"
#include "store/frmprjinfo.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/unwritable.h"
#include "tests/support/adapters/whenshown.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/refusedread.h"

#include <QHeaderView>
#include <QTemporaryDir>

namespace {

// QTest::mouseClick with no position presses at the widget's centre. The press goes through the
// widget's own event handling, as a user's click would, rather than through a direct call.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A project as the list sees it: a row in every project table and a folder with a file.
void addProject(ProgramFixture& fx, const QString& name, const QString& type = QStringLiteral("医用耗材"),
                const QString& typeIndex = QStringLiteral("1")) {
    // Way, method and creation date are fixed for every seeded project; only the name, the type
    // and the TypeIndex vary. Since all seeded projects share one CreateTime, the ordering tests
    // can tell them apart only by the order in which they were inserted.
    QVERIFY(DM->ExcSQL(
        QStringLiteral("insert into tPrjBaseInfo(PrjName,PrjType,PrjWay,PBBF,CreateTime,TypeIndex) "
                       "values (?,?,'公开招标','综合评分法','2025年01月02日',?)"),
        {name, type, typeIndex}));
    // Adds one row per remaining project table, carrying only the name. With the tPrjBaseInfo row
    // this gives the seven rows that tableRows counts for an intact project.
    for (const char* table :
         {"tFile", "tOpenBidSet", "tPassReview", "tPrjSourceInfo", "tScoringReview", "tZBSourceInfo"})
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into ") + QLatin1String(table) +
                               QStringLiteral("(PrjName) values (?)"),
                           {name}));
    // A single file under TBFile gives the project a folder on disk, so delete tests can check
    // that this folder goes while a neighbour's file stays.
    fx.writeFile(QStringLiteral("Project/") + name + QStringLiteral("/TBFile/File/投标文件_标准.pdf"), "pdf");
}

// Names in the order the grid shows them.
QStringList shownNames(TfrmPrjInfo& w) {
    // Walks the view's model rather than the database, so the names come out in whatever order the
    // grid presents after a search or a header sort.
    QStringList names;
    QAbstractItemModel* model = w.cxgrdbtblvwGrid1DBTableView1->model();
    for (int r = 0; r < model->rowCount(); ++r)
        names.append(model->index(r, 0).data().toString());
    return names;
}

// Same walk as shownNames for any column; the sort test uses it on column 1 to read the types in
// shown order.
QStringList shownColumn(TfrmPrjInfo& w, int column) {
    QStringList values;
    QAbstractItemModel* model = w.cxgrdbtblvwGrid1DBTableView1->model();
    for (int r = 0; r < model->rowCount(); ++r)
        values.append(model->index(r, column).data().toString());
    return values;
}

void selectName(TfrmPrjInfo& w, const QString& name) {
    // indexOf gives -1 for a name not shown, and the QVERIFY then fails. A failing QVERIFY returns
    // only from this helper, so the calling test carries on to its own checks.
    const int row = int(shownNames(w).indexOf(name));
    QVERIFY(row >= 0);
    // Selection goes by shown row, so after a header sort the row found here still belongs to the
    // wanted name.
    w.cxgrdbtblvwGrid1DBTableView1->selectRow(row);
}

// sectionViewportPosition is relative to the header's viewport, which is why the click targets the
// viewport. Clicking 10 pixels in from the section's left edge and at half the header height lands
// inside that section.
void clickHeader(TfrmPrjInfo& w, int column) {
    QHeaderView* header = w.cxgrdbtblvwGrid1DBTableView1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
}

// Counts the rows that name the project across all seven project tables, read directly from
// DB/SSTBBase.db. An intact project from addProject gives 7 and a fully deleted one gives 0.
int tableRows(ProgramFixture& fx, const QString& name) {
    int count = 0;
    for (const char* table : {"tFile", "tOpenBidSet", "tPassReview", "tPrjBaseInfo", "tPrjSourceInfo",
                              "tScoringReview", "tZBSourceInfo"})
        count += int(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                            QStringLiteral("select 1 from ") + QLatin1String(table) +
                                QStringLiteral(" where PrjName=?"),
                            {name})
                         .size());
    return count;
}

} // namespace

class TestFrmPrjInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and before each data row, so a box answer queued by one test
    // cannot be consumed by the next.
    void init() {
        scriptedDialogs().clear();
        scriptedDialogs().nestedLoop = true; // every box runs an event loop of its own
    }
    void listsNewestFirst();
    void search_data();
    void search();
    void failedReloadShowsNoRowOfTheListBefore_data();
    void failedReloadShowsNoRowOfTheListBefore();
    void sortsByEveryColumnButName();
    void openSetsOpenProject();
    void doubleClickOpens();
    void emptyListDoesNothing();
    void deleteAsksAndRemovesRowsAndFolder();
    void deleteRefusesOpenProject();
    void failedDeleteKeepsEverything();
    void newProjectTakesOverNothingOfAnOldOne_data();
    void newProjectTakesOverNothingOfAnOldOne();
    void newProjectThroughNewProjectWindow();
    void cancelledNewProjectKeepsListOpen();
    void failedNewProjectKeepsOpenProject();
    void closesAtOnceAfterTerminationRequest();
};

// Projects are inserted as 一号, 二号, 三号 and must appear reversed, with row 0 as the current record.
void TestFrmPrjInfo::listsNewestFirst() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("一号"));
    addProject(fx, QStringLiteral("二号"));
    addProject(fx, QStringLiteral("三号"));
    TfrmPrjInfo w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("项目信息"));
    QCOMPARE(shownNames(w),
             QStringList({QStringLiteral("三号"), QStringLiteral("二号"), QStringLiteral("一号")}));
    QCOMPARE(w.currentRecord(), 0);
    QStringList captions;
    QHeaderView* header = w.cxgrdbtblvwGrid1DBTableView1->horizontalHeader();
    // Hidden sections are skipped, so the captions compared are only the visible columns, in
    // header order.
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            captions.append(
                w.cxgrdbtblvwGrid1DBTableView1->model()->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(captions,
             QStringList({QStringLiteral("项目名称"), QStringLiteral("项目类型"), QStringLiteral("采购方式"),
                          QStringLiteral("评标办法"), QStringLiteral("创建时间")}));
    // Minimum widths in pixels for logical sections 0 to 4. Each section must start at least that
    // wide, and shrinking it 20 pixels below must bring it back to exactly the minimum.
    const int minimum[] = {300, 150, 150, 150, 164};
    for (int c = 0; c < 5; ++c) {
        QVERIFY(header->sectionSize(c) >= minimum[c]);
        header->resizeSection(c, minimum[c] - 20); // a drag below the design width is undone
        QCOMPARE(header->sectionSize(c), minimum[c]);
    }
    QCOMPARE(w.minimumSize(), QSize(994, 621)); // dialog border: a fixed size
    QCOMPARE(w.maximumSize(), QSize(994, 621));
    QCOMPARE(w.btnDel->Tag, 2);
    QCOMPARE(w.btnClose->Tag, 1);
    // Focus starts on the grid rather than on the find box.
    QCOMPARE(w.focusWidget(), w.cxgrdbtblvwGrid1DBTableView1);
}

// Each row gives the typed filter and the names expected in shown order. The six seeded names
// probe quoting, LIKE wildcards and letter case: "a_b" matches AXB (A, any one character, B,
// letters without case) and a'b项目 (the quote is the one character), but not abc, whose third
// character is c.
void TestFrmPrjInfo::search_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    const QStringList all{QStringLiteral("其他"), QStringLiteral("项目_一"), QStringLiteral("100%达标"),
                          QStringLiteral("AXB"),  QStringLiteral("abc"),     QStringLiteral("a'b项目")};
    QTest::newRow("quote") << QStringLiteral("a'b") << QStringList{QStringLiteral("a'b项目")};
    // A filter of only blanks shows the whole list, while a leading blank before other text is
    // kept: " 其他" then matches nothing.
    QTest::newRow("blanks only") << QStringLiteral("   ") << all;
    QTest::newRow("percent is a wildcard") << QStringLiteral("%") << all;
    QTest::newRow("underscore is any one character")
        << QStringLiteral("a_b") << QStringList{QStringLiteral("AXB"), QStringLiteral("a'b项目")};
    QTest::newRow("ASCII letters without case")
        << QStringLiteral("ABC") << QStringList{QStringLiteral("abc")};
    QTest::newRow("inner blanks kept") << QStringLiteral(" 其他") << QStringList{};
    QTest::newRow("chinese") << QStringLiteral("项目")
                             << QStringList{QStringLiteral("项目_一"), QStringLiteral("a'b项目")};
}

void TestFrmPrjInfo::search() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    ProgramFixture fx;
    // Inserted in the reverse of the data rows' `all` list, so the newest-first grid shows them in
    // exactly the order `all` gives.
    for (const char* name : {"a'b项目", "abc", "AXB", "100%达标", "项目_一", "其他"})
        addProject(fx, QString::fromUtf8(name));
    TfrmPrjInfo w;
    w.show();
    w.edtFind->setText(typed);
    click(w.btn1);
    QCOMPARE(shownNames(w), found);
    // After the search button, focus goes back to the find box so the user can type again.
    QCOMPARE(w.focusWidget(), w.edtFind);
}

// A list whose read fails (another program keeps the database) says why and is empty: it never
// shows the rows it had before, which a delete or a search was to replace.
void TestFrmPrjInfo::failedReloadShowsNoRowOfTheListBefore_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("whole list") << QString();
    QTest::newRow("search") << QStringLiteral("一");
}

void TestFrmPrjInfo::failedReloadShowsNoRowOfTheListBefore() {
    QFETCH(QString, typed);
    ProgramFixture fx;
    addProject(fx, QStringLiteral("一号"));
    addProject(fx, QStringLiteral("二号"));
    TfrmPrjInfo w;
    w.show();
    QCOMPARE(shownNames(w).size(), 2);
    {
        // The inner scope confines the refused reads of tPrjBaseInfo to the search click. reads()
        // then shows that the dialog really attempted a read while the guard was in place.
        const RefusedRead refusal(DM->baseDb(), "tPrjBaseInfo", 1, RefusedRead::Span::EveryLaterRead);
        w.edtFind->setText(typed);
        click(w.btn1);
        QVERIFY(refusal.reads() >= 1);
    }
    // After the failed reload the grid is empty, not still holding the two rows it showed before
    // the click.
    QCOMPARE(shownNames(w), QStringList{});
    // Exactly one box reports the failure, and it carries the error icon.
    QCOMPARE(scriptedDialogs().shown.size(), 1);
    QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::Error);
    // With no row shown, the Open button neither closes the dialog nor opens a project.
    click(w.btnOpen);
    QVERIFY(w.isVisible());
    QVERIFY(sCurPrjName.isEmpty());
}

// Names are inserted as 乙 (B类), 甲 (C类), 丙 (A类), so the type column orders differently from both
// the names and the insertion order.
void TestFrmPrjInfo::sortsByEveryColumnButName() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("乙"), QStringLiteral("B类"));
    addProject(fx, QStringLiteral("甲"), QStringLiteral("C类"));
    addProject(fx, QStringLiteral("丙"), QStringLiteral("A类"));
    TfrmPrjInfo w;
    w.show();
    const QStringList listed = shownNames(w);
    // Clicking the name header leaves the newest-first order as it was.
    clickHeader(w, 0);
    QCOMPARE(shownNames(w), listed);
    // The first click on the type header sorts it ascending, and the second click on the same
    // header reverses it.
    clickHeader(w, 1);
    QCOMPARE(shownColumn(w, 1),
             QStringList({QStringLiteral("A类"), QStringLiteral("B类"), QStringLiteral("C类")}));
    clickHeader(w, 1);
    QCOMPARE(shownColumn(w, 1),
             QStringList({QStringLiteral("C类"), QStringLiteral("B类"), QStringLiteral("A类")}));
    clickHeader(w, 0); // the name column keeps the sort in force
    QCOMPARE(shownColumn(w, 1),
             QStringList({QStringLiteral("C类"), QStringLiteral("B类"), QStringLiteral("A类")}));

    // "打开" acts on the project shown in the selected row, whatever the sort.
    selectName(w, QStringLiteral("甲"));
    // After the descending sort 甲 (C类) sits in row 0. Opening it proves that the row is mapped
    // back to the right project.
    click(w.btnOpen);
    QCOMPARE(sCurPrjName, QStringLiteral("甲"));
}

// Three dialogs run in turn and share the globals. The second dialog finds 旧项目 already open from
// the first and reports no change. The third opens a project whose TypeIndex is null and gets an
// empty sCurTypeIndex.
void TestFrmPrjInfo::openSetsOpenProject() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("旧项目"), QStringLiteral("类型"), QStringLiteral("2"));
    addProject(fx, QStringLiteral("无类别"), QStringLiteral("类型"), QString());
    // Sets the column to SQL null explicitly, so the case does not depend on how an empty QString
    // happens to be bound.
    QVERIFY(DM->ExcSQL(QStringLiteral("update tPrjBaseInfo set TypeIndex=null where PrjName='无类别'")));
    {
        TfrmPrjInfo w;
        w.show();
        selectName(w, QStringLiteral("旧项目"));
        click(w.btnOpen);
        // Opening a project accepts the dialog as well as setting the globals.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(sCurPrjName, QStringLiteral("旧项目"));
        QCOMPARE(sCurTypeIndex, QStringLiteral("2"));
        QVERIFY(bPrjChanged);
    }
    {
        TfrmPrjInfo w; // the project already open: OK without a change
        w.show();
        selectName(w, QStringLiteral("旧项目"));
        click(w.btnOpen);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!bPrjChanged);
    }
    {
        TfrmPrjInfo w;
        w.show();
        selectName(w, QStringLiteral("无类别"));
        click(w.btnOpen);
        QCOMPARE(sCurPrjName, QStringLiteral("无类别"));
        QCOMPARE(sCurTypeIndex, QString());
        QVERIFY(bPrjChanged);
    }
}

void TestFrmPrjInfo::doubleClickOpens() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("双击项目"));
    TfrmPrjInfo w;
    w.show();
    auto* view = w.cxgrdbtblvwGrid1DBTableView1;
    // Targets column 1 of row 0, so a double click on a cell other than the name also opens.
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center()); // the first click of the two
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(sCurPrjName, QStringLiteral("双击项目"));
}

// A fixture with no projects at all; the three buttons must show no box and must leave the dialog
// open.
void TestFrmPrjInfo::emptyListDoesNothing() {
    ProgramFixture fx;
    TfrmPrjInfo w;
    w.show();
    click(w.btnOpen);
    click(w.btnDel);
    click(w.btnDC);
    QVERIFY(w.isVisible());
    QVERIFY(scriptedDialogs().shown.isEmpty());
    QVERIFY(sCurPrjName.isEmpty());
}

void TestFrmPrjInfo::deleteAsksAndRemovesRowsAndFolder() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("保留"));
    // The quote in this name must survive into the SQL and into the confirmation text shown at the
    // later check.
    addProject(fx, QStringLiteral("删'除"));
    addProject(fx, QStringLiteral("无文件夹"));
    // Removes this project's folder while keeping its rows, for the last step of the test.
    QDir(fx.file(QStringLiteral("Project/无文件夹"))).removeRecursively();
    TfrmPrjInfo w;
    w.show();
    // The filter leaves one row, the current one, so the delete acts on 删'除.
    w.edtFind->setText(QStringLiteral("删"));
    click(w.btn1);
    QCOMPARE(shownNames(w), QStringList{QStringLiteral("删'除")});

    // The first answer is Cancel: the question is still recorded, but all seven rows remain.
    scriptedDialogs().setNextAnswer(MsgResult::Cancel);
    click(w.btnDel);
    QCOMPARE(scriptedDialogs().shown.size(), 1);
    const auto& question = scriptedDialogs().shown[0];
    QCOMPARE(question.text, QStringLiteral("确定要删除[删'除]的项目吗？"));
    QCOMPARE(question.caption, QString());
    QCOMPARE(question.buttons, MsgButtons::OkCancel);
    // Cancel is the default button, so a stray Enter on the question does not delete.
    QCOMPARE(question.defaultButton, MsgResult::Cancel);
    QCOMPARE(tableRows(fx, QStringLiteral("删'除")), 7);

    scriptedDialogs().clear();
    scriptedDialogs().setNextAnswer(MsgResult::Ok);
    // With Ok, the rows and the folder of 删'除 go, while the other project keeps its seven rows and
    // its file. The list then reloads without the filter.
    click(w.btnDel);
    QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("项目删除成功"));
    QCOMPARE(tableRows(fx, QStringLiteral("删'除")), 0);
    QCOMPARE(tableRows(fx, QStringLiteral("保留")), 7);
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/删'除"))));
    QVERIFY(QFileInfo::exists(fx.file(QStringLiteral("Project/保留/TBFile/File/投标文件_标准.pdf"))));
    QCOMPARE(shownNames(w),
             QStringList({QStringLiteral("无文件夹"), QStringLiteral("保留")})); // filter dropped

    // A project whose folder is gone still loses its rows.
    scriptedDialogs().clear();
    scriptedDialogs().setNextAnswer(MsgResult::Ok);
    // After that reload row 0 is the newest project, 无文件夹, which has no folder left; its delete
    // must still succeed.
    click(w.btnDel);
    QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("项目删除成功"));
    QCOMPARE(shownNames(w), QStringList{QStringLiteral("保留")});
    QVERIFY(w.isVisible());
}

// sCurPrjName is set before the dialog opens, so the current row is the open project.
void TestFrmPrjInfo::deleteRefusesOpenProject() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("打开中"));
    sCurPrjName = QStringLiteral("打开中");
    TfrmPrjInfo w;
    w.show();
    click(w.btnDel);
    QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("该项目已被打开，不允许删除")});
    // The refusal box offers only Ok and asks nothing, and all seven rows stay.
    QCOMPARE(scriptedDialogs().shown[0].buttons, MsgButtons::Ok);
    QCOMPARE(tableRows(fx, QStringLiteral("打开中")), 7);
}

void TestFrmPrjInfo::failedDeleteKeepsEverything() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("坏表"));
    // Dropping a table makes the delete statement for that table fail partway through the delete.
    QVERIFY(DM->ExcSQL(QStringLiteral("drop table tScoringReview")));
    TfrmPrjInfo w;
    w.show();
    scriptedDialogs().setNextAnswer(MsgResult::Ok);
    click(w.btnDel);
    QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("项目删除失败"));
    // The project's tFile row and its bid file both survive the failed delete, and the grid still
    // lists the project.
    QCOMPARE(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("select count(*) from tFile")),
             (QList<QStringList>{{QStringLiteral("1")}}));
    QVERIFY(QFileInfo::exists(fx.file(QStringLiteral("Project/坏表/TBFile/File/投标文件_标准.pdf"))));
    // The failing statement is written to today's log.
    QVERIFY(fx.todaysLog().contains(QStringLiteral("delete from tScoringReview")));
    QCOMPARE(shownNames(w), QStringList{QStringLiteral("坏表")});
}

// A delete that cannot remove a file of the bid folder either fails with the project whole or leaves
// nothing behind, and a folder whose rows are gone is no part of the next project of that name.
void TestFrmPrjInfo::newProjectTakesOverNothingOfAnOldOne_data() {
    QTest::addColumn<bool>("rows");
    QTest::newRow("deleted with a file that cannot be removed") << true;
    QTest::newRow("folder without rows") << false;
}

// With rows set, a project of the package's name exists and one of its files cannot be written.
// With rows unset, only the folder exists. Either way, creating the package's project afterwards
// must not keep the old file or any TBFile folder.
void TestFrmPrjInfo::newProjectTakesOverNothingOfAnOldOne() {
    QFETCH(bool, rows);
    ProgramFixture fx;
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("示例.tFile"));
    const TenderPackage p = TenderPackage::sample();
    p.write(package);
    const QString old = QStringLiteral("Project/") + p.prjName + QStringLiteral("/TBFile/File/旧附件.pdf");
    fx.writeFile(old, "the old project's");
    if (rows)
        addProject(fx, p.prjName);
    TfrmPrjInfo w;
    w.show();
    if (rows) {
        // The file stays unwritable only while this guard is in scope, that is, during the delete.
        Unwritable stuck(fx.file(old));
        scriptedDialogs().setNextAnswer(MsgResult::Ok);
        click(w.btnDel);
        // Either outcome of the delete is accepted. A failed delete must keep all seven rows and
        // the file, and it ends this data row here.
        if (scriptedDialogs().texts().last() == QStringLiteral("项目删除失败")) {
            QCOMPARE(tableRows(fx, p.prjName), 7);
            QVERIFY(QFileInfo::exists(fx.file(old)));
            return;
        }
        QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("项目删除成功"));
    }
    scriptedDialogs().clear();
    // The callback runs while TfrmAddPrj is open: it queues the package as the next file name
    // answer, then clicks btn3 and btn1.
    whenShown<TfrmAddPrj>([&](TfrmAddPrj* add) {
        scriptedDialogs().setNextFileName(package);
        click(add->btn3);
        click(add->btn1);
    });
    // btnAdd opens TfrmAddPrj from inside this click, so the callback has finished by the time the
    // click returns.
    click(w.btnAdd);
    QCOMPARE(sCurPrjName, p.prjName);
    QVERIFY(!QFileInfo::exists(fx.file(old)));
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/") + p.prjName + QStringLiteral("/TBFile"))));
}

void TestFrmPrjInfo::newProjectThroughNewProjectWindow() {
    ProgramFixture fx;
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("示例.tFile"));
    const TenderPackage p = TenderPackage::sample();
    p.write(package);
    addProject(fx, QStringLiteral("旧项目"));
    sCurPrjName = QStringLiteral("旧项目");

    TfrmPrjInfo w;
    w.show();
    // driven shows that the whenShown callback actually ran, rather than the test passing without
    // the window ever appearing.
    bool driven = false;
    whenShown<TfrmAddPrj>([&](TfrmAddPrj* add) {
        driven = true;
        scriptedDialogs().setNextFileName(package);
        click(add->btn3);
        click(add->btn1);
    });
    click(w.btnAdd);
    QVERIFY(driven);
    // A successful creation shows no message box at all.
    QVERIFY(scriptedDialogs().shown.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(bPrjChanged);
    QCOMPARE(sCurPrjName, p.prjName);
    QCOMPARE(sCurTypeIndex, p.typeIndex);
    // The global window pointer is null again once the creation is done.
    QVERIFY(frmAddPrj == nullptr);
}

void TestFrmPrjInfo::cancelledNewProjectKeepsListOpen() {
    ProgramFixture fx;
    TfrmPrjInfo w;
    w.show();
    // Closing the new-project window through btn2 creates nothing; the list stays open and focus
    // returns to the grid.
    whenShown<TfrmAddPrj>([](TfrmAddPrj* add) { click(add->btn2); });
    click(w.btnAdd);
    QVERIFY(w.isVisible());
    QVERIFY(!bPrjChanged);
    QCOMPARE(w.focusWidget(), w.cxgrdbtblvwGrid1DBTableView1);
}

// A creation that fails from the list opened over the main window leaves the open project as it was,
// so the list still refuses to delete it.
void TestFrmPrjInfo::failedNewProjectKeepsOpenProject() {
    ProgramFixture fx;
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("缺评审.tFile"));
    // The package has no scoring items, so creating from it fails with the kNoReviewItems text.
    TenderPackage p = TenderPackage::sample();
    p.scoringReview.clear();
    p.write(package);
    addProject(fx, QStringLiteral("打开中"), QStringLiteral("医用耗材"), QStringLiteral("2"));
    sCurPrjName = QStringLiteral("打开中");
    sCurTypeIndex = QStringLiteral("2");

    TfrmPrjInfo w;
    w.show();
    whenShown<TfrmAddPrj>([&](TfrmAddPrj* add) {
        scriptedDialogs().setNextFileName(package);
        click(add->btn3);
        click(add->btn1);
        // btn2 closes the new-project window after the error box, returning control to the list.
        click(add->btn2);
    });
    click(w.btnAdd);
    QCOMPARE(scriptedDialogs().texts(), QStringList{MessageTexts::kNoReviewItems});
    QVERIFY(w.isVisible());
    QCOMPARE(sCurPrjName, QStringLiteral("打开中"));
    QCOMPARE(sCurTypeIndex, QStringLiteral("2"));
    QVERIFY(!bPrjChanged);

    // The second half shows that the open project is still refused for deletion after the failed
    // creation.
    scriptedDialogs().clear();
    selectName(w, QStringLiteral("打开中"));
    click(w.btnDel);
    QCOMPARE(scriptedDialogs().texts(), QStringList{QStringLiteral("该项目已被打开，不允许删除")});
    QCOMPARE(tableRows(fx, QStringLiteral("打开中")), 7);
}

void TestFrmPrjInfo::closesAtOnceAfterTerminationRequest() {
    ProgramFixture fx;
    addProject(fx, QStringLiteral("项目"));
    // The termination request is pending before exec, so exec returns Rejected at once; the grid
    // still holds the project, because loading ran first.
    Application::requestTerminate();
    TfrmPrjInfo w;
    QCOMPARE(w.exec(), int(QDialog::Rejected));
    QCOMPARE(shownNames(w), QStringList{QStringLiteral("项目")}); // its showing code ran
    // Clears the request so that the second dialog stays open until btnClose is clicked.
    Application::resetTerminateRequest();

    TfrmPrjInfo closed;
    closed.show();
    click(closed.btnClose);
    // btnClose rejects the dialog, just as the termination path does.
    QCOMPARE(closed.result(), int(QDialog::Rejected));
}

// The moc include supplies the Q_OBJECT code for a test class declared in a .cpp file.
VELMORANT_TEST_MAIN(TestFrmPrjInfo)
#include "tst_frmprjinfo.moc"
