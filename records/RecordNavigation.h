#pragma once
// Moving the current record with the four navigation commands, the record navigator's mouse
// press, and the record count in status panel 1.
#include <QList>
#include <Qt>
#include <functional>

class QAction;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
class CurrentRecord;
class KeyedToolbar;
class MainWindowShell;
class Recordset;
class StatusPanels;

class RecordNavigation {
public:
    struct Widgets {
        QWidget* navigator;  // the record navigator, explained by its right press
        KeyedToolbar* toolbar;  // its BOF, Previous, Next and EOF buttons
        QAction* mnuBOF;
        QAction* mnuPreviousRecord;
        QAction* mnuNextRecord;
        QAction* mnuEOF;
        StatusPanels* status;
    };
    RecordNavigation(Prompts& prompts, ErrorReporter& errors, CurrentRecord& record, const Widgets& widgets,
                     MainWindowShell& shell);

    void mnuBOF_Click();
    void mnuPreviousRecord_Click();
    void mnuNextRecord_Click();
    void mnuEOF_Click();
    void Data1_MouseDown(Qt::MouseButton button);

    // The moves themselves; the toolbar runs them without touching the menu items.
    enum class Switches { MenuAndToolbar, ToolbarOnly };
    void moveFirst(Switches switches);
    void movePrevious(Switches switches);
    void moveNext(Switches switches);
    void moveLast(Switches switches);

    // "Number of records:  " and the count, read before a move.
    void showRecordCount();
    // A move chosen from the menu or the toolbar: the count shown, then `move`; none while
    // editing holds the record.
    void countedMove(const std::function<void()>& move);

    // The bound recordset; throws the engine's "object required" error while unbound.
    Recordset& recordset() const;

    // Enabled states of the commands of each direction.
    void enableFirstAndPrevious(bool on, Switches switches);
    void enableNextAndLast(bool on, Switches switches);
    void enableAll(bool on);

    // While a record is being added or edited nothing moves the record set: the navigation
    // commands are switched off (and their keys do nothing) until the edit ends, when they get
    // back the states they had.
    void holdWhileEditing();
    void releaseAfterEditing();
    bool held() const { return held_; }

private:
    void step(bool towardEnd, Switches switches);

    QList<QAction*> commands() const;

    Prompts& prompts_;
    ErrorReporter& errors_;
    const Widgets w_;
    CurrentRecord& record_;
    MainWindowShell& shell_;
    bool held_ = false;
    QList<bool> enabledBeforeHold_;
};

}  // namespace kestrine
