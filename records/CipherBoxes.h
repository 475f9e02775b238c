#pragma once
// The boxes that show and take the login name and password (masked, with a control to reveal
// them), the copy buttons and the select-all-on-focus behaviour of the record's text boxes; the
// copy buttons copy from the current record, and every copy of a login name or password goes
// through the clipboard object.
#include <QObject>
#include <optional>

#include "platform/Clipboard.h"

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QPoint;

namespace kestrine {

class Prompts;
class ErrorReporter;
class CurrentRecord;

class CipherBoxes : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QLineEdit* txtLogEncrypted;  // shown while browsing
        QLineEdit* Text2;
        QLineEdit* txtLogEnter;  // typed while editing
        QLineEdit* Text1;
        QLineEdit* txtWebName;
        QLineEdit* txtTypeSite;
        QLineEdit* txtWebSiteAdd;
        QPlainTextEdit* txtComments;
        QAbstractButton* cmdCopyName;
        QAbstractButton* cmdCopyPass;
        QAbstractButton* cmdCopyWebAdd;
    };
    CipherBoxes(Prompts& prompts, ErrorReporter& errors, Clipboard& clipboard, CurrentRecord& record,
                const Widgets& widgets);

    void txtLogEncrypted_Click();
    void Text2_Click();
    void cmdCopyName_Click();
    void cmdCopyPass_Click();
    void cmdCopyWebAdd_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRevealControl(QLineEdit* box);
    // The kind of secret a box shows or takes; none for the other boxes.
    std::optional<Clipboard::Kind> secretIn(QObject* box) const;
    void copySelection(QLineEdit* box, Clipboard::Kind kind, bool cut);
    void showContextMenu(QLineEdit* box, Clipboard::Kind kind, const QPoint& at);

    Prompts& prompts_;
    ErrorReporter& errors_;
    Clipboard& clipboard_;
    CurrentRecord& record_;
    const Widgets w_;
};

}  // namespace kestrine
