#pragma once
// Counts the events the whole program delivers while it is installed, by type, to show what a
// window does when nobody touches it.
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QStringList>

class EventTally : public QObject {
public:
    EventTally() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventTally() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count(QEvent::Type type) const { return counts_.value(type); }
    void clear() { counts_.clear(); }
    // "LayoutRequest 3000, Timer 2", for a failure message.
    QString summary() const
    {
        QStringList parts;
        for (auto it = counts_.cbegin(); it != counts_.cend(); ++it)
            parts << QStringLiteral("type %1: %2").arg(int(it.key())).arg(it.value());
        parts.sort();
        return parts.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++counts_[event->type()];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QEvent::Type, int> counts_;
};
