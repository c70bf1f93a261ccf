#pragma once

#include <QString>

// A small certificate authority and a server certificate it signed for 127.0.0.1 and localhost,
// made with OpenSSL and written as PEM files into a folder: the stand-in servers present the server
// certificate, clients trust the CA file.
class TestCertificates {
public:
    explicit TestCertificates(const QString& folder,
                              const QString& caName = QStringLiteral("Velmorant Test CA"));

    QString caFile() const { return m_folder + QStringLiteral("/ca.pem"); }
    QString serverCertFile() const { return m_folder + QStringLiteral("/server.pem"); }
    QString serverKeyFile() const { return m_folder + QStringLiteral("/server.key"); }

private:
    QString m_folder;
};
