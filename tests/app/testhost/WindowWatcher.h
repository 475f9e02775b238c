#pragma once
// Logs every window each time it is shown, {"event":"shown","window":<its class>}, and does the
// given acts in order on the maintenance window once it is shown: a button or menu item's name
// clicks or chooses it, a label's name clicks it, "close" closes the window by its close box.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "maintenance/frmDialogA.h"
#include "support/JsonLines.h"

class WindowWatcher : public QObject {
public:
    WindowWatcher(const JsonLinesFile& log, QStringList acts) : log_(log), acts_(std::move(acts)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            log_.write({{"event", "shown"}, {"window", watched->metaObject()->className()}});
            if (auto* dialog = qobject_cast<kestrine::frmDialogA*>(watched))
                QTimer::singleShot(0, dialog, [this, dialog] { act(*dialog); });
        }
        return false;
    }

private:
    void act(kestrine::frmDialogA& dialog)
    {
        while (!acts_.isEmpty()) {
            const QString name = acts_.takeFirst();
            if (name == QLatin1String("close")) {
                dialog.close();
                return;
            }
            if (auto* button = dialog.findChild<QPushButton*>(name)) {
                button->click();
                return;  // the window has closed
            }
            if (auto* label = dialog.findChild<QLabel*>(name))
                QTest::mouseClick(label, Qt::LeftButton);
            else if (auto* item = dialog.findChild<QAction*>(name))
                item->trigger();
        }
    }

    const JsonLinesFile& log_;
    QStringList acts_;
};
