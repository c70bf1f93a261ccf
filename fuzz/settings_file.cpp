// A settings file beside the program, in UTF-8 or GB18030, read by every reader of the program's
// settings: labels and the agent's parameters, the signing platform, the colours, the package. The
// bytes are read once, in memory, as the file would be: each input costs only the parsing.
#include "adapters/inifile.h"
#include "package/packagesettings.h"
#include "signing/webinterparam.h"
#include "store/settings.h"
#include "ui/uicolors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const IniFile ini = IniFile::fromBytes(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    loadFileSetInfo(ini);
    loadWebInterParam(ini);
    loadUIColors(ini);
    loadPackageSettings(ini);
    // A package is never written without protection, nor machine identifiers scrambled without a key;
    // no signing request waits without end.
    if (bidPackagePassword().isEmpty() || machineInfoKey().isEmpty() || scramblerDefaultKey().isEmpty() ||
        rWebInterParam.ConnectTimeoutMs <= 0 || rWebInterParam.RequestTimeoutMs <= 0 ||
        rWebInterParam.AgentTimeoutMs <= 0)
        __builtin_trap();
    return 0;
}
