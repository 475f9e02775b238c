#pragma once
// The record binding of the main window: shows the current record in the boxes and hands what
// is typed (or put into a box on the user's behalf) back to it. A box that cannot take the whole
// value shows what it can; the record keeps the value whole.
#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace kestrine {

class ErrorReporter;
class CurrentRecord;
class DataControl;

class RecordBoxes : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QLineEdit* txtUserName;
        QLineEdit* txtWebName;
        QLineEdit* txtLoginName;  // stored, enciphered
        QLineEdit* txtPassword;
        QLineEdit* txtWebSiteAdd;
        QLineEdit* txtTypeSite;
        QPlainTextEdit* txtComments;
        QLineEdit* txtLogEncrypted;  // the login name and password shown while browsing
        QLineEdit* Text2;
        QComboBox* cmbUsers;  // the user name, login name and password entered while editing
        QLineEdit* txtLogEnter;
        QLineEdit* Text1;
    };
    // Follows every recordset the navigator opens.
    RecordBoxes(ErrorReporter& errors, CurrentRecord& record, DataControl& navigator, const Widgets& widgets);
    ~RecordBoxes() override;

private:
    // The box that shows and takes `field` now; none for a field shown only.
    QWidget* takingBox(int field) const;
    void fillAll();
    void fillEntry(bool fromRecord);
    void show(QWidget* box, const QString& text);
    void typed(int field, QWidget* box);

    ErrorReporter& errors_;
    CurrentRecord& record_;
    DataControl& navigator_;
    const Widgets w_;
    bool filling_ = false;
    bool forwarding_ = false;
};

}  // namespace kestrine
