/*
 * Checks the cipher for stored fields together with the Windows-1252 table it works on. A
 * character is turned into its one-byte code, shifted up by the key at odd positions and down at
 * even ones, combined by exclusive or with MaskBase minus the key, and turned back into a
 * character; deciphering runs the same steps backwards. Since a shifted code must stay within a
 * byte, some characters are refused at some positions, and much of the test sits on those limits.
 * The rows are derived from the built-in keys where possible, and whyNotEncipherable is held to
 * the same verdict as EncryptField. The last test covers reading a key set from settings texts.
 */
#include <QtTest>

#include <functional>
#include <optional>

#include "platform/Errors.h"
#include "records/cipher/FieldCipher.h"
#include "records/cipher/Windows1252.h"
#include "support/ErrorCapture.h"

using namespace kestrine;

namespace {

// Builds text from code page numbers, not Unicode ones: 0x80 gives the euro sign, not U+0080. The
// codes are cut to a byte, so they have to lie in 0 to 255.
QString fromCodes(const QList<int>& codes)
{
    QString text;
    for (int code : codes)
        text.append(QChar(char16_t(windows1252Char(quint8(code)))));
    return text;
}

// Makes text from one code point. Beyond U+FFFF the result is two QChars, as for the emoji rows,
// which a single QChar could not hold.
QString ucs4(char32_t character)
{
    return QString::fromUcs4(&character, 1);
}

// The built-in key set, as a default-constructed CipherKeys holds it. The tests take keys from
// here and create FieldCipher without arguments, so they rely on both using the same set.
const CipherKeys kBuiltIn;

}  // namespace

// Qt Test runs the slots in the order they are declared and calls the matching _data slot first to
// get the rows.
class TestFieldCipher : public QObject {
    Q_OBJECT

private slots:
    void windows1252Codes_data();
    void windows1252Codes();
    void windows1252Outside_data();
    void windows1252Outside();
    void everyCodeRoundTripsThroughItsCharacter();

    void builtInKeysWithinForms();
    void knownAnswer_data();
    void knownAnswer();
    void roundTrip_data();
    void roundTrip();
    void emptyText();
    void tooLong_data();
    void tooLong();
    void positionLimits_data();
    void positionLimits();
    void foreignStoredText_data();
    void foreignStoredText();
    void outsideCharset_data();
    void outsideCharset();
    void reason_data();
    void reason();

    void fromSettingsTexts_data();
    void fromSettingsTexts();
};

// Entries of the published code page, including the five undefined codes we map to C1 controls.
void TestFieldCipher::windows1252Codes_data()
{
    // Codes 00 to 7F and A0 to FF equal their Unicode numbers; between 80 and 9F most characters
    // come from elsewhere in Unicode. The rows take both ends of these ranges and samples from the
    // middle one.
    QTest::addColumn<uint>("character");
    QTest::addColumn<int>("code");
    QTest::newRow("NUL") << 0x0000u << 0x00;
    QTest::newRow("A") << 0x0041u << 0x41;
    QTest::newRow("DEL") << 0x007Fu << 0x7F;
    QTest::newRow("euro") << 0x20ACu << 0x80;
    QTest::newRow("undefined 81") << 0x0081u << 0x81;
    QTest::newRow("low quote") << 0x201Au << 0x82;
    QTest::newRow("ellipsis") << 0x2026u << 0x85;
    QTest::newRow("S caron") << 0x0160u << 0x8A;
    QTest::newRow("undefined 8D") << 0x008Du << 0x8D;
    QTest::newRow("Z caron") << 0x017Du << 0x8E;
    QTest::newRow("undefined 8F") << 0x008Fu << 0x8F;
    QTest::newRow("undefined 90") << 0x0090u << 0x90;
    QTest::newRow("left single quote") << 0x2018u << 0x91;
    QTest::newRow("em dash") << 0x2014u << 0x97;
    QTest::newRow("trade mark") << 0x2122u << 0x99;
    QTest::newRow("undefined 9D") << 0x009Du << 0x9D;
    QTest::newRow("Y diaeresis") << 0x0178u << 0x9F;
    QTest::newRow("no-break space") << 0x00A0u << 0xA0;
    QTest::newRow("e acute") << 0x00E9u << 0xE9;
    QTest::newRow("y diaeresis") << 0x00FFu << 0xFF;
}

void TestFieldCipher::windows1252Codes()
{
    QFETCH(uint, character);
    QFETCH(int, code);
    // Checks both directions of the table. The code comes back as an optional, because a character
    // may have none; the way from code to character has a result for each byte.
    QCOMPARE(windows1252Code(character), std::optional<quint8>(quint8(code)));
    QCOMPARE(uint(windows1252Char(quint8(code))), character);
}

// U+0080 and U+009F are below 256 but have no code, because their places are taken by the euro and
// the Y diaeresis. U+0081 does have one, as the table above shows, so a plain range check on the
// character would not do.
void TestFieldCipher::windows1252Outside_data()
{
    QTest::addColumn<uint>("character");
    QTest::newRow("Latin-1 control the euro replaces") << 0x0080u;
    QTest::newRow("Latin-1 control the Y diaeresis replaces") << 0x009Fu;
    QTest::newRow("A macron") << 0x0100u;
    QTest::newRow("Omega") << 0x03A9u;
    QTest::newRow("emoji") << 0x1F985u;
}

void TestFieldCipher::windows1252Outside()
{
    QFETCH(uint, character);
    QCOMPARE(windows1252Code(character), std::optional<quint8>());
}

void TestFieldCipher::everyCodeRoundTripsThroughItsCharacter()
{
    // Coming back to the same code for all 256 shows that no two codes share a character;
    // otherwise one of the two would return as the other. The counter is an int because a quint8
    // would wrap from 255 to 0 and not end the loop.
    for (int code = 0; code <= 255; ++code)
        QCOMPARE(windows1252Code(windows1252Char(quint8(code))), std::optional<quint8>(code));
}

// A key below 32 lets a character from the space upwards be shifted down at an even position.
// MaskBase may not be less than either key, or the mask, their difference, would be negative;
// below 256 it fits a byte.
void TestFieldCipher::builtInKeysWithinForms()
{
    QVERIFY(kBuiltIn.LoginNameKey < 32);
    QVERIFY(kBuiltIn.PasswordKey < 32);
    QVERIFY(kBuiltIn.LoginNameKey != kBuiltIn.PasswordKey);
    QVERIFY(kBuiltIn.MaskBase >= kBuiltIn.LoginNameKey);
    QVERIFY(kBuiltIn.MaskBase >= kBuiltIn.PasswordKey);
    QVERIFY(kBuiltIn.MaskBase < 256);
}

// Worked by hand for the built-in set (MaskBase 181).
//
// LoginNameKey 19, mask 181 - 19 = 162 = 1010 0010, on "Ab€5":
//   1 'A'  65 + 19 =  84 = 0101 0100 ^ mask = 1111 0110 = F6 'ö'
//   2 'b'  98 - 19 =  79 = 0100 1111 ^ mask = 1110 1101 = ED 'í'
//   3 '€' 128 + 19 = 147 = 1001 0011 ^ mask = 0011 0001 = 31 '1'
//   4 '5'  53 - 19 =  34 = 0010 0010 ^ mask = 1000 0000 = 80 '€'
// PasswordKey 27, mask 181 - 27 = 154 = 1001 1010, on "Q5zÿ":
//   1 'Q'  81 + 27 = 108 = 0110 1100 ^ mask = 1111 0110 = F6 'ö'
//   2 '5'  53 - 27 =  26 = 0001 1010 ^ mask = 1000 0000 = 80 '€'
//   3 'z' 122 + 27 = 149 = 1001 0101 ^ mask = 0000 1111 = 0F (SI)
//   4 'ÿ' 255 - 27 = 228 = 1110 0100 ^ mask = 0111 1110 = 7E '~'
// Stored values written by earlier builds depend on these exact results.
void TestFieldCipher::knownAnswer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QString>("stored");
    QTest::newRow("login name") << int(kBuiltIn.LoginNameKey) << QStringLiteral("Ab€5")
                                << QStringLiteral("öí1€");
    // The escape \x0F ends where it should because ~ is no hexadecimal digit; a digit or a letter
    // from A to F after it would be read as part of the number.
    QTest::newRow("password") << int(kBuiltIn.PasswordKey) << QStringLiteral("Q5zÿ")
                              << QStringLiteral("ö€\x0F~");
}

void TestFieldCipher::knownAnswer()
{
    QFETCH(int, key);
    QFETCH(QString, clear);
    QFETCH(QString, stored);
    // The expected texts hold for these three numbers alone. Checking them first makes a changed
    // built-in key fail with its name instead of as an unexplained difference in the stored text.
    QCOMPARE(int(kBuiltIn.LoginNameKey), 19);
    QCOMPARE(int(kBuiltIn.PasswordKey), 27);
    QCOMPARE(int(kBuiltIn.MaskBase), 181);
    const FieldCipher cipher;
    QCOMPARE(cipher.EncryptField(quint8(key), clear), stored);
    QCOMPARE(cipher.DecryptField(quint8(key), stored), clear);
}

void TestFieldCipher::roundTrip_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("clear");

    // Every printable 7-bit character twice; 95 is odd, so the second copy puts each one at the
    // other kind of position.
    QList<int> printable;
    // The space, for example, stands at position 1 in the first round and at 96 in the second, so
    // it is shifted up once and down once.
    for (int round = 0; round < 2; ++round)
        for (int code = 32; code <= 126; ++code)
            printable << code;

    // 254 characters covering every code from 32 to 255: ascending low codes at the odd
    // positions, descending high codes at the even ones, each where any key below 32 can carry it.
    QList<int> longest;
    // Pair 0 puts 32 at position 1 and 255 at position 2; pair 126 puts 158 at 253 and 129 at 254.
    // With key 27 the extremes stay within a byte: 158 + 27 = 185 and 129 - 27 = 102.
    for (int pair = 0; pair < 127; ++pair)
        longest << 32 + pair << 255 - pair;

    // Control characters at odd positions, where adding a small key keeps them in a byte.
    QList<int> controls;
    // The highest control code gives 31 + 27 = 58 at an odd position. The 'x' between them, code
    // 120, fills the even positions, where codes below the key would be refused.
    for (int code = 0; code < 32; ++code)
        controls << code << 'x';

    for (int key : {int(kBuiltIn.LoginNameKey), int(kBuiltIn.PasswordKey)}) {
        QTest::addRow("printable, key %d", key) << key << fromCodes(printable);
        QTest::addRow("254 characters, key %d", key) << key << fromCodes(longest);
        QTest::addRow("control codes, key %d", key) << key << fromCodes(controls);
    }
}

void TestFieldCipher::roundTrip()
{
    QFETCH(int, key);
    QFETCH(QString, clear);
    const FieldCipher cipher;
    const QString stored = cipher.EncryptField(quint8(key), clear);
    // Each character is stored as exactly one character, so a stored field is as long as its clear
    // text.
    QCOMPARE(stored.size(), clear.size());
    QVERIFY(stored != clear);
    QCOMPARE(cipher.DecryptField(quint8(key), stored), clear);
    // No reason may be given for a text that EncryptField has just accepted.
    QCOMPARE(cipher.whyNotEncipherable(quint8(key), clear), std::optional<QString>());
}

// Empty text is valid in both directions: it stays empty, raises no error and has no reason
// against it.
void TestFieldCipher::emptyText()
{
    const FieldCipher cipher;
    QCOMPARE(cipher.EncryptField(kBuiltIn.PasswordKey, QString()), QString());
    QCOMPARE(cipher.DecryptField(kBuiltIn.PasswordKey, QString()), QString());
    QCOMPARE(cipher.whyNotEncipherable(kBuiltIn.PasswordKey, QString()), std::optional<QString>());
}

void TestFieldCipher::tooLong_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("length");
    // 254 characters are accepted in roundTrip, so 255 is the first length that is too long. 256
    // is where a counter held in one byte would be back at 0, and 600 is well beyond.
    for (int key : {int(kBuiltIn.LoginNameKey), int(kBuiltIn.PasswordKey)})
        for (int length : {255, 256, 600})
            QTest::addRow("%d characters, key %d", length, key) << key << length;
}

void TestFieldCipher::tooLong()
{
    QFETCH(int, key);
    QFETCH(int, length);
    const FieldCipher cipher;
    // Enciphered 'a's repeated with their parity kept: every character is valid where it
    // stands, so only the position counter can stop either direction.
    const QString clear(length, QChar('a'));
    // Because 254 is even, position 255 receives the character enciphered for position 1, and both
    // are odd. Three copies make 762 characters, enough to cut the longest row, 600, from them.
    const QString stored = cipher.EncryptField(quint8(key), clear.left(254)).repeated(3).left(length);

    // Too long a text raises ErrOverflow, apart from the ErrInvalidArgument used for a character
    // that does not fit, so a caller can tell the two cases apart.
    const auto encipherError = errorOf([&] { cipher.EncryptField(quint8(key), clear); });
    QVERIFY(encipherError);
    QCOMPARE(encipherError->number, int(ErrOverflow));
    const auto decipherError = errorOf([&] { cipher.DecryptField(quint8(key), stored); });
    QVERIFY(decipherError);
    QCOMPARE(decipherError->number, int(ErrOverflow));

    // whyNotEncipherable puts the same refusal into words and returns it, where EncryptField
    // raises an error.
    const auto reason = cipher.whyNotEncipherable(quint8(key), clear);
    QVERIFY(reason);
    QVERIFY2(reason->contains(QStringLiteral("too long")), qPrintable(*reason));
}

// A code below the key cannot be shifted down at an even position; a code above 255 minus the
// key cannot be shifted up at an odd one. Each passes at the other kind of position.
void TestFieldCipher::positionLimits_data()
{
    // With key 19, code 18 fails at an even position, 18 - 19 = -1, but passes at an odd one as
    // 37. Code 237 fails at an odd position, 237 + 19 = 256, but passes at an even one as 218;
    // code 236 reaches exactly 255 and still passes.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("accepted");
    for (int k : {int(kBuiltIn.LoginNameKey), int(kBuiltIn.PasswordKey)}) {
        QTest::addRow("key %d: code key-1 at even", k) << k << k - 1 << 2 << false;
        QTest::addRow("key %d: code key-1 at odd", k) << k << k - 1 << 1 << true;
        QTest::addRow("key %d: code key at even", k) << k << k << 2 << true;
        QTest::addRow("key %d: code 0 at even", k) << k << 0 << 4 << false;
        QTest::addRow("key %d: code 256-key at odd", k) << k << 256 - k << 3 << false;
        QTest::addRow("key %d: code 256-key at even", k) << k << 256 - k << 2 << true;
        QTest::addRow("key %d: code 255-key at odd", k) << k << 255 - k << 1 << true;
        QTest::addRow("key %d: code 255 at odd", k) << k << 255 << 1 << false;
        QTest::addRow("key %d: code 255 at even", k) << k << 255 << 2 << true;
    }
}

void TestFieldCipher::positionLimits()
{
    QFETCH(int, key);
    QFETCH(int, code);
    QFETCH(int, position);
    QFETCH(bool, accepted);
    const FieldCipher cipher;
    // The filler 'm', code 109, fits at either kind of position with both keys: 109 + 27 = 136 and
    // 109 - 27 = 82. So the tested character alone decides the outcome, and the 'm' after it shows
    // that it need not be the last one.
    const QString clear = QString(position - 1, QChar('m')) + fromCodes({code}) + QStringLiteral("m");

    QString stored;
    const auto error = errorOf([&] { stored = cipher.EncryptField(quint8(key), clear); });
    if (accepted) {
        // On success there is no error object to read, so the message is taken from it only if one
        // exists.
        QVERIFY2(!error, error ? qPrintable(error->description) : "");
        QCOMPARE(cipher.DecryptField(quint8(key), stored), clear);
        QCOMPARE(cipher.whyNotEncipherable(quint8(key), clear), std::optional<QString>());
    } else {
        QVERIFY(error);
        QCOMPARE(error->number, int(ErrInvalidArgument));
        const auto reason = cipher.whyNotEncipherable(quint8(key), clear);
        QVERIFY(reason);
        // The reason gives the position counted from 1, the same way the rows count it.
        QVERIFY2(reason->contains(QStringLiteral("position %1").arg(position)), qPrintable(*reason));
    }
}

// Text that EncryptField did not write (other keys, another tool) can fail to decipher: after
// removing the mask, an odd position needs at least the key, an even one at most 255 minus it.
void TestFieldCipher::foreignStoredText_data()
{
    // These are the limits seen from the deciphering side, where odd positions subtract the key
    // and even ones add it. With key 19, 18 at an odd position gives -1 and 19 gives 0; at an even
    // position 237 gives 256 and 236 gives 255.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("unmasked");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("accepted");
    for (int k : {int(kBuiltIn.LoginNameKey), int(kBuiltIn.PasswordKey)}) {
        QTest::addRow("key %d: key-1 at odd", k) << k << k - 1 << 1 << false;
        QTest::addRow("key %d: key at odd", k) << k << k << 1 << true;
        QTest::addRow("key %d: 256-key at even", k) << k << 256 - k << 2 << false;
        QTest::addRow("key %d: 255-key at even", k) << k << 255 - k << 2 << true;
    }
}

void TestFieldCipher::foreignStoredText()
{
    QFETCH(int, key);
    QFETCH(int, unmasked);
    QFETCH(int, position);
    QFETCH(bool, accepted);
    const FieldCipher cipher;
    // This is the cipher's own mask. Applying it twice cancels out, so storing unmasked ^ mask
    // makes the cipher arrive at the value under test: for key 19, 18 ^ 162 = 176 is stored, and
    // 176 ^ 162 = 18 again.
    const int mask = kBuiltIn.MaskBase - key;
    // The filler 'm' deciphers at position 1 with either key.
    const QString stored = QString(position - 1, QChar('m')) + fromCodes({unmasked ^ mask});

    const auto error = errorOf([&] { cipher.DecryptField(quint8(key), stored); });
    // Accepted rows check that no error is raised; the deciphered text is not compared.
    if (accepted) {
        QVERIFY2(!error, error ? qPrintable(error->description) : "");
    } else {
        QVERIFY(error);
        QCOMPARE(error->number, int(ErrInvalidArgument));
    }
}

void TestFieldCipher::outsideCharset_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<QString>("codePoint");
    QTest::newRow("Omega") << 0x03A9u << QStringLiteral("U+03A9");
    QTest::newRow("emoji") << 0x1F985u << QStringLiteral("U+1F985");
    QTest::newRow("Latin-1 control") << 0x0080u << QStringLiteral("U+0080");
}

void TestFieldCipher::outsideCharset()
{
    QFETCH(uint, character);
    QFETCH(QString, codePoint);
    const FieldCipher cipher;
    // The letters around it pass in both directions, so the character at position 3 is the one
    // cause of the error.
    const QString text = QStringLiteral("ab") + ucs4(character) + QStringLiteral("cd");

    // Stored text is held to the same code page as clear text, so both calls must refuse the
    // character with the same error number.
    for (bool encipher : {true, false}) {
        const auto error = errorOf([&] {
            encipher ? cipher.EncryptField(kBuiltIn.LoginNameKey, text)
                     : cipher.DecryptField(kBuiltIn.LoginNameKey, text);
        });
        QVERIFY(error);
        QCOMPARE(error->number, int(ErrInvalidArgument));
        // The message has to show the character itself and its code point in hexadecimal, with at
        // least four digits. The emoji must appear as the single U+1F985, not as two surrogate
        // halves.
        QVERIFY2(error->description.contains(ucs4(character)), qPrintable(error->description));
        QVERIFY2(error->description.contains(codePoint), qPrintable(error->description));
    }
    const auto reason = cipher.whyNotEncipherable(kBuiltIn.LoginNameKey, text);
    QVERIFY(reason);
    QVERIFY2(reason->contains(ucs4(character)), qPrintable(*reason));
}

// The reason names what EncryptField would trip over first, in the order it reads the text.
void TestFieldCipher::reason_data()
{
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QString>("mentions");
    // With PasswordKey 27 this is code 26, which an even position cannot carry, as 26 - 27 = -1.
    // It is a control character with nothing to show, so the reason has to give its number.
    const QString low = fromCodes({kBuiltIn.PasswordKey - 1});
    QTest::newRow("unknown character before a misplaced one")
        << QStringLiteral("aΩ") + low << QStringLiteral("Ω");
    // The low code stands at position 2 and the Omega after it at 3, so the misplaced character is
    // met first.
    QTest::newRow("misplaced control character names its code")
        << QStringLiteral("a") + low + QStringLiteral("Ω")
        << QStringLiteral("code %1 cannot be stored at position 2").arg(kBuiltIn.PasswordKey - 1);
    // ÿ is code 255, and 255 + 27 = 282 does not fit a byte at position 1.
    QTest::newRow("printable character shown as itself")
        << QStringLiteral("ÿ") << QStringLiteral("“ÿ” cannot be stored at position 1");
    // The text has 311 characters, which is too long, but the Omega at position 11 is read before
    // the limit is reached and so is the reason given.
    QTest::newRow("unknown character within the first 254 before length")
        << QString(10, QChar('a')) + QStringLiteral("Ω") + QString(300, QChar('a')) << QStringLiteral("Ω");
}

void TestFieldCipher::reason()
{
    QFETCH(QString, clear);
    QFETCH(QString, mentions);
    const FieldCipher cipher;
    const auto reason = cipher.whyNotEncipherable(kBuiltIn.PasswordKey, clear);
    QVERIFY(reason);
    QVERIFY2(reason->contains(mentions), qPrintable(*reason));
}

void TestFieldCipher::fromSettingsTexts_data()
{
    QTest::addColumn<QString>("loginNameKey");
    QTest::addColumn<QString>("passwordKey");
    QTest::addColumn<QString>("maskBase");
    QTest::addColumn<int>("login");
    QTest::addColumn<int>("password");
    QTest::addColumn<int>("mask");
    // Short names for the built-in values, which rows expect wherever a text is empty or the whole
    // set is refused.
    const int l = kBuiltIn.LoginNameKey, p = kBuiltIn.PasswordKey, m = kBuiltIn.MaskBase;

    // An empty text means that the setting is absent, and its built-in value is used.
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << "" << l << p << m;
    QTest::newRow("all set") << "5"
                             << "9"
                             << "200" << 5 << 9 << 200;
    QTest::newRow("blanks around numbers") << " 7"
                                           << "8 "
                                           << " 100 " << 7 << 8 << 100;
    // Both ends of the allowed ranges: keys from 0 to 31, and a mask base up to 255.
    QTest::newRow("limits of the forms") << "31"
                                         << "0"
                                         << "255" << 31 << 0 << 255;
    // The mask base may equal a key; the mask for that key is then 30 - 30 = 0.
    QTest::newRow("mask equal to the larger key") << "4"
                                                  << "30"
                                                  << "30" << 4 << 30 << 30;
    QTest::newRow("only the mask set") << ""
                                       << ""
                                       << "250" << l << p << 250;
    // Empty texts are filled in one by one, so a single setting can be changed while the other two
    // stay built-in, as long as the resulting set is valid.
    QTest::newRow("only the login key set") << "3"
                                            << ""
                                            << "" << 3 << p << m;

    // From here on the rows hold a set that is refused. One bad value discards all three,
    // including the good ones beside it, so that keys from two different sets are not mixed.
    QTest::newRow("not a number") << "x"
                                  << "9"
                                  << "200" << l << p << m;
    QTest::newRow("bad mask beside set keys") << "5"
                                              << "9"
                                              << "abc" << l << p << m;
    QTest::newRow("fraction") << "5"
                              << "9"
                              << "200.5" << l << p << m;
    // Numbers are read as decimal; a 0x prefix makes the text invalid, though it would stand for
    // the valid key 5.
    QTest::newRow("hexadecimal") << "0x05"
                                 << "9"
                                 << "200" << l << p << m;
    // Blanks are tolerated around a number, but a text of nothing but a blank counts as a bad
    // value, not as an absent one.
    QTest::newRow("blank text") << "5"
                                << " "
                                << "200" << l << p << m;
    // 32 is the first key refused; 31 passes above.
    QTest::newRow("key at the space code") << "32"
                                           << "9"
                                           << "200" << l << p << m;
    QTest::newRow("negative key") << "-1"
                                  << "9"
                                  << "200" << l << p << m;
    // Cut to a byte, 275 would become 19 and look valid, giving 19, 9 and 200. The range therefore
    // has to be checked on the full number.
    QTest::newRow("key that wraps to a valid byte") << "275"
                                                    << "9"
                                                    << "200" << l << p << m;
    QTest::newRow("keys equal") << "9"
                                << "9"
                                << "200" << l << p << m;
    // The login key is set to 27 and the password key, left empty, becomes 27 too. The clash
    // appears only after the empty texts are filled in, so the comparison has to come after that.
    QTest::newRow("set key equal to the other's default") << QString::number(p) << ""
                                                          << "" << l << p << m;
    // 8 is enough for the login key 5 but not for the password key 9; the mask base has to reach
    // both.
    QTest::newRow("mask below a key") << "5"
                                      << "9"
                                      << "8" << l << p << m;
    QTest::newRow("mask 256") << "5"
                              << "9"
                              << "256" << l << p << m;
    // 65736 - 65536 = 200, which would pass if the number were cut to 16 bits before the check.
    QTest::newRow("mask that wraps to a valid 16-bit value") << "5"
                                                             << "9"
                                                             << "65736" << l << p << m;
    // The same rule applies to filled-in keys: 10 is a usable number in itself but lies below the
    // built-in 19 and 27.
    QTest::newRow("mask alone below the built-in keys") << ""
                                                        << ""
                                                        << "10" << l << p << m;
}

void TestFieldCipher::fromSettingsTexts()
{
    QFETCH(QString, loginNameKey);
    QFETCH(QString, passwordKey);
    QFETCH(QString, maskBase);
    QFETCH(int, login);
    QFETCH(int, password);
    QFETCH(int, mask);
    // Bad settings raise no error here; the result is a usable set in either case, and the caller
    // sees a refusal only from the built-in values coming back.
    const CipherKeys keys = CipherKeys::fromSettingsTexts(loginNameKey, passwordKey, maskBase);
    QCOMPARE(int(keys.LoginNameKey), login);
    QCOMPARE(int(keys.PasswordKey), password);
    QCOMPARE(int(keys.MaskBase), mask);
}

// This main creates no application object; the cipher and its table work on plain values and need
// no event loop.
QTEST_APPLESS_MAIN(TestFieldCipher)
#include "tst_fieldcipher.moc"
