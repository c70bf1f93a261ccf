/*
 * Builds .docx files for conversion tests by writing the three package parts a Word document needs
 * into a temporary folder and zipping that folder. It also writes an unreadable .docx, and reads
 * converted PDFs back through the pdfinfo and pdftotext tools.
 */
#pragma once

// Word documents for conversion tests: a minimal WordprocessingML package written with the zip
// adapter, one paragraph per page.

#include "adapters/ziparchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace TestDocx {

// Creates the parent folders first. Returns false when the file cannot be opened or fewer bytes
// than given were written.
inline bool writePart(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Writes a .docx whose pages carry the given texts.
inline bool write(const QString& path, const QStringList& pages) {
    QTemporaryDir parts;
    QByteArray body;
    // Page breaks go only between pages: for {"A", "B"} the body is paragraph A, then a break
    // paragraph, then paragraph B. An empty list leaves the body empty.
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
        // HTML escaping turns <, > and & into entities, so page text cannot break the XML.
        body += "<w:p><w:r><w:t>" + pages.at(i).toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
    }
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    // The && chain stops at the first part that fails. The temporary folder with all parts is
    // removed when the function returns.
    const bool written =
        parts.isValid() &&
        writePart(parts.filePath(QStringLiteral("[Content_Types].xml")),
                  header +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>") &&
        writePart(parts.filePath(QStringLiteral("_rels/.rels")),
                  header +
                      "<Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                      "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>") &&
        writePart(parts.filePath(QStringLiteral("word/document.xml")),
                  header +
                      "<w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                      body + "</w:body></w:document>");
    return written && ZipArchive::zipFolder(parts.path(), path);
}

// A zip that claims to be a Word document but holds no readable package.
inline bool writeBroken(const QString& path) {
    QFile file(path);
    // The explicit length of 11 takes the whole literal, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray("PK\x03\x04garbage", 11)) == 11;
}

// Output of a poppler tool (pdfinfo, pdftotext) run on the file.
inline QString poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // A tool that does not start, or runs past 60 seconds, yields an empty string.
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pageCount(const QString& pdf) {
    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    // 0 when pdfinfo failed or printed no Pages line.
    return 0;
}

inline QString text(const QString& pdf) {
    // "-" as the output file makes pdftotext print to standard output.
    return poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

} // namespace TestDocx
