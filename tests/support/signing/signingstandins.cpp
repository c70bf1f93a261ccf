/*
 * Starts the platform stub, the agent stub or both on certificates made in a temporary folder, and
 * before each test resets the program's signing settings and known login so they point at
 * whichever stubs run.
 */
#include "tests/support/signing/signingstandins.h"

#include "signing/platformclient.h"
#include "signing/webinterparam.h"
#include "store/settings.h"

// m_certFolder is declared before m_certs, so its path already exists when the certificates are
// made from it.
SigningStandIns::SigningStandIns(Serving serving)
    : m_certs(std::make_unique<TestCertificates>(m_certFolder.path())) {
    if (serving != Serving::Agent)
        platform = std::make_unique<SigningPlatformStub>(*m_certs);
    if (serving != Serving::Platform)
        agent = std::make_unique<AgentStub>(*m_certs);
}

SigningStandIns::~SigningStandIns() {
    // The servers stop before their certificates go.
    agent.reset();
    platform.reset();
}

// A stub that is not serving counts as listening, so with one side only, that side alone decides.
bool SigningStandIns::listening() const {
    return (!platform || platform->listening()) && (!agent || agent->listening());
}

void SigningStandIns::reset(int pollsBeforeLogin) {
    // The whole parameter block is replaced first so no field of an earlier test survives; the CA
    // file is set whichever stubs serve.
    rWebInterParam = RWebInterParam{};
    rWebInterParam.CAFile = m_certs->caFile();
    sPublicKey.clear();
    sOrgName.clear();
    sLoginInfo.clear();
    if (platform) {
        rWebInterParam.WebSite = platform->address();
        rWebInterParam.AuthID = QStringLiteral("velmorant-test");
        rWebInterParam.AuthSecret = QStringLiteral("test-secret");
        platform->setCredentials(rWebInterParam.AuthID, rWebInterParam.AuthSecret);
        platform->setPollsBeforeLogin(pollsBeforeLogin);
        platform->setLogin(QStringLiteral("演示医疗器械有限公司"), m_bidderKey);
        platform->setScanMode(QString());
        platform->setOverride({});
        platform->clearRequests();
    }
    if (agent) {
        rKingSoftSet = {QStringLiteral("0DADE507-64D6-4306-956A-2ED144FF0ED1"),
                        QStringLiteral("EncryptFileEx"), QStringLiteral("6"), QStringLiteral("1"),
                        QStringLiteral("e签盾")};
        agent->setOverride({});
        agent->clearRequests();
    }
}
