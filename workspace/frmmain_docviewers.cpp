// The three document viewers of the main window: set-up, loads, saves and the preview.

#include "adapters/existingfile.h"
#include "adapters/memtable.h"
#include "adapters/programfolder.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/guarded.h"
#include "platform/spaddin.h"
#include "platform/spapplication.h"
#include "platform/spdocument.h"
#include "store/datamodule.h"
#include "store/storedfiles.h"
#include "workspace/frmmain.h"

#include <QDir>

#include <utility>

namespace {

// The display options of a viewer, in their order; the bid viewer keeps its seal tool.
void sendOptions(IiWebPDFFun* fun, bool withSealTool) {
    // SetSealTool is sent only when withSealTool is true. The create handlers below pass true for
    // viewers 1 and 3 and false for viewer 2. The other options follow in this fixed order.
    if (withSealTool)
        fun->SetSealTool(0);
    fun->SetZoom(0);
    fun->SetToolbar(0);
    fun->SetSealSize(0);
    fun->SetBackground(0);
    fun->SetStartPage(-1);
}

// After every open the viewer shows the document's first page.
void afterOpen(IiWebPDFFun* fun) {
    // pdfrdrN stays null until its viewer's create handler has run, so an open before then skips
    // the start-page call.
    if (fun)
        fun->SetStartPage(-1);
}

// Writes the active document back to the path it was opened from; withResult picks Save over
// SaveAs. A viewer with no active document is left alone.
void saveInPlace(TSPApplication* viewer, bool withResult) {
    ISPDocument* doc = viewer->ActiveDocument();
    if (!doc)
        return;
    // Folder and FileName are joined directly, with nothing inserted between them.
    const QString path = doc->Folder() + doc->FileName();
    if (withResult)
        doc->Save(path);
    else
        doc->SaveAs(path);
}

} // namespace

// Each viewer's create event fills its pdfrdrN pointer and sends its options. FormCreate calls
// this once, after the button connections.
void TfrmMain::connectViewers() {
    connect(SPApplication1, &TSPApplication::OnApplicationCreate, this,
            guarded(this, &TfrmMain::SPApplication1ApplicationCreate));
    connect(SPApplication2, &TSPApplication::OnApplicationCreate, this,
            guarded(this, &TfrmMain::SPApplication2ApplicationCreate));
    connect(SPApplication3, &TSPApplication::OnApplicationCreate, this,
            guarded(this, &TfrmMain::SPApplication3ApplicationCreate));
}

void TfrmMain::SPApplication1ApplicationCreate(ISPApplication* application) {
    pdfrdr1 = findPdfFun(application);
    sendOptions(pdfrdr1, true);
}

void TfrmMain::SPApplication2ApplicationCreate(ISPApplication* application) {
    pdfrdr2 = findPdfFun(application);
    sendOptions(pdfrdr2, false);
}

void TfrmMain::SPApplication3ApplicationCreate(ISPApplication* application) {
    pdfrdr3 = findPdfFun(application);
    sendOptions(pdfrdr3, true);
}

// The viewer is closed before any check, so a project without a tender row, or whose stored file
// is gone, shows an empty viewer rather than the document of the project shown before.
void TfrmMain::LoadZBWJ() {
    SPApplication1->Close(QVariant(false));
    const std::optional<StoredFileRow> tender = StoredFiles::tenderDocument(*DM, sCurPrjName);
    if (!tender)
        return;
    const QString path = ProgramFolder::storedFile(tender->filePath);
    if (!isExistingFile(path))
        return;
    SPApplication1->Open(path, QString(), QString(), QString());
    afterOpen(pdfrdr1);
}

void TfrmMain::LoadTBWJ() {
    SPApplication2->Close(QVariant(false));
    // The review-item table is closed together with the viewer. It is filled again only when a bid
    // row exists, and that happens even when the row's path is empty.
    MemTableEhTBSig->Close();
    if (sCurPrjName.isEmpty())
        return;
    const std::optional<StoredFileRow> bid = StoredFiles::bidDocument(*DM, sCurPrjName);
    if (!bid)
        return;
    const QString stored = bid->filePath;
    LoadSigList();
    if (stored.isEmpty())
        return;
    const QString path = ProgramFolder::storedFile(stored);
    if (!isExistingFile(path))
        return;
    SPApplication2->Open(path, QString(), QString(), QString());
    afterOpen(pdfrdr2);
}

// Only the bid viewer is saved, because seals are placed there. ToolBtnClick and releaseViewers
// call this before viewer 2 is closed or reloaded.
void TfrmMain::SaveTBWJ() {
    saveInPlace(SPApplication2, true);
}

// All three viewers are written back with SaveAs; a viewer with nothing open is skipped.
void TfrmMain::SaveAllPDF() {
    for (TSPApplication* viewer : {SPApplication1, SPApplication2, SPApplication3})
        saveInPlace(viewer, false);
}

// The preview opens the stored bid document in viewer 3. If the row or the file is missing, the
// message is shown and the preview panel keeps its state. Focus returns to the generate button on
// every path.
void TfrmMain::btnylClick() {
    SPApplication3->Close(QVariant(false));
    const std::optional<StoredFileRow> bid = StoredFiles::bidDocument(*DM, sCurPrjName);
    if (!bid) {
        showInfo(this, QStringLiteral("本项目投标文件尚未导入"));
        scbtnSCTBWJ->setFocus();
        return;
    }
    const QString path = ProgramFolder::storedFile(bid->filePath);
    if (!isExistingFile(path)) {
        showInfo(this, QStringLiteral("本项目投标文件不存在"));
        scbtnSCTBWJ->setFocus();
        return;
    }
    pnlyulan->show();
    pnltishi->hide();
    SPApplication3->Open(path, QString(), QString(), QString());
    afterOpen(pdfrdr3);
    scbtnSCTBWJ->setFocus();
}

// Saves viewer 2 first so placed seals survive. It then remembers the preview's path, since
// reloadShownDocument cannot find that path in the store, and closes all three viewers.
void TfrmMain::releaseViewers() {
    SaveTBWJ();
    const ISPDocument* preview = SPApplication3->ActiveDocument();
    m_releasedPreview = preview ? preview->Folder() + preview->FileName() : QString();
    for (TSPApplication* viewer : {SPApplication1, SPApplication2, SPApplication3})
        viewer->Close(QVariant(false));
}

// After the project list, when nothing was rebuilt, the shown section gets its document back.
void TfrmMain::reloadShownDocument() {
    // The remembered path is taken and cleared together, so a later call never reopens a stale
    // preview. Sections 2 and 4 reload from the store instead, and in those sections the
    // remembered path is dropped.
    const QString preview = std::exchange(m_releasedPreview, QString());
    switch (shownSection()) {
    case 2:
        LoadZBWJ();
        break;
    case 4:
        LoadTBWJ();
        break;
    case 7:
        // The preview comes back only if its panel was still showing and the file survived the
        // project list.
        if (!pnlyulan->isHidden() && isExistingFile(preview)) {
            SPApplication3->Open(preview, QString(), QString(), QString());
            afterOpen(pdfrdr3);
        }
        break;
    default:
        break;
    }
}
