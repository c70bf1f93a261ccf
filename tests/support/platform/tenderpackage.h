#pragma once

#include "tests/support/adapters/rawzip.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The project's row (tPrjBaseInfo) that a tender package and a project file both carry.
struct ProjectRow {
    QString prjName;
    QString prjType;
    QString prjWay;
    QString pbbf;
    QString typeIndex;
    bool withProjectRow = true;

    // The samples' project: medical consumables bought by public tender, scored by the
    // comprehensive method.
    void setSample(const QString& name);
};

// A field of the tender's information: its node name, caption and value, and its control type
// ("0" a one-line field, "1" a many-line one).
struct TenderField {
    QString nodeName;
    QString caption;
    QString data;
    QString controlType = QStringLiteral("0");
};

// Builds real tender packages (".tFile"): an SQLite tender database Data/SSZBPack.db with the tender's
// tables and the documents under File/, zipped. The tests, the benchmarks and the demo's sample
// package all come from here.
struct TenderPackage : ProjectRow {
    struct Document {
        QString fileName;
        QString fileType = QStringLiteral("0"); // written as given, so tests can store a bad value
        QString fileBZ;
        QByteArray content;     // used when randomBytes and scannedPdfBytes are 0
        qint64 randomBytes = 0; // incompressible content of this size, written in blocks
        // A scanned-style PDF of about this size: pages of an image and a compressed text layer, on
        // which deflate saves about 1 %; written page by page.
        qint64 scannedPdfBytes = 0;
        bool inArchive = true; // false: listed in tFile but missing from File/
    };
    struct ReviewItem {
        QString type;
        QString element;
    };
    struct OpenBidColumn {
        QString caption; // KBCol
        QString controlType = QStringLiteral("0");
        QString dataType;
        QString isTBBJ = QStringLiteral("0");
    };
    using SourceField = TenderField;

    QList<Document> documents;
    QList<ReviewItem> passReview;
    QList<ReviewItem> scoringReview;
    QList<OpenBidColumn> openBid;
    QList<SourceField> sourceInfo;
    // Statements run on the tender database after its rows, to make databases no honest writer makes.
    QStringList extraSql;

    // A small, realistic tender of a hospital's consumables procurement (the demo's sample).
    static TenderPackage sample();
    // A large tender for the benchmarks: documentCount scanned-style PDFs of about documentBytes in all.
    static TenderPackage large(int reviewItems, int openBidRows, qint64 documentBytes, int documentCount);

    // Writes the unpacked package (Data/SSZBPack.db and File/) into folder.
    void writeContent(const QString& folder) const;
    // Writes the ".tFile" with the program's zip writer (UTF-8 names with the flag, deflate).
    void write(const QString& path) const;
    // The members of the package as they would be zipped, names encoded in GBK without the UTF-8 flag
    // when gbkNames is set (as written on Chinese Windows); for RawZip::write.
    QList<RawZip::Member> rawMembers(bool gbkNames) const;
};

// Builds project files (".bxFile") as an export writes them: TBFile/Data/STZBPack.db with the
// project's rows and the listed files under TBFile/File/ and ZBFile/File/.
struct ProjectFile : ProjectRow {
    struct FileRow {
        QString fileName;
        QString fileType = QStringLiteral("0");
        QString fileZTType = QStringLiteral("0");
        QString filePath; // empty: the usual stored path
        QString fileBZ;
        QByteArray content;
        bool inArchive = true;
    };
    struct OpenBidRow {
        QString nodeName;
        QString controlName;
        QString caption;
        QString controlType;
        QString dataType;
        QString isTBBJ = QStringLiteral("0");
        QString nodeData;
    };
    struct ReviewRow {
        QString type;
        QString element;
        QString location;
    };
    using SourceRow = TenderField;

    QString createTime;
    // Further tPrjBaseInfo rows after the project's own, by name.
    QStringList extraProjectNames;
    QList<FileRow> files;
    QList<OpenBidRow> openBid;
    QList<ReviewRow> passReview;
    QList<ReviewRow> scoringReview;
    QList<SourceRow> sourceInfo;
    // Statements run on the project database after its rows.
    QStringList extraSql;
    // Further members of the archive (relative path, content) that no row lists.
    QList<QPair<QString, QByteArray>> extraMembers;

    // A small project with a bid document and a tender document.
    static ProjectFile sample(const QString& name);
    void write(const QString& path) const;
};

// A small but real PDF document with the given lines of text.
QByteArray makePdf(const QString& title, const QStringList& lines);
