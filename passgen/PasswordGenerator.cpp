#include "passgen/PasswordGenerator.h"

#include <QAction>
#include <QLineEdit>

#include "app/AppState.h"
#include "app/MainWindowParts.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/MenuItems.h"
#include "platform/widgets/StatusPanels.h"

namespace kestrine {

PasswordGenerator::PasswordGenerator(MainWindowParts& parts)
    : p_(parts), logic_(std::make_unique<PasswordLogic>())
{
    Ui::frmMainLogin& ui = *p_.ui;
    connect(ui.cmdRequestPass, &QAbstractButton::clicked, this, [this] { cmdRequestPass_Click(); });
    onCheckItem(ui.mnuAllLetters, this, [this] { mnuAllLetters_Click(); });
    onCheckItem(ui.mnuAllNumbers, this, [this] { mnuAllNumbers_Click(); });
    onCheckItem(ui.mnuBothLettNum, this, [this] { mnuBothLettNum_Click(); });
    onCheckItem(ui.mnuCharFour, this, [this] { mnuCharFour_Click(); });
    onCheckItem(ui.mnuCharSix, this, [this] { mnuCharSix_Click(); });
    onCheckItem(ui.mnuCharTen, this, [this] { mnuCharTen_Click(); });
    onCheckItem(ui.mnuCharTwelve, this, [this] { mnuCharTwelve_Click(); });
    onCheckItem(ui.mnuAutoGenerateOnNew, this, [this] { mnuAutoGenerateOnNew_Click(); });
}

PasswordGenerator::~PasswordGenerator() = default;

void PasswordGenerator::setRandomSource(RandomSource& random)
{
    auto fresh = std::make_unique<PasswordLogic>(random);
    fresh->apply({logic_->PassSel(), logic_->PassLen()});
    logic_ = std::move(fresh);
}

void PasswordGenerator::cmdRequestPass_Click()
{
    trapCommon(p_.state->errors, [&] {
        const std::optional<QString> password = logic_->generate();
        if (!password)
            return;
        p_.ui->Text1->setText(*password);
        p_.clipboard->copy(*password, Clipboard::Kind::Password);
    });
}

void PasswordGenerator::AutoFillPassword()
{
    cmdRequestPass_Click();
}

void PasswordGenerator::chooseType(int passSel, QAction* chosen)
{
    Ui::frmMainLogin& ui = *p_.ui;
    ignoreErrors({
        [&] { logic_->setType(passSel); },
        [&] {
            for (QAction* item : {ui.mnuAllLetters, ui.mnuAllNumbers, ui.mnuBothLettNum})
                item->setChecked(item == chosen);
        },
        [&] { p_.status->setPanelText(3, logic_->statusText()); },
    });
}

void PasswordGenerator::chooseLength(int passLen, QAction* chosen)
{
    Ui::frmMainLogin& ui = *p_.ui;
    ignoreErrors({
        [&] { logic_->setLength(passLen); },
        [&] {
            for (QAction* item : {ui.mnuCharFour, ui.mnuCharSix, ui.mnuCharTen, ui.mnuCharTwelve})
                item->setChecked(item == chosen);
        },
        [&] { p_.status->setPanelText(3, logic_->statusText()); },
    });
}

void PasswordGenerator::mnuAllLetters_Click() { chooseType(PasswordLogic::Letters, p_.ui->mnuAllLetters); }
void PasswordGenerator::mnuAllNumbers_Click() { chooseType(PasswordLogic::Numbers, p_.ui->mnuAllNumbers); }
void PasswordGenerator::mnuBothLettNum_Click() { chooseType(PasswordLogic::Both, p_.ui->mnuBothLettNum); }
void PasswordGenerator::mnuCharFour_Click() { chooseLength(4, p_.ui->mnuCharFour); }
void PasswordGenerator::mnuCharSix_Click() { chooseLength(6, p_.ui->mnuCharSix); }
void PasswordGenerator::mnuCharTen_Click() { chooseLength(10, p_.ui->mnuCharTen); }
void PasswordGenerator::mnuCharTwelve_Click() { chooseLength(12, p_.ui->mnuCharTwelve); }

void PasswordGenerator::showAutoGenerate()
{
    p_.status->setPanelText(2, p_.state->AutoGenerate ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void PasswordGenerator::mnuAutoGenerateOnNew_Click()
{
    QAction* item = p_.ui->mnuAutoGenerateOnNew;
    ignoreErrors({
        [&] {
            item->setChecked(!item->isChecked());
            p_.state->AutoGenerate = item->isChecked();
        },
        [&] { showAutoGenerate(); },
    });
}

void PasswordGenerator::restoreAtLoad()
{
    Ui::frmMainLogin& ui = *p_.ui;
    PassMenuChecks checks;
    checks.LetterPass = ui.mnuAllLetters->isChecked();
    checks.NumberPass = ui.mnuAllNumbers->isChecked();
    checks.BothPass = ui.mnuBothLettNum->isChecked();
    checks.FourCharacters = ui.mnuCharFour->isChecked();
    checks.SixCharacters = ui.mnuCharSix->isChecked();
    checks.TenCharacters = ui.mnuCharTen->isChecked();
    checks.TwelveCharacters = ui.mnuCharTwelve->isChecked();
    ignoreErrors({
        [&] { logic_->apply(startupPassChoice(checks)); },
        [&] { p_.status->setPanelText(3, logic_->statusText()); },
        [&] { showAutoGenerate(); },
    });
}

}  // namespace kestrine
