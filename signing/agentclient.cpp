#include "signing/agentclient.h"

#include "adapters/apperror.h"
#include "adapters/httpclient.h"
#include "adapters/jsontext.h"
#include "signing/signinglog.h"
#include "signing/webinterparam.h"

#include <algorithm>

namespace {

constexpr int kAgentPort = 7688;
// Redirects followed in a row before the request gives up as on a 301 without Location.
constexpr int kMaxRedirects = 5;

const QString kAgentFailed = QStringLiteral("加密出错，请重新加密");
const QString kNoEnvelope = QStringLiteral("加密未获取到数字信封，加密失败，请重新加密");

// A value as a JSON string's content: the request levels nest JSON texts inside JSON strings, so
// a quote or backslash in a value (a project name, say) must not end its string early.
QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString slashed(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

QString agentAddress() {
    return QStringLiteral("https://127.0.0.1:%1/TGCtrlApi").arg(kAgentPort);
}

QString AgentRequestText(const KingSoftSet& set, const QString& srcFile, const QString& dstFile,
                         const QString& publicKey) {
    const QString encParam = QStringLiteral("{  \"version\": ") + set.version +
                             QStringLiteral(",\"receiverList\": [{\"CAType\":\"") + escaped(set.CAType) +
                             QStringLiteral("\",\"providerName\":\"") + escaped(set.providerName) +
                             QStringLiteral("\",\"encPubKeyB64\": \"") + escaped(publicKey) +
                             QStringLiteral("\",\"accountId\":\"\"}]}");
    const QString param = QStringLiteral("{\"srcFile\":\"") + escaped(slashed(srcFile)) +
                          QStringLiteral("\",\"dstFile\":\"") + escaped(slashed(dstFile)) +
                          QStringLiteral("\",\"encParam\":\"") + escaped(encParam) + QStringLiteral("\"}");
    return QStringLiteral("{ \"serverName\": \"{") + escaped(set.serverName) +
           QStringLiteral("}\", \"funcName\": \"") + escaped(set.funcName) +
           QStringLiteral("\", \"param\": \"") + escaped(param) + QStringLiteral("\"}");
}

bool EncryptByAgent(const QByteArray& request, QString& sMsg, QString& envelope) {
    sMsg.clear();
    envelope.clear();
    HttpRequest post;
    post.post = true;
    post.url = agentAddress();
    post.sendBody = true;
    post.body = request;
    post.httpsOnly = true;
    post.extraCaFile = extraCaFilePath();
    // The agent may work long on a large bid: no total time-out, but a long read time-out, and the
    // connect time-out for an agent that accepts and never answers.
    post.connectTimeoutMs = rWebInterParam.ConnectTimeoutMs;
    post.readTimeoutSeconds = std::max(1, rWebInterParam.AgentTimeoutMs / 1000);

    for (int redirects = 0;; ++redirects) {
        const HttpResponse response = httpSend(post);
        signingLog(post.url);
        if (response.replyTooLarge)
            throw AppError(response.errorText); // read like a reply that is no JSON
        if (!response.transferred) {
            signingLog(QStringLiteral("请求失败：") + post.url + QStringLiteral(" ") + response.errorText);
            sMsg = kAgentFailed;
            return false;
        }
        if (response.status == 301) {
            const QString location = response.location();
            const QString target = location.isEmpty() ? QString() : resolveRedirect(post.url, location);
            // The agent's origin (https://127.0.0.1:7688) only: a redirect never leaves the loopback.
            if (target.isEmpty() || !sameOrigin(agentAddress(), target) || redirects >= kMaxRedirects) {
                sMsg = response.socketErrorText();
                return false;
            }
            post.url = target;
            continue;
        }
        if (response.status != 200 && response.status != 401) {
            sMsg = response.socketErrorText();
            return false;
        }
        return ReadAgentReply(response.body, sMsg, envelope);
    }
}

bool ReadAgentReply(const QByteArray& body, QString& sMsg, QString& envelope) {
    sMsg.clear();
    envelope.clear();
    const JsonText reply = JsonText::parse(body);
    signingLog(reply.toIndentedText(kSigningLogLimit));
    const QString result = reply.text(QStringLiteral("result"));
    const QString resultText = result.size() >= 2 ? result.mid(1, result.size() - 2) : QString();
    if (reply.text(QStringLiteral("errorCode")) != QLatin1String("0")) {
        sMsg = kAgentFailed;
        return false;
    }
    const QString found = GetDigitalEnvelope(resultText);
    if (found.trimmed().isEmpty()) {
        sMsg = kNoEnvelope;
        return false;
    }
    envelope = found;
    return true;
}

QString GetDigitalEnvelope(const QString& result) {
    static const QString marker = QStringLiteral("\"digitalEnvelopeB64\":\"");
    const qsizetype at = result.indexOf(marker);
    if (at < 0)
        return {};
    const QString rest = result.mid(at + marker.size());
    const qsizetype cut = rest.indexOf(QStringLiteral("\","));
    return cut < 0 ? rest : rest.left(cut);
}
