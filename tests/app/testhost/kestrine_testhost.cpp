// The program as the tests in processes of their own start it; built for the tests alone, the
// shipped program has no such way in. Every box and file dialog is logged and answered from the
// command line; the person at the windows is played from it too.
//
//   kestrine_testhost --log FILE [--answer Ok|Cancel|Yes|No|Retry]... [--file PATH]...
//                     [--no-splash] [--folder DIR] [--login ACTION]... [--act NAME]...
//                     [--set-password TEXT] [--close]
//
// --log FILE     where the lines go, one JSON object a line (RecordedPrompts.h, WindowWatcher.h
//                and PasswordWindows.h say what each looks like)
// --answer A     the answers to the boxes, in order; then each box's default button
// --file PATH    the files the file dialogs choose, in order; then none
// With no more than these, the host is the shipped program's own main with these boxes. The
// options below run the program's start-up steps here instead, with every window logged as it
// is shown:
// --no-splash    leaves out the splash, whose four seconds the About window's tests take
// --folder DIR   the start folder (default database) and the single-copy lock's folder
// --login ACTION what the person does at the login window, one action each time it waits
// --act NAME     what the person does at the maintenance window, in order, once it is shown
// --set-password TEXT  once the main window is up, "&Add New Password" saves TEXT
// --close        then closes the main window as the user would and ends; without it the
//                program runs on until it is ended. Once the main window is up the host logs
//   {"event":"started","database":...,"records":n,"site":<txtWebName>,"addPassword":bool,
//    "changePassword":bool,"dumpable":<the process's own PR_GET_DUMPABLE on Linux, else -1>}
//   and, when it ends by itself, {"event":"ended"}; a host that runs past 30 s with --close
//   logs {"event":"timeout"} and stops with exit code 3.
#include <QApplication>
#include <QCommandLineParser>
#include <algorithm>
#include <QTimer>
#include <cstdio>
#include <memory>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include "shell/AppState.h"
#include "app/ProgramMain.h"
#include "app/Startup.h"
#include "app/StartupSeams.h"
#include "app/frmMainLogin.h"
#include "support/JsonLines.h"
#include "support/MainForm.h"
#include "support/RecordedPrompts.h"
#include "PasswordWindows.h"
#include "WindowWatcher.h"

using namespace kestrine;

namespace {

Answer answerNamed(const QString& name)
{
    for (const auto& [text, answer] : {std::pair {"Ok", Answer::Ok},
                                       {"Cancel", Answer::Cancel},
                                       {"Yes", Answer::Yes},
                                       {"No", Answer::No},
                                       {"Retry", Answer::Retry}})
        if (name == QLatin1String(text))
            return answer;
    std::fprintf(stderr, "kestrine_testhost: no answer named %s\n", qPrintable(name));
    std::exit(2);
}

class HostSeams : public ProgramSeams {
public:
    explicit HostSeams(bool splash) : splash_(splash) { }
    void splash(AppState& state, frmMainLogin& window) override
    {
        if (splash_)
            ProgramSeams::splash(state, window);
    }

private:
    bool splash_;
};

QJsonObject startedLine(frmMainLogin& window)
{
    MainForm form(window);
    const DataControl& data = *form.Data1;
    return {{"event", "started"},
            {"database", data.DatabaseName()},
            {"records", data.recordset() ? data.recordset()->RecordCount() : -1},
            {"site", form.txtWebName->text()},
            {"addPassword", form.mnuAddNewPassword->isEnabled()},
            {"changePassword", form.mnuChangeDeletePass->isEnabled()},
#ifdef Q_OS_LINUX
            {"dumpable", prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)}};
#else
            {"dumpable", -1}};
#endif
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    const QCommandLineOption logOption(QStringLiteral("log"), QString(), QStringLiteral("file"));
    const QCommandLineOption answerOption(QStringLiteral("answer"), QString(), QStringLiteral("answer"));
    const QCommandLineOption fileOption(QStringLiteral("file"), QString(), QStringLiteral("path"));
    const QCommandLineOption noSplash(QStringLiteral("no-splash"));
    const QCommandLineOption folderOption(QStringLiteral("folder"), QString(), QStringLiteral("dir"));
    const QCommandLineOption loginOption(QStringLiteral("login"), QString(), QStringLiteral("action"));
    const QCommandLineOption actOption(QStringLiteral("act"), QString(), QStringLiteral("name"));
    const QCommandLineOption passwordOption(QStringLiteral("set-password"), QString(), QStringLiteral("text"));
    const QCommandLineOption closeOption(QStringLiteral("close"));
    const QList<QCommandLineOption> startUpHere {noSplash,  folderOption,   loginOption,
                                                 actOption, passwordOption, closeOption};
    parser.addOptions({logOption, answerOption, fileOption});
    parser.addOptions(startUpHere);
    if (!parser.parse(arguments) || !parser.isSet(logOption) || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "kestrine_testhost: %s\n",
                     qPrintable(parser.errorText().isEmpty() ? QStringLiteral("--log FILE is needed")
                                                             : parser.errorText()));
        return 2;
    }

    const JsonLinesFile log(parser.value(logOption));
    RecordedPrompts prompts(log);
    for (const QString& answer : parser.values(answerOption))
        prompts.answerNext(answerNamed(answer));
    for (const QString& file : parser.values(fileOption))
        prompts.answerNextFile(file);
    if (std::none_of(startUpHere.begin(), startUpHere.end(),
                     [&](const QCommandLineOption& o) { return parser.isSet(o); }))
        return programMain(argc, argv, prompts);

    QApplication app(argc, argv);
    nameApplication();
    const bool closes = parser.isSet(closeOption);
    // No test may hang: a host that should end by itself and is still running says so and stops.
    if (closes)
        QTimer::singleShot(30000, [&log] {
            log.write({{"event", "timeout"}});
            std::exit(3);
        });
    WindowWatcher watcher(log, parser.values(actOption));
    app.installEventFilter(&watcher);
    LoginPlayer player(log, parser.values(loginOption));

    AppState state(prompts);
    HostSeams seams(!parser.isSet(noSplash));
    StartupOptions options;
    if (parser.isSet(folderOption)) {
        options.currentDirectory = parser.value(folderOption);
        options.lockPath = options.currentDirectory + QStringLiteral("/kestrine.lock");
    }
    SubsystemValues values;
    Startup startup(state, values, seams, options);
    std::unique_ptr<frmMainLogin> window = startup.run();
    if (window) {
        if (parser.isSet(passwordOption))
            setPassword(*MainForm(*window).mnuAddNewPassword, parser.value(passwordOption));
        log.write(startedLine(*window));
        if (!closes)
            return app.exec();
        QTimer::singleShot(0, window.get(), [&window] { window->close(); });
        app.exec();
    }
    log.write({{"event", "ended"}});
    return 0;
}
