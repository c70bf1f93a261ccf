// The main window's opener of the seal-and-link dialog.

#include "platform/components.h"
#include "platform/dialogs.h"
#include "platform/memtable.h"
#include "platform/programfolder.h"
#include "platform/raizecontrols.h"
#include "platform/spapplication.h"
#include "store/datamodule.h"
#include "workspace/frmmain.h"
#include "workspace/frmsignature.h"

#include <tuple>

void TfrmMain::btnQZClick() {
    if (sCurPrjName.isEmpty()) {
        showInfo(this, QStringLiteral("请选择一个项目"));
        return;
    }
    std::ignore =
        DM->RunSQL(QStringLiteral("select * from tFile where PrjName=? and FileType=4"), {sCurPrjName});
    if (DM->qryrun.eof()) {
        showInfo(this, QStringLiteral("请先新增一个投标文件"));
        return;
    }

    // The dialog saves the bid document in place: the bid viewer keeps what was placed in it and
    // lets go of the file meanwhile, and shows the saved file (and the new links) afterwards.
    const bool bidShown = SPApplication2->ActiveDocument() || MemTableEhTBSig->Active();
    SPApplication2->Close(QVariant(true));
    {
        TfrmSignature dialog(this);
        std::ignore = DM->RunSQL(QStringLiteral("select * from tFile where PrjName=? and FileType in (4,5)"),
                                 {sCurPrjName});
        for (TQuery& rows = DM->qryrun; !rows.eof(); rows.next()) {
            const QString path = ProgramFolder::storedFile(rows.asText(QStringLiteral("FilePath")));
            const QString fileType = rows.asText(QStringLiteral("FileType"));
            if (fileType == QLatin1String("4")) {
                dialog.cbbSelectFile->addItem(kBidFileKind);
                dialog.sPdfFile = path;
                dialog.sTBFile = path;
            } else if (fileType == QLatin1String("5")) {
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
