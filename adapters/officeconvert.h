#pragma once

#include <QString>

// Word documents to PDF through LibreOffice run headless ("soffice --headless --convert-to pdf").
// Every conversion runs with a fresh profile folder and HOME of its own, so it never hands the work
// to another running office instance and never depends on the user's settings.
namespace OfficeConvert {

enum class Outcome {
    Converted,    // the PDF is complete at the target path
    NoConverter,  // the converter program could not be started
    LoadFailed,   // the converter could not read the source document
    ExportFailed, // it ran but wrote no PDF
    TimedOut,     // it did not finish in time and was ended
};

struct Options {
    // The converter program, looked up on the PATH unless it is a path.
    QString program = QStringLiteral("soffice");
    int timeoutMs = 300000;
    // Lets the user-interface thread paint and run its timers while the converter works (user input
    // waits until it is done).
    bool pumpEvents = true;
};

// The full path of the converter program, or an empty text when there is none.
QString findConverter(const QString& program = QStringLiteral("soffice"));

struct Result {
    Outcome outcome = Outcome::ExportFailed;
    QString detail; // what the converter said, for diagnosis
};

// Converts `source` into the PDF `pdfPath`. The target is replaced only by a complete PDF: the
// converter writes into a temporary folder, and the result is moved over the target from beside it.
Result toPdf(const QString& source, const QString& pdfPath, const Options& options = {});

} // namespace OfficeConvert
