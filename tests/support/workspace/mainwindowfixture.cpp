/*
 * Installs the seal into the program folder once, then builds the main window on demand and
 * returns it only after its three viewers have reported their add-ins.
 */
#include "tests/support/workspace/mainwindowfixture.h"

#include "store/datamodule.h"
#include "workspace/frmmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

MainWindowFixture::MainWindowFixture(const QString& project) {
    sCurPrjName = project;
    QDir().mkpath(file(QStringLiteral("Seal")));
    if (!QFile::copy(QStringLiteral(VELMORANT_RESOURCES_DIR "/program/Seal/seal.png"),
                     file(QStringLiteral("Seal/seal.png"))))
        qFatal("cannot install the seal");
}

MainWindowFixture::~MainWindowFixture() {
    closeWindow();
}

TfrmMain* MainWindowFixture::show(bool projectOpened, QSize size) {
    closeWindow();
    m_window = std::make_unique<TfrmMain>();
    if (size.isValid())
        m_window->resize(size);
    // Raised only while show() runs, so this showing counts as one right after opening a project;
    // cleared at once afterwards.
    bPrjChanged = projectOpened;
    m_window->show();
    bPrjChanged = false;
    TfrmMain* frm = m_window.get();
    // The viewers set these pointers from the event loop, which qWaitFor keeps running for up to
    // 60 seconds.
    if (!QTest::qWaitFor([frm] { return frm->pdfrdr1 && frm->pdfrdr2 && frm->pdfrdr3; }, 60000))
        qFatal("the viewers did not report their add-ins");
    return frm;
}

void MainWindowFixture::closeWindow() {
    m_window.reset();
}
