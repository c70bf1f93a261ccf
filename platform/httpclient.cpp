/*
 * Sends one HTTP or HTTPS request through libcurl into an HttpResponse. httpSend checks the header
 * lines, sets up an easy handle and streams headers and body into a ReplySink, whose callbacks
 * abort the transfer past the size bounds. Redirects are not followed: callers read location() and
 * resolve it with resolveRedirect. After any failure the partial headers and body are cleared.
 */
#include "platform/httpclient.h"

#include <QUrl>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace {

constexpr long kReadTimeoutSeconds = 3600;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// curl_global_init runs once, on the first request, through a function-local static;
// curl_global_cleanup runs at program exit.
void ensureCurl() {
    static CurlGlobal global;
}

// Header lines of a reply beyond this many bytes end the request like a body over its bound.
constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// Where a reply goes while it arrives; past its bound the transfer is aborted.
struct ReplySink {
    HttpResponse* response;
    qint64 maxBodyBytes;
    qint64 headerBytes = 0;
    bool exceeded = false;
};

// Body callback: returning fewer bytes than offered makes libcurl abort with a write error;
// exceeded tells httpSend to report that as a reply too large rather than as a transfer failure.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<ReplySink*>(target);
    const auto n = static_cast<qsizetype>(size * count);
    if (sink->response->body.size() + n > sink->maxBodyBytes) {
        sink->exceeded = true;
        return 0; // aborts the transfer
    }
    sink->response->body.append(data, n);
    return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<ReplySink*>(target);
    sink->headerBytes += static_cast<qint64>(size * count);
    if (sink->headerBytes > kMaxHeaderBytes) {
        sink->exceeded = true;
        return 0;
    }
    QList<QByteArray>* lines = &sink->response->headerLines;
    QByteArray line(data, static_cast<qsizetype>(size * count));
    // Lines arrive with their CRLF; the blank line that ends a block is kept as an empty entry.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // A new status line (after an interim 100 Continue) starts the header block afresh.
    if (line.startsWith("HTTP/"))
        lines->clear();
    lines->append(line);
    return size * count;
}

// Adds the extra CA file to the store that already holds the system's authorities.
CURLcode addExtraCa(CURL*, void* sslContext, void* caFile) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (X509_STORE_load_locations(store, static_cast<const char*>(caFile), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// A line break in a value would end its header line and start one the caller never wrote.
bool hasControlCharacter(const QByteArray& line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab counts as a control character too, so a header value holding one is refused.
        return byte < 0x20 || byte == 0x7F;
    });
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

QString HttpResponse::socketErrorText() const {
    return QString::number(socketError) + QStringLiteral("  ") + errorText;
}

QString HttpResponse::location() const {
    // Takes the first Location line of the last header block, with the name compared
    // case-insensitively: "location:  /a " gives "/a".
    for (const QByteArray& raw : headerLines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed().toUpper() == "LOCATION")
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

QString resolveRedirect(const QString& requested, const QString& location) {
    return QUrl(requested).resolved(QUrl(location)).toString(QUrl::FullyEncoded);
}

HttpResponse httpSend(const HttpRequest& request) {
    ensureCurl();
    HttpResponse response;
    for (const QByteArray& line : request.headerLines)
        if (hasControlCharacter(line)) {
            // Refused before any connection is made; transferred stays false and status 0.
            response.errorText = QStringLiteral("请求头含有控制字符");
            return response;
        }
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        response.errorText = QStringLiteral("curl_easy_init failed");
        return response;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray caFile = request.extraCaFile.toLocal8Bit();
    CURL* h = curl.get();

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Without NOSIGNAL libcurl may use signals for name-lookup time-outs, which does not work with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // The read time-out: a peer that sends nothing for an hour ends the request (the agent may work
    // long on a large bid, so nothing shorter).
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kReadTimeoutSeconds);
    // Restricts the protocols of the request itself; with httpsOnly a plain http URL fails in
    // curl_easy_perform.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.extraCaFile.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &addExtraCa);
        // Only the pointer is handed over, so caFile must outlive curl_easy_perform; it lives to
        // the end of this function.
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, caFile.constData());
    }
    ReplySink sink{&response, request.maxReplyBytes};
    // MAXFILESIZE refuses a reply whose announced Content-Length is over the bound before its body
    // arrives; appendBody catches replies that announce no length.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &appendHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);

    QList<QByteArray> lines;
    if (request.post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // COPYPOSTFIELDS copies the payload, so the local may go out of scope; without sendBody an
        // empty body is posted, and the bare "Content-Type:" stops libcurl adding its default form
        // type.
        const QByteArray payload = request.sendBody ? request.body : QByteArray();
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, payload.constData());
        lines.append(request.sendBody ? "Content-Type: " + request.contentType : QByteArray("Content-Type:"));
        lines.append("Expect:"); // no 100-continue round trip
    }
    for (const QByteArray& line : request.headerLines) {
        // curl drops "Name:" without a value; "Name;" sends the header with an empty value.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.mid(colon + 1).trimmed().isEmpty())
            lines.append(line.left(colon) + ';');
        else
            lines.append(line);
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const QByteArray& line : lines)
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode result = curl_easy_perform(h);
    // Checked before the result code, since an abort from a callback otherwise shows up as a plain
    // write error.
    if (sink.exceeded || result == CURLE_FILESIZE_EXCEEDED) {
        response.replyTooLarge = true;
        response.errorText = QStringLiteral("应答超过%1字节").arg(request.maxReplyBytes);
        response.headerLines.clear();
        response.body.clear();
        return response;
    }
    if (result != CURLE_OK) {
        long osErrno = 0;
        // The system error number libcurl recorded for the failed connection, 0 when there was
        // none.
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        response.socketError = static_cast<int>(osErrno);
        response.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        response.headerLines.clear();
        response.body.clear();
        return response;
    }
    // Any status, 4xx and 5xx included, counts as transferred; judging the status is left to the
    // caller.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.transferred = true;
    response.status = static_cast<int>(status);
    return response;
}
