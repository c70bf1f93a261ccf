/*
 * Answers the signing platform's token, login-task and poll requests over the StubServer base. A
 * client is expected to fetch a token first, send it in headers to create a task, then poll that
 * task until it reports FINISHED. The token, task and poll counters and the settings are shared
 * between the test thread and the server thread and are only touched under m_mutex.
 */
#include "tests/support/adapters/signingplatformstub.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/x509.h>

using Json = nlohmann::ordered_json;

namespace {

// Every answer, failures included, goes out as HTTP 200; success or failure is carried by the JSON
// "code".
void reply(httplib::Response& response, const Json& body) {
    response.status = 200;
    response.set_content(body.dump(), "application/json;charset=UTF-8");
}

// Failure bodies carry a null "data".
Json failure(int code, const std::string& message) {
    return Json{{"code", code}, {"message", message}, {"data", nullptr}};
}

} // namespace

// i2d_PUBKEY gives SubjectPublicKeyInfo DER in a buffer that OpenSSL allocates; it is copied
// before being freed.
QString makeBidderPublicKeyB64() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    EVP_PKEY_free(key);
    return QString::fromLatin1(bytes.toBase64());
}

// The default public key is a fresh one, so a finished poll returns a real key unless setLogin
// replaces it. start() comes last, so the server thread only sees a fully built object.
SigningPlatformStub::SigningPlatformStub(const TestCertificates& certificates, int port)
    : StubServer(certificates, port), m_publicKey(makeBidderPublicKeyB64().toStdString()) {
    start();
}

// Stops the server thread before this object's members go away, so no request can reach handle()
// on a half-destroyed object.
SigningPlatformStub::~SigningPlatformStub() {
    stop();
}

void SigningPlatformStub::setCredentials(const QString& appId, const QString& secret) {
    std::lock_guard lock(m_mutex);
    m_appId = appId.toStdString();
    m_secret = secret.toStdString();
}

void SigningPlatformStub::setPollsBeforeLogin(int polls) {
    std::lock_guard lock(m_mutex);
    m_pollsBeforeLogin = polls;
}

void SigningPlatformStub::setLogin(const QString& orgName, const QString& publicKeyB64) {
    std::lock_guard lock(m_mutex);
    m_orgName = orgName.toStdString();
    m_publicKey = publicKeyB64.toStdString();
}

void SigningPlatformStub::setScanMode(const QString& scanMode) {
    std::lock_guard lock(m_mutex);
    m_scanMode = scanMode.toStdString();
}

QString SigningPlatformStub::lastToken() const {
    std::lock_guard lock(m_mutex);
    return QString::fromStdString(m_token);
}

// Returns 0 for a task id that was never created.
int SigningPlatformStub::pollCount(const QString& taskId) const {
    std::lock_guard lock(m_mutex);
    return m_polls.value(taskId);
}

// Requests reach here only when no test override has answered. Example: GET
// "/v3/bid-sign/loginTasks/task-2" matches the prefix test and polls "task-2"; any other method or
// path gets a bodiless 404.
void SigningPlatformStub::handle(const httplib::Request& request, httplib::Response& response) {
    static const std::string taskPath = "/v3/bid-sign/loginTasks";
    if (request.method == "GET" && request.path == "/v1/oauth2/access_token")
        answerToken(request, response);
    else if (request.method == "POST" && request.path == taskPath)
        answerCreateTask(request, response);
    else if (request.method == "GET" && request.path.rfind(taskPath + "/", 0) == 0)
        answerPoll(request.path.substr(taskPath.size() + 1), response);
    else
        response.status = 404;
}

// Must be called with m_mutex held. Before any token has been issued, m_token is empty and every
// request fails.
bool SigningPlatformStub::tokenValid(const httplib::Request& request) const {
    return !m_token.empty() && request.get_header_value("X-Tsign-Open-Token") == m_token &&
           request.get_header_value("X-Tsign-Open-App-Id") == m_appId;
}

// All three query parameters must match; otherwise the reply is a failure and the current token is
// kept.
void SigningPlatformStub::answerToken(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(m_mutex);
    if (request.get_param_value("appId") != m_appId || request.get_param_value("secret") != m_secret ||
        request.get_param_value("grantType") != "client_credentials") {
        reply(response, failure(30000002, "应用标识或密钥错误"));
        return;
    }
    // Each success issues token-1, token-2 and so on, replacing the previous token, which stops
    // being accepted.
    m_token = "token-" + std::to_string(++m_tokens);
    reply(response,
          Json{{"code", 0}, {"message", "成功"}, {"data", {{"token", m_token}, {"expiresIn", "7200"}}}});
}

// A new task starts with zero polls; its URL points to this stub's own port.
void SigningPlatformStub::answerCreateTask(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(m_mutex);
    if (!tokenValid(request)) {
        reply(response, failure(401, "token无效"));
        return;
    }
    const std::string taskId = "task-" + std::to_string(++m_tasks);
    m_polls.insert(QString::fromStdString(taskId), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(port()) + "/login/" + taskId;
    reply(response, Json{{"code", 0},
                         {"message", "成功"},
                         {"data", {{"taskId", taskId}, {"url", url}, {"scanMode", m_scanMode}}}});
}

// An unknown task id gets a failure body, still sent with HTTP 200.
void SigningPlatformStub::answerPoll(const std::string& taskId, httplib::Response& response) {
    std::lock_guard lock(m_mutex);
    const QString id = QString::fromStdString(taskId);
    if (!m_polls.contains(id)) {
        reply(response, failure(404, "登录任务不存在"));
        return;
    }
    // The count goes up before the comparison. With m_pollsBeforeLogin = 1, the first poll answers
    // WAITING and the second FINISHED.
    const int polls = ++m_polls[id];
    const bool loggedIn = polls > m_pollsBeforeLogin;
    Json data{{"taskId", taskId}, {"status", loggedIn ? "FINISHED" : "WAITING"}};
    // While waiting, orgName is an empty string and publicKey is null.
    data["orgName"] = loggedIn ? m_orgName : "";
    data["publicKey"] = loggedIn ? Json(m_publicKey) : Json(nullptr);
    reply(response, Json{{"code", 0}, {"message", "成功"}, {"data", data}});
}
