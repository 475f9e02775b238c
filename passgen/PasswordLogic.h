#pragma once
// The password generator without its widgets: the chosen type and length, the three generators,
// the status text and the start-up rule. The form wires menus, the current record and the clipboard to it.
#include <QString>
#include <memory>
#include <optional>

#include "passgen/RandomSource.h"

namespace kestrine {

// The check marks of the type and length menu items, as read from the settings.
struct PassMenuChecks {
    bool LetterPass = false;
    bool NumberPass = false;
    bool BothPass = false;
    bool FourCharacters = false;
    bool SixCharacters = false;
    bool TenCharacters = false;
    bool TwelveCharacters = false;
};

struct PassChoice {
    qint16 PassSel = 0;  // 0 none, 1 letters, 2 numbers, 3 both
    qint16 PassLen = 0;  // 0, 4, 6, 10 or 12

    friend bool operator==(const PassChoice&, const PassChoice&) = default;
};

// Several items may be checked in the store; the first in this order wins: Numbers, Letters,
// Letters/Numbers; 4, 6, 10, 12 characters.
PassChoice startupPassChoice(const PassMenuChecks& checks);

class PasswordLogic {
public:
    enum Sel : qint16 { NoType = 0, Letters = 1, Numbers = 2, Both = 3 };

    PasswordLogic();  // draws from the system's random source
    explicit PasswordLogic(RandomSource& random);  // draws from the caller's source

    // 0 to 3; the type word follows. Other values throw AppError 5.
    void setType(int passSel);
    // 0, 4, 6, 10 or 12. Other values throw AppError 5.
    void setLength(int passLen);
    void apply(const PassChoice& choice);

    qint16 PassSel() const { return passSel_; }
    const QString& PassType() const { return passType_; }
    qint16 PassLen() const { return passLen_; }
    static QString typeWord(int passSel);

    // "Auto Password = <type> x <length>" and two blanks, for the third status panel.
    QString statusText() const;

    // A password of the selected type; nothing when no type is selected.
    std::optional<QString> generate();

    // PassLen characters each, every one drawn on its own: "1"-"9" for Numbers; for Letters the
    // case, then "b"-"z" or "B"-"Z"; for Letters/Numbers the kind (lower, upper, digit, each a
    // third), then a character of that kind.
    QString NumberPassword();
    QString LetterPassword();
    QString BothPassword();

private:
    QChar digit();
    QChar lowerCase();
    QChar upperCase();

    std::unique_ptr<RandomSource> ownRandom_;
    RandomSource& random_;
    qint16 passSel_ = NoType;
    QString passType_;
    qint16 passLen_ = 0;
};

}  // namespace kestrine
