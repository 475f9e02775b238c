#pragma once
// The toolbar's one click handler, dispatching on the exact key, and the compact and full views.
#include <QString>
#include <QtGlobal>

class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
class CRegSettings;
class CurrentRecord;
class KeyedToolbar;
class MainWindowShell;
class RecordEditing;
class RecordNavigation;
class UserListWindow;

class ToolbarCommands {
public:
    struct Widgets {
        QWidget* window;  // its height is the view size
        KeyedToolbar* toolbar;  // its Min and Max buttons
    };
    ToolbarCommands(Prompts& prompts, ErrorReporter& errors, const CRegSettings& settings,
                    CurrentRecord& record, const Widgets& widgets, MainWindowShell& shell,
                    RecordNavigation& navigation, RecordEditing& editing, UserListWindow& users);

    void Toolbar1_ButtonClick(const QString& key);
    void compactView();
    void fullView();

    // The view the window shows: 1 compact, 2 full. It starts as the settings keep it (WinSize)
    // and is written back there at exit.
    qint16 viewSize() const { return viewSize_; }
    // WinSize as stored: 2 when it is missing, 0 when it is no number.
    static qint16 storedViewSize(const CRegSettings& settings);

    static constexpr double kCompactHeight = 2760;
    static constexpr double kFullHeight = 5625;

private:
    void enableSizeButtons(bool fullView);
    Prompts& prompts_;
    ErrorReporter& errors_;
    CurrentRecord& record_;
    const Widgets w_;
    MainWindowShell& shell_;
    RecordNavigation& navigation_;
    RecordEditing& editing_;
    UserListWindow& users_;
    qint16 viewSize_;
};

}  // namespace kestrine
