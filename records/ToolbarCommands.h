#pragma once
// The toolbar's one click handler, dispatching on the exact key, and the compact and full views.
#include <QString>

class QWidget;

namespace kestrine {

struct AppState;
class CurrentRecord;
class KeyedToolbar;
class MainWindowShell;
class RecordEditing;
class RecordNavigation;
class UserList;

class ToolbarCommands {
public:
    struct Widgets {
        QWidget* window;  // its height is the view size
        KeyedToolbar* toolbar;  // its Min and Max buttons
    };
    ToolbarCommands(AppState& state, CurrentRecord& record, const Widgets& widgets, MainWindowShell& shell,
                    RecordNavigation& navigation, RecordEditing& editing, UserList& users);

    void Toolbar1_ButtonClick(const QString& key);
    void compactView();
    void fullView();

    static constexpr double kCompactHeight = 2760;
    static constexpr double kFullHeight = 5625;

private:
    void enableSizeButtons(bool fullView);
    AppState& state_;
    CurrentRecord& record_;
    const Widgets w_;
    MainWindowShell& shell_;
    RecordNavigation& navigation_;
    RecordEditing& editing_;
    UserList& users_;
};

}  // namespace kestrine
