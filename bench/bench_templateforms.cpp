// Time to clear, build and load both template forms of the main window from templates of 500 rows
// each, as a project load does; also the bid-opening save that follows every section switch.

#include "platform/application.h"
#include "platform/components.h"
#include "store/datamodule.h"
#include "store/settings.h"
#include "tests/support/programfixture.h"
#include "workspace/templateforms.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QWidget>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <tuple>
#include <vector>

namespace {

constexpr int templateRows = 500;

void writeTemplates() {
    SQLite::Transaction tx(*DM->baseDb());
    for (int i = 0; i < templateRows; ++i) {
        const QString n = QString::number(i);
        const bool memo = i % 10 == 9;
        std::ignore = DM->ExcSQL(
            "insert into tOpenBidSet(PrjName,NodeName,ControlName,ControlCaption,ControlType,DataType,"
            "IsTBBJ,NodeData) values(?,?,?,?,?,?,?,?)",
            {sCurPrjName, QString("Col" + n), QString((memo ? "mmoCol" : "edtCol") + n),
             QString("开标一览表第" + n + "列"), memo ? "TRZMemo" : "TRZEdit", i == 0 ? "float" : "string",
             i == 0 ? 1 : 0, QString("值" + n)});
        std::ignore = DM->ExcSQL(
            "insert into tZBSourceInfo(PrjName,NodeName,NodeCaption,NodeData,ControlType) values(?,?,?,?,?)",
            {sCurPrjName, QString("xx" + n), QString("项目信息第" + n + "项"), QString("内容" + n),
             memo ? 1 : 0});
    }
    tx.commit();
}

// CPU time of the calling (user-interface) thread: what the work costs without other processes'
// share of the machine.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    ProgramFixture program;
    rFileSetInfo.width = 400;
    sCurPrjName = QStringLiteral("基准项目");
    writeTemplates();

    QWidget owner;
    owner.setObjectName(QStringLiteral("frmMain"));
    auto* info = new TcxScrollBox(&owner, QStringLiteral("scrlbx1"));
    auto* bidOpening = new TcxScrollBox(&owner, QStringLiteral("scrlbxkbyl"));
    owner.resize(1184, 670);
    owner.show();
    QCoreApplication::processEvents();

    std::vector<double> loads;
    std::vector<double> loadsCpu;
    std::vector<double> saves;
    for (int round = 0; round < 11; ++round) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        info->hide();
        ClearScrollBox(info);
        CreateXMXXControls(&owner, true, info);
        LoadZBSourceInfo(&owner);
        info->show();
        bidOpening->hide();
        ClearScrollBox(bidOpening);
        CreateKBYLBControls(&owner, bidOpening);
        LoadKBYLB(&owner);
        bidOpening->show();
        loads.push_back(timer.nsecsElapsed() / 1e6);
        loadsCpu.push_back(threadCpuMs() - cpuStart);
        QCoreApplication::processEvents();

        owner.findChild<QLineEdit*>(QStringLiteral("edtCol1"))->setText(QString::number(round));
        timer.restart();
        SaveKBYLB(&owner);
        saves.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("template rows: %d bid-opening + %d project information\n", templateRows, templateRows);
    std::printf("clear + build + load, both forms (target < 250 ms):\n");
    std::printf("  wall time: first %.1f ms, median %.1f ms, best %.1f ms\n", loads.front(), median(loads),
                *std::min_element(loads.begin(), loads.end()));
    std::printf("  UI thread CPU time: median %.1f ms, best %.1f ms\n", median(loadsCpu),
                *std::min_element(loadsCpu.begin(), loadsCpu.end()));
    std::printf("bid-opening save (%d updates): median %.1f ms\n", templateRows, median(saves));
    return 0;
}
