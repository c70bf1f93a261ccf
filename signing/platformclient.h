#pragma once

#include "adapters/jsontext.h"

#include <QByteArray>
#include <QString>

// Client of the remote signing platform: access token, login task and its poll. Every request runs
// on the calling thread and blocks it.

// Login state left by the poll of a login task.
extern QString sPublicKey;
extern QString sOrgName;
extern QString sLoginInfo;

// A query value: UTF-8 bytes; letters, digits and * @ . _ - $ ! ' ( ) kept, a blank as "+",
// every other byte as "%XX" in upper case.
QString encodeQueryValue(const QString& value);

// The token address under the given base address.
QString appTokenAddress(const QString& base);

// One request to the platform. Afterwards code is "0" on success and the reply's code or "-1"
// otherwise; sMsg holds the failure text or is empty; reply and stream hold the parsed reply and
// its bytes.
void RequestData(bool isPost, const QString& url, const QString& body, QString& code, QString& sMsg,
                 JsonText& reply, QByteArray& stream);

// Reads the bytes of a platform reply into code, sMsg and reply as RequestData describes.
void ReadPlatformReply(const QByteArray& stream, QString& code, QString& sMsg, JsonText& reply);

// Transport steps of RequestData; on failure they give the transport failure text. A reply over its
// bound throws AppError, which RequestData reports like a reply that is no JSON.
bool HttpGetData(const QString& url, QByteArray& stream, QString& failure);
bool HttpPostData(const QString& url, const QString& body, QByteArray& stream, QString& failure);

// The access-token exchange; true when a non-empty token is now in rWebInterParam.AppToken.
bool GetAppToken(const QString& base, QString& sMsg);

// One poll of the login task; true when the bidder's public key has arrived.
bool QueryLoginTask(const QString& taskId);
