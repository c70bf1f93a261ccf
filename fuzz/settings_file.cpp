// A settings file beside the program, in UTF-8 or GB18030, read by every reader of the program's
// settings: labels and the agent's parameters, the signing platform, the colours, the package.
#include "package/packagesettings.h"
#include "signing/webinterparam.h"
#include "store/settings.h"
#include "ui/uicolors.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("Velmorant.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    loadFileSetInfo(path);
    loadWebInterParam(path);
    loadUIColors(path);
    loadPackageSettings(path);
    // A package is never written without protection, nor machine identifiers scrambled without a key.
    if (bidPackagePassword().isEmpty() || machineInfoKey().isEmpty() || scramblerDefaultKey().isEmpty())
        __builtin_trap();
    return 0;
}
