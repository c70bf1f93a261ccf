/*
 * Stands in for the signing agent as an in-process HTTP server: the constructor starts it and the
 * destructor stops it. handle unwraps three nested JSON levels, the body, then the "param" string,
 * then its "encParam" string. It passes the first receiver's public key to encryptForReceiver,
 * which writes the encrypted file and returns the wrapped key. Every answer goes through reply as
 * HTTP 200, with success or failure carried in errorCode.
 */
#include "tests/support/adapters/agentstub.h"

#include <QFile>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

using Json = nlohmann::ordered_json;

namespace {

// Deleters that let unique_ptr free the OpenSSL objects on every return path.
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct KeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

// Reads the Base64 DER public key and encrypts the secret with RSA-OAEP padding. The first
// EVP_PKEY_encrypt call, with no output buffer, only reports the largest output size. The second
// call writes into a buffer of that size, which is then cut to the length written. Any failure
// gives an empty result, which the caller reports as an invalid key.
QByteArray wrapKey(const QByteArray& secret, const QString& publicKeyB64) {
    const QByteArray der = QByteArray::fromBase64(publicKeyB64.toLatin1());
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<EVP_PKEY, KeyFree> key(d2i_PUBKEY(nullptr, &p, der.size()));
    if (!key)
        return {};
    std::unique_ptr<EVP_PKEY_CTX, KeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(secret.constData());
    if (EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, static_cast<size_t>(secret.size())) != 1)
        return {};
    QByteArray wrapped(static_cast<qsizetype>(length), '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(wrapped.data()), &length, in,
                         static_cast<size_t>(secret.size())) != 1)
        return {};
    wrapped.resize(static_cast<qsizetype>(length));
    return wrapped;
}

// Parses with exceptions off; an empty return means success, and "bad JSON" means the text was
// discarded.
QString parseLevel(const std::string& text, Json* out) {
    *out = Json::parse(text, nullptr, false);
    return out->is_discarded() ? QStringLiteral("bad JSON") : QString();
}

// The HTTP status is 200 even for failures; the caller learns of them only from errorCode and
// errorMsg.
void reply(httplib::Response& response, int errorCode, const std::string& message,
           const std::string& result) {
    response.status = 200;
    response.set_content(Json{{"errorCode", errorCode}, {"errorMsg", message}, {"result", result}}.dump(),
                         "application/json;charset=UTF-8");
}

} // namespace

// Makes a fresh 32-byte AES-256 key and 12-byte GCM IV. The key is wrapped before either file is
// opened, so a bad public key fails without touching dstFile.
QString encryptForReceiver(const QString& srcFile, const QString& dstFile, const QString& publicKeyB64,
                           QString* error) {
    QByteArray key(32, '\0');
    QByteArray iv(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size()));
    RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), static_cast<int>(iv.size()));
    const QByteArray wrapped = wrapKey(key, publicKeyB64);
    if (wrapped.isEmpty()) {
        *error = QStringLiteral("接收者公钥无效");
        return {};
    }
    QFile in(srcFile);
    QFile out(dstFile);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("源文件无法打开");
        return {};
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("目标文件无法写入");
        return {};
    }
    // The output is the header, the IV, then the ciphertext of 64 KiB chunks; sealed has 16 bytes
    // beyond a chunk as room for the cipher's output.
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()));
    out.write("VMENV1");
    out.write(iv);
    QByteArray buffer(1 << 16, '\0');
    QByteArray sealed(buffer.size() + 16, '\0');
    int length = 0;
    for (qint64 n; (n = in.read(buffer.data(), buffer.size())) > 0;) {
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(sealed.data()), &length,
                          reinterpret_cast<const unsigned char*>(buffer.constData()), static_cast<int>(n));
        out.write(sealed.constData(), length);
    }
    EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(sealed.data()), &length);
    out.write(sealed.constData(), length);
    // The GCM tag is taken only after EncryptFinal and is appended last.
    char tag[16];
    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, sizeof tag, tag);
    out.write(tag, sizeof tag);
    if (!out.flush()) {
        *error = QStringLiteral("目标文件无法写入");
        return {};
    }
    // The envelope handed back is the wrapped key in Base64, not the file.
    return QString::fromLatin1(wrapped.toBase64());
}

AgentStub::AgentStub(const TestCertificates& certificates, int port) : StubServer(certificates, port) {
    start();
}

AgentStub::~AgentStub() {
    stop();
}

// Other methods or paths get 404. Malformed nesting or an empty receiver list gives code 1, and a
// failed encryption gives code 2 with its reason. Success gives code 0, with "result" holding the
// dumped JSON as a string.
void AgentStub::handle(const httplib::Request& request, httplib::Response& response) {
    if (request.method != "POST" || request.path != "/TGCtrlApi") {
        response.status = 404;
        return;
    }
    Json outer;
    Json param;
    Json encParam;
    if (!parseLevel(request.body, &outer).isEmpty() || !outer.contains("param") ||
        !outer["param"].is_string() || !parseLevel(outer["param"].get<std::string>(), &param).isEmpty() ||
        !param.contains("encParam") || !param["encParam"].is_string() ||
        !parseLevel(param["encParam"].get<std::string>(), &encParam).isEmpty()) {
        reply(response, 1, "请求格式错误", "");
        return;
    }
    const Json receivers = encParam.value("receiverList", Json::array());
    if (!receivers.is_array() || receivers.empty()) {
        reply(response, 1, "缺少接收者", "");
        return;
    }
    const std::string dstFile = param.value("dstFile", "");
    QString error;
    const QString envelope = encryptForReceiver(
        QString::fromStdString(param.value("srcFile", "")), QString::fromStdString(dstFile),
        QString::fromStdString(receivers[0].value("encPubKeyB64", "")), &error);
    if (envelope.isEmpty()) {
        reply(response, 2, error.toStdString(), "");
        return;
    }
    const Json result{{"digitalEnvelopeB64", envelope.toStdString()}, {"dstFile", dstFile}};
    reply(response, 0, "", result.dump());
}
