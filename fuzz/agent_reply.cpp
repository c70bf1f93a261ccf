// A reply of the local signing agent, read as the encryption request reads it.
#include "adapters/apperror.h"
#include "signing/agentclient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString sMsg;
    QString envelope;
    try {
        if (ReadAgentReply(body, sMsg, envelope) && envelope.trimmed().isEmpty())
            __builtin_trap(); // success always brings an envelope
    } catch (const AppError&) {
        // no JSON: the caller reports it
    }
    return 0;
}
