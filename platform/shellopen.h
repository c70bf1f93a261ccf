#pragma once

#include <QString>

// Stand-ins for the shell's "Open": a document opens in its associated program, a program starts
// detached. Neither waits; failures are not reported.
namespace Shell {
bool openDocument(const QString& path);
bool startProgram(const QString& path);
} // namespace Shell
