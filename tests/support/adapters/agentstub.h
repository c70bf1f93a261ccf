#pragma once

#include "tests/support/adapters/stubserver.h"

// Stand-in of the local signing agent on 127.0.0.1:7688: for "/TGCtrlApi" it reads the nested
// request, encrypts "srcFile" into "dstFile" (AES-256-GCM under a fresh key) and returns as the
// digital envelope that key wrapped for the receiver's RSA public key (Base64).
class AgentStub : public StubServer {
public:
    static constexpr int kPort = 7688;

    explicit AgentStub(const TestCertificates& certificates, int port = kPort);
    ~AgentStub() override;

protected:
    void handle(const httplib::Request& request, httplib::Response& response) override;
};

// Encrypted file layout: "VMENV1", 12-byte IV, ciphertext, 16-byte tag. Returns the envelope
// (Base64 of the wrapped key), or an empty text with the reason in error.
QString encryptForReceiver(const QString& srcFile, const QString& dstFile, const QString& publicKeyB64,
                           QString* error);
