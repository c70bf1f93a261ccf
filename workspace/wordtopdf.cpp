/*
 * Converts a Word document to PDF with an external converter and reports failures as negative
 * codes with matching texts. OpenWord checks that the source exists, finds the converter and fills
 * the two handles. WordToPDF calls it only when a handle is empty, then converts doc->source using
 * app->program and the shared timeoutMs. It maps the converter's outcome to a code, and errorText
 * turns that code into the message returned in sMsg.
 */
#include "workspace/wordtopdf.h"

#include "adapters/debugoutput.h"
#include "adapters/officeconvert.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

// 300000 ms is five minutes, and the value is read at each conversion.
int TWordToPDF::timeoutMs = 300000;

namespace {
QString openFailedText(const QString& source) {
    return QStringLiteral("打开文档[") + source + QStringLiteral("]失败.");
}
} // namespace

// Codes -1 and -3 share the open-failed text. Any other unlisted code gets only the prefix, for
// example "[Error -9] ".
QString TWordToPDF::errorText(int code, const QString& source) {
    QString text;
    switch (code) {
    case -1:
    case -3:
        text = openFailedText(source);
        break;
    case -2:
        text = QStringLiteral("未安装Office工具，请先安装Office工具");
        break;
    case -4:
        text = QStringLiteral("生成PDF文件失败.");
        break;
    default:
        break;
    }
    return QStringLiteral("[Error ") + QString::number(code) + QStringLiteral("] ") + text;
}

// Handles are left untouched on -1 or -2.
int TWordToPDF::OpenWord(WordAppHandle& app, WordDocHandle& doc, const QString& source, bool, bool) {
    QElapsedTimer ticks;
    ticks.start();
    if (!QFileInfo(source).isFile())
        return -1;

    const QString program = OfficeConvert::findConverter();
    if (program.isEmpty())
        return -2;
    // The application handle is filled before the readability check, so on -3 both handles are
    // reset and the caller is never left with a converter but no document.
    app = std::make_unique<WordApplication>(WordApplication{program});
    qCDebug(lcDebugOutput).noquote() << QStringLiteral("启动Word所用时间:") +
                                            QString::number(ticks.elapsed());

    // The converter reads the document itself; what can be checked before is that it is readable.
    if (!QFile(source).open(QIODevice::ReadOnly)) {
        doc.reset();
        app.reset();
        return -3;
    }
    doc = std::make_unique<WordDocument>(WordDocument{source});
    return 0;
}

int TWordToPDF::WordToPDF(WordAppHandle& app, WordDocHandle& doc, const QString& source, const QString& pdf,
                          QString& sMsg) {
    sMsg.clear();
    // With both handles already filled, the conversion uses doc->source and ignores the source
    // argument.
    if (!app || !doc) {
        const int code = OpenWord(app, doc, source, false, true);
        if (code < 0) {
            sMsg = errorText(code, source);
            return code;
        }
    }

    qCDebug(lcDebugOutput).noquote() << QStringLiteral("begin转换PDF:");
    QElapsedTimer ticks;
    ticks.start();
    OfficeConvert::Options options;
    options.program = app->program;
    options.timeoutMs = timeoutMs;
    const OfficeConvert::Result result = OfficeConvert::toPdf(doc->source, pdf, options);
    int code = 0;
    switch (result.outcome) {
    case OfficeConvert::Outcome::Converted:
        qCDebug(lcDebugOutput).noquote()
            << QStringLiteral("转换PDF所用时间:") + QString::number(ticks.elapsed());
        return 0;
    case OfficeConvert::Outcome::NoConverter:
        code = -2;
        break;
    case OfficeConvert::Outcome::LoadFailed:
        // The converter opens the document only while it converts; a document it cannot read is
        // reported as one that could not be opened.
        code = -3;
        break;
    case OfficeConvert::Outcome::ExportFailed:
    // A timeout is reported with the same -4 as a failed export.
    case OfficeConvert::Outcome::TimedOut:
        code = -4;
        break;
    }
    // Only the debug log carries the converter's detail, while sMsg holds just the code's text.
    qCDebug(lcDebugOutput).noquote() << QStringLiteral("转换PDF Fail:") + result.detail;
    sMsg = errorText(code, source);
    return code;
}
