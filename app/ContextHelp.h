#pragma once
// The right-click explanations of the program's controls: looks up a control's title and text
// and shows them in a fresh popup, following the program's always-on-top protocol.
class QWidget;

namespace kestrine {

class MainWindowStacking;

class ContextHelp {
public:
    explicit ContextHelp(MainWindowStacking& stacking);

    // The context-help request of a control: its window leaves the always-on-top band, the popup
    // shows the control's title and text, and this returns once the popup is closed. A control
    // without an explanation shows nothing.
    void request(QWidget* control);

private:
    MainWindowStacking& stacking_;
};

}  // namespace kestrine
