// Test host: the program's own start-up sequence with its real login window, the person at the
// keyboard played from the command line. Every prompt is answered with its default button and
// reported on stdout, with what happened to the windows.
//
//   startup_host --folder DIR [--login ACTION]... [--set-password TEXT]
//
// --folder DIR   the start folder (default database, single-copy lock)
// --login ACTION what to do at the login window, one action each time it waits for input:
//     ok:TEXT    type TEXT into the focused box and click OK
//     enter:TEXT type TEXT into the focused box and press Enter
//     cancel     click Cancel
//     escape     press Escape
//     close      close the window by its close box
//   When the actions run out while the window still waits, it is closed by its close box.
// --set-password TEXT  once the main window is up, choose "&Add New Password", type TEXT into
//   New and Confirm and press Save.
//
// stdout, one JSON object a line:
//   {"event":"prompt","text":...,"title":...,"icon":...}
//   {"event":"login","action":...,"focus":<the focused control's name>,"text":<its text>,
//    "allSelected":bool}
//   {"event":"main window shown"}
//   {"event":"started","addPassword":bool,"changePassword":bool}
//   {"event":"ended"}
#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <cstdio>

#include "app/AppState.h"
#include "app/Startup.h"
#include "app/StartupSeams.h"
#include "app/frmMainLogin.h"
#include "platform/Prompts.h"
#include "support/MainForm.h"

using namespace kestrine;

namespace {

void report(const QJsonObject& line)
{
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString iconName(Icon icon)
{
    switch (icon) {
    case Icon::None: return QStringLiteral("None");
    case Icon::Information: return QStringLiteral("Information");
    case Icon::Question: return QStringLiteral("Question");
    case Icon::Exclamation: return QStringLiteral("Exclamation");
    case Icon::Critical: return QStringLiteral("Critical");
    }
    return {};
}

class ReportedPrompts : public ScriptedPrompts {
public:
    Answer message(const MessageRequest& request) override
    {
        report({{"event", "prompt"}, {"text", request.text}, {"title", request.title},
                {"icon", iconName(request.icon)}});
        return ScriptedPrompts::message(request);
    }
};

// Reports the main window the first time it is shown, however that happens.
class ShowWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !seen_
            && watched->objectName() == QLatin1String("frmMainLogin")) {
            seen_ = true;
            report({{"event", "main window shown"}});
        }
        return false;
    }

private:
    bool seen_ = false;
};

// Key presses as a keyboard makes them; characters beyond ASCII carry their text only.
void typeText(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The modal window of the given name once it is shown and active, or nothing.
QWidget* waitingWindow(const char* name)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != QLatin1String(name) || !modal->isVisible())
        return nullptr;
    QApplication::setActiveWindow(modal);
    return modal->isActiveWindow() ? modal : nullptr;
}

class LoginPlayer : public QObject {
public:
    explicit LoginPlayer(QStringList actions) : actions_(std::move(actions))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start(20);
    }

private:
    void step()
    {
        QWidget* login = waitingWindow("frmLogin");
        if (!login)
            return;
        QWidget* focus = login->focusWidget();
        auto* box = qobject_cast<QLineEdit*>(focus);
        const QString action = actions_.isEmpty() ? QStringLiteral("none left") : actions_.takeFirst();
        report({{"event", "login"}, {"action", action},
                {"focus", focus ? focus->objectName() : QString()},
                {"text", box ? box->text() : QString()},
                {"allSelected", box && box->selectedText() == box->text()}});
        const QString verb = action.section(QLatin1Char(':'), 0, 0);
        const QString typed = action.section(QLatin1Char(':'), 1);
        if (verb == QLatin1String("ok") || verb == QLatin1String("enter")) {
            if (box)
                typeText(box, typed);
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

    QStringList actions_;
    QTimer timer_;
};

// Chooses "&Add New Password" and saves the password as a person would: New, Tab, a click into
// Confirm (unlocked by leaving New), Confirm, Save.
void setPassword(frmMainLogin& window, const QString& password)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = waitingWindow("frmNewPassword");
        if (!w)
            return;
        timer.stop();
        auto* newBox = w->findChild<QLineEdit*>(QStringLiteral("txtNewPassword"));
        auto* confirm = w->findChild<QLineEdit*>(QStringLiteral("txtConfirmedPassword"));
        typeText(newBox, password);
        QTest::keyClick(newBox, Qt::Key_Tab);
        QTest::qWait(50);
        QTest::mouseClick(confirm, Qt::LeftButton);
        typeText(confirm, password);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdSaveSecond")), Qt::LeftButton);
        if (w->isVisible())
            w->windowHandle()->close();
    });
    timer.start(20);
    MainForm(window).mnuAddNewPassword->trigger();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("dir"));
    const QCommandLineOption login(QStringLiteral("login"), QString(), QStringLiteral("action"));
    const QCommandLineOption setOption(QStringLiteral("set-password"), QString(), QStringLiteral("text"));
    parser.addOptions({folder, login, setOption});
    parser.process(app);

    // No test may hang: a host that is still running after this long says so and stops.
    QTimer::singleShot(30000, [] {
        report({{"event", "timeout"}});
        std::exit(3);
    });

    ShowWatch watch;
    app.installEventFilter(&watch);
    LoginPlayer player(parser.values(login));

    ReportedPrompts prompts;
    AppState state(prompts);
    // The program's own steps, less the splash: its four seconds are the About window's test's
    // to take, and here they would only slow every start.
    struct : ProgramSeams {
        void splash(AppState&, frmMainLogin&) override {}
    } seams;
    StartupOptions options;
    options.currentDirectory = parser.value(folder);
    options.lockPath = parser.value(folder) + QStringLiteral("/kestrine.lock");
    Startup startup(state, seams, options);
    std::unique_ptr<frmMainLogin> window = startup.run();
    if (window) {
        if (parser.isSet(setOption))
            setPassword(*window, parser.value(setOption));
        report({{"event", "started"},
                {"addPassword", MainForm(*window).mnuAddNewPassword->isEnabled()},
                {"changePassword", MainForm(*window).mnuChangeDeletePass->isEnabled()}});
        window->close();
    }
    report({{"event", "ended"}});
    return 0;
}
