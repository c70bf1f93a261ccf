#include "app/programmain.h"

#include "adapters/chinesetexts.h"
#include "adapters/programfolder.h"
#include "adapters/singleinstance.h"
#include "app/frmstart.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "signing/webinterparam.h"
#include "store/datamodule.h"
#include "store/frmprjinfo.h"
#include "store/leftovers.h"
#include "store/runparts.h"
#include "store/settings.h"
#include "ui/uicolors.h"
#include "workspace/frmmain.h"

#include <QFont>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>

void prepareProcess() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0)
        return;
    // The application object sets the locale from the environment again, where LC_ALL outranks
    // LC_CTYPE: its value moves to LANG, where it still names every other category.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        const std::string value(all);
        ::setenv("LANG", value.c_str(), 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_CTYPE", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "");
}

void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"),
                               {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("WenQuanYi Zen Hei")});
}

int ProgramMain(int argc, char** argv) {
    prepareProcess();
    Application app(argc, argv);
    installFontSubstitutes();
    return runProgram(app);
}

int runProgram(Application& app) {
    // Qt's own texts speak Chinese from the first message on.
    installChineseTexts();
    // Loaders that run once before the first step.
    InitFileSetInfo();
    InitUIColors();
    InitWebInterParam();

    const QString title = SingleInstance::defaultTitle(ProgramFolder::executableName());
    SingleInstance instance(title);
    if (!instance.acquired()) {
        Dialogs::instance().message(nullptr, QStringLiteral("投标文件制作工具已经运行！"),
                                    QStringLiteral("提示"), MsgIcon::None, MsgButtons::Ok, MsgResult::Ok);
        return 0;
    }

    // The title lives in the main window's caption only: an application display name would be
    // appended to every window's caption ("提示 — ...").
    app.setQuitOnLastWindowClosed(true);
    DM = new TDM(&app);

    {
        Tfrmstart frmstart;
        frmstart.exec();
    }
    if (!Application::terminateRequested()) {
        Leftovers::removeAll();     // what killed runs left behind
        removeRunPartsInProjects(); // what a killed copy or package writer left in project folders
    }

    bool opened = false;
    {
        TfrmPrjInfo frmPrjInfo;
        opened = frmPrjInfo.exec() == QDialog::Accepted;
    }
    if (!opened || Application::terminateRequested())
        return 0;

    frmMain = new TfrmMain;
    frmMain->setAttribute(Qt::WA_DeleteOnClose);
    frmMain->showMaximized();
    return app.exec();
}
