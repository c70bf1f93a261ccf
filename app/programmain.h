#pragma once

// The whole program's life: single instance, settings, data module, splash, project list, main window.
int ProgramMain(int argc, char** argv);

class Application;
// Everything after the application object exists; returns when the program ends.
int runProgram(Application& app);

// Settings that must hold before the application object exists (text encoding of file names).
void prepareProcess();
// Fonts: the design font "微软雅黑" maps to the installed CJK font.
void installFontSubstitutes();
