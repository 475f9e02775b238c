#pragma once
// A short bar and a word ("Very weak" ... "Very strong") for how hard a password is to guess,
// with the estimated guesses as its tool tip and its accessible description. It follows a box's
// text, or is handed the text and the words that count as known (a record's own names). Typing
// never waits for it: a short text is estimated at once, a long one on the next turn of the
// event loop, with keys typed meanwhile coalesced into one estimate.
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/strength/PasswordStrength.h"

class QLabel;
class QLineEdit;
class QTimer;

namespace kestrine {

class StrengthMeter : public QWidget {
    Q_OBJECT
public:
    explicit StrengthMeter(QWidget* parent = nullptr);

    // The meter shows the strength of the box's text from now on.
    void follow(QLineEdit* box);
    void setPassword(const QString& password);
    void setKnownWords(const QStringList& words);
    // Nothing shown, and nothing kept of the last password.
    void clear();

    // What the meter shows: the word (empty for no password) and the sentence of its tool tip.
    QString word() const;
    QString guessesText() const;
    // The estimate shown; none while no password is shown.
    bool hasEstimate() const { return shown_; }
    PasswordStrength strength() const { return strength_; }

    // "About 1.9e+14 guesses": the estimate in plain words.
    static QString guessesSentence(double guesses);

    // Texts up to this long are estimated as they are typed; longer ones are deferred.
    static constexpr int kEstimateAtOnceLength = 256;

private:
    class Bar;
    void schedule();
    void estimate();
    void refresh();

    QString password_;
    QStringList knownWords_;
    PasswordStrength strength_;
    bool shown_ = false;
    Bar* bar_ = nullptr;
    QLabel* word_ = nullptr;
    QTimer* deferred_ = nullptr;
};

}  // namespace kestrine
