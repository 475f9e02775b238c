#pragma once
// The commands of the main window that subsystems below it call: they reach the window through
// this interface, never through the window's own class.
class QWidget;

namespace kestrine {

class MainWindowShell {
public:
    virtual ~MainWindowShell() = default;
    virtual void mnuexit_Click() = 0;
    virtual void mnuContents_Click() = 0;
    // The right-click explanation of a control, shown in the main window's popup.
    virtual void showContextHelp(QWidget* control) = 0;
};

}  // namespace kestrine
