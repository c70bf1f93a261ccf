/*
 * Sends requests to the remote signing platform and reads its JSON replies. RequestData picks
 * HttpGetData or HttpPostData, turns any throw into failure text, and only then hands the bytes to
 * ReadPlatformReply, which sets code and sMsg. GetAppToken stores the token in
 * rWebInterParam.AppToken, which platformHeaderLines then sends with the login-task requests, so
 * the token exchange comes before them. QueryLoginTask leaves the bidder's login in sPublicKey,
 * sOrgName and sLoginInfo for EncryptBidFile to read.
 */
#include "signing/platformclient.h"

#include "adapters/apperror.h"
#include "adapters/httpclient.h"
#include "signing/signinglog.h"
#include "signing/webinterparam.h"

// QueryLoginTask sets these; sLoginInfo holds the whole reply as indented JSON, which
// EncryptBidFile parses again.
QString sPublicKey;
QString sOrgName;
QString sLoginInfo;

namespace {

// Redirects followed in a row before a POST gives up as on a 301 without Location.
constexpr int kMaxRedirects = 5;

// The app id and the held token go on every call; only when get is true is the JSON content type
// added.
QList<QByteArray> platformHeaderLines(bool get) {
    QList<QByteArray> lines{"X-Tsign-Open-App-Id: " + rWebInterParam.AuthID.toUtf8(),
                            "X-Tsign-Open-Token: " + rWebInterParam.AppToken.toUtf8()};
    if (get)
        lines.append("Content-Type: application/json");
    return lines;
}

// A platform request: small replies, so it has a total time-out besides the connect time-out. The
// total bounds the whole exchange from here, the redirects it follows included.
HttpRequest platformRequest(const QString& url) {
    HttpRequest request;
    request.url = url;
    request.extraCaFile = extraCaFilePath();
    request.connectTimeoutMs = rWebInterParam.ConnectTimeoutMs;
    request.totalTimeoutMs = rWebInterParam.RequestTimeoutMs;
    // The deadline starts here, once. HttpPostData keeps this one request object across redirects
    // and changes only its address, so every hop draws on the same budget.
    request.deadline = QDeadlineTimer(request.totalTimeoutMs);
    return request;
}

void logTransportFailure(const QString& url, const HttpResponse& response) {
    signingLog(QStringLiteral("请求失败：") + redactedAddress(url) + QStringLiteral(" ") +
               response.errorText);
}

// Bytes of 0x80 and above arrive as negative chars and match no range or listed character, so they
// are percent-encoded.
bool isKeptInQuery(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("*@._-$!'()").contains(c);
}

} // namespace

QString encodeQueryValue(const QString& value) {
    static const char hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char c : value.toUtf8()) {
        // Unsigned, so byte >> 4 stays within 0 to 15. For example "é" is UTF-8 C3 A9 and becomes
        // "%C3%A9", and "a b" becomes "a+b".
        const auto byte = static_cast<unsigned char>(c);
        if (isKeptInQuery(c))
            encoded += QLatin1Char(c);
        else if (c == ' ')
            encoded += QLatin1Char('+');
        else
            encoded += QLatin1Char('%') + QLatin1Char(hex[byte >> 4]) + QLatin1Char(hex[byte & 0x0F]);
    }
    return encoded;
}

QString appTokenAddress(const QString& base) {
    return base + QStringLiteral("v1/oauth2/access_token?appId=") + encodeQueryValue(rWebInterParam.AuthID) +
           QStringLiteral("&secret=") + encodeQueryValue(rWebInterParam.AuthSecret) +
           QStringLiteral("&grantType=client_credentials");
}

bool HttpGetData(const QString& url, QByteArray& stream, QString& failure) {
    HttpRequest request = platformRequest(url);
    // Without a held token no platform headers go out, so the token request made after AppToken
    // has been cleared carries neither the app id nor the token.
    if (!rWebInterParam.AppToken.isEmpty())
        request.headerLines = platformHeaderLines(true);
    signingLog(redactedAddress(url));
    const HttpResponse response = httpSend(request);
    if (response.replyTooLarge)
        throw AppError(response.errorText); // read like a reply that is no JSON
    if (!response.transferred) {
        logTransportFailure(url, response);
        failure = response.errorText;
        return false;
    }
    stream = response.body;
    return true;
}

bool HttpPostData(const QString& url, const QString& body, QByteArray& stream, QString& failure) {
    HttpRequest request = platformRequest(url);
    request.post = true;
    request.headerLines = platformHeaderLines(false);
    request.sendBody = !body.trimmed().isEmpty();
    request.body = body.toUtf8();

    // The limit is checked before a redirect is followed, so at most kMaxRedirects hops are taken:
    // with 5, a 301 received when redirects is 5 fails.
    for (int redirects = 0;; ++redirects) {
        const HttpResponse response = httpSend(request);
        if (response.replyTooLarge)
            throw AppError(response.errorText); // read like a reply that is no JSON
        if (!response.transferred) {
            logTransportFailure(request.url, response);
            failure = response.socketErrorText();
            return false;
        }
        if (response.status == 301) {
            // A redirect may move within the platform's origin only (scheme, host and port): the
            // request carries the app id and the token.
            const QString location = response.location();
            const QString target = location.isEmpty() ? QString() : resolveRedirect(request.url, location);
            // The origin is checked against the first address, not the latest hop, so a chain of
            // redirects cannot drift to another host step by step.
            if (target.isEmpty() || !sameOrigin(url, target) || redirects >= kMaxRedirects) {
                failure = response.socketErrorText();
                return false;
            }
            request.url = target;
            continue;
        }
        // A 401 body counts as transferred, so ReadPlatformReply reports the platform's own code
        // and message.
        if (response.status == 200 || response.status == 401) {
            stream = response.body;
            return true;
        }
        failure = response.socketErrorText();
        return false;
    }
}

void ReadPlatformReply(const QByteArray& stream, QString& code, QString& sMsg, JsonText& reply) {
    // The outputs are reset first, so a reply that cannot be parsed leaves code "-1" and an empty
    // reply.
    code = QStringLiteral("-1");
    sMsg.clear();
    reply = JsonText();
    try {
        reply = JsonText::parse(stream);
        // The token reply carries the access token, which stays out of the log.
        signingLog(reply.redacted(QStringLiteral("data.token")).toIndentedText(kSigningLogLimit));
        if (reply.text(QStringLiteral("code")) == QLatin1String("0")) {
            code = QStringLiteral("0");
            return;
        }
        const QString message = reply.text(QStringLiteral("message"));
        // Without a message the code stays "-1". sMsg is set in parentheses either way, giving
        // "()" for an empty message.
        if (!message.trimmed().isEmpty())
            code = reply.text(QStringLiteral("code"));
        sMsg = QLatin1Char('(') + message + QLatin1Char(')');
    } catch (const AppError& e) {
        sMsg = QStringLiteral("请求数据失败,") + e.message();
    } catch (const std::exception& e) {
        sMsg = QStringLiteral("请求数据失败,") + QString::fromUtf8(e.what());
    }
}

void RequestData(bool isPost, const QString& url, const QString& body, QString& code, QString& sMsg,
                 JsonText& reply, QByteArray& stream) {
    code = QStringLiteral("-1");
    sMsg.clear();
    stream.clear();
    reply = JsonText();
    try {
        QString failure;
        const bool transferred =
            isPost ? HttpPostData(url, body, stream, failure) : HttpGetData(url, stream, failure);
        if (!transferred) {
            sMsg = failure;
            return;
        }
    } catch (const AppError& e) {
        sMsg = QStringLiteral("请求数据失败,") + e.message();
        return;
    } catch (const std::exception& e) {
        sMsg = QStringLiteral("请求数据失败,") + QString::fromUtf8(e.what());
        return;
    }
    ReadPlatformReply(stream, code, sMsg, reply);
}

bool GetAppToken(const QString& base, QString& sMsg) {
    sMsg.clear();
    QString code;
    JsonText reply;
    QByteArray stream;
    RequestData(false, appTokenAddress(base), QString(), code, sMsg, reply, stream);
    if (code != QLatin1String("0"))
        return false;
    // An empty token is stored too, so later GET requests send no platform headers.
    rWebInterParam.AppToken = reply.text(QStringLiteral("data.token")).trimmed();
    if (rWebInterParam.AppToken.isEmpty()) {
        sMsg = QStringLiteral("获取远程AppToken失败.");
        return false;
    }
    return true;
}

bool QueryLoginTask(const QString& taskId) {
    // These are cleared on every poll, so a failed poll leaves no key from an earlier one.
    // sLoginInfo is not cleared and keeps the last reply that gave a key.
    sOrgName.clear();
    sPublicKey.clear();
    QString code;
    QString sMsg;
    JsonText reply;
    QByteArray stream;
    RequestData(false,
                platformBaseAddress(rWebInterParam.WebSite) + QStringLiteral("v3/bid-sign/loginTasks/") +
                    taskId,
                QString(), code, sMsg, reply, stream);
    if (code != QLatin1String("0"))
        return false;
    sOrgName = reply.text(QStringLiteral("data.orgName")).trimmed();
    const QString key = reply.text(QStringLiteral("data.publicKey")).trimmed();
    // A key read as the text null means the bidder has not logged in yet: the poll returns false,
    // although sOrgName may already be set.
    if (key == QLatin1String("null"))
        return false;
    sPublicKey = key;
    sLoginInfo = reply.toIndentedText();
    return true;
}
