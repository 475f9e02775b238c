#include "passgen/PasswordLogic.h"

#include "platform/Errors.h"

namespace kestrine {

namespace {

[[noreturn]] void invalidArgument()
{
    throw AppError(ErrInvalidArgument, QStringLiteral("Kestrine"),
                   QStringLiteral("Invalid procedure call or argument"));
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

PasswordLogic::PasswordLogic()
    : ownRandom_(std::make_unique<ClockRandomSource>()), random_(*ownRandom_), shuffle_(random_)
{
}

PasswordLogic::PasswordLogic(RandomSource& random) : random_(random), shuffle_(random_) {}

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
        invalidArgument();
    passSel_ = qint16(passSel);
    passType_ = typeWord(passSel);
}

void PasswordLogic::setLength(int passLen)
{
    if (passLen != 0 && passLen != 4 && passLen != 6 && passLen != 10 && passLen != 12)
        invalidArgument();
    passLen_ = qint16(passLen);
}

void PasswordLogic::apply(const PassChoice& choice)
{
    setType(choice.PassSel);
    setLength(choice.PassLen);
}

QString PasswordLogic::statusText() const
{
    return QStringLiteral("Auto Password = ") + passType_ + QStringLiteral(" x ")
           + QString::number(passLen_) + QStringLiteral("  ");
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

// Each character is one above what Shuffle returns, which keeps 0, a and A out of passwords.
QChar PasswordLogic::digit() { return QChar(char16_t(shuffle_(48, 56) + 1)); }
QChar PasswordLogic::lowerCase() { return QChar(char16_t(shuffle_(97, 121) + 1)); }
QChar PasswordLogic::upperCase() { return QChar(char16_t(shuffle_(65, 89) + 1)); }

QString PasswordLogic::NumberPassword()
{
    QString password;
    for (int i = 0; i < passLen_; ++i)
        password += digit();
    return password;
}

QString PasswordLogic::LetterPassword()
{
    // Both cases have 25 letters, so they continue one sequence; only the case is random.
    QString password;
    for (int i = 0; i < passLen_; ++i)
        password += int(2 * random_.next()) + 1 == 1 ? lowerCase() : upperCase();
    return password;
}

QString PasswordLogic::BothPassword()
{
    // Every switch between letters and digits changes the range and so starts a new sequence.
    QString password;
    for (int i = 0; i < passLen_; ++i) {
        switch (int(3 * random_.next()) + 1) {
        case 1: password += lowerCase(); break;
        case 2: password += upperCase(); break;
        default: password += digit(); break;
        }
    }
    return password;
}

}  // namespace kestrine
