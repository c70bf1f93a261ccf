/*
 * Sets up a project for the page-link tests: a main window fixture named after it, a 90-page PDF
 * registered in tFile, and review items in both tables whose Location holds page numbers separated
 * by commas, plus one item of another project per table. The window is shown only when a test asks
 * for it. Other helpers read the stored locations straight from the database file and read one
 * field of every row of a memory table.
 */
#pragma once

// A project with an imported bid PDF and review items in both tables, for the page-link tests; the
// main window is shown over it on demand.

#include "adapters/memtable.h"
#include "store/datamodule.h"
#include "tests/support/platform/testpdf.h"
#include "tests/support/store/dbrows.h"
#include "tests/support/workspace/mainwindowfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

struct ReviewFixture : MainWindowFixture {
    // Apostrophe and Chinese text, in both the project name and the stored path.
    static inline const QString kProject = QStringLiteral("演示'项目");
    static inline const QString kBidPath =
        QStringLiteral("Project\\演示'项目\\TBFile\\File\\投标文件_标准.pdf");
    // Larger than every page named in the items' locations, the highest being 84.
    static constexpr int kPages = 90;

    // Items in stored order: preliminary ones, then scoring ones; one of another project in each table.
    ReviewFixture() : MainWindowFixture(kProject) {
        // The row goes in first, then the PDF is written at the stored path it names.
        addFile(4, kBidPath);
        writePdf(kBidPath, kPages);
        addItem(QStringLiteral("tPassReview"), QStringLiteral("资格审查"), QStringLiteral("营业执照"),
                QStringLiteral("12,32,84"));
        // A null location, standing for an item with no pages.
        addItem(QStringLiteral("tPassReview"), QStringLiteral("资格审查"),
                QStringLiteral("法定代表人's授权书"), QString());
        addItem(QStringLiteral("tPassReview"), QStringLiteral("资格审查"), QStringLiteral("其他项目的项"),
                QStringLiteral("1"), QStringLiteral("其他项目"));
        addItem(QStringLiteral("tScoringReview"), QStringLiteral("商务"), QStringLiteral("类似业绩"),
                QStringLiteral("3,5"));
        // The same element as a preliminary item, with a different page.
        addItem(QStringLiteral("tScoringReview"), QStringLiteral("资格审查"), QStringLiteral("营业执照"),
                QStringLiteral("40"));
        addItem(QStringLiteral("tScoringReview"), QStringLiteral("技术"), QStringLiteral("其他项目的项"),
                QStringLiteral("2"), QStringLiteral("其他项目"));
    }

    void addFile(int type, const QString& stored) const {
        QVERIFY(DM->ExcSQL(QStringLiteral("insert into tFile (PrjName,FileZTType,FileName,FileType,FilePath) "
                                          "values (?,1,?,?,?)"),
                           {kProject, stored.section(QLatin1Char('\\'), -1), type, stored}));
    }
    QString writePdf(const QString& stored, int pages) const {
        const QString path = file(stored);
        // The project folders may not exist yet, so they are made before writing.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!TestPdf::write(path, pages))
            qFatal("cannot write test PDF");
        return path;
    }
    static void addItem(const QString& table, const QString& type, const QString& element,
                        const QString& location, const QString& project = kProject) {
        const bool pass = table == QLatin1String("tPassReview");
        const QString sql =
            pass ? QStringLiteral("insert into tPassReview (PrjName,psType,psElement,Location) "
                                  "values (?,?,?,?)")
                 : QStringLiteral("insert into tScoringReview (PrjName,pfType,pfElement,Location) "
                                  "values (?,?,?,?)");
        // A null QString is stored as SQL NULL, not as an empty string; an empty but non-null
        // string would be stored as empty text.
        QVERIFY(DM->ExcSQL(sql, {project, type, element, location.isNull() ? SqlValue::null() : location}));
    }

    QString bidFile() const { return file(kBidPath); }
    QString dbFile() const { return file(QStringLiteral("DB/SSTBBase.db")); }
    // Locations as stored: preliminary items of the project, then scoring items.
    QStringList storedLocations() const {
        // Reads the file through dbRows rather than DM: preliminary rows first, then scoring rows,
        // each in the order the query returns.
        QStringList out;
        for (const auto& row :
             dbRows(dbFile(), QStringLiteral("select Location from tPassReview where PrjName=?"), {kProject}))
            out.append(row.at(0));
        for (const auto& row : dbRows(
                 dbFile(), QStringLiteral("select Location from tScoringReview where PrjName=?"), {kProject}))
            out.append(row.at(0));
        return out;
    }
    static QStringList column(const TMemTableEh* table, const QString& field) {
        QStringList out;
        // One entry per record, each field value converted to text.
        for (int row = 0; row < table->RecordCount(); ++row)
            out.append(table->value(row, field).toString());
        return out;
    }
};
