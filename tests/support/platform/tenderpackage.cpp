/*
 * Builds tender packages and project archives as tests need them. sample() and large() fill plain
 * row lists, and writeContent() turns those rows into a staging database made from the schema plus
 * a File folder. write() packages that folder as a zip, and rawMembers() returns it as raw
 * members. ProjectFile::write does the same for a project archive with its bid and tender file
 * folders. Generated document bytes come from fixed seeds, so the same package gives the same
 * files on every run.
 */
#include "tests/support/platform/tenderpackage.h"

#include "adapters/textcodec.h"
#include "adapters/ziparchive.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/programfolderfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <stdexcept>
#include <vector>

namespace {

std::string utf8(const QString& text) {
    // toStdString gives UTF-8, the encoding in which all text is bound to the database.
    return text.toStdString();
}

void insert(SQLite::Database& db, const char* sql, const QStringList& values) {
    // Values are bound as text to placeholders 1, 2, ... in list order, so the list must match the
    // placeholders of sql. A failing statement throws from the SQLite wrapper.
    SQLite::Statement stmt(db, sql);
    for (int i = 0; i < values.size(); ++i)
        stmt.bind(i + 1, utf8(values[i]));
    stmt.exec();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Parent folders are made first. A file that cannot be opened, or a short write, throws, which
    // fails the test building the fixture.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture file");
}

// Incompressible content, written block by block so a large document never sits in memory.
void writeRandom(const QString& path, qint64 size, quint32 seed) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write fixture file");
    // Seeded, so a given seed always gives the same bytes.
    QRandomGenerator generator(seed);
    // 1 << 18 words of 4 bytes make a 1 MiB block, refilled on each pass.
    std::vector<quint32> block(1 << 18);
    for (qint64 left = size; left > 0;) {
        generator.fillRange(block.data(), block.size());
        // The last pass writes only what is left. For 2.5 MiB the passes write 1 MiB, 1 MiB and
        // 0.5 MiB, each from the start of a freshly filled block.
        const qint64 n = qMin<qint64>(left, qint64(block.size() * sizeof(quint32)));
        if (f.write(reinterpret_cast<const char*>(block.data()), n) != n)
            throw std::runtime_error("cannot write fixture file");
        left -= n;
    }
}

// A PDF as a scanner writes it: each page an image (entropy-coded data, which deflate shrinks by
// about 1 %) with a compressed text layer over it; the file carries its own cross-reference table.
void writeScannedPdf(const QString& path, qint64 size, quint32 seed) {
    // 400 KiB, that is 409600 bytes of image data per page.
    constexpr qint64 imageBytes = 400 * 1024;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write fixture file");
    // offsets[k] is where object k+1 starts. The cross-reference table at the end lists the
    // offsets in that order.
    QList<qint64> offsets; // of objects 1, 2, ...
    auto put = [&f](const QByteArray& bytes) {
        if (f.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write fixture file");
    };
    // Each call numbers its object by the count of offsets so far, so objects are numbered 1, 2,
    // ... in the order written. A null stream writes no stream section.
    auto object = [&](const QByteArray& head, const QByteArray& stream = {}) {
        offsets.append(f.pos());
        put(QByteArray::number(offsets.size()) + " 0 obj\n" + head);
        if (!stream.isNull()) {
            put("\nstream\n");
            put(stream);
            put("\nendstream");
        }
        put("\nendobj\n");
    };
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // About 3000 bytes of overhead are allowed per page for the page, contents and layer.
    // 10,000,000 bytes gives 10000000 / 412600 = 24 pages, and any size below one page's worth
    // still gives one page.
    const int pages = int(qMax<qint64>(1, size / (imageBytes + 3000)));
    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Page i is object 3 + 3i, followed by its text layer 4 + 3i and its image 5 + 3i. Page 0 uses
    // objects 3, 4 and 5, and page 1 uses 6, 7 and 8.
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 3 * i) + " 0 R ";
    object("<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>");
    QRandomGenerator generator(seed);
    QByteArray image(imageBytes, Qt::Uninitialized);
    for (int i = 0; i < pages; ++i) {
        const QByteArray n = QByteArray::number(3 + 3 * i);
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
               QByteArray::number(4 + 3 * i) + " 0 R /Resources << /XObject << /Im0 " +
               QByteArray::number(5 + 3 * i) +
               " 0 R >> /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
        // Draws the image over the full 595 by 842 page, then the text in render mode 3, which is
        // invisible. The 60 lines step down 12 points, from y 800 to y 92.
        QByteArray text = "q 595 0 0 842 0 0 cm /Im0 Do Q\n3 Tr BT /F1 10 Tf\n";
        for (int line = 0; line < 60; ++line)
            text += "1 0 0 1 56 " + QByteArray::number(800 - 12 * line) + " Tm (page " +
                    QByteArray::number(i + 1) + " line " + QByteArray::number(line) +
                    " tender requirement text recognised from the scan) Tj\n";
        text += "ET";
        // qCompress puts a four-byte length before the zlib data; dropping it leaves what
        // /FlateDecode reads.
        const QByteArray layer = qCompress(text).mid(4); // a zlib stream, as /FlateDecode takes it
        object("<< /Length " + QByteArray::number(layer.size()) + " /Filter /FlateDecode >>", layer);
        // One image buffer is refilled for each page from the same generator, so pages differ
        // while the whole file stays fixed for a seed.
        generator.fillRange(reinterpret_cast<quint32*>(image.data()), image.size() / 4);
        for (qsizetype b = 0; b < image.size(); b += 24) // the skew of entropy-coded image data
            image[b] = 0;
        object("<< /Type /XObject /Subtype /Image /Width 1240 /Height 1754 /ColorSpace /DeviceGray "
               "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
                   QByteArray::number(image.size()) + " >>",
               image);
    }
    // The table starts here; startxref below points at this offset.
    const qint64 xref = f.pos();
    // One entry more than there are objects: entry 0 is the head of the free list.
    put("xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (qint64 offset : offsets)
        put(QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n");
    put("trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
        QByteArray::number(xref) + "\n%%EOF\n");
}

void zipContent(const QString& folder, const QString& path) {
    QString error;
    // The zip adapter's message becomes the exception text.
    if (!ZipArchive::zipFolder(folder, path, &error))
        throw std::runtime_error(error.toStdString());
}

QList<RawZip::Member> membersOf(const QString& folder, bool gbkNames) {
    QList<RawZip::Member> members;
    const QDir root(folder);
    // Each member is named by its path relative to folder. With gbkNames the name is encoded in
    // GB18030 and the UTF-8 flag is cleared; otherwise the name is UTF-8 with the flag set. This
    // lets readers of both naming styles be tested.
    for (const QString& relative : filesBelow(folder)) {
        QFile f(root.filePath(relative));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read fixture file");
        RawZip::Member m;
        m.name = gbkNames ? encodeGb18030(relative) : relative.toUtf8();
        m.utf8Flag = !gbkNames;
        m.data = f.readAll();
        members.append(m);
    }
    return members;
}

} // namespace

// Renders at 72 dots per inch, so coordinates are points on an A4 page. The title sits at (60, 80)
// in 20-pixel type, and the lines follow from y = 120 in 22-point steps. A line whose y would pass
// 780 starts a new page at y = 60. The first page holds 31 lines (y 120 to 780) and each later
// page holds 33 (y 60 to 764).
QByteArray makePdf(const QString& title, const QStringList& lines) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        writer.setTitle(title);
        QPainter painter(&writer);
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(20);
        painter.setFont(font);
        painter.drawText(60, 80, title);
        font.setPixelSize(12);
        painter.setFont(font);
        int y = 120;
        for (const QString& line : lines) {
            if (y > 780) {
                writer.newPage();
                y = 60;
            }
            painter.drawText(60, y, line);
            y += 22;
        }
    }
    return bytes;
}

// Sets only the project row fields; documents and review lists keep what they had.
void ProjectRow::setSample(const QString& name) {
    prjName = name;
    prjType = QStringLiteral("医用耗材");
    prjWay = QStringLiteral("公开招标");
    pbbf = QStringLiteral("综合评分法");
    typeIndex = QStringLiteral("1");
}

// Three small PDFs with file types 0, 1 and 2, plus review, opening-table and source-information
// rows.
TenderPackage TenderPackage::sample() {
    TenderPackage p;
    p.setSample(QStringLiteral("市人民医院2025年度一次性医用耗材集中采购项目"));

    Document tender;
    tender.fileName = QStringLiteral("招标文件.pdf");
    tender.fileType = QStringLiteral("0");
    tender.fileBZ = QStringLiteral("招标文件正文");
    tender.content =
        makePdf(QStringLiteral("招标文件"),
                {QStringLiteral("项目名称：") + p.prjName, QStringLiteral("项目编号：SRMYY-2025-HC-017"),
                 QStringLiteral("采购方式：公开招标"), QStringLiteral("评标办法：综合评分法"),
                 QStringLiteral("第一章 投标邀请"), QStringLiteral("第二章 投标人须知"),
                 QStringLiteral("第三章 采购需求：一次性使用无菌注射器、输液器、医用外科口罩"),
                 QStringLiteral("第四章 评标办法及评分标准"), QStringLiteral("第五章 合同主要条款")});
    Document templ;
    templ.fileName = QStringLiteral("投标文件模板.pdf");
    templ.fileType = QStringLiteral("1");
    templ.fileBZ = QStringLiteral("投标文件格式");
    templ.content = makePdf(QStringLiteral("投标文件格式"),
                            {QStringLiteral("一、投标函"), QStringLiteral("二、开标一览表"),
                             QStringLiteral("三、法定代表人授权书"), QStringLiteral("四、资格证明文件"),
                             QStringLiteral("五、技术响应表")});
    Document list;
    list.fileName = QStringLiteral("采购需求清单.pdf");
    list.fileType = QStringLiteral("2");
    list.fileBZ = QStringLiteral("附件");
    list.content =
        makePdf(QStringLiteral("采购需求清单"), {QStringLiteral("1 一次性使用无菌注射器 5ml 200000支"),
                                                 QStringLiteral("2 一次性使用输液器 带针 150000套"),
                                                 QStringLiteral("3 医用外科口罩 平面耳挂式 500000只")});
    p.documents = {tender, templ, list};

    p.passReview = {
        {QStringLiteral("资格性审查"), QStringLiteral("具有独立承担民事责任的能力（营业执照）")},
        {QStringLiteral("资格性审查"), QStringLiteral("具有医疗器械经营许可证或备案凭证")},
        {QStringLiteral("资格性审查"), QStringLiteral("参加采购活动前三年内无重大违法记录的书面声明")},
        {QStringLiteral("符合性审查"), QStringLiteral("投标文件按要求签署、盖章")},
        {QStringLiteral("符合性审查"), QStringLiteral("投标报价未超过采购预算")}};
    p.scoringReview = {
        {QStringLiteral("商务部分"), QStringLiteral("类似项目业绩（近三年，每个得2分，最高10分）")},
        {QStringLiteral("商务部分"), QStringLiteral("售后服务方案及响应时间")},
        {QStringLiteral("技术部分"), QStringLiteral("产品注册证及技术参数响应情况")},
        {QStringLiteral("技术部分"), QStringLiteral("产品质量保证措施")},
        {QStringLiteral("价格部分"), QStringLiteral("投标报价得分")}};
    p.openBid = {
        {QStringLiteral("投标人名称"), QStringLiteral("0"), QString(), QStringLiteral("0")},
        {QStringLiteral("投标总价（元）"), QStringLiteral("0"), QStringLiteral("float"), QStringLiteral("1")},
        {QStringLiteral("交货期"), QStringLiteral("0"), QString(), QStringLiteral("0")},
        {QStringLiteral("质量保证期"), QStringLiteral("0"), QString(), QStringLiteral("0")},
        {QStringLiteral("投标日期"), QStringLiteral("0"), QStringLiteral("Data"), QStringLiteral("0")},
        {QStringLiteral("备注"), QStringLiteral("1"), QString(), QStringLiteral("0")}};
    p.sourceInfo = {
        {QStringLiteral("xmbh"), QStringLiteral("项目编号"), QStringLiteral("SRMYY-2025-HC-017"), "0"},
        {QStringLiteral("bdbh"), QStringLiteral("标段编号"), QStringLiteral("SRMYY-2025-HC-017-01"), "0"},
        {QStringLiteral("bdname"), QStringLiteral("标段名称"), QStringLiteral("一次性医用耗材"), "0"},
        {QStringLiteral("cgr"), QStringLiteral("采购人"), QStringLiteral("市人民医院"), "0"},
        {QStringLiteral("ys"), QStringLiteral("采购预算（元）"), QStringLiteral("1860000.00"), "0"},
        {QStringLiteral("xmgk"), QStringLiteral("项目概况"),
         QStringLiteral("本项目采购一次性医用耗材三类，供货期一年。\n投标人须对全部品目进行投标。"), "1"}};
    return p;
}

TenderPackage TenderPackage::large(int reviewItems, int openBidRows, qint64 documentBytes,
                                   int documentCount) {
    // Keeps sample()'s project row and source information, and replaces its documents, review
    // items and opening columns.
    TenderPackage p = sample();
    p.documents.clear();
    for (int i = 0; i < documentCount; ++i) {
        Document d;
        d.fileName = QStringLiteral("附件%1.pdf").arg(i + 1, 2, 10, QLatin1Char('0'));
        d.fileType = i == 0 ? QStringLiteral("0") : QStringLiteral("2");
        d.fileBZ = QStringLiteral("附件");
        // Each document gets an equal share of documentBytes, with the remainder dropped:
        // 100,000,000 over 3 documents gives 33,333,333 bytes each. With documentCount 0 the loop
        // does not run, so no division happens.
        d.scannedPdfBytes = documentBytes / documentCount;
        p.documents.append(d);
    }
    p.passReview.clear();
    p.scoringReview.clear();
    // Items alternate between the two lists: with 5 items, i = 0, 2 and 4 go to passReview, and i
    // = 1 and 3 go to scoringReview.
    for (int i = 0; i < reviewItems; ++i) {
        const ReviewItem item{
            i % 2 ? QStringLiteral("符合性审查") : QStringLiteral("资格性审查"),
            QStringLiteral("评审要素第%1项：投标人应提供相应证明材料并加盖公章").arg(i + 1)};
        (i % 2 ? p.scoringReview : p.passReview).append(item);
    }
    p.openBid.clear();
    // Only the first row carries "1" as its fourth value, and the second values alternate between
    // 0 and 1.
    for (int i = 0; i < openBidRows; ++i)
        p.openBid.append({QStringLiteral("品目%1单价（元）").arg(i + 1), QString::number(i % 2),
                          QStringLiteral("float"), i == 0 ? QStringLiteral("1") : QStringLiteral("0")});
    return p;
}

void TenderPackage::writeContent(const QString& folder) const {
    // The database is created from the schema, then filled in one transaction. extraSql runs
    // inside that transaction after the rows, so it can change or remove them. A failing statement
    // throws before commit.
    const QString dbPath = folder + QStringLiteral("/Data/SSZBPack.db");
    ProgramFolderFixture::createDatabase(dbPath);
    SQLite::Database db(QFile::encodeName(dbPath).toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction tx(db);
    if (withProjectRow)
        insert(db, "insert into tPrjBaseInfo(PrjName,PrjType,PrjWay,PBBF,TypeIndex) values (?,?,?,?,?)",
               {prjName, prjType, prjWay, pbbf, typeIndex});
    for (const Document& d : documents)
        insert(db, "insert into tFile(FileName,FileType,FileBZ) values (?,?,?)",
               {d.fileName, d.fileType, d.fileBZ});
    for (const ReviewItem& r : passReview)
        insert(db, "insert into tPassReview(psType,psElement) values (?,?)", {r.type, r.element});
    for (const ReviewItem& r : scoringReview)
        insert(db, "insert into tScoringReview(pfType,pfElement) values (?,?)", {r.type, r.element});
    for (const OpenBidColumn& c : openBid)
        insert(db, "insert into tOpenBidSet(KBCol,ControlType,DataType,IsTBBJ) values (?,?,?,?)",
               {c.caption, c.controlType, c.dataType, c.isTBBJ});
    for (const SourceField& s : sourceInfo)
        insert(db, "insert into tPrjSourceInfo(NodeName,NodeCaption,NodeData,ControlType) values (?,?,?,?)",
               {s.nodeName, s.caption, s.data, s.controlType});
    for (const QString& sql : extraSql)
        db.exec(sql.toStdString());
    tx.commit();

    QDir().mkpath(folder + QStringLiteral("/File"));
    // Seeds start at 1 and increase only for generated documents, so the same package writes the
    // same bytes each time.
    quint32 seed = 1;
    for (const Document& d : documents) {
        // A document with inArchive false still gets its tFile row, but no file.
        if (!d.inArchive)
            continue;
        const QString path = folder + QStringLiteral("/File/") + d.fileName;
        // A scanned size takes precedence over a random size, and either one takes precedence over
        // content.
        if (d.scannedPdfBytes > 0)
            writeScannedPdf(path, d.scannedPdfBytes, seed++);
        else if (d.randomBytes > 0)
            writeRandom(path, d.randomBytes, seed++);
        else
            writeBytes(path, d.content);
    }
}

void TenderPackage::write(const QString& path) const {
    QTemporaryDir dir;
    writeContent(dir.path());
    // writeContent's database is closed when it returns, so the zip reads a finished file. The
    // temporary folder goes away when write returns.
    zipContent(dir.path(), path);
}

QList<RawZip::Member> TenderPackage::rawMembers(bool gbkNames) const {
    QTemporaryDir dir;
    writeContent(dir.path());
    // Holds the same content that write() zips, returned as members so a test can assemble its own
    // zip.
    return membersOf(dir.path(), gbkNames);
}

ProjectFile ProjectFile::sample(const QString& name) {
    ProjectFile p;
    p.setSample(name);
    p.createTime = QStringLiteral("2025年03月07日");
    FileRow tender;
    tender.fileName = QStringLiteral("招标文件.pdf");
    tender.content = makePdf(QStringLiteral("招标文件"), {name});
    FileRow bid;
    bid.fileName = QStringLiteral("投标文件_标准.pdf");
    bid.fileType = QStringLiteral("4");
    bid.fileZTType = QStringLiteral("1");
    bid.content = makePdf(QStringLiteral("投标文件"), {name});
    p.files = {tender, bid};
    p.openBid = {
        {QStringLiteral("Col0"), QStringLiteral("edtCol0"), QStringLiteral("投标人名称"),
         QStringLiteral("TRZEdit"), QString(), QStringLiteral("0"), QStringLiteral("某医疗器械有限公司")},
        {QStringLiteral("Col1"), QStringLiteral("edtCol1"), QStringLiteral("投标总价（元）"),
         QStringLiteral("TRZEdit"), QStringLiteral("float"), QStringLiteral("1"), QStringLiteral("1680000")}};
    p.passReview = {{QStringLiteral("资格性审查"), QStringLiteral("营业执照"), QStringLiteral("3,4")}};
    p.scoringReview = {{QStringLiteral("商务部分"), QStringLiteral("类似业绩"), QString()}};
    p.sourceInfo = {
        {QStringLiteral("bdbh"), QStringLiteral("标段编号"), QStringLiteral("BD-01"), QStringLiteral("0")}};
    return p;
}

void ProjectFile::write(const QString& path) const {
    QTemporaryDir dir;
    // The database sits under TBFile/Data inside the archive.
    const QString dbPath = dir.filePath(QStringLiteral("TBFile/Data/STZBPack.db"));
    ProgramFolderFixture::createDatabase(dbPath);
    {
        // The inner scope closes the database before extra members are written and the folder is
        // zipped.
        SQLite::Database db(QFile::encodeName(dbPath).toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction tx(db);
        if (withProjectRow)
            insert(db,
                   "insert into tPrjBaseInfo(PrjName,PrjType,PrjWay,PBBF,CreateTime,TypeIndex) values "
                   "(?,?,?,?,?,?)",
                   {prjName, prjType, prjWay, pbbf, createTime, typeIndex});
        for (const QString& other : extraProjectNames)
            insert(db, "insert into tPrjBaseInfo(PrjName,PrjType,TypeIndex) values (?,'其他','9')", {other});
        for (const FileRow& f : files) {
            // A fileZTType of "1" marks a bid file, stored under TBFile; any other value goes
            // under ZBFile.
            const bool bid = f.fileZTType == QStringLiteral("1");
            // Without an explicit path, the stored path is backslash-separated: bid file a.pdf of
            // project P is stored as Project\P\TBFile\File\a.pdf.
            const QString stored = f.filePath.isEmpty() ? QStringLiteral("Project\\") + prjName +
                                                              (bid ? QStringLiteral("\\TBFile\\File\\")
                                                                   : QStringLiteral("\\ZBFile\\File\\")) +
                                                              f.fileName
                                                        : f.filePath;
            insert(db, "insert into tFile(FileName,FileType,FileZTType,FilePath,FileBZ) values (?,?,?,?,?)",
                   {f.fileName, f.fileType, f.fileZTType, stored, f.fileBZ});
            // A name containing a slash or a backslash, or a row with inArchive false, gets its
            // database row but no archive member.
            if (f.inArchive && !f.fileName.contains(QLatin1Char('/')) &&
                !f.fileName.contains(QLatin1Char('\\')))
                writeBytes(
                    dir.filePath((bid ? QStringLiteral("TBFile/File/") : QStringLiteral("ZBFile/File/")) +
                                 f.fileName),
                    f.content);
        }
        for (const OpenBidRow& r : openBid)
            insert(db,
                   "insert into "
                   "tOpenBidSet(NodeName,ControlName,ControlType,DataType,ControlCaption,IsTBBJ,NodeData) "
                   "values (?,?,?,?,?,?,?)",
                   {r.nodeName, r.controlName, r.controlType, r.dataType, r.caption, r.isTBBJ, r.nodeData});
        for (const ReviewRow& r : passReview)
            insert(db, "insert into tPassReview(psType,psElement,Location) values (?,?,?)",
                   {r.type, r.element, r.location});
        for (const ReviewRow& r : scoringReview)
            insert(db, "insert into tScoringReview(pfType,pfElement,Location) values (?,?,?)",
                   {r.type, r.element, r.location});
        for (const SourceRow& s : sourceInfo)
            insert(db,
                   "insert into tZBSourceInfo(NodeName,NodeCaption,NodeData,ControlType) values (?,?,?,?)",
                   {s.nodeName, s.caption, s.data, s.controlType});
        for (const QString& sql : extraSql)
            db.exec(sql.toStdString());
        tx.commit();
    }
    // Extra members are written after the generated files, so one with the same relative path
    // replaces a generated file.
    for (const auto& [relative, content] : extraMembers)
        writeBytes(dir.filePath(relative), content);
    zipContent(dir.path(), path);
}
