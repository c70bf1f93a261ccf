// The real project load, offscreen: the main window shown on a project whose two template forms have
// the given number of rows each (the forms built, the style pass, the section switch with its saves,
// the first layout and paint), its peak memory, and the bid-opening save of all the fields.
// Usage: bench_templateforms [rows per form ...]   (default: 500 2000)
// Each row count runs in a child process of its own, so that its peak memory is its own.

#include "store/datamodule.h"
#include "store/settings.h"
#include "store/transaction.h"
#include "tests/support/platform/testmain.h"
#include "tests/support/store/programfixture.h"
#include "workspace/frmmain.h"
#include "workspace/templateforms.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int rounds = 7;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    }
}

void writeTemplates(int rows) {
    Transaction tx(DM->baseDb());
    require(tx.begin(), "begin");
    for (int i = 0; i < rows; ++i) {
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
    require(tx.commit(), "commit");
}

// Peak resident memory of the process so far (VmHWM), in KiB.
long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Shows the main window on the open project and lets it lay out and paint; returns the time taken.
double showLoaded(std::unique_ptr<TfrmMain>& window) {
    window = std::make_unique<TfrmMain>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    bPrjChanged = true;
    QElapsedTimer timer;
    timer.start();
    window->show();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

int runOne(int rows) {
    ProgramFixture program;
    QDir().mkpath(program.file(QStringLiteral("Seal")));
    QFile::copy(QStringLiteral(VELMORANT_RESOURCES_DIR "/program/Seal/seal.png"),
                program.file(QStringLiteral("Seal/seal.png")));
    rFileSetInfo.width = 400;
    sCurPrjName = QStringLiteral("基准项目");

    // The baseline: the same window on a project without template rows, shown once and freed.
    std::unique_ptr<TfrmMain> window;
    showLoaded(window);
    window.reset();
    QCoreApplication::processEvents();
    const long baseline = peakKiB();

    writeTemplates(rows);
    std::vector<double> loads, saves;
    long peak = 0;
    for (int round = 0; round < rounds; ++round) {
        loads.push_back(showLoaded(window));
        if (round == 0)
            peak = peakKiB();
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("edtCol1"));
        if (!field) {
            std::fprintf(stderr, "the bid-opening form was not built\n");
            return 1;
        }
        field->setText(QString::number(round));
        QElapsedTimer timer;
        timer.start();
        const bool saved = SaveKBYLB(window.get());
        saves.push_back(timer.nsecsElapsed() / 1e6);
        if (!saved) {
            std::fprintf(stderr, "the bid-opening save failed\n");
            return 1;
        }
        window.reset();
        QCoreApplication::processEvents();
    }
    const double perRow = double(peak - baseline) / (2.0 * rows);
    std::printf("%5d rows per form: project load min %7.1f ms  median %7.1f ms;  bid-opening save of %d "
                "fields min %6.1f ms  median %6.1f ms;  peak memory +%ld KiB over the empty project "
                "(%.1f KiB per row)\n",
                rows, best(loads), median(loads), rows, best(saves), median(saves), peak - baseline, perRow);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform reports every window it cannot resize to its hints; that is no finding.
    static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.contains(QStringLiteral("propagateSizeHints")))
            standard(type, context, text);
    });
    prepareTestProcess();
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    Application app(argc, argv);
    scriptedDialogs();
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.size() == 2 && args[0] == QStringLiteral("--rows"))
        return runOne(args[1].toInt());

    if (args.isEmpty())
        args = {QStringLiteral("500"), QStringLiteral("2000")};
    std::printf("project load of the main window, offscreen, %d rounds each (min and median)\n", rounds);
    std::fflush(stdout);
    for (const QString& rows : args) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--rows"), rows});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
    }
    return 0;
}
