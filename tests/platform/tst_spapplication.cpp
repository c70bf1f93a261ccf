// The PDF viewer control: documents, pages, seals and the safety of its saves.

#include "adapters/apperror.h"
#include "platform/pdfseals.h"
#include "platform/sealpdfview.h"
#include "platform/spaddin.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "tests/support/adapters/tempfiles.h"
#include "tests/support/platform/programfolderfixture.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/platform/testpdf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <csignal>
#include <sys/resource.h>

namespace {

// A seal picture whose left half is transparent and right half opaque red, so a rendered page
// shows both where the seal sits and which way up it is.
QImage halfRedSeal() {
    // The new image's pixels are not initialised, so the transparent fill must come first. The
    // temporary QPainter finishes at the end of its statement, before the image is returned.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(50, 0, 50, 100, QColor(255, 0, 0));
    return image;
}

// Open descriptors of this process on the file.
int openHandles(const QString& path) {
    // Links in /proc/self/fd point to resolved absolute paths, so the file's path is canonicalised
    // before comparing.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The listing itself briefly holds a descriptor, but that one points at the fd directory,
    // never at the PDF.
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() == target)
            ++count;
    }
    return count;
}

// Page 1 rendered at 72 dpi by an independent reader (poppler).
QImage renderFirstPage(const QString& pdf, const QString& folder) {
    const QString base = folder + QStringLiteral("/render");
    // The exit code is ignored: if pdftoppm is missing or fails, the loaded image is null. At 72
    // dpi one pixel equals one PDF point, so page coordinates serve directly as pixel positions.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                       QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

bool isRed(QRgb c) {
    // Wide thresholds accept anti-aliased pixels near the colour.
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isWhite(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

} // namespace

class TestSPApplication : public QObject {
    Q_OBJECT

private:
    // A new fixture is created in init and dropped in cleanup, so each test starts with a fresh
    // folder, seal picture and ten-page PDF.
    std::unique_ptr<ProgramFolderFixture> fixture;
    QString pdf;

    QString makePdf(const QString& name, int pages) {
        const QString path = fixture->file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // No test can run without the PDF, so writing it is fatal to the whole run.
        if (!TestPdf::write(path, pages))
            qFatal("cannot write test PDF");
        return path;
    }

private Q_SLOTS:
    void init() {
        fixture = std::make_unique<ProgramFolderFixture>();
        QDir().mkpath(fixture->file(QStringLiteral("Seal")));
        QVERIFY(halfRedSeal().save(fixture->file(QStringLiteral("Seal/seal.png"))));
        pdf = makePdf(QStringLiteral("docs/bid.pdf"), 10);
        // Clears the record of shown dialogs, so each test counts only its own.
        scriptedDialogs().clear();
    }
    void cleanup() { fixture.reset(); }

    void openShowsTheDocumentAndCloseReleasesIt() {
        TSPApplication viewer;
        QVERIFY(!viewer.ActiveDocument());
        ISPDocument* doc = viewer.Open(pdf, QString(), QString(), QString());
        QCOMPARE(viewer.ActiveDocument(), doc);
        // Folder() ends with a separator, since joined to the file name it gives back the full
        // path.
        QCOMPARE(doc->Folder() + doc->FileName(), pdf);
        QCOMPARE(doc->PageCount(), 10);
        QCOMPARE(doc->CurrentPage(), 1);
        // An open document keeps the file open; Close must release every descriptor on it.
        QVERIFY(openHandles(pdf) > 0);

        viewer.Close(QVariant(false));
        QVERIFY(!viewer.ActiveDocument());
        QCOMPARE(openHandles(pdf), 0);
    }

    void openRaisesForUnreadableFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << "none.pdf" << QByteArray();
        QTest::newRow("no pdf") << "text.pdf" << QByteArray("just some text, no PDF at all");
        QTest::newRow("empty") << "empty.pdf" << QByteArray("");
    }
    void openRaisesForUnreadableFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        if (name != QLatin1String("none.pdf"))
            fixture->writeFile(name, content);
        TSPApplication viewer;
        // A valid document is shown first, to check that a failed open does not replace it.
        viewer.Open(pdf);
        QVERIFY_THROWS_EXCEPTION(AppError, viewer.Open(fixture->file(name)));
        // The document shown before stays.
        QVERIFY(viewer.ActiveDocument());
        QCOMPARE(viewer.ActiveDocument()->FileName(), QStringLiteral("bid.pdf"));
    }

    void goToPageAndCurrentPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("expected");
        QTest::newRow("middle") << 3 << 3;
        QTest::newRow("last") << 10 << 10;
        QTest::newRow("first") << 1 << 1;
        // After going to page 6, a request for 0, 11 (past ten pages) or -2 is ignored and the
        // document stays on 6.
        QTest::newRow("zero ignored") << 0 << 6;
        QTest::newRow("beyond the end ignored") << 11 << 6;
        QTest::newRow("negative ignored") << -2 << 6;
    }
    void goToPageAndCurrentPage() {
        QFETCH(int, page);
        QFETCH(int, expected);
        TSPApplication viewer;
        ISPDocument* doc = viewer.Open(pdf);
        doc->GoToPage(6);
        doc->GoToPage(page);
        QCOMPARE(doc->CurrentPage(), expected);
    }

    void currentPageIsZeroWithoutShownDocument() {
        TSPApplication viewer;
        // A document only loaded has no current page: it reports 0 and ignores GoToPage.
        ISPDocument* doc = viewer.loadDocument(pdf); // opened by the add-in, not shown yet
        QCOMPARE(doc->CurrentPage(), 0);
        doc->GoToPage(3);
        QCOMPARE(doc->CurrentPage(), 0);
    }

    void applicationReportsTheAddIn() {
        TSPApplication viewer;
        QSignalSpy created(&viewer, &TSPApplication::OnApplicationCreate);
        // The create signal arrives later from the event loop, so it is awaited for up to 60 s;
        // its first argument is the application.
        QTRY_COMPARE_WITH_TIMEOUT(created.count(), 1, 60000);
        auto* application = created.at(0).at(0).value<ISPApplication*>();
        QCOMPARE(application, viewer.Application());
        IiWebPDFFun* fun = findPdfFun(application);
        QVERIFY(fun);
        // Asking the add-in collection for an unknown name raises AppError rather than returning
        // null.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 application->AddIns()->Item(QVariant(QStringLiteral("Other.AddIn"))));

        QCOMPARE(fun->GetSealCount(), 0);
        fun->SetSealTool(0);
        // Seal tool 0 hides the viewer's seal button.
        QVERIFY(viewer.sealButton()->isHidden());
        // The add-in's own open: a document that is shown only when handed back.
        const QVariant handle = fun->OpenFile(pdf);
        QVERIFY(!viewer.ActiveDocument());
        fun->ShowDocument(handle);
        QVERIFY(viewer.ActiveDocument());
        viewer.ActiveDocument()->GoToPage(4);
        // From page 4, SetStartPage(-1) brings the shown document back to page 1.
        fun->SetStartPage(-1);
        QCOMPARE(viewer.ActiveDocument()->CurrentPage(), 1);
    }

    void placedSealIsSavedCountedAndReadByOtherTools() {
        TSPApplication viewer;
        ISPDocument* doc = viewer.Open(pdf);
        QCOMPARE(doc->SealCount(), 0);
        viewer.placeSeal(1, QPointF(300, 400));
        viewer.placeSeal(2, QPointF(200, 200));
        QCOMPARE(doc->SealCount(), 2);
        // countSeals reads the file, and placed seals live only in the document until it is saved.
        QCOMPARE(PdfSeals::countSeals(pdf), 0); // placed seals reach the file only with a save

        QVERIFY(doc->Save(doc->Folder() + doc->FileName()).toBool());
        QCOMPARE(PdfSeals::countSeals(pdf), 2);
        QCOMPARE(doc->SealCount(), 2);
        QCOMPARE(viewer.ActiveDocument(), doc);

        QString output;
        // qpdf's check exits with 0 only when the saved file's structure is valid.
        QCOMPARE(TestPdf::qpdfTool({QStringLiteral("--check"), pdf}, &output), 0);

        TSPApplication reopened;
        ISPDocument* again = reopened.Open(pdf);
        QCOMPARE(again->SealCount(), 2);
        // Further seals, also on a page that holds one already, add to the saved ones.
        reopened.placeSeal(1, QPointF(100, 600));
        reopened.placeSeal(1, QPointF(400, 600));
        QCOMPARE(again->SealCount(), 4);
        again->SaveAs(pdf);
        QCOMPARE(PdfSeals::countSeals(pdf), 4);
        QCOMPARE(TestPdf::qpdfTool({QStringLiteral("--check"), pdf}), 0);
        const QImage page = renderFirstPage(pdf, fixture->path());
        // Page 1 holds seals centred at (300,400), (100,600) and (400,600); 25 points right of
        // each centre lies in the picture's red half.
        for (const QPoint& spot : {QPoint(325, 400), QPoint(125, 600), QPoint(425, 600)})
            QVERIFY(isRed(page.pixel(spot)));
    }

    // The seal appears where it was placed and upright, also on rotated pages.
    void sealIsDrawnWhereItWasPlaced_data() {
        QTest::addColumn<int>("rotation");
        QTest::newRow("upright") << 0;
        QTest::newRow("90") << 90;
        QTest::newRow("180") << 180;
        QTest::newRow("270") << 270;
    }
    void sealIsDrawnWhereItWasPlaced() {
        QFETCH(int, rotation);
        const QString path = fixture->file(QStringLiteral("docs/rotated.pdf"));
        // qpdf writes a copy of the test PDF with its pages rotated by the given degrees.
        QCOMPARE(TestPdf::qpdfTool({QStringLiteral("--rotate=%1").arg(rotation), pdf, path}), 0);
        TSPApplication viewer;
        viewer.Open(path);
        const QPointF centre(300, 250);
        viewer.placeSeal(1, centre);
        viewer.ActiveDocument()->SaveAs(path);

        const QImage page = renderFirstPage(path, fixture->path());
        QVERIFY(!page.isNull());
        // A page of 595 by 842 points renders at that pixel size; 90 and 270 degrees swap width
        // and height.
        QCOMPARE(page.size(), rotation % 180 == 0 ? QSize(595, 842) : QSize(842, 595));
        const int x = int(centre.x());
        const int y = int(centre.y());
        // The centre is given in upright page coordinates, so the same pixel positions are checked
        // at every rotation; red on the right shows the seal is not turned.
        QVERIFY(isRed(page.pixel(x + 25, y)));   // right half of the picture
        QVERIFY(isWhite(page.pixel(x - 25, y))); // left half is transparent
        QVERIFY(isWhite(page.pixel(x + 80, y))); // beside the seal
    }

    void saveToAnotherPathKeepsTheOriginal() {
        TSPApplication viewer;
        ISPDocument* doc = viewer.Open(pdf);
        const QByteArray before = readTestFile(pdf);
        viewer.placeSeal(1, QPointF(300, 300));
        const QString copy = fixture->file(QStringLiteral("docs/copy.pdf"));
        doc->SaveAs(copy);
        // The original's bytes stay unchanged, while the document now refers to the copy.
        QCOMPARE(readTestFile(pdf), before);
        QCOMPARE(PdfSeals::countSeals(copy), 1);
        QCOMPARE(doc->Folder() + doc->FileName(), copy);
    }

    void failedSaveLeavesTheFileIntact() {
        TSPApplication viewer;
        ISPDocument* doc = viewer.Open(pdf);
        viewer.placeSeal(1, QPointF(300, 300));
        const QByteArray before = readTestFile(pdf);

        // The file size limit makes every write beyond 1 KiB fail, as a full disk would.
        rlimit original{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &original), 0);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = original;
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool raised = false;
        try {
            doc->Save(pdf);
        } catch (const AppError& e) {
            raised = e.message().contains(QStringLiteral("保存文档失败"));
        }
        // Restored before any check, so that a failing check cannot leave the limit in place for
        // later tests.
        setrlimit(RLIMIT_FSIZE, &original);

        QVERIFY(raised);
        QCOMPARE(readTestFile(pdf), before);
        // Only the original remains in the folder: no partly written or temporary file is left
        // behind.
        QCOMPARE(QDir(QFileInfo(pdf).absolutePath()).entryList(QDir::Files),
                 QStringList{QStringLiteral("bid.pdf")});
        // The document is still shown with its placed seal, so the bidder can save again.
        QCOMPARE(viewer.ActiveDocument(), doc);
        QCOMPARE(doc->PageCount(), 10);
        QCOMPARE(doc->SealCount(), 1);
        // With the limit lifted, the same document saves, and its seal reaches the file.
        doc->Save(pdf);
        QCOMPARE(PdfSeals::countSeals(pdf), 1);
    }

    void saveWithoutChangesDoesNotRewrite() {
        TSPApplication viewer;
        ISPDocument* doc = viewer.Open(pdf);
        // The modification time is moved 100 s back; a rewrite would replace it with the present
        // time.
        const QDateTime earlier = QFileInfo(pdf).lastModified().addSecs(-100);
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadWrite) &&
                    f.setFileTime(earlier, QFileDevice::FileModificationTime));
        }
        doc->Save(pdf);
        QCOMPARE(QFileInfo(pdf).lastModified(), earlier);
    }

    void clickWithSealToolPlacesSealThere() {
        TSPApplication viewer;
        // The viewer must be shown and sized so that the view lays out and draws the page.
        viewer.resize(600, 800);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        viewer.Open(pdf);
        SealPdfView* view = viewer.view();

        // The view's page layout as we compute it matches what QtPdf draws: the black mark is there.
        QTRY_VERIFY_WITH_TIMEOUT(qGray(view->viewport()->grab().toImage().pixel(
                                     view->toViewportPoint(TestPdf::markRect().center()))) < 60,
                                 60000);
        const QPoint mark = view->toViewportPoint(TestPdf::markRect().center());
        const QPoint besideMark = view->toViewportPoint(TestPdf::markRect().center() + QPointF(60, 0));
        // A light pixel 60 points to the right shows the dark one is the mark and not a dark page.
        QVERIFY(qGray(view->viewport()->grab().toImage().pixel(besideMark)) > 200);

        // The button arms the seal tool; one click places a seal and disarms it.
        viewer.sealButton()->click();
        QVERIFY(view->sealToolArmed());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, mark);
        QVERIFY(!view->sealToolArmed());
        const auto& placed = viewer.ActiveDocument()->placedSeals();
        QCOMPARE(placed.size(), 1);
        // The seal centre, mapped back to page coordinates, lies within 2 points of the mark's
        // centre.
        QVERIFY(qAbs(placed.first().centre.x() - TestPdf::markRect().center().x()) < 2);
        QVERIFY(qAbs(placed.first().centre.y() - TestPdf::markRect().center().y()) < 2);
    }

    // A seal the viewer cannot place (no document shown) is reported as a failed operation is; the
    // error never unwinds through the view's signal.
    void failedSealPlacementIsReported() {
        TSPApplication viewer;
        viewer.view()->setSealToolArmed(true);
        // With no document shown, the placement request fails, and the failure is reported in a
        // dialog.
        Q_EMIT viewer.view()->sealRequested(0, QPointF(10, 10));
        QCOMPARE(scriptedDialogs().shown.size(), 1);
        QCOMPARE(scriptedDialogs().shown.first().icon, MsgIcon::Error);
        // The tool is disarmed even though the placement failed.
        QVERIFY(!viewer.view()->sealToolArmed());
    }

    void probeFailsExactlyWithoutSealPicture() {
        // probe succeeds while the seal picture exists and raises AppError once it is removed.
        TSPApplication::probe();
        QFile::remove(fixture->file(QStringLiteral("Seal/seal.png")));
        QVERIFY_THROWS_EXCEPTION(AppError, TSPApplication::probe());
        // The control inside a window still works; it offers no seal.
        TSPApplication viewer;
        viewer.Open(pdf);
        // A viewer built without the seal picture opens documents but refuses to place a seal.
        QVERIFY(!viewer.sealInstalled());
        QVERIFY_THROWS_EXCEPTION(AppError, viewer.placeSeal(1, QPointF(10, 10)));
    }

    void probeRunsOffTheUserInterfaceThread() {
        bool failed = false;
        QFile::remove(fixture->file(QStringLiteral("Seal/seal.png")));
        // failed is captured by reference and read only after wait() returns, which orders the
        // thread's write before the check.
        QThread* thread = QThread::create([&failed] {
            try {
                TSPApplication::probe();
            } catch (const AppError&) {
                failed = true;
            }
        });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        QVERIFY(failed);
    }
};

VELMORANT_TEST_MAIN(TestSPApplication)
#include "tst_spapplication.moc"
