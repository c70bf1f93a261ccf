#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

// One HTTP or HTTPS exchange through libcurl: one easy handle per request, no redirect followed
// (callers decide), the server's certificate verified against the system store plus an optional
// extra CA file. No request waits without end: connecting (TCP and TLS handshake) has its time-out,
// a peer that sends nothing for the read time-out ends the request, and a total time-out, where one
// is given, bounds the whole exchange. A header line with a control character is never sent: the
// request fails before any connection.
struct HttpRequest {
    bool post = false;
    QString url;
    QList<QByteArray> headerLines; // "Name: value", added after the client's own
    bool sendBody = false;         // POST only: send body with the content type
    QByteArray body;
    QByteArray contentType = "application/json";
    QString extraCaFile;    // PEM file of further trusted CAs; empty for none
    bool httpsOnly = false; // refuse any scheme but https
    // A reply body longer than this ends the request (replyTooLarge): a peer's reply is read whole.
    qint64 maxReplyBytes = 1024 * 1024;
    int connectTimeoutMs = 10 * 1000;
    int readTimeoutSeconds = 3600;
    int totalTimeoutMs = 0; // 0: none
    // Where the total time-out ends for an exchange of several requests (the redirects it follows):
    // each request ends there at the latest, and running out is reported as the total time-out.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
};

struct HttpResponse {
    bool transferred = false;   // the exchange completed (whatever the status)
    bool replyTooLarge = false; // the reply (header block or body) passed its bound; nothing is kept
    bool timedOut = false;      // a time-out of the request ran out
    int status = 0;
    QList<QByteArray> headerLines; // raw response header lines, status line included
    QByteArray body;
    QString errorText;   // transport failure description; empty after a completed transfer
    int socketError = 0; // the socket's last error number; 0 after a completed transfer

    // "<number>  <description>": the socket's last error as the signing clients report it.
    QString socketErrorText() const;
    // The value of the first header line named Location, trimmed; empty when there is none.
    QString location() const;
};

HttpResponse httpSend(const HttpRequest& request);

// A redirect target taken from a Location value: resolved against the address that was requested.
QString resolveRedirect(const QString& requested, const QString& location);

// Scheme, host and port of an address as the transport reads it (the port filled in from the scheme
// when the address names none); valid is false when the transport would not take the address.
struct UrlOrigin {
    bool valid = false;
    QString scheme;
    QString host;
    int port = 0;
};
UrlOrigin urlOrigin(const QString& url);

// Both addresses are valid and have the same scheme, host (in any letter case) and port.
bool sameOrigin(const QString& first, const QString& second);
