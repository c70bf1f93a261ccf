/*
 * Runs one HTTP exchange through a libcurl easy handle and compares addresses by origin. httpSend
 * rejects header lines with control characters before any handle exists. It then sets time-outs,
 * TLS checks, size bounds and headers, and performs the request. The reply is collected through
 * appendHeader and appendBody into a ReplySink, and either callback can abort the transfer. The
 * outcome is sorted in a fixed order: reply too large, transport failure, then completed transfer
 * with a status. urlOrigin and sameOrigin read addresses with libcurl's URL parser, and sameOrigin
 * also checks Qt's reading. Global curl set-up happens once, on first use.
 */
#include "adapters/httpclient.h"

#include <QUrl>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

void ensureCurl() {
    // A function-local static, so curl_global_init runs once, on the first call from httpSend or
    // urlOrigin, and the clean-up runs at program exit.
    static CurlGlobal global;
}

// Header lines of a reply beyond this many bytes end the request like a body over its bound.
constexpr qint64 kMaxHeaderBytes = 64 * 1024;

// Where a reply goes while it arrives; past its bound the transfer is aborted.
struct ReplySink {
    HttpResponse* response;
    qint64 maxBodyBytes;
    // Counts every header byte across all header blocks, including interim ones that appendHeader
    // later clears, so the bound covers the whole header traffic.
    qint64 headerBytes = 0;
    bool bodyExceeded = false;
    bool headerExceeded = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<ReplySink*>(target);
    const auto n = static_cast<qsizetype>(size * count);
    // Checked before appending, so the body never grows past maxBodyBytes; returning a count other
    // than size*count makes curl stop the transfer with an error, which httpSend recognises
    // through bodyExceeded.
    if (sink->response->body.size() + n > sink->maxBodyBytes) {
        sink->bodyExceeded = true;
        return 0; // aborts the transfer
    }
    sink->response->body.append(data, n);
    return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<ReplySink*>(target);
    sink->headerBytes += static_cast<qint64>(size * count);
    if (sink->headerBytes > kMaxHeaderBytes) {
        sink->headerExceeded = true;
        return 0;
    }
    QList<QByteArray>* lines = &sink->response->headerLines;
    QByteArray line(data, static_cast<qsizetype>(size * count));
    // Each call carries one header line with its CRLF; both characters are stripped so stored
    // lines hold only the text.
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
    // Tab, CR, LF and every other byte below 0x20, and DEL, are refused; bytes of 0x80 and above,
    // as in UTF-8 text, pass.
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Seconds for a message: whole seconds without decimals.
QString secondsText(int milliseconds) {
    // At most six significant digits: 10000 ms gives "10", 1500 ms gives "1.5".
    return QString::number(milliseconds / 1000.0, 'g', 6);
}

QString totalTimeoutText(const HttpRequest& request) {
    return QStringLiteral("请求超时（%1秒内未完成）").arg(secondsText(request.totalTimeoutMs));
}

// A time-out in the words of the phase it ended: before the connection (TLS included) stood, unless
// the total time-out left less than the connect time-out, or after. totalMs is what this request had.
QString timeoutText(CURL* h, const HttpRequest& request, qint64 totalMs) {
    curl_off_t connected = 0;
    const bool https = request.url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    // For https the TLS handshake's completion time is read, for http the TCP connect time; zero
    // means that phase never finished.
    curl_easy_getinfo(h, https ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &connected);
    // Example: total 5000 ms and connect 10000 ms means the total time-out fires first, so the
    // total wording is used even when no connection was made.
    const bool totalFirst = totalMs > 0 && totalMs < request.connectTimeoutMs;
    if (connected == 0 && !totalFirst)
        return QStringLiteral("连接超时（%1秒内未能建立连接）").arg(secondsText(request.connectTimeoutMs));
    if (totalMs > 0)
        return totalTimeoutText(request);
    // No total bound was set, so the low-speed check, readTimeoutSeconds without a byte, must have
    // ended the request.
    return QStringLiteral("请求超时（%1秒内未收到数据）").arg(request.readTimeoutSeconds);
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
    for (const QByteArray& raw : headerLines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // The name before the first colon is compared in upper case; the status line has no colon
        // and is skipped.
        if (line.left(colon).trimmed().toUpper() == "LOCATION")
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

QString resolveRedirect(const QString& requested, const QString& location) {
    // A relative Location such as "/next" takes its scheme, host and port from the requested
    // address.
    return QUrl(requested).resolved(QUrl(location)).toString(QUrl::FullyEncoded);
}

HttpResponse httpSend(const HttpRequest& request) {
    ensureCurl();
    HttpResponse response;
    for (const QByteArray& line : request.headerLines)
        if (hasControlCharacter(line)) {
            response.errorText = QStringLiteral("请求头含有控制字符");
            return response;
        }
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        response.errorText = QStringLiteral("curl_easy_init failed");
        return response;
    }
    // curl writes its detailed failure message here; the buffer must outlive curl_easy_perform.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    // Kept alive to the end of the function because CURLOPT_SSL_CTX_DATA hands this pointer to
    // addExtraCa during the handshake.
    const QByteArray caFile = request.extraCaFile.toLocal8Bit();
    CURL* h = curl.get();

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Stops curl from using signals for its time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A 3xx reply is returned as a completed transfer; callers use location() and resolveRedirect.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Connecting includes the TLS handshake: a peer that accepts and stays silent ends here. The read
    // time-out ends a peer that sends nothing for that long; the total time-out also ends a peer that
    // drips its reply.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, request.connectTimeoutMs)));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A transfer slower than 1 byte per second for readTimeoutSeconds seconds ends with a
    // time-out; max(1, …) keeps a zero or negative setting from reaching curl.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, request.readTimeoutSeconds)));
    qint64 totalMs = request.totalTimeoutMs;
    if (!request.deadline.isForever()) {
        const qint64 left = request.deadline.remainingTime();
        if (left <= 0) {
            response.timedOut = true;
            response.errorText = totalTimeoutText(request);
            return response;
        }
        // Example: totalTimeoutMs 30000 with 12000 ms left on the deadline gives 12000;
        // totalTimeoutMs 0 with 12000 left also gives 12000.
        totalMs = totalMs > 0 ? std::min(totalMs, left) : left;
    }
    if (totalMs > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(totalMs));
    // Any other scheme, such as file or ftp, is refused by curl before it connects.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, request.httpsOnly ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl check that the certificate names the requested host.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.extraCaFile.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &addExtraCa);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, caFile.constData());
    }
    ReplySink sink{&response, request.maxReplyBytes};
    // Lets curl refuse a reply whose announced length is already too large; appendBody catches
    // bodies whose length is not announced.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &appendHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &sink);

    QList<QByteArray> lines;
    if (request.post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // Without sendBody the POST goes out empty, and the bare "Content-Type:" line removes
        // curl's own content-type header.
        const QByteArray payload = request.sendBody ? request.body : QByteArray();
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
        // COPYPOSTFIELDS makes curl keep its own copy, so payload may go out of scope when this
        // block ends.
        curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, payload.constData());
        lines.append(request.sendBody ? "Content-Type: " + request.contentType : QByteArray("Content-Type:"));
        lines.append("Expect:"); // no 100-continue round trip
    }
    for (const QByteArray& line : request.headerLines) {
        // curl drops "Name:" without a value; "Name;" sends the header with an empty value.
        const qsizetype colon = line.indexOf(':');
        // Example: "X-Token:   " is sent as "X-Token;", which curl turns into a header with an
        // empty value; a line with no colon, or one starting with a colon, passes unchanged.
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
    // Checked before the result code, because an aborted callback also yields a failure code,
    // which would otherwise read as a plain transport error.
    if (sink.headerExceeded || sink.bodyExceeded || result == CURLE_FILESIZE_EXCEEDED) {
        response.replyTooLarge = true;
        response.errorText = sink.headerExceeded
                                 ? QStringLiteral("应答头超过%1字节").arg(kMaxHeaderBytes)
                                 : QStringLiteral("应答超过%1字节").arg(request.maxReplyBytes);
        // Partial headers and body are dropped, so a caller never sees part of a reply.
        response.headerLines.clear();
        response.body.clear();
        return response;
    }
    if (result != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
        response.socketError = static_cast<int>(osErrno);
        response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
        response.errorText =
            response.timedOut ? timeoutText(h, request, totalMs)
                              : QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        response.headerLines.clear();
        response.body.clear();
        return response;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // Set for any status, so 3xx, 4xx and 5xx replies all count as completed transfers.
    response.transferred = true;
    response.status = static_cast<int>(status);
    return response;
}

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

QString urlPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    // A part that is absent or cannot be read gives an empty string; text that curl allocated is
    // released with curl_free.
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
        return {};
    const QString value = QString::fromUtf8(text);
    curl_free(text);
    return value;
}

int defaultPort(const QString& scheme) {
    // Other schemes give -1, so their port stays unset unless the address names one.
    return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
}

bool sameOriginOf(const UrlOrigin& a, const UrlOrigin& b) {
    return a.valid && b.valid && a.scheme == b.scheme && a.port == b.port &&
           a.host.compare(b.host, Qt::CaseInsensitive) == 0;
}

// The origin as Qt reads the address; a check compares both readings, so an address that the two
// read differently never passes.
UrlOrigin qtOrigin(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    UrlOrigin origin;
    origin.scheme = url.scheme().toLower();
    origin.host = url.host(QUrl::FullyEncoded);
    origin.port = url.port(defaultPort(origin.scheme));
    origin.valid = url.isValid() && !origin.host.isEmpty() && origin.port > 0;
    return origin;
}

} // namespace

UrlOrigin urlOrigin(const QString& address) {
    UrlOrigin origin;
    ensureCurl();
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    const QByteArray bytes = address.toUtf8();
    // An address with a NUL byte is refused, since curl takes a C string and would read only the
    // part before it.
    if (!url || bytes.contains('\0') ||
        curl_url_set(url.get(), CURLUPART_URL, bytes.constData(), 0) != CURLUE_OK)
        return origin;
    origin.scheme = urlPart(url.get(), CURLUPART_SCHEME).toLower();
    origin.host = urlPart(url.get(), CURLUPART_HOST);
    // curl returns an IPv6 host inside brackets; they are stripped so host holds the bare address.
    if (origin.host.startsWith(QLatin1Char('[')) && origin.host.endsWith(QLatin1Char(']')))
        origin.host = origin.host.mid(1, origin.host.size() - 2);
    bool numeric = false;
    // CURLU_DEFAULT_PORT fills in 443 or 80 from the scheme when the address names no port; a
    // non-numeric result leaves valid false.
    origin.port = urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).toInt(&numeric);
    origin.valid = numeric && origin.port > 0 && !origin.scheme.isEmpty() && !origin.host.isEmpty();
    return origin;
}

bool sameOrigin(const QString& first, const QString& second) {
    // Both parsers must agree that the origins match; an address that either one reads to a
    // different host, port or scheme fails.
    return sameOriginOf(urlOrigin(first), urlOrigin(second)) &&
           sameOriginOf(qtOrigin(first), qtOrigin(second));
}
