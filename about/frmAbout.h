#pragma once
// The About window: the product's name, version and maker, the credits rolling through the
// scrolling credits control, and a way to the system's information program. Created for one
// showing and destroyed when it closes; the splash at start-up is the same window, reshaped.
#include <QDialog>
#include <memory>

namespace Ui {
class frmAbout;
}

namespace kestrine {

class Prompts;
class ErrorReporter;
struct SharedValues;
class HostedControl;
class Registry;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(Prompts& prompts, ErrorReporter& errors, const SharedValues& values,
             std::unique_ptr<Registry> registry, QWidget* parent = nullptr);
    ~frmAbout() override;

    void Form_Load();
    void Form_Unload();
    void RollCredits();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void StartSysInfo();
    bool GetKeyValue(quint32 KeyRoot, const QString& Keyname, const QString& SubKeyRef, QString& KeyVal);

    // The credits control, or nothing when its plug-in could not be loaded.
    HostedControl* credits() const { return credits_.get(); }
    // For the splash: hides both buttons.
    void hideButtons();

signals:
    // OK (or Esc) closed the window: the main window goes back into the top-most band.
    void putMainWindowOnTop();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void stopCredits();
    // A line in the credits' place when their control could not be made.
    void showCreditsMissing();

    Prompts& prompts_;
    ErrorReporter& errors_;
    const SharedValues& values_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<Ui::frmAbout> ui_;
    std::unique_ptr<HostedControl> credits_;
};

// The credits text: 25 lines separated by CRLF.
QString creditsText();

}  // namespace kestrine
