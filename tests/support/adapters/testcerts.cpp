#include "tests/support/adapters/testcerts.h"

#include <QDir>
#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

// unique_ptr deleters, so that any exception from check() still releases the OpenSSL objects.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Turns each OpenSSL failure into an exception naming the failed step.
void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key makeKey() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// The context gives both issuer and subject, so that "hash" and "keyid:always" can read their
// keys; the extension is copied into the certificate and the local one freed.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed CA; otherwise a server leaf signed with issuerKey.
Cert makeCertificate(EVP_PKEY* key, const QString& commonName, X509* issuer, EVP_PKEY* issuerKey) {
    Cert cert(X509_new());
    X509* x = cert.get();
    // The value 2 means X.509 version 3, which the extensions require.
    X509_set_version(x, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 128-bit random serial positive.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
    BN_free(bn);
    // Valid from one day back, to tolerate clock differences, until two years ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 2L * 365 * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Velmorant Tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    // For the CA, the certificate is its own issuer, so it signs itself with its own key.
    X509* signer = issuer ? issuer : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    // The subject key identifier comes first, because the leaf's authority key identifier is read
    // from the issuer's.
    addExtension(x, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
        addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(x, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        addExtension(x, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    } else {
        addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // X509_sign returns the signature size, so any value of 0 or below is a failure.
    check(X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

// With a certificate, writes only the certificate; without one, writes the key unencrypted.
void writePem(const QString& path, X509* cert, EVP_PKEY* key) {
    BIO* bio = BIO_new_file(QFile::encodeName(path).constData(), "wb");
    check(bio != nullptr, "file");
    const bool ok = cert ? PEM_write_bio_X509(bio, cert) == 1
                         : PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(bio);
    check(ok, "PEM write");
}

} // namespace

// The CA must exist before the server certificate that it signs; the PEM files are written only
// after both succeed.
TestCertificates::TestCertificates(const QString& folder, const QString& caName) : m_folder(folder) {
    QDir().mkpath(folder);
    const Key caKey = makeKey();
    const Cert ca = makeCertificate(caKey.get(), caName, nullptr, nullptr);
    const Key serverKey = makeKey();
    const Cert server = makeCertificate(serverKey.get(), QStringLiteral("127.0.0.1"), ca.get(), caKey.get());
    writePem(caFile(), ca.get(), nullptr);
    writePem(serverCertFile(), server.get(), nullptr);
    writePem(serverKeyFile(), nullptr, serverKey.get());
}
