#pragma once
// The Database menu's history items: Undo Last Change and Redo Change (the undo stack of the
// run), Record History... and Deleted Records... (their windows), and the notice, once for each
// file opened, that a file's history could not be read.
#include <QObject>
#include <QSet>
#include <QString>

#include "history/UndoStack.h"

class QAction;
class QMenu;
class QWidget;

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
struct CipherKeys;
class MainWindowStacking;
class CurrentRecord;
class DataControl;
class RecordNavigation;
class StatusPanels;

class HistoryMenu : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QWidget* window;  // owns the history windows
        DataControl* Data1;  // its recordset takes every step, and shows the record after it
        QMenu* mnuDatabase;  // the items go at its end
        StatusPanels* status;  // panel 1 says what was undone or redone
    };
    HistoryMenu(Prompts& prompts, ErrorReporter& errors, const SharedValues& values, const CipherKeys& keys,
                MainWindowStacking& stacking, const Widgets& widgets, CurrentRecord& record,
                RecordNavigation& navigation);
    ~HistoryMenu() override;

    void mnuUndo_Click();
    void mnuRedo_Click();
    void mnuRecordHistory_Click();
    void mnuDeletedRecords_Click();

    const UndoStack& undoStack() const { return stack_; }

    // The notice of a file whose history cannot be read.
    static QString historyUnreadableText();

private:
    void step(bool undoing);
    void showAfter(const UndoStack::Step& step);
    void fileOpened();
    void updateItems();
    void warn(const QString& text);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    const CipherKeys& keys_;
    MainWindowStacking& stacking_;
    Widgets w_;
    CurrentRecord& record_;
    RecordNavigation& navigation_;
    UndoStack stack_;
    QAction* mnuUndo_ = nullptr;
    QAction* mnuRedo_ = nullptr;
    QAction* mnuRecordHistory_ = nullptr;
    QAction* mnuDeletedRecords_ = nullptr;
    QString file_;  // the file the undo stack belongs to
    QSet<QString> told_;  // the files whose unreadable history the user has been told of
};

}  // namespace kestrine
