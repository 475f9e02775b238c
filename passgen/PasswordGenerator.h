#pragma once
// The generator on the main window: the "Generate Password" button, the type and length menus,
// auto-generation for new records and the status panels that show the choice.
#include <QObject>
#include <QString>
#include <memory>

#include "passgen/PasswordLogic.h"
#include "records/PasswordFiller.h"

class QAbstractButton;
class QAction;
class QLineEdit;

namespace kestrine {

class ErrorReporter;
class CRegSettings;
class CurrentRecord;
class Clipboard;
class StatusPanels;

class PasswordGenerator : public QObject, public PasswordFiller {
    Q_OBJECT
public:
    // The choices as the settings keep them at start-up: each type and length item a Boolean
    // text, applied to its check mark only when it converts; and whether new records get one.
    struct Choices {
        QString LetterPass, NumberPass, BothPass;
        QString SixCharacters, FourCharacters, TenCharacters, TwelveCharacters;
        bool AutoGenerate = false;
    };
    // Reads them; a value that does not convert is skipped.
    static Choices readChoices(const CRegSettings& settings);

    struct Widgets {
        QAbstractButton* cmdRequestPass;
        QAction* mnuAllLetters;
        QAction* mnuAllNumbers;
        QAction* mnuBothLettNum;
        QAction* mnuCharFour;
        QAction* mnuCharSix;
        QAction* mnuCharTen;
        QAction* mnuCharTwelve;
        QAction* mnuAutoGenerateOnNew;
        StatusPanels* status;  // panels 2 and 3
    };
    // A generated password becomes the password entered for the current record.
    PasswordGenerator(ErrorReporter& errors, const CRegSettings& settings, Clipboard& clipboard,
                      CurrentRecord& record, const Widgets& widgets);
    ~PasswordGenerator() override;

    // Draws from this source from now on (tests fix the sequence with it).
    void setRandomSource(RandomSource& random);
    PasswordLogic& logic() { return *logic_; }

    void cmdRequestPass_Click();
    void AutoFillPassword() override;
    bool autoGenerate() const override { return choices_.AutoGenerate; }
    // The choices read at start-up; AutoGenerate follows the menu from then on.
    const Choices& choices() const { return choices_; }
    void mnuAllLetters_Click();
    void mnuAllNumbers_Click();
    void mnuBothLettNum_Click();
    void mnuCharFour_Click();
    void mnuCharSix_Click();
    void mnuCharTen_Click();
    void mnuCharTwelve_Click();
    void mnuAutoGenerateOnNew_Click();

    // From the check marks the window has just set: type, length, panels 2 and 3, AutoGenerate.
    void restoreAtLoad();

private:
    void chooseType(int passSel, QAction* chosen);
    void chooseLength(int passLen, QAction* chosen);
    void showAutoGenerate();

    ErrorReporter& errors_;
    CurrentRecord& record_;
    Clipboard& clipboard_;
    const Widgets w_;
    std::unique_ptr<PasswordLogic> logic_;
    Choices choices_;
};

}  // namespace kestrine
