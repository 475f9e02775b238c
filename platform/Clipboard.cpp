#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace kestrine {

Clipboard::Clipboard(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setInterval(1000);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &Clipboard::tick);
    // Another program's copy ends the countdown at once, not only at the next tick.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (timer_->isActive() && !holdsOurCopy())
            stopTimer();
    });
}

void Clipboard::setClearAfterSeconds(int seconds)
{
    clearAfterSeconds_ = qMax(0, seconds);
}

void Clipboard::copy(const QString& text, Kind kind)
{
    stopTimer();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(text);
    if (kind == Kind::Password)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    ours_ = data;
    clipboard->setMimeData(data);

    if (kind == Kind::Text || clearAfterSeconds_ == 0)
        return;
    secondsLeft_ = clearAfterSeconds_;
    timer_->start();
    announceSecondsLeft();
}

bool Clipboard::holdsOurCopy() const
{
    // Compared by identity: the same text copied by another program is not ours to clear.
    return ours_ && QGuiApplication::clipboard()->mimeData() == ours_.data();
}

void Clipboard::clearOurCopy()
{
    stopTimer();
    if (holdsOurCopy())
        QGuiApplication::clipboard()->clear();
}

void Clipboard::tick()
{
    if (!holdsOurCopy()) {
        stopTimer();
        return;
    }
    if (--secondsLeft_ <= 0) {
        clearOurCopy();
        return;
    }
    announceSecondsLeft();
}

void Clipboard::announceSecondsLeft()
{
    if (secondsLeft_ <= kCountdownSeconds) {
        counting_ = true;
        emit countdown(secondsLeft_);
    }
}

void Clipboard::stopTimer()
{
    timer_->stop();
    if (counting_) {
        counting_ = false;
        emit countdownEnded();
    }
}

QString clipboardCountdownText(int secondsLeft)
{
    return QStringLiteral("Clipboard %1 s").arg(secondsLeft);
}

QString clipboardCountdownSentence(int secondsLeft)
{
    return secondsLeft == 1 ? QStringLiteral("Clipboard clears in 1 second")
                            : QStringLiteral("Clipboard clears in %1 seconds").arg(secondsLeft);
}

}  // namespace kestrine
