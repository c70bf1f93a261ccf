// Writes the demo installation's sample tender package with the same builder the tests use.
// Usage: write_sample_package <path of the .tFile>

#include "tests/support/platform/tenderpackage.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv); // fonts for the sample documents
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_sample_package <file.tFile>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        TenderPackage::sample().write(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "write_sample_package: %s\n", e.what());
        return 1;
    }
    return 0;
}
