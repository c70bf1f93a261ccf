#pragma once

#include "tests/support/store/programfixture.h"

#include <QSize>
#include <QString>
#include <memory>

class TfrmMain;

// A program folder with the seal installed (so the viewer probe reports nothing) and the named
// project open; the main window is shown over it once the test has written what it needs.
class MainWindowFixture : public ProgramFixture {
public:
    explicit MainWindowFixture(const QString& project);
    ~MainWindowFixture();

    // Shows a new main window (freeing the one before) and returns once its three viewers reported
    // their add-ins, which they do from the event loop; the window gets `size` first when valid.
    TfrmMain* showWindow(QSize size = {}) { return show(false, size); }
    // The same as after opening a project: the window loads the project's data as it shows.
    TfrmMain* showWindowOnOpenedProject(QSize size = {}) { return show(true, size); }
    TfrmMain* window() const { return m_window.get(); }
    void closeWindow();

private:
    TfrmMain* show(bool projectOpened, QSize size);

    std::unique_ptr<TfrmMain> m_window;
};
