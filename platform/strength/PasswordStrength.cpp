#include "platform/strength/PasswordStrength.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

#include <sodium.h>
#include <zxcvbn.h>

namespace kestrine {

namespace {

// Past this many bits the figure only says "astronomically many"; keeping it finite keeps the
// guesses printable and comparable.
constexpr double kMostBits = 1000;

// zxcvbn's own score, on the guesses: fewer than 10^3 is 0, 10^6 is 1, 10^8 is 2, 10^10 is 3,
// anything more 4.
int scoreOf(double guesses)
{
    if (guesses < 1e3)
        return 0;
    if (guesses < 1e6)
        return 1;
    if (guesses < 1e8)
        return 2;
    if (guesses < 1e10)
        return 3;
    return 4;
}

// Each known word as typed, in lower case, and its parts: a site named "Example Bank" or a login
// "jane.doe@example.com" gives away "example", "bank", "jane" and "doe" as well.
std::vector<QByteArray> dictionaryOf(const QStringList& knownWords)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    std::vector<QByteArray> words;
    const auto add = [&words](const QString& word) {
        if (word.isEmpty())
            return;
        QByteArray utf8 = word.toUtf8();
        if (std::find(words.begin(), words.end(), utf8) == words.end())
            words.push_back(std::move(utf8));
    };
    for (const QString& known : knownWords) {
        const QString trimmed = known.trimmed();
        add(trimmed);
        add(trimmed.toLower());
        const QStringList parts = trimmed.toLower().split(separators, Qt::SkipEmptyParts);
        if (parts.size() > 1)
            for (const QString& part : parts)
                if (part.size() >= 3)
                    add(part);
    }
    return words;
}

}  // namespace

QString PasswordStrength::word() const
{
    switch (std::clamp(score, 0, 4)) {
    case 0: return QStringLiteral("Very weak");
    case 1: return QStringLiteral("Weak");
    case 2: return QStringLiteral("Fair");
    case 3: return QStringLiteral("Strong");
    default: return QStringLiteral("Very strong");
    }
}

// The library keeps no state between calls (its dictionaries are constant data, each match
// allocates its own lists), so calls from several threads at once need no guard.
PasswordStrength estimateStrength(const QString& password, const QStringList& knownWords)
{
    const std::vector<QByteArray> words = dictionaryOf(knownWords);
    std::vector<const char*> userDict;
    userDict.reserve(words.size() + 1);
    for (const QByteArray& word : words)
        userDict.push_back(word.constData());
    userDict.push_back(nullptr);

    QByteArray utf8 = password.toUtf8();
    ZxcMatch_t* parts = nullptr;
    ZxcvbnMatch(utf8.constData(), userDict.data(), &parts);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    // This port prices a run of random characters at the full size of their character set, so
    // "Ldk29w" would come out very strong, while the score's thresholds were set against the
    // original's ten guesses a character. The parts that are plain brute force are priced that
    // way again; dictionary words, patterns and the allowance for several parts stay as they are.
    double bits = 0;
    for (const ZxcMatch_t* part = parts; part; part = part->Next) {
        const bool bruteForce = (part->Type & ~MULTIPLE_MATCH) == BRUTE_MATCH;
        bits += part->MltEnpy - part->Entrpy + (bruteForce ? part->Length * std::log2(10.0) : part->Entrpy);
    }
    ZxcvbnFreeInfo(parts);
    bits = std::clamp(bits, 0.0, kMostBits);

    PasswordStrength strength;
    strength.guesses = std::exp2(bits);
    strength.score = scoreOf(strength.guesses);
    return strength;
}

}  // namespace kestrine
