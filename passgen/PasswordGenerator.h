#pragma once
// The generator on the main window: the "Generate Password" button, the type and length menus,
// auto-generation for new records and the status panels that show the choice.
#include <QObject>
#include <memory>

#include "passgen/PasswordLogic.h"

class QAbstractButton;
class QAction;
class QLineEdit;

namespace kestrine {

struct AppState;
class CurrentRecord;
class Clipboard;
class StatusPanels;

class PasswordGenerator : public QObject {
    Q_OBJECT
public:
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
    PasswordGenerator(AppState& state, Clipboard& clipboard, CurrentRecord& record, const Widgets& widgets);
    ~PasswordGenerator() override;

    // Draws from this source from now on (tests fix the sequence with it).
    void setRandomSource(RandomSource& random);
    PasswordLogic& logic() { return *logic_; }

    void cmdRequestPass_Click();
    void AutoFillPassword();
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

    AppState& state_;
    CurrentRecord& record_;
    Clipboard& clipboard_;
    const Widgets w_;
    std::unique_ptr<PasswordLogic> logic_;
};

}  // namespace kestrine
