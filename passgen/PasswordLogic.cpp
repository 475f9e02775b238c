#include "passgen/PasswordLogic.h"

#include "platform/Errors.h"

namespace kestrine {

namespace {

[[noreturn]] void raiseInvalidArgument()
{
    throw kestrine::invalidArgument(QStringLiteral("Kestrine"));
}

}  // namespace

PassChoice startupPassChoice(const PassMenuChecks& checks)
{
    PassChoice choice;
    if (checks.NumberPass)
        choice.PassSel = PasswordLogic::Numbers;
    else if (checks.LetterPass)
        choice.PassSel = PasswordLogic::Letters;
    else if (checks.BothPass)
        choice.PassSel = PasswordLogic::Both;

    if (checks.FourCharacters)
        choice.PassLen = 4;
    else if (checks.SixCharacters)
        choice.PassLen = 6;
    else if (checks.TenCharacters)
        choice.PassLen = 10;
    else if (checks.TwelveCharacters)
        choice.PassLen = 12;
    return choice;
}

PasswordLogic::PasswordLogic() : ownRandom_(std::make_unique<SystemRandomSource>()), random_(*ownRandom_) { }

PasswordLogic::PasswordLogic(RandomSource& random) : random_(random) { }

QString PasswordLogic::typeWord(int passSel)
{
    switch (passSel) {
    case Letters: return QStringLiteral("Letters");
    case Numbers: return QStringLiteral("Numbers");
    case Both: return QStringLiteral("Letters/Numbers");
    default: return QString();
    }
}

void PasswordLogic::setType(int passSel)
{
    if (passSel < NoType || passSel > Both)
        raiseInvalidArgument();
    passSel_ = qint16(passSel);
    passType_ = typeWord(passSel);
}

void PasswordLogic::setLength(int passLen)
{
    if (passLen != 0 && passLen != 4 && passLen != 6 && passLen != 10 && passLen != 12)
        raiseInvalidArgument();
    passLen_ = qint16(passLen);
}

void PasswordLogic::apply(const PassChoice& choice)
{
    setType(choice.PassSel);
    setLength(choice.PassLen);
}

QString PasswordLogic::statusText() const
{
    return QStringLiteral("Auto Password = ") + passType_ + QStringLiteral(" x ") + QString::number(passLen_)
           + QStringLiteral("  ");
}

std::optional<QString> PasswordLogic::generate()
{
    switch (passSel_) {
    case Letters: return LetterPassword();
    case Numbers: return NumberPassword();
    case Both: return BothPassword();
    default: return std::nullopt;
    }
}

// The sets leave out 0, a and A, as passwords always have.
QChar PasswordLogic::digit()
{
    return QChar(char16_t(u'1' + random_.uniform(9)));
}
QChar PasswordLogic::lowerCase()
{
    return QChar(char16_t(u'b' + random_.uniform(25)));
}
QChar PasswordLogic::upperCase()
{
    return QChar(char16_t(u'B' + random_.uniform(25)));
}

QString PasswordLogic::NumberPassword()
{
    QString password;
    for (int i = 0; i < passLen_; ++i)
        password += digit();
    return password;
}

QString PasswordLogic::LetterPassword()
{
    QString password;
    for (int i = 0; i < passLen_; ++i)
        password += random_.uniform(2) == 0 ? lowerCase() : upperCase();
    return password;
}

QString PasswordLogic::BothPassword()
{
    QString password;
    for (int i = 0; i < passLen_; ++i) {
        switch (random_.uniform(3)) {
        case 0: password += lowerCase(); break;
        case 1: password += upperCase(); break;
        default: password += digit(); break;
        }
    }
    return password;
}

}  // namespace kestrine
