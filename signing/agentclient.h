#pragma once

#include "store/settings.h"

#include <QByteArray>
#include <QString>

// Client of the local signing agent, which encrypts a file into a digital envelope addressed to a
// public key. The agent is reached on the loopback address only.

// The agent's address: HTTPS on 127.0.0.1, port 7688.
QString agentAddress();

// The request text: three nested levels (request, file parameters, encryption parameters), each
// inner level a JSON string of the level around it; srcFile and dstFile with "/" for every "\".
// The caller sends it in the locale's encoding (toLocal8Bit).
QString AgentRequestText(const KingSoftSet& set, const QString& srcFile, const QString& dstFile,
                         const QString& publicKey);

// Posts the request bytes to the agent. True with a non-empty envelope and an empty sMsg; false
// with the failure text and an empty envelope. A reply that is no JSON, or over its bound, throws
// AppError.
bool EncryptByAgent(const QByteArray& request, QString& sMsg, QString& envelope);

// Reads the bytes of the agent's reply as EncryptByAgent describes: true with the envelope, false
// with the failure text; throws AppError when the bytes are no JSON.
bool ReadAgentReply(const QByteArray& body, QString& sMsg, QString& envelope);

// The envelope cut out of the agent's result text; empty when it holds none.
QString GetDigitalEnvelope(const QString& result);
