// A reply of the signing platform, read as the token, login-task and poll requests read it.
#include "signing/platformclient.h"

#include <cstddef>
#include <cstdint>
#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray stream(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString code;
    QString sMsg;
    JsonText reply;
    ReadPlatformReply(stream, code, sMsg, reply);
    for (const char* path :
         {"data.token", "data.url", "data.taskId", "data.scanMode", "data.orgName", "data.publicKey"})
        std::ignore = reply.text(QString::fromLatin1(path));
    std::ignore = reply.toIndentedText();
    return 0;
}
