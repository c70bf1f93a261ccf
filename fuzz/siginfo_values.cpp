// The values appended to the signature information: the envelope cut from the agent's reply, the
// bid file name and the bid section's number and name, each typed by its text (a number, true,
// false, null, an object or an array, else a string) and written into the login reply. Whatever the
// values, the file that results is JSON that reads back with the four members last in "data".
#include "adapters/apperror.h"
#include "adapters/jsontext.h"
#include "signing/agentclient.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const QString bdbh = text(input.ConsumeRandomLengthString(64));
    const QString bdname = text(input.ConsumeRandomLengthString(64));
    const std::string reply = input.ConsumeRemainingBytesAsString();

    // The envelope as the agent client cuts it; a reply it refuses is typed as it stands.
    QString envelope;
    QString sMsg;
    try {
        if (!ReadAgentReply(QByteArray::fromStdString(reply), sMsg, envelope))
            envelope = text(reply);
    } catch (const AppError&) {
        envelope = text(reply);
    }

    static const QByteArray login =
        R"({"code":"0","message":"成功","data":{"orgName":"演示医疗器械有限公司","publicKey":"MIIB","bdbh":"x"}})";
    JsonText info = JsonText::parse(login);
    info.appendDetected(QStringLiteral("data"), QStringLiteral("digitalEnvelopeB64"), envelope);
    info.appendDetected(QStringLiteral("data"), QStringLiteral("bidFileName"), QStringLiteral("投标包.SSK"));
    info.appendDetected(QStringLiteral("data"), QStringLiteral("bdbh"), bdbh);
    info.appendDetected(QStringLiteral("data"), QStringLiteral("bdname"), bdname);

    const QByteArray written = info.toIndentedText().toUtf8();
    const auto parsed = nlohmann::ordered_json::parse(written.begin(), written.end(), nullptr, false);
    require(!parsed.is_discarded() && parsed.contains("data") && parsed["data"].is_object());
    // The parser of the reader keeps the last of two members of one name; the order stays.
    std::vector<std::string> names;
    for (auto it = parsed["data"].begin(); it != parsed["data"].end(); ++it)
        names.push_back(it.key());
    require(names.size() >= 4);
    require(names.back() == "bdname");
    require(parsed["data"]["bidFileName"] == "投标包.SSK");
    return 0;
}
