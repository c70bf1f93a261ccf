#pragma once

#include "tests/support/adapters/stubserver.h"

#include <QMap>

// Stand-in of the remote signing platform: issues access tokens for one application, creates login
// tasks and answers their polls with a null public key until a set number of polls has been made,
// then with the bidder's public key and organisation name.
class SigningPlatformStub : public StubServer {
public:
    SigningPlatformStub(const TestCertificates& certificates, int port = 0);
    ~SigningPlatformStub() override;

    // Settings of the stand-in; change them before the requests they concern.
    void setCredentials(const QString& appId, const QString& secret);
    void setPollsBeforeLogin(int polls);
    void setLogin(const QString& orgName, const QString& publicKeyB64);
    void setScanMode(const QString& scanMode);

    QString lastToken() const;
    int pollCount(const QString& taskId) const;

protected:
    void handle(const httplib::Request& request, httplib::Response& response) override;

private:
    void answerToken(const httplib::Request& request, httplib::Response& response);
    void answerCreateTask(const httplib::Request& request, httplib::Response& response);
    void answerPoll(const std::string& taskId, httplib::Response& response);
    bool tokenValid(const httplib::Request& request) const;

    std::string m_appId = "velmorant-test";
    std::string m_secret = "test-secret";
    int m_pollsBeforeLogin = 1;
    std::string m_orgName = "演示医疗器械有限公司";
    std::string m_publicKey;
    std::string m_scanMode;
    std::string m_token;
    int m_tokens = 0;
    int m_tasks = 0;
    QMap<QString, int> m_polls;
};

// Base64 of the DER public key of a fresh RSA key pair (the bidder's key as the platform gives it).
QString makeBidderPublicKeyB64();
