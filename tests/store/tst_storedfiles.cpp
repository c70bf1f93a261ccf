// The readers of a project's stored documents and the file-kind values they bind.

#include "store/datamodule.h"
#include "store/datareaderror.h"
#include "store/filekinds.h"
#include "store/storedfiles.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "tests/support/store/statementfailer.h"

#include <functional>
#include <tuple>

// One tFile row to insert: side goes into FileZTType and type into FileType.
struct Row {
    QString project;
    int side;
    int type;
    QString name;
};
Q_DECLARE_METATYPE(Row)

namespace {

// The apostrophe in the project name means a reader must pass the name as a bound value; splicing
// it into the SQL text would break the statement.
const QString kProject = QStringLiteral("项目'甲");
const QString kOther = QStringLiteral("项目乙");

// Each row's FilePath is "Project\" followed by its file name; the rows go in in list order, which
// the "first row wins" and stored-order checks depend on.
void insert(const QList<Row>& rows) {
    for (const Row& r : rows)
        QVERIFY(
            DM->ExcSQL(QStringLiteral("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) "
                                      "values (?,?,?,?,?)"),
                       {r.project, r.side, r.name, r.type, QString(QStringLiteral("Project\\") + r.name)}));
}

QString nameOf(const std::optional<StoredFileRow>& row) {
    return row ? row->fileName : QStringLiteral("<none>");
}

} // namespace

class TestStoredFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The values the tables of every delivered project hold.
    void fileKindsKeepTheirStoredNumbers() {
        QCOMPARE(FileSide::Tender, 0);
        QCOMPARE(FileSide::Bid, 1);
        QCOMPARE(FileKind::TenderDocument, 0);
        QCOMPARE(FileKind::BidTemplate, 1);
        QCOMPARE(FileKind::TenderAttachment, 2);
        QCOMPARE(FileKind::BidDocument, 4);
        QCOMPARE(FileKind::BidAttachment, 5);
    }

    // The three columns give the file name expected from bidDocument on the bid side, from
    // bidDocument with Side::Any, and from tenderDocument.
    void eachReaderPicksOnlyItsRows_data() {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("bid");
        QTest::addColumn<QString>("anySide");
        QTest::addColumn<QString>("tender");
        const Row tenderDoc{kProject, FileSide::Tender, FileKind::TenderDocument, "招标.pdf"};
        const Row bidDoc{kProject, FileSide::Bid, FileKind::BidDocument, "投标.pdf"};
        const Row tenderSideFour{kProject, FileSide::Tender, FileKind::BidDocument, "招标侧4.pdf"};
        const Row otherBid{kOther, FileSide::Bid, FileKind::BidDocument, "他人.pdf"};
        const Row attachment{kProject, FileSide::Bid, FileKind::BidAttachment, "附件.pdf"};
        const Row template_{kProject, FileSide::Tender, FileKind::BidTemplate, "模板.doc"};
        const Row bidSideZero{kProject, FileSide::Bid, FileKind::TenderDocument, "投标侧0.pdf"};
        QTest::newRow("empty") << QList<Row>{} << "<none>"
                               << "<none>"
                               << "<none>";
        // None of these rows matches: otherBid belongs to another project, attachment and
        // template_ have other kinds, and bidSideZero has the tender kind on the bid side, which
        // tenderDocument does not take.
        QTest::newRow("only other rows")
            << QList<Row>{otherBid, attachment, template_, bidSideZero} << "<none>"
            << "<none>"
            << "<none>";
        QTest::newRow("one of each") << QList<Row>{attachment, tenderDoc, bidDoc} << "投标.pdf"
                                     << "投标.pdf"
                                     << "招标.pdf";
        // A kind-4 row on the tender side is found only when any side is allowed; tenderDocument
        // wants kind 0 and ignores it.
        QTest::newRow("tender-side 4 counts only for either side")
            << QList<Row>{tenderSideFour, bidDoc} << "投标.pdf"
            << "招标侧4.pdf"
            << "<none>";
        // With two matching rows, each reader returns the one inserted first.
        QTest::newRow("first row wins")
            << QList<Row>{bidDoc, {kProject, FileSide::Bid, FileKind::BidDocument, "第二.pdf"}} << "投标.pdf"
            << "投标.pdf"
            << "<none>";
    }
    // The fixture is built per data row, so each row starts from a fresh tFile.
    void eachReaderPicksOnlyItsRows() {
        QFETCH(QList<Row>, rows);
        ProgramFixture fx;
        insert(rows);
        QFETCH(QString, bid);
        QCOMPARE(nameOf(StoredFiles::bidDocument(*DM, kProject)), bid);
        QFETCH(QString, anySide);
        QCOMPARE(nameOf(StoredFiles::bidDocument(*DM, kProject, StoredFiles::Side::Any)), anySide);
        QFETCH(QString, tender);
        QCOMPARE(nameOf(StoredFiles::tenderDocument(*DM, kProject)), tender);
    }

    // The returned row carries the stored name, the backslashed path and the kind unchanged.
    void rowCarriesItsStoredValues() {
        ProgramFixture fx;
        QVERIFY(DM->ExcSQL("insert into tFile(PrjName,FileZTType,FileName,FileType,FilePath) values "
                           "(?,1,'投标文件_标准.pdf',4,'Project\\甲\\TBFile\\File\\投标文件_标准.pdf')",
                           {kProject}));
        const std::optional<StoredFileRow> row = StoredFiles::bidDocument(*DM, kProject);
        QVERIFY(row);
        QCOMPARE(row->fileName, QStringLiteral("投标文件_标准.pdf"));
        QCOMPARE(row->filePath, QStringLiteral("Project\\甲\\TBFile\\File\\投标文件_标准.pdf"));
        QCOMPARE(row->fileType, FileKind::BidDocument);
    }

    // This reader returns the project's kind-4 and kind-5 rows on either side in insertion order.
    // It leaves out the tender attachment (kind 2) and the other project's row, which gives the
    // three entries expected below.
    void bidDocumentAndAttachmentsInStoredOrder() {
        ProgramFixture fx;
        insert({{kProject, FileSide::Bid, FileKind::BidAttachment, "清单一.pdf"},
                {kProject, FileSide::Tender, FileKind::TenderAttachment, "招标附件.pdf"},
                {kProject, FileSide::Bid, FileKind::BidDocument, "投标.pdf"},
                {kOther, FileSide::Bid, FileKind::BidAttachment, "他人.pdf"},
                {kProject, FileSide::Tender, FileKind::BidAttachment, "招标侧5.pdf"}});
        QStringList seen;
        for (const StoredFileRow& row : StoredFiles::bidDocumentAndAttachments(*DM, kProject))
            seen << row.fileName + QLatin1Char(':') + QString::number(row.fileType);
        QCOMPARE(seen, QStringList({"清单一.pdf:5", "投标.pdf:4", "招标侧5.pdf:5"}));
    }

    // A select that fails is never taken for one without rows: each reader raises the read's error.
    void failingSelectIsNoEmptyAnswer() {
        // Matching rows exist, so an empty answer from a failed read could not pass for a correct
        // one.
        ProgramFixture fx;
        insert({{kProject, FileSide::Bid, FileKind::BidDocument, "投标.pdf"},
                {kProject, FileSide::Tender, FileKind::TenderDocument, "招标.pdf"}});
        const std::function<void()> reads[] = {
            [] { std::ignore = StoredFiles::bidDocument(*DM, kProject); },
            [] { std::ignore = StoredFiles::tenderDocument(*DM, kProject); },
            [] { std::ignore = StoredFiles::bidDocumentAndAttachments(*DM, kProject); },
        };
        // A new StatementFailer is made for each reader, so every reader meets a failing statement
        // of its own.
        for (const auto& read : reads) {
            StatementFailer refused(1);
            QVERIFY_THROWS_EXCEPTION(DataReadError, read());
        }
    }
};

VELMORANT_TEST_MAIN(TestStoredFiles)
#include "tst_storedfiles.moc"
