// The main window's opener of the seal-and-link dialog.

#include "adapters/memtable.h"
#include "adapters/programfolder.h"
#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/raizecontrols.h"
#include "platform/spapplication.h"
#include "store/datamodule.h"
#include "store/filekinds.h"
#include "store/storedfiles.h"
#include "workspace/frmmain.h"
#include "workspace/frmsignature.h"

void TfrmMain::btnQZClick() {
    if (sCurPrjName.isEmpty()) {
        showInfo(this, QStringLiteral("请选择一个项目"));
        return;
    }
    if (!StoredFiles::bidDocument(*DM, sCurPrjName, StoredFiles::Side::Any)) {
        showInfo(this, QStringLiteral("请先新增一个投标文件"));
        return;
    }

    // The dialog saves the bid document in place: the bid viewer keeps what was placed in it and
    // lets go of the file meanwhile, and shows the saved file (and the new links) afterwards.
    const bool bidShown = SPApplication2->ActiveDocument() || MemTableEhTBSig->Active();
    SPApplication2->Close(QVariant(true));
    {
        TfrmSignature dialog(this);
        for (const StoredFileRow& row : StoredFiles::bidDocumentAndAttachments(*DM, sCurPrjName)) {
            const QString path = ProgramFolder::storedFile(row.filePath);
            if (row.fileType == FileKind::BidDocument) {
                dialog.cbbSelectFile->addItem(kBidFileKind);
                dialog.sPdfFile = path;
                dialog.sTBFile = path;
            } else if (row.fileType == FileKind::BidAttachment) {
                dialog.cbbSelectFile->addItem(kListFileKind);
                dialog.sQDFile = path;
            }
        }
        dialog.cbbSelectFile->setCurrentText(kBidFileKind);
        dialog.sFileKind = kBidFileKind;
        dialog.exec();
    }
    if (bidShown)
        LoadTBWJ();
}
