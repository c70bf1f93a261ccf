#pragma once

#include <QString>
#include <memory>

// What stands in for the two automation values of a conversion: the converter started for it and
// the document opened in it. An empty handle is the null value; releasing a handle closes or quits.
struct WordApplication {
    QString program; // the converter program
};
struct WordDocument {
    QString source; // the document to convert
};
using WordAppHandle = std::unique_ptr<WordApplication>;
using WordDocHandle = std::unique_ptr<WordDocument>;

// Word document to PDF. The converter is LibreOffice run headless (adapters/officeconvert.h); the
// result codes and texts are those of the Word automation it replaces.
class TWordToPDF {
public:
    TWordToPDF() = delete;

    // 0 on success; -1 source missing, -2 no converter, -3 document not readable, -4 export failed,
    // with "[Error <code>] <text>" in sMsg (emptied on entry).
    static int WordToPDF(WordAppHandle& app, WordDocHandle& doc, const QString& source, const QString& pdf,
                         QString& sMsg);
    // Starts the converter and opens the document: 0, -1, -2 or -3. The visible and document-map flags
    // have no meaning for a converter without windows.
    static int OpenWord(WordAppHandle& app, WordDocHandle& doc, const QString& source, bool visible,
                        bool documentMap);

    // The text of a failure code, with the source path where the text names it.
    static QString errorText(int code, const QString& source);
    // How long a conversion may take before it counts as failed.
    static int timeoutMs;
};
