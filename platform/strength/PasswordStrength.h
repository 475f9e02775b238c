#pragma once
// How hard a password is to guess, estimated offline by zxcvbn. This is the one place that
// includes zxcvbn's header. Widget-free and safe to call from any thread.
#include <QString>
#include <QStringList>

namespace kestrine {

struct PasswordStrength {
    int score = 0;  // 0..4, zxcvbn's score
    double guesses = 0;  // estimated guesses to find it
    QString word() const;  // "Very weak", "Weak", "Fair", "Strong", "Very strong"
};

// `knownWords` (the record's user name, site name and login name) count as easy to guess.
PasswordStrength estimateStrength(const QString& password, const QStringList& knownWords = {});

}  // namespace kestrine
