/*
 * Shows a password's estimated strength as a coloured bar, a word and a tool tip. New input is
 * stored first and passes through schedule(), which runs estimate() directly or through a
 * zero-interval timer. estimate() alone writes the shown result, and refresh() copies that result
 * to the widgets. While a long text waits for the timer, the word, the bar and strength()
 * therefore still give the previous estimate.
 */
#include "platform/widgets/StrengthMeter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace kestrine {

// Five segments, as many filled as the score reaches, coloured from red to green; the word
// beside it says the same for those who cannot tell the colours apart.
class StrengthMeter::Bar : public QWidget {
public:
    explicit Bar(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(60, 8);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setFilled(int filled, const QColor& colour)
    {
        filled_ = filled;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        constexpr int kSegments = 5;
        constexpr int kGap = 2;
        // Integer division: a width of 60 less four gaps of 2 leaves 52, so each segment is 10
        // wide and 2 pixels stay unpainted at the right.
        const int segment = (width() - (kSegments - 1) * kGap) / kSegments;
        const QColor empty = palette().color(QPalette::Mid);
        for (int i = 0; i < kSegments; ++i)
            painter.fillRect(i * (segment + kGap), 0, segment, height(), i < filled_ ? colour_ : empty);
    }

private:
    int filled_ = 0;
    QColor colour_;
};

namespace {

QColor colourOf(int score)
{
    switch (score) {
    case 0: return QColor(0xc6, 0x28, 0x28);
    case 1: return QColor(0xef, 0x6c, 0x00);
    case 2: return QColor(0xf9, 0xa8, 0x25);
    case 3: return QColor(0x7c, 0xb3, 0x42);
    default: return QColor(0x2e, 0x7d, 0x32);
    }
}

}  // namespace

StrengthMeter::StrengthMeter(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(tr("Password strength"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    bar_ = new Bar(this);
    word_ = new QLabel(this);
    // The longest word sets the width, so the bar stays put as the word changes.
    word_->setMinimumWidth(word_->fontMetrics().horizontalAdvance(QStringLiteral("Very strong")));
    layout->addWidget(bar_, 0, Qt::AlignVCenter);
    layout->addWidget(word_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    deferred_ = new QTimer(this);
    deferred_->setSingleShot(true);
    deferred_->setInterval(0);
    connect(deferred_, &QTimer::timeout, this, [this] { estimate(); });
    refresh();
}

void StrengthMeter::follow(QLineEdit* box)
{
    // The signal reports later changes only, so the text already in the box is handed over
    // separately below. The box must not be null.
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { setPassword(text); });
    setPassword(box->text());
}

void StrengthMeter::setPassword(const QString& password)
{
    if (password == password_)
        return;
    password_ = password;
    schedule();
}

void StrengthMeter::setKnownWords(const QStringList& words)
{
    if (words == knownWords_)
        return;
    knownWords_ = words;
    // With no password there is nothing to estimate; the words are kept for the next one.
    if (!password_.isEmpty())
        schedule();
}

void StrengthMeter::clear()
{
    // A timeout still pending from a long text would only repeat the empty estimate made here.
    deferred_->stop();
    password_.clear();
    knownWords_.clear();
    estimate();
}

void StrengthMeter::schedule()
{
    if (password_.size() <= kEstimateAtOnceLength) {
        // The text may have just shrunk from 257 characters to 256; the pending timeout would
        // estimate it a second time.
        deferred_->stop();
        estimate();
    } else {
        deferred_->start();
    }
}

void StrengthMeter::estimate()
{
    shown_ = !password_.isEmpty();
    // An empty password resets the result, so strength() does not return the last one's score.
    strength_ = shown_ ? estimateStrength(password_, knownWords_) : PasswordStrength {};
    refresh();
}

void StrengthMeter::refresh()
{
    // Score 0 fills one segment and score 4 all five, so an empty bar can only mean no password.
    bar_->setFilled(shown_ ? strength_.score + 1 : 0, colourOf(strength_.score));
    word_->setText(word());
    const QString sentence = guessesText();
    setToolTip(sentence);
    setAccessibleDescription(shown_ ? word() + QStringLiteral(": ") + sentence : sentence);
}

QString StrengthMeter::word() const
{
    return shown_ ? strength_.word() : QString();
}

QString StrengthMeter::guessesText() const
{
    return shown_ ? guessesSentence(strength_.guesses) : tr("No password typed");
}

QString StrengthMeter::guessesSentence(double guesses)
{
    // From 1.5 on, rounding gives at least 2, so the plural below always fits.
    if (guesses < 1.5)
        return tr("About 1 guess");
    if (guesses < 1e6)
        return tr("About %1 guesses").arg(qRound64(guesses));
    return tr("About %1 guesses").arg(guesses, 0, 'g', 2);
}

}  // namespace kestrine
