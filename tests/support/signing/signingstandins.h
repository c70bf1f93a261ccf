#pragma once

#include "tests/support/adapters/agentstub.h"
#include "tests/support/adapters/signingplatformstub.h"
#include "tests/support/adapters/testcerts.h"

#include <QTemporaryDir>
#include <memory>

// The stand-ins of the remote signing platform and of the local signing agent (on its fixed port),
// with the certificates they present, and the settings that point the program at them.
class SigningStandIns {
public:
    enum class Serving { Platform, Agent, Both };

    explicit SigningStandIns(Serving serving = Serving::Both);
    ~SigningStandIns();

    bool listening() const;
    // Settings for one test: the settings point at the stand-ins with the test application's
    // credentials and trust their CA; the platform gives the login (the bidder's key of these
    // stand-ins) after `pollsBeforeLogin` polls; no answer is overridden, no request recorded, and
    // the program knows no login.
    void reset(int pollsBeforeLogin = 0);

    const TestCertificates& certificates() const { return *m_certs; }

    std::unique_ptr<SigningPlatformStub> platform; // null when not serving
    std::unique_ptr<AgentStub> agent;              // null when not serving

private:
    QTemporaryDir m_certFolder;
    std::unique_ptr<TestCertificates> m_certs;
    QString m_bidderKey = makeBidderPublicKeyB64();
};
