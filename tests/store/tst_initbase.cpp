/*
 * Tests InitTBBase, which builds a project in DB/SSTBBase.db and under Project/<name>/ZBFile from
 * a tender package. The package is a zip holding Data/SSZBPack.db and its documents under File/.
 * Packages are produced by TenderPackage (a valid sample with one part changed), by RawZip (raw
 * members with chosen names, Unix modes and contents) or by ZipArchive::zipFolder over content
 * edited directly with SQLite. Each test calls InitTBBase with a project name and checks the
 * return code (0 or -1), the message, the rows, the unpacked files and the globals. Failure tests
 * also check that no rows or project folder remain and that another project's rows are untouched.
 */
#include "adapters/ziparchive.h"
#include "store/datamodule.h"
#include "tests/support/adapters/messagetexts.h"
#include "tests/support/adapters/rawzip.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/tenderpackage.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/store/programfixture.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Every row of the six tables that a creation writes, for one project.
QList<QStringList> projectRows(const ProgramFixture& fx, const QString& name) {
    // The table name is selected as the first column, so rows from different tables cannot be
    // mistaken for one another when lists are compared. Only the six tables named here are read;
    // tPrjSourceInfo is not.
    QList<QStringList> rows;
    for (const char* table :
         {"tPrjBaseInfo", "tFile", "tPassReview", "tScoringReview", "tOpenBidSet", "tZBSourceInfo"})
        rows += dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                       QStringLiteral("select '") + QLatin1String(table) + QStringLiteral("', * from ") +
                           QLatin1String(table) + QStringLiteral(" where PrjName=?"),
                       {name});
    return rows;
}

// Overwrites the first page of a table's b-tree with garbage, as a damaged disk would.
void corruptTable(const QString& dbPath, const char* table) {
    // Reads the page size and the table's root page through a read-only connection. That
    // connection closes at the end of the block, before the file is reopened for writing.
    qint64 pageSize = 0, rootPage = 0;
    {
        SQLite::Database db(QFile::encodeName(dbPath).toStdString(), SQLite::OPEN_READONLY);
        pageSize = db.execAndGet("pragma page_size").getInt64();
        SQLite::Statement q(db, "select rootpage from sqlite_master where name=?");
        q.bind(1, table);
        QVERIFY(q.executeStep());
        rootPage = q.getColumn(0).getInt64();
    }
    QFile f(dbPath);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1, so page N starts at (N-1)*pageSize. For example, root page 3
    // with 4096-byte pages starts at byte 8192.
    QVERIFY(f.seek((rootPage - 1) * pageSize));
    // Fills the whole root page with one repeated byte; the write must cover exactly pageSize
    // bytes.
    QCOMPARE(f.write(QByteArray(int(pageSize), '\xA5')), pageSize);
}

} // namespace

class TestInitTBBase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and data row, so the scripted boxes never carry answers over between
    // them.
    void init() { scriptedDialogs().clear(); }
    void createsProjectFromPackage();
    void onlyFirstProjectRowAndEmptyInformation();
    void controlKindOtherThanOneIsOneLineEdit();
    void failuresLeaveNothingBehind_data();
    void failuresLeaveNothingBehind();
    void failureKeepsFolderThatExistedBefore();
    void creationStartsFromEmptyTenderFolder();
    void readsGbkNamedPackage();
    void refusesHostilePackage_data();
    void refusesHostilePackage();
    void unsoundTenderDatabase_data();
    void unsoundTenderDatabase();
};

void TestInitTBBase::createsProjectFromPackage() {
    ProgramFixture fx;
    QTemporaryDir dir;
    TenderPackage p = TenderPackage::sample();
    // Quotes in a review element, in a document file name and in the project name must all reach
    // the tables unchanged.
    p.passReview.append({QStringLiteral("资格性审查"), QStringLiteral("供应商's 资质")});
    p.documents[1].fileName = QStringLiteral("投标文件'模板.pdf");
    const QString package = dir.filePath(QStringLiteral("sample.tFile"));
    p.write(package);

    const QString name = QStringLiteral("张三's 项目");
    QString msg;
    // 0 means success, and the message stays empty; the globals then name the new project and the
    // package's TypeIndex.
    QCOMPARE(DM->InitTBBase(name, package, msg), 0);
    QVERIFY(msg.isEmpty());
    QCOMPARE(sCurPrjName, name);
    QCOMPARE(sCurTypeIndex, QStringLiteral("1"));

    const QString base = fx.file(QStringLiteral("DB/SSTBBase.db"));
    // CreateTime is the day of creation in the yyyy年MM月dd日 form, not a value taken from the
    // package.
    QCOMPARE(
        dbRows(base,
               QStringLiteral("select PrjName,PrjType,PrjWay,PBBF,CreateTime,TypeIndex from tPrjBaseInfo")),
        (QList<QStringList>{{name, p.prjType, p.prjWay, p.pbbf,
                             QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")), p.typeIndex}}));

    QList<QStringList> files;
    for (const auto& d : p.documents)
        files.append({name, QStringLiteral("0"), d.fileName, d.fileType,
                      QStringLiteral("Project\\") + name + QStringLiteral("\\ZBFile\\File\\") + d.fileName,
                      d.fileBZ, QStringLiteral("integer")});
    QCOMPARE(dbRows(base, QStringLiteral("select PrjName,FileZTType,FileName,FileType,FilePath,FileBZ,"
                                         "typeof(FileType) from tFile order by rowid")),
             files);

    // tPassReview keeps each item's type and element, with the Location column left empty.
    QList<QStringList> pass;
    for (const auto& r : p.passReview)
        pass.append({name, r.type, r.element, QString()});
    QCOMPARE(dbRows(base, QStringLiteral(
                              "select PrjName,psType,psElement,Location from tPassReview order by rowid")),
             pass);
    // Scoring items are checked only by their count.
    QCOMPARE(dbRows(base, QStringLiteral("select count(*) from tScoringReview where PrjName=?"), {name}),
             (QList<QStringList>{{QString::number(p.scoringReview.size())}}));

    // Bid-opening rows are numbered in the order read; ControlType 1 is a memo.
    QList<QStringList> openBid;
    for (int i = 0; i < p.openBid.size(); ++i) {
        // Row i gets NodeName Col<i>, and a memo gets mmoCol<i> with TRZMemo. For example, row 2
        // with ControlType 1 gives Col2, mmoCol2 and TRZMemo, and NodeData is left empty.
        const bool memo = p.openBid[i].controlType == QStringLiteral("1");
        openBid.append({QStringLiteral("Col%1").arg(i),
                        (memo ? QStringLiteral("mmoCol%1") : QStringLiteral("edtCol%1")).arg(i),
                        p.openBid[i].caption, memo ? QStringLiteral("TRZMemo") : QStringLiteral("TRZEdit"),
                        p.openBid[i].dataType, p.openBid[i].isTBBJ, QString()});
    }
    QCOMPARE(
        dbRows(base, QStringLiteral("select NodeName,ControlName,ControlCaption,ControlType,DataType,IsTBBJ,"
                                    "NodeData from tOpenBidSet order by rowid")),
        openBid);

    QList<QStringList> info;
    for (const auto& s : p.sourceInfo)
        info.append({s.nodeName, s.caption, s.data, s.controlType});
    QCOMPARE(
        dbRows(base, QStringLiteral("select NodeName,NodeCaption,NodeData,ControlType from tZBSourceInfo "
                                    "order by rowid")),
        info);

    // The package is unpacked whole into the project's ZBFile folder.
    const QString zb = fx.file(QStringLiteral("Project/") + name + QStringLiteral("/ZBFile"));
    QStringList expected{QStringLiteral("Data/SSZBPack.db")};
    for (const auto& d : p.documents)
        expected.append(QStringLiteral("File/") + d.fileName);
    expected.sort();
    // filesBelow is compared with the sorted expected list, so any extra or missing file under
    // ZBFile fails the check.
    QCOMPARE(filesBelow(zb), expected);
    QFile doc(zb + QStringLiteral("/File/招标文件.pdf"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    QCOMPARE(doc.readAll(), p.documents[0].content);
    // No TempZBFile folder is left behind in the program folder.
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("TempZBFile"))));
}

void TestInitTBBase::onlyFirstProjectRowAndEmptyInformation() {
    ProgramFixture fx;
    QTemporaryDir dir;
    TenderPackage p = TenderPackage::sample();
    // Without source information, tZBSourceInfo must end up empty rather than making the creation
    // fail.
    p.sourceInfo.clear();
    p.writeContent(dir.filePath(QStringLiteral("content")));
    {
        // writeContent leaves the content unzipped, so a second tPrjBaseInfo row can be added to
        // the tender database before zipping it.
        SQLite::Database db(dir.filePath(QStringLiteral("content/Data/SSZBPack.db")).toStdString(),
                            SQLite::OPEN_READWRITE);
        db.exec("insert into tPrjBaseInfo(PrjName,PrjType,PrjWay,PBBF,TypeIndex) values "
                "('第二','二','二','二','9')");
    }
    const QString package = dir.filePath(QStringLiteral("two rows.tFile"));
    QVERIFY(ZipArchive::zipFolder(dir.filePath(QStringLiteral("content")), package));

    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("项目A"), package, msg), 0);
    // Only the first project row is used: TypeIndex is 1, not the second row's 9, and a single row
    // is written, under the given name with the sample's type.
    QCOMPARE(sCurTypeIndex, QStringLiteral("1"));
    const QString base = fx.file(QStringLiteral("DB/SSTBBase.db"));
    QCOMPARE(dbRows(base, QStringLiteral("select PrjName,PrjType from tPrjBaseInfo")),
             (QList<QStringList>{{QStringLiteral("项目A"), p.prjType}}));
    QVERIFY(dbRows(base, QStringLiteral("select * from tZBSourceInfo")).isEmpty());
}

// Only a ControlType of 1 is a memo; any other value, a number or not, gives a one-line edit.
void TestInitTBBase::controlKindOtherThanOneIsOneLineEdit() {
    ProgramFixture fx;
    QTemporaryDir dir;
    TenderPackage p = TenderPackage::sample();
    // Seven kinds are tried: "1", "0", "2", "", "abc", "1.0" and " 1 ". The expectation below
    // trims before comparing, so " 1 " counts as a memo, while "1.0" gives an edit.
    const QStringList kinds{"1", "0", "2", "", "abc", "1.0", " 1 "};
    p.openBid.clear();
    for (const QString& kind : kinds)
        p.openBid.append({QStringLiteral("列") + kind, kind, QString(), QStringLiteral("0")});
    const QString package = dir.filePath(QStringLiteral("kinds.tFile"));
    p.write(package);
    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("控件类型"), package, msg), 0);
    QVERIFY(msg.isEmpty());
    QList<QStringList> expected;
    for (int i = 0; i < kinds.size(); ++i) {
        // Trimming in the expectation: " 1 " becomes "1" and gives mmoCol6 with TRZMemo, while
        // "1.0" gives edtCol5 with TRZEdit.
        const bool memo = kinds[i].trimmed() == QStringLiteral("1");
        expected.append({(memo ? QStringLiteral("mmoCol%1") : QStringLiteral("edtCol%1")).arg(i),
                         memo ? QStringLiteral("TRZMemo") : QStringLiteral("TRZEdit")});
    }
    QCOMPARE(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")),
                    QStringLiteral("select ControlName,ControlType from tOpenBidSet order by rowid")),
             expected);
}

// fault selects one change to the package in the switch of the test. logged says whether "insert
// into" must appear in today's log: true for faults 5 to 7, which fail during the inserts.
void TestInitTBBase::failuresLeaveNothingBehind_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("logged");
    QTest::newRow("no project row") << 0 << QStringLiteral("招标文件未找到项目信息，请确认招标文件是否正确")
                                    << false;
    QTest::newRow("no files") << 1 << QStringLiteral("招标文件未找到文件信息，请确认招标文件是否正确")
                              << false;
    QTest::newRow("no preliminary items")
        << 2 << QStringLiteral("招标文件未找到初步评审信息，请确认招标文件是否正确") << false;
    QTest::newRow("no scoring items") << 3 << MessageTexts::kNoReviewItems << false;
    QTest::newRow("no bid-opening rows")
        << 4 << QStringLiteral("招标文件未找到开标一览表信息，请确认招标文件是否正确") << false;
    QTest::newRow("non-numeric FileType") << 5 << QStringLiteral("数据操作错误，请重新导入招标文件") << true;
    QTest::newRow("empty FileType") << 6 << QStringLiteral("数据操作错误，请重新导入招标文件") << true;
    QTest::newRow("non-numeric IsTBBJ, late in the inserts")
        << 7 << QStringLiteral("数据操作错误，请重新导入招标文件") << true;
    QTest::newRow("FileName with a folder") << 8 << MessageTexts::kPackageDamaged << false;
    // The <package> placeholder is replaced with the package's path before the messages are
    // compared.
    QTest::newRow("no package") << 9
                                << MessageTexts::kPackageDamaged +
                                       QStringLiteral("[无法打开压缩文件：<package>]")
                                << false;
    QTest::newRow("no tender database") << 10 << MessageTexts::kTenderDbUnconnected << false;
}

void TestInitTBBase::failuresLeaveNothingBehind() {
    QFETCH(int, fault);
    QFETCH(QString, message);
    QFETCH(bool, logged);
    ProgramFixture fx;
    QTemporaryDir dir;

    // Another project whose rows must stay as they are.
    const QString good = dir.filePath(QStringLiteral("good.tFile"));
    TenderPackage::sample().write(good);
    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("已有项目"), good, msg), 0);
    const QList<QStringList> before = projectRows(fx, QStringLiteral("已有项目"));

    TenderPackage p = TenderPackage::sample();
    switch (fault) {
    case 0:
        p.withProjectRow = false;
        break;
    case 1:
        p.documents.clear();
        break;
    case 2:
        p.passReview.clear();
        break;
    case 3:
        p.scoringReview.clear();
        break;
    case 4:
        p.openBid.clear();
        break;
    case 5:
        p.documents[1].fileType = QStringLiteral("模板");
        break;
    case 6:
        p.documents[2].fileType = QString();
        break;
    case 7:
        // Only the last bid-opening row carries the non-numeric IsTBBJ, so this failure comes
        // after many inserts have already run.
        p.openBid.last().isTBBJ = QStringLiteral("是");
        break;
    case 8:
        // A file name reaching outside File/, which the zip does not contain, is refused as a
        // damaged package.
        p.documents[0].fileName = QStringLiteral("../../招标文件.pdf");
        p.documents[0].inArchive = false;
        break;
    default:
        break;
    }
    QString package = dir.filePath(QStringLiteral("bad.tFile"));
    // Fault 9 names a file that is never written.
    if (fault == 9)
        package = dir.filePath(QStringLiteral("missing.tFile"));
    else if (fault == 10)
        RawZip::write(package, {{"File/招标文件.pdf", "pdf", true}});
    else
        p.write(package);

    const QString name = QStringLiteral("新项目");
    // -1 means failure; the message is compared only after the placeholder has been replaced.
    QCOMPARE(DM->InitTBBase(name, package, msg), -1);
    QCOMPARE(msg, QString(message).replace(QStringLiteral("<package>"), package));
    QVERIFY(projectRows(fx, name).isEmpty());
    QCOMPARE(projectRows(fx, QStringLiteral("已有项目")), before);
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/") + name)));
    // The log shows insert statements only for faults that fail while writing rows.
    QCOMPARE(fx.todaysLog().contains(QStringLiteral("insert into")), logged);
}

void TestInitTBBase::failureKeepsFolderThatExistedBefore() {
    ProgramFixture fx;
    QTemporaryDir dir;
    // A folder from before the creation holds a bidder's file, which the failing creation (it has
    // no bid-opening rows) must keep.
    fx.writeFile(QStringLiteral("Project/旧文件夹/TBFile/File/保留.pdf"), QByteArray("keep"));
    TenderPackage p = TenderPackage::sample();
    p.openBid.clear();
    const QString package = dir.filePath(QStringLiteral("p.tFile"));
    p.write(package);
    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("旧文件夹"), package, msg), -1);
    QCOMPARE(filesBelow(fx.file(QStringLiteral("Project/旧文件夹"))),
             QStringList{QStringLiteral("TBFile/File/保留.pdf")});
}

// A folder that no row names (a half-written tender, files a bidder left) is none of the new
// project's: the creation under that name takes over nothing of it.
void TestInitTBBase::creationStartsFromEmptyTenderFolder() {
    ProgramFixture fx;
    QTemporaryDir dir;
    const TenderPackage p = TenderPackage::sample();
    const QString package = dir.filePath(QStringLiteral("p.tFile"));
    p.write(package);
    // Stale files under both ZBFile and TBFile for the same name, with no row naming that project.
    fx.writeFile(QStringLiteral("Project/新项目/ZBFile/File/半截.pdf"), "half");
    fx.writeFile(QStringLiteral("Project/新项目/TBFile/File/自己的.pdf"), "the bidder's");

    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("新项目"), package, msg), 0);
    QStringList expected{QStringLiteral("Data/SSZBPack.db")};
    for (const auto& d : p.documents)
        expected.append(QStringLiteral("File/") + d.fileName);
    expected.sort();
    // ZBFile holds exactly the package's content, so the half-written file is gone and TBFile does
    // not exist.
    QCOMPARE(filesBelow(fx.file(QStringLiteral("Project/新项目/ZBFile"))), expected);
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/新项目/TBFile"))));
}

void TestInitTBBase::readsGbkNamedPackage() {
    ProgramFixture fx;
    QTemporaryDir dir;
    const TenderPackage p = TenderPackage::sample();
    const QString package = dir.filePath(QStringLiteral("gbk.tFile"));
    // rawMembers(true) writes the members for the GBK-named case, and every document must still
    // land under its expected name.
    RawZip::write(package, p.rawMembers(true));
    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("GBK项目"), package, msg), 0);
    for (const auto& d : p.documents)
        QVERIFY2(QFileInfo::exists(fx.file(QStringLiteral("Project/GBK项目/ZBFile/File/") + d.fileName)),
                 qPrintable(d.fileName));
}

void TestInitTBBase::refusesHostilePackage_data() {
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<quint32>("mode");
    // Octal Unix modes as the zip stores them: 0100644 is a regular file, 0120777 a symbolic link
    // and 0010644 a named pipe.
    QTest::addColumn<bool>("zeros"); // the member is 2 GiB of zeros in about 2 MB
    QTest::addColumn<QString>("cause");
    QTest::newRow("parent folder") << QByteArray("../../../escaped.txt") << quint32(0100644) << false
                                   << QStringLiteral("压缩文件成员路径不安全：../../../escaped.txt");
    QTest::newRow("absolute") << QByteArray("/tmp/velmorant-escaped.txt") << quint32(0100644) << false
                              << QStringLiteral("压缩文件成员路径不安全：/tmp/velmorant-escaped.txt");
    QTest::newRow("link") << QByteArray("File/link") << quint32(0120777) << false
                          << QStringLiteral("压缩文件含有链接：File/link");
    QTest::newRow("named pipe") << QByteArray("File/pipe") << quint32(0010644) << false
                                << QStringLiteral("压缩文件含有特殊文件：File/pipe");
    QTest::newRow("2 GiB of zeros") << QByteArray("File/zeros.pdf") << quint32(0100644) << true
                                    << QStringLiteral("压缩文件成员解压后过大：File/zeros.pdf");
}

void TestInitTBBase::refusesHostilePackage() {
    QFETCH(QByteArray, member);
    QFETCH(quint32, mode);
    QFETCH(bool, zeros);
    QFETCH(QString, cause);
    ProgramFixture fx;
    QTemporaryDir dir;
    QList<RawZip::Member> members = TenderPackage::sample().rawMembers(false);
    // For the link, the member's content is its target "../../.."; the other members carry plain
    // text.
    RawZip::Member bad{member, mode == 0120777 ? QByteArray("../../..") : QByteArray("escaped"), true};
    if (zeros)
        bad = RawZip::deflatedZeros(member, qint64(2048) << 20);
    bad.unixMode = mode;
    // Inserted at position 1, after a sound member, so the refusal must also undo anything already
    // unpacked.
    members.insert(1, bad);
    const QString package = dir.filePath(QStringLiteral("hostile.tFile"));
    RawZip::write(package, members);
    // A snapshot of every file under the fixture, compared afterwards, so that nothing is written
    // anywhere inside it.
    const QStringList before = filesBelow(fx.path());

    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("危险"), package, msg), -1);
    // The message is the damaged-package text followed by the cause in brackets, for example the
    // member's path after the refused-path text.
    QCOMPARE(msg, MessageTexts::kPackageDamaged + QStringLiteral("[") + cause + QStringLiteral("]"));
    QCOMPARE(filesBelow(fx.path()), before);
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/危险"))));
    // The absolute member path must not have been written outside the fixture either.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/velmorant-escaped.txt")));
    QVERIFY(dbRows(fx.file(QStringLiteral("DB/SSTBBase.db")), QStringLiteral("select * from tPrjBaseInfo"))
                .isEmpty());
}

// A tender database carries plain tables of a sane size; anything else is refused with the texts of
// creation, or named with its package and cause where creation has no text of its own.
void TestInitTBBase::unsoundTenderDatabase_data() {
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("corrupt");
    QTest::addColumn<QString>("message");
    // Views, triggers and virtual tables are refused with the same text as a database that cannot
    // be connected, while row and text bounds use the damaged-package text.
    const QString refused = MessageTexts::kTenderDbUnconnected;
    const QString damaged = MessageTexts::kPackageDamaged;
    QTest::newRow("review table is a view")
        << QStringList{"drop table tPassReview",
                       "create view tPassReview as select 'a' as psType, 'b' as psElement"}
        << false << refused;
    QTest::newRow("trigger") << QStringList{"create trigger tKeep after delete on tFile begin select 1; end"}
                             << false << refused;
    QTest::newRow("virtual table")
        << QStringList{"drop table tPassReview",
                       "create virtual table tPassReview using fts4(psType, psElement)",
                       "insert into tPassReview values ('a','b')"}
        << false << refused;
    // A recursive CTE adds 100000 scoring rows, numbered 1 to 100000 through the n column.
    QTest::newRow("rows beyond the bound")
        << QStringList{"insert into tScoringReview(pfType,pfElement) with recursive c(n) as "
                       "(select 1 union all select n+1 from c where n<100000) select '商务', 'x'||n from c"}
        << false << damaged;
    // hex(zeroblob(9 MiB)) gives 18 MiB of '0' characters, which become 'a' and are cut to
    // 16*1024*1024+1 = 16777217 characters, one past 16 MiB.
    QTest::newRow("text beyond the bound")
        << QStringList{"update tPrjSourceInfo set "
                       "NodeData=substr(replace(hex(zeroblob(9*1024*1024)),'0','a'),"
                       "1,16*1024*1024+1) where rowid=(select min(rowid) from tPrjSourceInfo)"}
        << false << damaged;
    // A missing table or column is named together with the package's file name and the cause, in
    // the text given here.
    QTest::newRow("missing table")
        << QStringList{"drop table tScoringReview"} << false
        << QStringLiteral(
               "读取文件“bad.tFile”失败：文件中缺少所需的数据表或字段（no such table: tScoringReview）");
    QTest::newRow("missing column")
        << QStringList{"alter table tOpenBidSet drop column DataType"} << false
        << QStringLiteral("读取文件“bad.tFile”失败：文件中缺少所需的数据表或字段（DataType）");
    // No SQL for this row; corrupt overwrites tPassReview's root page so that reading it reports a
    // malformed image.
    QTest::newRow("malformed table")
        << QStringList{} << true
        << QStringLiteral("读取文件“bad.tFile”失败：数据文件已经损坏（database disk image is malformed）");
}

void TestInitTBBase::unsoundTenderDatabase() {
    QFETCH(QStringList, sql);
    QFETCH(bool, corrupt);
    QFETCH(QString, message);
    ProgramFixture fx;
    QTemporaryDir dir;
    TenderPackage p = TenderPackage::sample();
    p.extraSql = sql;
    const QString content = dir.filePath(QStringLiteral("content"));
    // The extra SQL is applied to the content's database before zipping, and corruption is applied
    // afterwards to the file on disk.
    p.writeContent(content);
    if (corrupt)
        corruptTable(content + QStringLiteral("/Data/SSZBPack.db"), "tPassReview");
    const QString package = dir.filePath(QStringLiteral("bad.tFile"));
    QVERIFY(ZipArchive::zipFolder(content, package));

    QString msg;
    QCOMPARE(DM->InitTBBase(QStringLiteral("新项目"), package, msg), -1);
    QCOMPARE(msg, message);
    QVERIFY(projectRows(fx, QStringLiteral("新项目")).isEmpty());
    QVERIFY(!QFileInfo::exists(fx.file(QStringLiteral("Project/新项目"))));
    // zbDb() returns null after the failure, with no tender database connection left open.
    QVERIFY(DM->zbDb() == nullptr);
}

// The moc include supplies the Q_OBJECT code for a test class declared in a .cpp file.
VELMORANT_TEST_MAIN(TestInitTBBase)
#include "tst_initbase.moc"
