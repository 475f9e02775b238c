#pragma once
// The program's one way to the system clipboard. It remembers the copy it made, so that the exit
// and the timed clearing empty the clipboard only while it still holds that copy, never what
// another program (or the user, elsewhere) put there since.
#include <QObject>
#include <QPointer>
#include <QString>

class QMimeData;
class QTimer;

namespace kestrine {

class Clipboard : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Text,  // kept until the exit
        LoginName,  // cleared after the delay
        Password,  // cleared after the delay; clipboard managers are told not to keep it
    };

    // The countdown runs over the last this many seconds before a timed clearing.
    static constexpr int kCountdownSeconds = 10;

    explicit Clipboard(QObject* parent = nullptr);

    // Seconds after which a copied login name or password is cleared; 0 (or less) keeps it.
    void setClearAfterSeconds(int seconds);
    int clearAfterSeconds() const { return clearAfterSeconds_; }

    // Empties the clipboard, then puts one plain text on it.
    void copy(const QString& text, Kind kind);
    // Whether the clipboard still holds the last copy made here.
    bool holdsOurCopy() const;
    // Empties the clipboard only while it holds our copy; ends any countdown.
    void clearOurCopy();

signals:
    // Once a second over the last ten before a timed clearing: the whole seconds left, 10 to 1.
    void countdown(int secondsLeft);
    // The countdown is over: the copy was cleared, or something else took its place.
    void countdownEnded();

private:
    void tick();
    void announceSecondsLeft();  // the countdown signal, once within its last seconds
    void stopTimer();

    QPointer<QMimeData> ours_;  // the clipboard owns it; it is gone once anything replaces it
    QTimer* timer_ = nullptr;
    int clearAfterSeconds_ = 0;
    int secondsLeft_ = 0;
    bool counting_ = false;
};

// Panel 1 while the clipboard counts down, short enough for its narrowest width: "Clipboard 9 s";
// and the sentence for its tool tip and screen readers: "Clipboard clears in 9 seconds".
QString clipboardCountdownText(int secondsLeft);
QString clipboardCountdownSentence(int secondsLeft);

}  // namespace kestrine
