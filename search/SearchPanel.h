#pragma once
// The search panel: Browse, Web Site Name and User Name modes, the search box that finds as the
// user types, and the four buttons that step through the matches. A search puts the current
// record in its searching mode, which lasts until something else (a press on the record
// navigator) ends it; the panel follows that end.
#include <QObject>
#include <QString>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
class CurrentRecord;
struct FindCriteria;
class Recordset;
class StatusPanels;

class SearchPanel : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QRadioButton* optBrowse;
        QRadioButton* optSiteName;
        QRadioButton* optUserName;
        QLineEdit* txtFindUserName;
        QAbstractButton* cmdBOF;
        QAbstractButton* cmdEOF;
        QAbstractButton* cmdFindNext;
        QAbstractButton* cmdFindPre;
        QGroupBox* Frame1;  // the search options
        QGroupBox* Frame2;  // the search box and its buttons
        QLabel* lbldata1;
        StatusPanels* status;
    };
    SearchPanel(Prompts& prompts, ErrorReporter& errors, const SharedValues& values, CurrentRecord& record,
                const Widgets& widgets);

    void optBrowse_Click();
    void optSiteName_Click();
    void optUserName_Click();
    void txtFindUserName_Change();
    void txtFindUserName_Click();
    void txtFindUserName_GotFocus();
    void cmdBOF_Click();
    void cmdEOF_Click();
    void cmdFindNext_Click();
    void cmdFindPre_Click();

    // The main window's load: not searching, find buttons off, empty box, Browse mode.
    void resetAtLoad();
    // The search ended elsewhere (a press on the record navigator): Browse mode, the panel as
    // when browsing.
    void endSearch();

    // The field's values that start as the typed text does, its wildcards kept: the pattern
    // "text*" on the field, as data (nothing in the text is quoted or parsed).
    static FindCriteria criteria(const QString& field, const QString& text);

    // The status prefix of the last search mode entered.
    QString FindType;

signals:
    // The record navigator and the navigation commands are off while a search option is chosen.
    void navigationEnabled(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The field searched in the selected mode; empty in Browse mode.
    QString searchedField() const;
    void enterSearchMode(const QString& findType, QRadioButton* chosen);
    void enableFindButtons(bool on);
    // The find buttons toward the last match (next, last) or toward the first (previous, first).
    void enableDirection(bool towardEnd, bool on);
    // One find among the matches; a jump goes to the first or last match, a step to the next or
    // previous one.
    void findMatch(void (Recordset::*find)(const FindCriteria&), bool towardEnd, bool jump);
    void setFramesSearching(bool searching);

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    CurrentRecord& record_;
    const Widgets w_;
    bool settingMode_ = false;  // our own change of the record's mode
};

}  // namespace kestrine
