#pragma once
// The reversible cipher of the stored login name, password and master password. Each
// character's Windows-1252 code is shifted by a key (up at odd positions, down at even ones)
// and then XORed with a mask derived from the key. The result has the clear text's length and
// carries no integrity check.
#include <QString>
#include <optional>

namespace kestrine {

class CRegSettings;

// The three cipher constants. Once records or a master password have been written with a set,
// only that same set can read them back.
struct CipherKeys {
    quint8 LoginNameKey = 19;
    quint8 PasswordKey = 27;
    qint16 MaskBase = 181;  // masks 162 and 154: both within one byte

    // Both keys below the space code and different; MaskBase at least as large as either key and
    // below 256, so that both masks are single bytes and every printable 7-bit character can be
    // enciphered at every position.
    bool withinForms() const;

    // The set in effect given the three setting texts, an empty text meaning "not set".
    // A text that is not set stands for that constant's built-in value, which is what was in
    // effect when the data was written. If any text is set but is not a whole number (blanks
    // around it are allowed), or the resulting set lies outside the forms, the whole built-in set
    // is used instead: we cannot tell what a damaged value meant, and keeping the readable values
    // beside a substitute would make a set that nothing was ever written with.
    static CipherKeys fromSettingsTexts(const QString& loginNameKey, const QString& passwordKey,
                                        const QString& maskBase);

    friend bool operator==(const CipherKeys&, const CipherKeys&) = default;
};

// The set in effect for the run, from the settings LoginNameKey, PasswordKey and MaskBase.
CipherKeys readCipherKeys(const CRegSettings& settings);

class FieldCipher {
public:
    explicit FieldCipher(CipherKeys keys = {});

    const CipherKeys& keys() const { return keys_; }

    // Both throw AppError: number 5 for a character outside Windows-1252 or one the cipher cannot
    // carry at its position, number 6 for a text of 255 characters or more. No partial result.
    QString EncryptField(quint8 key, const QString& clearText) const;
    QString DecryptField(quint8 key, const QString& storedText) const;

    // Why EncryptField would refuse this text, as a short sentence for the user; nothing when it
    // would succeed.
    std::optional<QString> whyNotEncipherable(quint8 key, const QString& clearText) const;

private:
    CipherKeys keys_;
};

}  // namespace kestrine
