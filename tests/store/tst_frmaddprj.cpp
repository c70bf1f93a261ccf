/*
 * Tests of the new-project dialog TfrmAddPrj, driven as a user would drive it: each test builds a
 * fresh ProgramFixture and shows the dialog. Most tests then pick a tender package through btn3,
 * with scriptedDialogs answering the file dialog, type a name and save with btn1 or close with
 * btn2. The checks cover the message boxes recorded in order, the texts of the preview edits, the
 * rows of tPrjBaseInfo in DB/SSTBBase.db, and whether the TempZBFile preview folder is left
 * behind. Faulty packages are built member by member with RawZip, StatementFailer refuses a single
 * SQL statement, and FixedFreeSpace sets how much disk the unpacking sees. The globals sCurPrjName
 * and sCurTypeIndex carry the open project, so tests that create a project directly with
 * InitTBBase clear them afterwards.
 */
#include "adapters/unpacklimits.h"
#include "adapters/ziparchive.h"
#include "platform/components.h"
#include "store/datamodule.h"
#include "store/frmaddprj.h"
#include "tests/support/adapters/filefilter.h"
#include "tests/support/adapters/fixedfreespace.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/rawzip.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/statementfailer.h"
#include "tests/support/store/storesnapshot.h"

#include <QTemporaryDir>

namespace {

// Prefix of every damaged-package message; the tests compare the prefix followed by a bracketed
// cause, such as kDamaged + "[压缩文件已损坏：目录与成员不一致]".
const QString kDamaged = MessageTexts::kPackageDamaged;

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Queues the file name the scripted file dialog returns next, then clicks btn3 so the dialog
// previews that package; with nothing queued, the click acts as a cancelled dialog.
void choosePackage(TfrmAddPrj& w, const QString& package) {
    scriptedDialogs().setNextFileName(package);
    click(w.btn3);
}

} // namespace

class TestFrmAddPrj : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so texts() and shown hold only the boxes of that test.
    void init() {
        scriptedDialogs().clear();
        scriptedDialogs().nestedLoop = true; // every box runs an event loop of its own
    }
    void showStylesAndFocusesName();
    void typedForbiddenCharactersAreDropped();
    void packageDialogShowsEveryCaseOfTheExtension();
    void previewFillsFromPackage();
    void previewOfDamagedPackage();
    void damagedPackageShowsNothingOfAnEarlierPreview();
    void previewOfUnsoundTenderDatabase_data();
    void previewOfUnsoundTenderDatabase();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void saveCreatesAndOpensProject();
    void unreadNameCheckKeepsTheProjectOfThatName();
    void failedCreationClosesNoWindowAndKeepsOpenProject();
    void closeRemovesPreviewFolderOnlyWithName();
    void previewAndSaveRefuseTheSamePackages_data();
    void nameIsOneInEveryNormalForm_data();
    void nameIsOneInEveryNormalForm();
    void previewAndSaveRefuseTheSamePackages();

private:
    QTemporaryDir m_dir;
    // Writes the package into the shared temporary folder under the given file name and returns
    // the full path, which choosePackage and InitTBBase take.
    QString package(const TenderPackage& p, const QString& name) {
        const QString path = m_dir.filePath(name);
        p.write(path);
        return path;
    }
};

void TestFrmAddPrj::showStylesAndFocusesName() {
    ProgramFixture fx;
    TfrmAddPrj w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("新增项目"));
    // The rounded shape of btn1 is the visible sign that the style pass ran; only the name edit
    // takes input, while the four preview edits stay disabled.
    QCOMPARE(w.btn1->Options.ShapeStyle, TscGPButton::scgpRoundedRect); // the style pass ran
    QCOMPARE(w.btn2->Tag, 1);
    QCOMPARE(w.focusWidget(), w.edtprjname);
    QVERIFY(w.edtprjname->isEnabled());
    for (QWidget* e : {w.edtPrjLJ, w.edt1lprjlx, w.edtcgfs, w.edtpbbf})
        QVERIFY(!e->isEnabled());
}

void TestFrmAddPrj::typedForbiddenCharactersAreDropped() {
    ProgramFixture fx;
    TfrmAddPrj w;
    w.show();
    QTest::keyClicks(w.edtprjname, QStringLiteral("a/b\\c:d*e?f\"g<h>i|j k"));
    QCOMPARE(w.edtprjname->text(), QStringLiteral("abcdefghij k"));
}

void TestFrmAddPrj::packageDialogShowsEveryCaseOfTheExtension() {
    ProgramFixture fx;
    TfrmAddPrj w;
    w.show();
    // No file name is queued, so the dialog is cancelled, but the filter it was given is still
    // recorded.
    click(w.btn3); // cancelled
    QCOMPARE(scriptedDialogs().fileDialogFilters.size(), 1);
    const QString filter = scriptedDialogs().fileDialogFilters.first();
    QVERIFY(filter.startsWith(QStringLiteral("*.tFile")));
    // The filter must match the extension in any letter case, even after another dot in the name.
    // It must refuse another extension, a .zip added after it, a name with no dot and a longer
    // extension.
    for (const char* name : {"招标.tFile", "招标.TFILE", "招标.tfile", "招标.TFile", "a.b.tFILE"})
        QVERIFY2(filterShows(filter, QString::fromUtf8(name)), name);
    for (const char* name : {"招标.bxFile", "招标.tFile.zip", "招标tFile", "招标.tFiles"})
        QVERIFY2(!filterShows(filter, QString::fromUtf8(name)), name);
}

void TestFrmAddPrj::previewFillsFromPackage() {
    ProgramFixture fx;
    const TenderPackage p = TenderPackage::sample();
    const QString path = package(p, QStringLiteral("第一个.tFile"));
    TfrmAddPrj w;
    w.show();
    w.edtprjname->setText(QStringLiteral("用户输入的名称"));
    choosePackage(w, path);
    QVERIFY(scriptedDialogs().shown.isEmpty());
    QCOMPARE(w.edtPrjLJ->text(), QStringLiteral("第一个.tFile"));
    // The project row of the package overwrites the typed name, the path edit shows only the file
    // name, no preview folder stays behind and focus returns to the name.
    QCOMPARE(w.edtprjname->text(), p.prjName); // the package's name replaces what was typed
    QCOMPARE(w.edt1lprjlx->text(), p.prjType);
    QCOMPARE(w.edtcgfs->text(), p.prjWay);
    QCOMPARE(w.edtpbbf->text(), p.pbbf);
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("TempZBFile"))));
    QCOMPARE(w.focusWidget(), w.edtprjname);

    // A second package without a project row leaves the four edits as they are.
    TenderPackage second = TenderPackage::sample();
    second.withProjectRow = false;
    w.edtprjname->setText(QStringLiteral("改过的名称"));
    choosePackage(w, package(second, QStringLiteral("第二个.tFile")));
    QVERIFY(scriptedDialogs().shown.isEmpty());
    QCOMPARE(w.edtPrjLJ->text(), QStringLiteral("第二个.tFile"));
    QCOMPARE(w.edtprjname->text(), QStringLiteral("改过的名称"));
    QCOMPARE(w.edt1lprjlx->text(), p.prjType);

    // A cancelled dialog changes nothing.
    click(w.btn3);
    QCOMPARE(w.edtPrjLJ->text(), QStringLiteral("第二个.tFile"));
}

void TestFrmAddPrj::previewOfDamagedPackage() {
    ProgramFixture fx;
    const QString broken = m_dir.filePath(QStringLiteral("损坏.tFile"));
    // A single member whose path climbs out of the extraction folder.
    RawZip::write(broken, {{"../outside.txt", "x", false}});
    TfrmAddPrj w;
    w.show();
    choosePackage(w, broken);
    // Three boxes in this order: the damaged text with the offending member path as its cause, the
    // tender database that could not be connected, then the open failure.
    QCOMPARE(scriptedDialogs().texts(),
             QStringList({kDamaged + QStringLiteral("[压缩文件成员路径不安全：../outside.txt]"),
                          MessageTexts::kTenderDbUnconnected, QStringLiteral("打开招标文件失败")}));
    QCOMPARE(scriptedDialogs().shown[0].caption, QString());
    QCOMPARE(scriptedDialogs().shown[2].caption, MessageTexts::kInfoCaption);
    QCOMPARE(scriptedDialogs().shown[2].icon, MsgIcon::Information);
    QCOMPARE(w.edtPrjLJ->text(), QStringLiteral("损坏.tFile"));
    // The member's "../" would have put outside.txt one level above TempZBFile, which is the
    // fixture root checked here.
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("outside.txt"))));
}

void TestFrmAddPrj::damagedPackageShowsNothingOfAnEarlierPreview() {
    ProgramFixture fx;
    // A preview that was killed before it removed its folder left another package's tender database.
    TenderPackage other = TenderPackage::sample();
    other.prjName = QStringLiteral("另一个项目");
    // Unpacks another package's tender database into TempZBFile beforehand, so stale data is
    // present when the broken package fails.
    QVERIFY(ZipArchive::extract(package(other, QStringLiteral("另一个.tFile")),
                                fx.file(QStringLiteral("TempZBFile"))));
    const QString broken = m_dir.filePath(QStringLiteral("损坏.tFile"));
    RawZip::write(broken, {{"../outside.txt", "x", false}});
    TfrmAddPrj w;
    w.show();
    choosePackage(w, broken);
    QCOMPARE(scriptedDialogs().texts().last(), QStringLiteral("打开招标文件失败"));
    // The failed preview fills nothing from the stale database and removes the folder.
    QCOMPARE(w.edtprjname->text(), QString());
    QCOMPARE(w.edt1lprjlx->text(), QString());
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("TempZBFile"))));
}

void TestFrmAddPrj::previewOfUnsoundTenderDatabase_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("messages");
    // The view yields 1000 rows built by a recursive query instead of a real table. The expected
    // result is a failed connection followed by the open failure.
    QTest::newRow("project table is a view")
        << QStringList{"drop table tPrjBaseInfo",
                       "create view tPrjBaseInfo as with recursive c(n) as (select 1 union all select n+1 "
                       "from c where n<1000) select 'p'||n as PrjName, '' as PrjType, '' as PrjWay, "
                       "'' as PBBF from c"}
        << QStringList{"连接招标文件数据库失败", "打开招标文件失败"};
    // Adds 100000 project rows to a real table; the expected answer is only the damaged-package
    // text.
    QTest::newRow("project rows beyond the bound")
        << QStringList{"insert into tPrjBaseInfo(PrjName) with recursive c(n) as "
                       "(select 1 union all select n+1 from c where n<100000) select 'p'||n from c"}
        << QStringList{kDamaged};
    // The expected message names the package file and carries the SQLite error text in brackets.
    QTest::newRow("missing table") << QStringList{"drop table tPrjBaseInfo"}
                                   << QStringList{
                                          "读取文件“p.tFile”失败：文件中缺少所需的数据表或字段（no such "
                                          "table: tPrjBaseInfo）"};
}

void TestFrmAddPrj::previewOfUnsoundTenderDatabase() {
    QFETCH(QStringList, sql);
    QFETCH(QStringList, messages);
    ProgramFixture fx;
    TenderPackage p = TenderPackage::sample();
    p.extraSql = sql;
    TfrmAddPrj w;
    w.show();
    w.edtprjname->setText(QStringLiteral("输入的名称"));
    choosePackage(w, package(p, QStringLiteral("p.tFile")));
    // Whatever the fault, the typed name survives, and no tender database stays open afterwards.
    QCOMPARE(scriptedDialogs().texts(), messages);
    QCOMPARE(w.edtprjname->text(), QStringLiteral("输入的名称"));
    QVERIFY(DM->zbTempDb() == nullptr);
}

void TestFrmAddPrj::saveChecksInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("message");
    // Each row ends in exactly one message, so the save stops at its first failing check: a blank
    // name is refused even with a package chosen, and a taken name is found after the spaces
    // around it are trimmed.
    QTest::newRow("empty name") << QStringLiteral("   ") << true << QStringLiteral("请输入项目名称");
    QTest::newRow("no package") << QStringLiteral("项目") << false << QStringLiteral("请先选择招标文件");
    QTest::newRow("existing name") << QStringLiteral(" 已有项目 ") << true << MessageTexts::kProjectNameTaken;
    QTest::newRow("pasted colon") << QStringLiteral("项目:一") << true
                                  << QStringLiteral(
                                         "项目名称不能包含[/,\\,:,*,?,\",<,>,|]特殊字符，请重新输入项目名称");
    QTest::newRow("pasted slash") << QStringLiteral("a/b") << true
                                  << QStringLiteral(
                                         "项目名称不能包含[/,\\,:,*,?,\",<,>,|]特殊字符，请重新输入项目名称");
    QTest::newRow("dot-dot") << QStringLiteral("..") << true
                             << QStringLiteral("项目名称无效，请重新输入项目名称");
    // 86 characters of three bytes each: too long for a folder name.
    QTest::newRow("too long for a folder")
        << QString(86, QChar(0x9879)) << true << QStringLiteral("项目名称无效，请重新输入项目名称");
}

void TestFrmAddPrj::saveChecksInOrder() {
    QFETCH(QString, name);
    QFETCH(bool, choose);
    QFETCH(QString, message);
    ProgramFixture fx;
    QString msg;
    const QString path = package(TenderPackage::sample(), QStringLiteral("p.tFile"));
    // Creating the project directly sets the open project, so it is cleared; the final check can
    // then tell whether the refused save opened one.
    QCOMPARE(DM->InitTBBase(QStringLiteral("已有项目"), path, msg), 0);
    sCurPrjName.clear();
    const auto before =
        dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("select * from tPrjBaseInfo"));

    TfrmAddPrj w;
    w.show();
    if (choose)
        choosePackage(w, path);
    w.edtprjname->setText(name);
    // The messages of choosing the package are dropped so that only the save's messages are
    // compared.
    scriptedDialogs().clear();
    click(w.btn1);
    QCOMPARE(scriptedDialogs().texts(), QStringList{message});
    QCOMPARE(scriptedDialogs().shown[0].caption, QString());
    QVERIFY(w.isVisible());
    QCOMPARE(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("select * from tPrjBaseInfo")),
             before);
    QVERIFY(sCurPrjName.isEmpty());
}

void TestFrmAddPrj::saveCreatesAndOpensProject() {
    ProgramFixture fx;
    const TenderPackage p = TenderPackage::sample();
    TfrmAddPrj w;
    w.show();
    choosePackage(w, package(p, QStringLiteral("p.tFile")));
    // The spaces around the name are trimmed, and the single quote is stored and opened as typed.
    w.edtprjname->setText(QStringLiteral("  投标'项目  "));
    click(w.btn1);
    QVERIFY(scriptedDialogs().shown.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    QCOMPARE(sCurPrjName, QStringLiteral("投标'项目"));
    QCOMPARE(sCurTypeIndex, p.typeIndex);
    QCOMPARE(
        dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("select PrjName from tPrjBaseInfo")),
        (QList<QStringList>{{QStringLiteral("投标'项目")}}));
}

// The read that tells whether the name is taken fails (another program holds the database): the
// creation says so and the project of that name keeps its rows and files.
void TestFrmAddPrj::unreadNameCheckKeepsTheProjectOfThatName() {
    ProgramFixture fx;
    QString msg;
    const QString path = package(TenderPackage::sample(), QStringLiteral("p.tFile"));
    QCOMPARE(DM->InitTBBase(QStringLiteral("已有项目"), path, msg), 0);
    sCurPrjName.clear();
    QVERIFY(
        DM->ExcSQL(QStringLiteral("update tOpenBidSet set NodeData='1680000.00' where PrjName='已有项目'")));
    const StoreSnapshot before = StoreSnapshot::take(fx.path());

    TfrmAddPrj w;
    w.show();
    choosePackage(w, path);
    w.edtprjname->setText(QStringLiteral("已有项目"));
    scriptedDialogs().clear();
    {
        // While the failer is in scope it refuses exactly this select, the read behind the name
        // check; refused() confirms the save actually ran it.
        const StatementFailer failer(QStringLiteral("select PrjName from tPrjBaseInfo order by rowid"));
        click(w.btn1);
        QVERIFY(failer.refused());
    }
    QCOMPARE(scriptedDialogs().texts().size(), 1);
    QVERIFY2(scriptedDialogs().texts()[0].startsWith(MessageTexts::kWorkingDbReadFailed),
             qPrintable(scriptedDialogs().texts()[0]));
    QVERIFY(w.isVisible());
    const StoreSnapshot after = StoreSnapshot::take(fx.path());
    // The failed check must leave the database and files exactly as they were, with no overwrite
    // of the project of that name.
    QVERIFY2(after == before, qPrintable(StoreSnapshot::difference(before, after)));
}

void TestFrmAddPrj::failedCreationClosesNoWindowAndKeepsOpenProject() {
    ProgramFixture fx;
    sCurPrjName = QStringLiteral("之前打开的项目");
    sCurTypeIndex = QStringLiteral("3");
    TenderPackage p = TenderPackage::sample();
    // A package without scoring review items: creation fails after the preview has filled the name
    // from the package, so no name is typed.
    p.scoringReview.clear();
    TfrmAddPrj w;
    w.show();
    choosePackage(w, package(p, QStringLiteral("p.tFile")));
    click(w.btn1);
    QCOMPARE(scriptedDialogs().texts(), QStringList{MessageTexts::kNoReviewItems});
    QVERIFY(w.isVisible());
    // The project that was open before is kept, and focus goes back to the name edit.
    QCOMPARE(sCurPrjName, QStringLiteral("之前打开的项目"));
    QCOMPARE(sCurTypeIndex, QStringLiteral("3"));
    QCOMPARE(w.focusWidget(), w.edtprjname);
}

void TestFrmAddPrj::closeRemovesPreviewFolderOnlyWithName() {
    ProgramFixture fx;
    // Run twice with a left-over preview folder: closing with btn2 rejects the dialog, and the
    // folder is removed only when the name is not blank.
    for (const bool withName : {false, true}) {
        fx.writeFile(QStringLiteral("TempZBFile/Data/SSZBPack.db"), QByteArray("left over"));
        TfrmAddPrj w;
        w.show();
        w.edtprjname->setText(withName ? QStringLiteral("名称") : QStringLiteral("  "));
        click(w.btn2);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(QFileInfo::exists(fx.file(QStringLiteral("TempZBFile"))), !withName);
    }
}

void TestFrmAddPrj::previewAndSaveRefuseTheSamePackages_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause"); // how the bidder's text goes on, in brackets after the text
    // A 2 MB package of one member of 2 GiB of zeros must be refused before it is written.
    QTest::newRow("2 GiB of zeros") << QStringLiteral("zeros")
                                    << QStringLiteral("[压缩文件成员解压后过大：File/zeros.pdf]");
    // The preview writes only the tender database but reads every member as the creation does.
    QTest::newRow("document with a wrong checksum")
        << QStringLiteral("crc") << QStringLiteral("[解压文件失败：ZIP bad CRC");
    // A second directory lists 2 GiB of zeros that the first hides.
    QTest::newRow("two directories") << QStringLiteral("directories")
                                     << QStringLiteral("[压缩文件已损坏：目录与成员不一致]");
    // A full disk is no damaged package.
    QTest::newRow("more than the disk holds")
        << QStringLiteral("disk") << QStringLiteral("[磁盘空间不足，无法解压文件]");
}

// The fault name picks how the package is spoiled; the cause is what the damaged text must
// continue with, for the preview and for the save alike.
void TestFrmAddPrj::previewAndSaveRefuseTheSamePackages() {
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    ProgramFixture fx;
    QList<RawZip::Member> members = TenderPackage::sample().rawMembers(false);
    const QString path = m_dir.filePath(QStringLiteral("p.tFile"));
    if (fault == QStringLiteral("crc")) {
        QCOMPARE(members.last().name.left(5), QByteArray("File/"));
        // The last member must be a document under File/, so a wrong checksum fails while the
        // documents are read and not while the tender database is read.
        members.last().crc = 1234;
    } else if (fault != QStringLiteral("disk")) {
        // 2048 << 20 bytes is 2048 MiB, that is 2 GiB of zeros, appended as the last member.
        members.append(RawZip::deflatedZeros("File/zeros.pdf", qint64(2048) << 20));
    }
    if (fault == QStringLiteral("directories"))
        RawZip::writeTwoDirectories(path, members, members.size() - 1);
    else
        RawZip::write(path, members);
    // Only a kilobyte may be written past what must stay free: less than the package holds.
    const FixedFreeSpace room(fault == QStringLiteral("disk") ? ZipArchive::Limits().keepFree + 1024
                                                              : qint64(64) << 30);

    TfrmAddPrj w;
    w.show();
    w.edtprjname->setText(QStringLiteral("项目"));
    choosePackage(w, path);
    const QStringList preview = scriptedDialogs().texts();
    QVERIFY2(preview.first().startsWith(kDamaged + cause) &&
                 preview.last() == QStringLiteral("打开招标文件失败"),
             qPrintable(preview.join(QLatin1Char('|'))));
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("TempZBFile"))));

    scriptedDialogs().clear();
    // The save unpacks the package again and must report the same cause in one box, leaving no
    // project folder and no project row.
    click(w.btn1);
    QCOMPARE(scriptedDialogs().texts().size(), 1);
    QVERIFY2(scriptedDialogs().texts().first().startsWith(kDamaged + cause),
             qPrintable(scriptedDialogs().texts().first()));
    QVERIFY(w.isVisible());
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/项目"))));
    QCOMPARE(
        dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("select PrjName from tPrjBaseInfo")),
        QList<QStringList>{});
}

// "é" composed (U+00E9) and as "e" with a combining acute accent (U+0301) print the same.
void TestFrmAddPrj::nameIsOneInEveryNormalForm_data() {
    const QString composed = QStringLiteral("Caf\u00e9医疗项目");
    const QString decomposed = QStringLiteral("Cafe\u0301医疗项目");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    // Whichever form is stored, the other form of the same name is refused as taken.
    QTest::newRow("decomposed over composed") << composed << decomposed << true;
    QTest::newRow("composed over decomposed") << decomposed << composed << true;
    // When nothing clashes, the decomposed name is stored exactly as typed, not converted to the
    // composed form.
    QTest::newRow("decomposed, stored as typed") << QStringLiteral("其他项目") << decomposed << false;
}

void TestFrmAddPrj::nameIsOneInEveryNormalForm() {
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    ProgramFixture fx;
    QString msg;
    const QString path = package(TenderPackage::sample(), QStringLiteral("p.tFile"));
    QCOMPARE(DM->InitTBBase(existing, path, msg), 0);
    sCurPrjName.clear();

    TfrmAddPrj w;
    w.show();
    choosePackage(w, path);
    w.edtprjname->setText(typed);
    scriptedDialogs().clear();
    click(w.btn1);
    const QList<QStringList> names =
        dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
               QStringLiteral("select PrjName from tPrjBaseInfo order by rowid"));
    if (taken) {
        QCOMPARE(scriptedDialogs().texts(), QStringList{MessageTexts::kProjectNameTaken});
        QCOMPARE(names, QList<QStringList>{{existing}});
    } else {
        QVERIFY(scriptedDialogs().shown.isEmpty());
        QCOMPARE(names, (QList<QStringList>{{existing}, {typed}}));
    }
}

VELMORANT_TEST_MAIN(TestFrmAddPrj)
#include "tst_frmaddprj.moc"
