#include "passgen/PasswordGenerator.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>

#include "shell/CRegSettings.h"
#include "records/model/CurrentRecord.h"
#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/MenuItems.h"
#include "platform/TextConvert.h"
#include "platform/widgets/StatusPanels.h"

namespace kestrine {

PasswordGenerator::PasswordGenerator(ErrorReporter& errors, const CRegSettings& settings,
                                     Clipboard& clipboard, CurrentRecord& record, const Widgets& widgets)
    : errors_(errors), record_(record), clipboard_(clipboard), w_(widgets),
      logic_(std::make_unique<PasswordLogic>()), choices_(readChoices(settings))
{
    const Widgets& ui = w_;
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

PasswordGenerator::Choices PasswordGenerator::readChoices(const CRegSettings& s)
{
    const auto get = [&s](const QString& key) { return s.GetSetting(kSettings, key); };
    const auto booleanTextOf = [](const QString& text) {
        const auto value = textToBoolean(text);
        return value ? booleanText(*value) : QString();
    };
    Choices c;
    if (const auto value = textToBoolean(get(QStringLiteral("AutoGenPass"))))
        c.AutoGenerate = *value;
    c.LetterPass = get(QStringLiteral("LetterPass"));
    c.NumberPass = get(QStringLiteral("NumberPass"));
    c.BothPass = booleanTextOf(get(QStringLiteral("BothPass")));
    c.SixCharacters = get(QStringLiteral("SixCharacters"));
    c.FourCharacters = get(QStringLiteral("FourCharacters"));
    c.TenCharacters = get(QStringLiteral("TenCharacters"));
    c.TwelveCharacters = booleanTextOf(get(QStringLiteral("TwelveCharacters")));
    return c;
}

void PasswordGenerator::setRandomSource(RandomSource& random)
{
    auto fresh = std::make_unique<PasswordLogic>(random);
    fresh->apply({logic_->PassSel(), logic_->PassLen()});
    logic_ = std::move(fresh);
}

void PasswordGenerator::cmdRequestPass_Click()
{
    trapCommon(errors_, [&] {
        const std::optional<QString> password = logic_->generate();
        if (!password)
            return;
        // Only an entered password takes it; while browsing the password box is not in use.
        if (record_.entering())
            record_.setValue(CurrentRecord::Password, *password);
        clipboard_.copy(*password, Clipboard::Kind::Password);
    });
}

void PasswordGenerator::AutoFillPassword()
{
    cmdRequestPass_Click();
}

void PasswordGenerator::chooseType(int passSel, QAction* chosen)
{
    const Widgets& ui = w_;
    ignoreErrors({
        [&] { logic_->setType(passSel); },
        [&] {
            for (QAction* item : {ui.mnuAllLetters, ui.mnuAllNumbers, ui.mnuBothLettNum})
                item->setChecked(item == chosen);
        },
        [&] { w_.status->setPanelText(3, logic_->statusText()); },
    });
}

void PasswordGenerator::chooseLength(int passLen, QAction* chosen)
{
    const Widgets& ui = w_;
    ignoreErrors({
        [&] { logic_->setLength(passLen); },
        [&] {
            for (QAction* item : {ui.mnuCharFour, ui.mnuCharSix, ui.mnuCharTen, ui.mnuCharTwelve})
                item->setChecked(item == chosen);
        },
        [&] { w_.status->setPanelText(3, logic_->statusText()); },
    });
}

void PasswordGenerator::mnuAllLetters_Click()
{
    chooseType(PasswordLogic::Letters, w_.mnuAllLetters);
}
void PasswordGenerator::mnuAllNumbers_Click()
{
    chooseType(PasswordLogic::Numbers, w_.mnuAllNumbers);
}
void PasswordGenerator::mnuBothLettNum_Click()
{
    chooseType(PasswordLogic::Both, w_.mnuBothLettNum);
}
void PasswordGenerator::mnuCharFour_Click()
{
    chooseLength(4, w_.mnuCharFour);
}
void PasswordGenerator::mnuCharSix_Click()
{
    chooseLength(6, w_.mnuCharSix);
}
void PasswordGenerator::mnuCharTen_Click()
{
    chooseLength(10, w_.mnuCharTen);
}
void PasswordGenerator::mnuCharTwelve_Click()
{
    chooseLength(12, w_.mnuCharTwelve);
}

void PasswordGenerator::showAutoGenerate()
{
    w_.status->setPanelText(2, choices_.AutoGenerate ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void PasswordGenerator::mnuAutoGenerateOnNew_Click()
{
    QAction* item = w_.mnuAutoGenerateOnNew;
    ignoreErrors({
        [&] {
            item->setChecked(!item->isChecked());
            choices_.AutoGenerate = item->isChecked();
        },
        [&] { showAutoGenerate(); },
    });
}

void PasswordGenerator::restoreAtLoad()
{
    const Widgets& ui = w_;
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
        [&] { w_.status->setPanelText(3, logic_->statusText()); },
        [&] { showAutoGenerate(); },
    });
}

}  // namespace kestrine
