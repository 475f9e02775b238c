#pragma once
// The person at the password windows. At the login window, played from a list of actions: one each time the
// window waits for input (not while it checks a password), each logged first as
//   {"event":"login","action":...,"focus":<the focused control's name>,"text":<its text>,
//    "allSelected":bool}
// ok:TEXT types TEXT into the focused box and clicks OK, enter:TEXT types it and presses Enter,
// cancel clicks Cancel, escape presses Escape, close (or no action left) closes the window by
// its close box.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "support/JsonLines.h"
#include "support/UiDrivers.h"

// The modal window of the given name once it is shown and active, or nothing.
inline QWidget* waitingWindow(const char* name)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != QLatin1String(name) || !modal->isVisible())
        return nullptr;
    QApplication::setActiveWindow(modal);
    return modal->isActiveWindow() ? modal : nullptr;
}

class LoginPlayer : public QObject {
public:
    LoginPlayer(const JsonLinesFile& log, QStringList actions) : log_(log), actions_(std::move(actions))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start(20);
    }

private:
    void step()
    {
        QWidget* login = waitingWindow("frmLogin");
        // While a check runs, the window waits for its answer, not for input.
        if (!login || !login->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->isEnabled())
            return;
        QWidget* focus = login->focusWidget();
        auto* box = qobject_cast<QLineEdit*>(focus);
        const QString action = actions_.isEmpty() ? QStringLiteral("none left") : actions_.takeFirst();
        log_.write({{"event", "login"},
                    {"action", action},
                    {"focus", focus ? focus->objectName() : QString()},
                    {"text", box ? box->text() : QString()},
                    {"allSelected", box && box->selectedText() == box->text()}});
        const QString verb = action.section(QLatin1Char(':'), 0, 0);
        const QString typed = action.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("ok") || verb == QLatin1String("enter")) {
            if (box)
                pressKeys(box, typed);
            if (verb == QLatin1String("ok"))
                QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
            else
                QTest::keyClick(focus, Qt::Key_Return);
        } else if (verb == QLatin1String("cancel")) {
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        } else if (verb == QLatin1String("escape")) {
            QTest::keyClick(focus ? focus : login, Qt::Key_Escape);
        } else {
            login->windowHandle()->close();
        }
    }

    const JsonLinesFile& log_;
    QStringList actions_;
    QTimer timer_;
};

// Chooses "&Add New Password" and saves the password as a person would: New, Tab, a click into
// Confirm (unlocked by leaving New), Confirm, Save.
inline void setPassword(QAction& addNewPassword, const QString& password)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = waitingWindow("frmNewPassword");
        if (!w)
            return;
        timer.stop();
        auto* newBox = w->findChild<QLineEdit*>(QStringLiteral("txtNewPassword"));
        auto* confirm = w->findChild<QLineEdit*>(QStringLiteral("txtConfirmedPassword"));
        pressKeys(newBox, password);
        QTest::keyClick(newBox, Qt::Key_Tab);
        QTest::qWait(50);
        QTest::mouseClick(confirm, Qt::LeftButton);
        pressKeys(confirm, password);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdSaveSecond")), Qt::LeftButton);
        if (w->isVisible())
            w->windowHandle()->close();
    });
    timer.start(20);
    addNewPassword.trigger();
}
