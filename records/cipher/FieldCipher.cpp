#include "records/cipher/FieldCipher.h"

#include <variant>

#include "platform/Errors.h"
#include "records/cipher/Windows1252.h"
#include "shell/CRegSettings.h"

namespace kestrine {

namespace {

const QString kSource = QStringLiteral("Kestrine");

enum class Direction { Encipher, Decipher };

struct Failure {
    enum Kind { OutsideCharset, NotAtThisPosition, TooLong } kind;
    int position;  // counted from 1
    char32_t character;  // the offending character, when there is one
};

// One walk for both directions and for the reason check, so that they can never disagree about
// what is refused.
std::variant<QString, Failure> run(Direction direction, qint16 maskBase, quint8 key, const QString& text)
{
    const qint16 mask = qint16(maskBase - key);
    const qsizetype length = text.size();
    QString result;
    result.reserve(length);

    // The position lives in one unsigned byte: raising it past 255 is the overflow that limits
    // a text to 254 characters.
    quint8 i = 1;
    while (i < length + 1) {
        const QChar unit = text.at(i - 1);
        char32_t character = unit.unicode();
        if (unit.isHighSurrogate() && i < length && text.at(i).isLowSurrogate())
            character = QChar::surrogateToUcs4(unit, text.at(i));  // name the whole character

        const std::optional<quint8> code = windows1252Code(character);
        if (!code)
            return Failure {Failure::OutsideCharset, i, character};

        const bool odd = (i % 2) == 1;
        const qint16 c = *code;
        qint16 w;
        if (direction == Direction::Encipher) {
            const qint16 v = odd ? qint16(c + key) : qint16(c - key);
            w = qint16(v ^ mask);  // a negative v keeps its high bits and so stays out of range
        } else {
            const qint16 t = qint16(c ^ mask);
            w = odd ? qint16(t - key) : qint16(t + key);
        }
        if (w < 0 || w > 255)
            return Failure {Failure::NotAtThisPosition, i, character};
        result.append(QChar(char16_t(windows1252Char(quint8(w)))));

        if (i == 255)
            return Failure {Failure::TooLong, 256, 0};
        ++i;
    }
    return result;
}

QString codePointText(char32_t character)
{
    return QStringLiteral("U+%1").arg(uint(character), 4, 16, QChar('0')).toUpper();
}

QString quoted(char32_t character)
{
    return QStringLiteral("\u201C") + QString::fromUcs4(&character, 1) + QStringLiteral("\u201D");
}

// A character as the user can recognise it; control characters have no face, only a code.
QString describe(char32_t character)
{
    if (QChar::isPrint(character) && character != U' ' && character != 0xA0)
        return QStringLiteral("The character ") + quoted(character);
    return QStringLiteral("The character with code %1").arg(*windows1252Code(character));
}

[[noreturn]] void raise(const Failure& failure, Direction direction)
{
    switch (failure.kind) {
    case Failure::OutsideCharset:
        throw AppError(ErrInvalidArgument, kSource,
                       QStringLiteral("The character %1 (%2) cannot be %3: it is not in the "
                                      "Windows-1252 character set")
                           .arg(quoted(failure.character), codePointText(failure.character),
                                direction == Direction::Encipher ? QStringLiteral("stored")
                                                                 : QStringLiteral("deciphered")));
    case Failure::NotAtThisPosition: throw invalidArgument(kSource);
    case Failure::TooLong: break;
    }
    throw AppError(ErrOverflow, kSource, QStringLiteral("Overflow"));
}

bool fitsAt(bool odd, quint8 code, quint8 key)
{
    return odd ? int(code) + key <= 255 : int(code) >= key;
}

}  // namespace

bool CipherKeys::withinForms() const
{
    return LoginNameKey < 32 && PasswordKey < 32 && LoginNameKey != PasswordKey && MaskBase >= LoginNameKey
           && MaskBase >= PasswordKey && MaskBase < 256;
}

CipherKeys CipherKeys::fromSettingsTexts(const QString& loginNameKey, const QString& passwordKey,
                                         const QString& maskBase)
{
    const CipherKeys builtIn;
    bool allNumbers = true;
    const auto read = [&allNumbers](const QString& text, int builtInValue) {
        if (text.isEmpty())
            return builtInValue;
        bool ok = false;
        const int value = text.trimmed().toInt(&ok, 10);
        allNumbers = allNumbers && ok;
        return value;
    };
    const int login = read(loginNameKey, builtIn.LoginNameKey);
    const int password = read(passwordKey, builtIn.PasswordKey);
    const int mask = read(maskBase, builtIn.MaskBase);
    // Range-check before narrowing, so that 275 cannot pass as the key 19.
    if (!allNumbers || login < 0 || login > 255 || password < 0 || password > 255 || mask < -32768
        || mask > 32767)
        return builtIn;

    const CipherKeys stored {quint8(login), quint8(password), qint16(mask)};
    return stored.withinForms() ? stored : builtIn;
}

CipherKeys readCipherKeys(const CRegSettings& settings)
{
    const auto get = [&settings](const QString& key) { return settings.GetSetting(kSettings, key); };
    return CipherKeys::fromSettingsTexts(get(QStringLiteral("LoginNameKey")),
                                         get(QStringLiteral("PasswordKey")), get(QStringLiteral("MaskBase")));
}

FieldCipher::FieldCipher(CipherKeys keys) : keys_(keys) { }

QString FieldCipher::EncryptField(quint8 key, const QString& clearText) const
{
    auto outcome = run(Direction::Encipher, keys_.MaskBase, key, clearText);
    if (const Failure* failure = std::get_if<Failure>(&outcome))
        raise(*failure, Direction::Encipher);
    return std::get<QString>(std::move(outcome));
}

QString FieldCipher::DecryptField(quint8 key, const QString& storedText) const
{
    auto outcome = run(Direction::Decipher, keys_.MaskBase, key, storedText);
    if (const Failure* failure = std::get_if<Failure>(&outcome))
        raise(*failure, Direction::Decipher);
    return std::get<QString>(std::move(outcome));
}

std::optional<QString> FieldCipher::whyNotEncipherable(quint8 key, const QString& clearText) const
{
    const auto outcome = run(Direction::Encipher, keys_.MaskBase, key, clearText);
    const Failure* failure = std::get_if<Failure>(&outcome);
    if (!failure)
        return std::nullopt;

    switch (failure->kind) {
    case Failure::OutsideCharset:
        return QStringLiteral("The character %1 cannot be stored: it is not in the "
                              "Windows-1252 character set.")
            .arg(quoted(failure->character));
    case Failure::NotAtThisPosition: {
        const bool odd = (failure->position % 2) == 1;
        const quint8 code = *windows1252Code(failure->character);
        QString reason = QStringLiteral("%1 cannot be stored at position %2")
                             .arg(describe(failure->character))
                             .arg(failure->position);
        if (fitsAt(!odd, code, key))
            reason += odd ? QStringLiteral("; it fits only at an even position")
                          : QStringLiteral("; it fits only at an odd position");
        return reason + QChar('.');
    }
    case Failure::TooLong: break;
    }
    return QStringLiteral("The text is too long to be stored: it has %1 characters and at most "
                          "254 fit.")
        .arg(clearText.size());
}

}  // namespace kestrine
