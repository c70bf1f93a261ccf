// The stand-in signing platform and signing agent for the demo installation, so that "生成" runs
// end to end on one machine. Usage: demo_services <program-folder> [pid-to-follow]
// Reads section Service of <program-folder>/Velmorant.ini (Site, AppID, AppSecret, CAFile), writes
// the CA certificate of its servers to the CAFile path, prints "ready" on its standard output once
// both listen and serves until the followed process ends or it is asked to stop (SIGINT, SIGTERM).
// It never waits for a port: one that a test run, another demo or another program holds ends it
// at once with the reason.
#include "adapters/inifile.h"
#include "tests/support/adapters/agentstub.h"
#include "tests/support/adapters/signingplatformstub.h"
#include "tests/support/adapters/testcerts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) {
    stopRequested = true;
}

bool processAlive(long pid) {
    return pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int fail(const QString& text) {
    std::fprintf(stderr, "demo_services: %s\n", text.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return fail(QStringLiteral("usage: demo_services <program-folder> [pid-to-follow]"));
    const QString programFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const long followedPid = argc > 2 ? std::atol(argv[2]) : 0;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // Started by the followed process itself (the demo script): its end, however abrupt, stops the
    // stand-ins at once. The poll below covers a followed process that is not the parent.
    if (followedPid > 0 && ::getppid() == followedPid) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != followedPid)
            return 0;
    }

    const IniFile ini(programFolder + QStringLiteral("/Velmorant.ini"));
    const QString section = QStringLiteral("Service");
    const QUrl site(ini.readString(section, QStringLiteral("Site"), QString()).trimmed());
    const QString caSetting = ini.readString(section, QStringLiteral("CAFile"), QString()).trimmed();
    if (!site.isValid() || site.port() <= 0 || caSetting.isEmpty())
        return fail(QStringLiteral("Velmorant.ini needs Site with a port and CAFile in section Service"));

    QTemporaryDir certFolder;
    const TestCertificates certificates(certFolder.path(), QStringLiteral("Velmorant Demo CA"));
    QString caFile = caSetting;
    caFile.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(caFile))
        caFile = programFolder + QLatin1Char('/') + caFile;
    QDir().mkpath(QFileInfo(caFile).absolutePath());
    QFile::remove(caFile);
    if (!QFile::copy(certificates.caFile(), caFile))
        return fail(QStringLiteral("cannot write ") + caFile);

    StubServer::setFixedPortPatience(std::chrono::seconds(0));
    // The agent's port is fixed in the program, and the tests take it too: it is tried first.
    AgentStub agent(certificates);
    if (!agent.listening())
        return fail(QStringLiteral("the signing agent cannot start: ") + agent.startFailure());
    SigningPlatformStub platform(certificates, site.port());
    if (!platform.listening())
        return fail(QStringLiteral("the signing platform cannot start: ") + platform.startFailure());
    platform.setCredentials(ini.readString(section, QStringLiteral("AppID"), QString()).trimmed(),
                            ini.readString(section, QStringLiteral("AppSecret"), QString()).trimmed());
    platform.setPollsBeforeLogin(2); // the bidder "scans" about ten seconds after the code appears
    platform.setScanMode(QStringLiteral("演示：约10秒后自动登录"));
    std::fprintf(stderr,
                 "demo_services: signing platform on %s, signing agent on https://127.0.0.1:%d/TGCtrlApi\n",
                 platform.address().toLocal8Bit().constData(), AgentStub::kPort);
    std::printf("ready\n");
    std::fflush(stdout);

    while (!stopRequested && processAlive(followedPid))
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return 0;
}
