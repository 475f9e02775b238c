// The About window as a user meets it: opened from the main window's menu, closed by OK, Esc,
// Enter or the close box, System Info with and without a registered program, and the splash.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "about/Splash.h"
#include "about/frmAbout.h"
#include "app/StartupSeams.h"
#include "credits/CreditsInterface.h"
#include "platform/ForeColour.h"
#include "platform/MachineRegistry.h"
#include "platform/Twips.h"
#include "platform/WindowStacking.h"
#include "platform/embed/HostedControl.h"
#include "support/UiDrivers.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

// Finds the About window among the application's top-level windows. One that exists but is hidden
// is passed over, and the result is null when none is showing, so callers check it before use.
frmAbout* shownAbout()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* about = qobject_cast<frmAbout*>(w); about && about->isVisible())
            return about;
    return nullptr;
}

// Counts hidden About windows as well as visible ones, unlike shownAbout(). A result of 0
// therefore means that each was destroyed, not merely closed.
int aboutWindowsLeft()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<frmAbout*>(w) != nullptr;
    return count;
}

// Looks the timer up by object name inside the credits control. It needs the control to exist:
// with the plug-in missing, credits() is null and this must not be called.
QTimer* creditsTimer(frmAbout* about)
{
    return about->credits()->widget()->findChild<QTimer*>(QStringLiteral("Timer1"));
}

// Runs `inside` on the About window once it is up, after `open` has opened it; `open` returns
// when the window has closed again.
void whileOpen(const std::function<void()>& open, const std::function<void(frmAbout*)>& inside)
{
    // Tells whether the checks were reached. A QVERIFY that fails inside the lambda leaves the
    // lambda, not this function, so the flag is tested again after `open` returns.
    bool ran = false;
    // Queued before open() is called, because open() does not return while the window is up: the
    // timer fires in the event loop that runs meanwhile. `inside` has to close the window itself,
    // or open() would go on waiting.
    QTimer::singleShot(0, [&] {
        frmAbout* about = shownAbout();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        ran = true;
        inside(about);
    });
    open();
    QVERIFY(ran);
    QCOMPARE(aboutWindowsLeft(), 0);  // destroyed with its closing, control and all
}

// Replaces the content of an existing file. The folder must be there already, since QFile creates
// none, and the data is flushed when `file` goes out of scope. A failed open is recorded as a test
// failure and returns from this helper, not from the test that called it.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A program that writes the path it was started by into `marker`.
void writeProgram(const QString& path, const QString& marker)
{
    // In a shell script $0 is the path it was started by. printf adds no line end, so the marker
    // holds exactly that path and can be compared with it as it is; the single quotes keep a
    // marker path with spaces in one piece.
    writeFile(path, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.toUtf8() + "'\n");
    // Without the owner's execute bit the script could not be started. The call sets the whole set
    // of permissions, so read and write are named too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Gives an empty text when the file cannot be opened, which lets a caller poll for a file that
// another process has yet to write.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Writes bytes the way a .reg file lists them after hex(n): two hex digits each, with commas
// between. The two bytes 'A' and zero become "41,00".
QByteArray hexList(const QByteArray& bytes)
{
    QStringList items;
    // The cast to quint8 keeps bytes of 0x80 and above from being taken as negative numbers where
    // char is signed: 0xE9 gives "e9".
    for (char c : bytes)
        items << QStringLiteral("%1").arg(static_cast<quint8>(c), 2, 16, QLatin1Char('0'));
    return items.join(QLatin1Char(',')).toLatin1();
}

// This machine's registry as the program sees it, pointed at a folder of the test's own.
struct MachineSandbox {
    // Members are initialised in the order declared, before the constructor's body runs, so
    // oldPath and oldDirs hold the values from before the body replaces them. The environment
    // belongs to the whole process: declare the sandbox ahead of whatever reads it and keep it
    // alive until the test ends.
    QTemporaryDir dir;
    QByteArray oldPath = qgetenv("PATH");
    QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
    MachineSandbox()
    {
        QDir(dir.path()).mkpath(QStringLiteral("etc/Pellucor"));
        // PATH is replaced by this one empty folder, not extended, so a system information program
        // installed on the test machine is not found through it.
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("etc")).toLocal8Bit());
        qputenv("PATH", bin().toLocal8Bit());
    }
    // Puts both variables back for the tests that follow; this also runs when a failed check
    // leaves the test early.
    ~MachineSandbox()
    {
        qputenv("PATH", oldPath);
        qputenv("XDG_CONFIG_DIRS", oldDirs);
    }
    QString bin() const { return dir.filePath(QStringLiteral("bin")); }
    // The file is not created here. It appears when a program made by writeProgram() runs, so its
    // presence proves the start.
    QString marker() const { return dir.filePath(QStringLiteral("started")); }
    // Writes the whole registry file, with its signature line and a blank line in front, so
    // `content` begins at a key's line. A second call replaces what the first one wrote.
    void registry(const QByteArray& content) const
    {
        writeFile(dir.filePath(QStringLiteral("etc/Pellucor/MachineRegistry.reg")), "REGEDIT4\n\n" + content);
    }
};

}  // namespace

// QTest runs each private slot as a test, once for each row that a slot of the same name ending in
// _data supplies. The tests share one process, so one that changes library paths or the
// environment has to put them back.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The tests open and close windows repeatedly. By default, closing the last visible one
        // would make the application quit while further tests still need event loops.
        QApplication::setQuitOnLastWindowClosed(false);
        // Lets the credits plug-in be found in all tests; the test of a missing plug-in takes this
        // folder away while it runs.
        QCoreApplication::addLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR));
    }

    // All checks on the window run while it is open, inside whileOpen(); the click on OK at their
    // end lets the menu's trigger() return. The main window is topmost again only after that.
    void theMenuShowsTheTallWindowWithBothButtonsAndTheCreditsRollingInRed()
    {
        MainWindowHarness h;
        startActive(h);
        whileOpen(
            [&] { h.ui().mnuAbout->trigger(); },
            [&](frmAbout* about) {
                // The main window gives up its topmost place while About is open; the check after
                // whileOpen() shows that OK gives it back.
                QVERIFY(!isTopmost(h.window.get()));
                QVERIFY(about->isModal());
                QCOMPARE(about->windowTitle(), QStringLiteral("Kestrine  About"));
                QCOMPARE(child<QLabel>(about, "lblTitle")->text(), QStringLiteral("Kestrine"));
                QCOMPARE(child<QLabel>(about, "lblVersion")->text(),
                         QStringLiteral("Version 1.1.0     October 1999"));
                const QStringList maker = child<QLabel>(about, "lblDescription")->text().split(QLatin1Char('\n'));
                // Comes before the indexing below: a failed QCOMPARE returns, so maker[1] to
                // maker[3] are not read from a shorter list.
                QCOMPARE(maker.size(), 4);
                QVERIFY(maker[1].contains(QStringLiteral("1999")));
                QVERIFY(maker[2].contains(QStringLiteral("example.com")));
                QVERIFY(maker[3].endsWith(QStringLiteral("@example.com")));
                QVERIFY(!child<QLabel>(about, "lblDisclaimer")->text().isEmpty());
                QCOMPARE(about->height(), twipsToPixels(9700));

                auto* ok = child<QPushButton>(about, "cmdOK");
                auto* sysInfo = child<QPushButton>(about, "cmdSysInfo");
                QCOMPARE(ok->text(), QStringLiteral("O&K"));
                QVERIFY(ok->isVisible() && ok->isDefault());
                QCOMPARE(sysInfo->text(), QStringLiteral("&System Info..."));
                QVERIFY(sysInfo->isVisible() && sysInfo->isEnabled());

                // The credits: the 25 lines, red, rolling up from the bottom edge.
                HostedControl* credits = about->credits();
                QVERIFY(credits);
                const QStringList lines = credits->get(credits::Text).toString().split(QStringLiteral("\r\n"));
                QCOMPARE(lines.size(), 25);
                const QList<std::pair<int, QString>> fixed {
                    {1, QStringLiteral("Pellucor")},
                    {2, QString()},
                    {3, QStringLiteral("would like to thank the following ")},
                    {4, QStringLiteral("for their help.")},
                    {5, QString()},
                    {10, QString()},
                    {11, QStringLiteral("ActiveX Technology by:")},
                    {14, QString()},
                    {17, QString()},
                    {20, QString()},
                    {21, QString()},
                    {22, QStringLiteral("Pellucor")}};
                for (const auto& [number, text] : fixed)
                    QCOMPARE(lines[number - 1], text);
                for (int number : {6, 7, 8, 9, 12, 13, 15, 16, 18, 19, 23})
                    QVERIFY2(!lines[number - 1].isEmpty(), qPrintable(QString::number(number)));
                QVERIFY(lines[23].startsWith(QStringLiteral("E-Mail to: ")));
                QVERIFY(lines[24].startsWith(QStringLiteral("or ")));
                for (int number : {12, 13, 16, 19, 23, 24, 25})
                    QVERIFY2(lines[number - 1].contains(QStringLiteral("example.com"))
                                 || lines[number - 1].contains(QStringLiteral("example.org")),
                             qPrintable(lines[number - 1]));

                // 255 is pure red where red is the lowest byte, as in a Windows COLORREF. In the
                // byte order of a QRgb the same number would be blue.
                QCOMPARE(credits->get(credits::TextColour).toInt(), 255);
                QWidget* control = credits->widget();
                auto* label = control->findChild<QLabel*>(QStringLiteral("Label1"));
                // The control's property alone would not prove what is drawn, so the label inside
                // it is checked for the colour too.
                QCOMPARE(foreColour(label), 255);
                QVERIFY(creditsTimer(about)->isActive());
                QVERIFY(label->isVisible());
                // The label must still be in the lower half at this point and then climb. With a
                // control 200 pixels high, y has to be above 100 now and below 198 within the time
                // QTRY_VERIFY allows; that macro runs the event loop, which lets the timer tick.
                QVERIFY(label->y() > control->height() / 2);
                QTRY_VERIFY(label->y() < control->height() - 2);
                // 25 lines have 24 line breaks between them.
                QCOMPARE(label->text().count(QLatin1Char('\n')), 24);

                // Every control a screen reader cannot name by its own text has a name to say.
                for (QWidget* w : about->findChildren<QWidget*>())
                    if (w->isVisible() && !qobject_cast<QLabel*>(w) && !qobject_cast<QPushButton*>(w))
                        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
                // Image1 is a QLabel, which the loop above passes over, so its name is checked
                // separately.
                QVERIFY(!child<QLabel>(about, "Image1")->accessibleName().isEmpty());
                ok->click();
            });
        QVERIFY(isTopmost(h.window.get()));
    }

    void eachWayOfClosingStopsTheCredits_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("mainBackOnTop");
        QTest::newRow("OK") << QStringLiteral("OK") << true;
        QTest::newRow("Esc") << QStringLiteral("Esc") << true;
        QTest::newRow("Enter") << QStringLiteral("Enter") << true;
        // The close box is the one way that does not make the main window topmost again; the other
        // three end as OK does.
        QTest::newRow("close box") << QStringLiteral("close box") << false;
    }
    void eachWayOfClosingStopsTheCredits()
    {
        QFETCH(QString, way);
        QFETCH(bool, mainBackOnTop);
        MainWindowHarness h;
        startActive(h);
        // F7 is the menu item's shortcut.
        whileOpen([&] { QTest::keyClick(h.window.get(), Qt::Key_F7); },
                  [&](frmAbout* about) {
                      QApplication::setActiveWindow(about);
                      QVERIFY(QTest::qWaitForWindowActive(about));
                      // A QPointer turns null when its object is destroyed. The check after
                      // closing needs it non-null and inactive, so it proves that closing stopped
                      // the timer, not that the timer went away with the window.
                      QPointer<QTimer> timer = creditsTimer(about);
                      QVERIFY(timer->isActive());
                      if (way == QLatin1String("OK"))
                          QTest::mouseClick(child<QPushButton>(about, "cmdOK"), Qt::LeftButton);
                      else if (way == QLatin1String("Esc"))
                          QTest::keyClick(about, Qt::Key_Escape);
                      else if (way == QLatin1String("Enter"))
                          QTest::keyClick(about, Qt::Key_Return);
                      else
                          about->close();  // what the title bar's close box sends
                      QVERIFY(!about->isVisible());
                      QVERIFY(timer && !timer->isActive());
                  });
        QCOMPARE(isTopmost(h.window.get()), mainBackOnTop);
        QVERIFY(h.prompts.records.isEmpty());
    }

    void withNothingRegisteredSystemInfoClosesTheWindowAndSaysSo()
    {
        // Neither a registry file nor a program is put in the sandbox, so the registered values
        // and the search through PATH both come up empty.
        MachineSandbox machine;
        MainWindowHarness h;
        startActive(h);
        whileOpen([&] { h.ui().mnuAbout->trigger(); },
                  [&](frmAbout* about) {
                      QPointer<QTimer> timer = creditsTimer(about);
                      QTest::mouseClick(child<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
                      // The window closes although no program could be started; the message is
                      // checked once whileOpen() has returned.
                      QVERIFY(!about->isVisible());
                      QVERIFY(timer && !timer->isActive());
                  });
        QCOMPARE(h.prompts.records.size(), 1);
        const MessageRequest& box = h.prompts.lastMessage();
        QCOMPARE(box.text, QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(box.title, QStringLiteral("Travik"));
        QCOMPARE(box.buttons, Buttons::Ok);
        QCOMPARE(box.icon, Icon::None);
        QVERIFY(!isTopmost(h.window.get()));  // System Info leaves the band alone
    }

    void systemInfoStartsTheRegisteredProgram_data()
    {
        QTest::addColumn<QString>("how");
        // Rows "zero" and "nozero" store the same path as raw bytes, with and without the
        // terminating zero. Both must start the same program, so a closing zero must not end up in
        // the path and a missing one must not cost its last character.
        QTest::newRow("PATH ending in a zero character") << QStringLiteral("zero");
        QTest::newRow("PATH without a closing zero") << QStringLiteral("nozero");
        QTest::newRow("PATH as text") << QStringLiteral("text");
        QTest::newRow("folder of MSINFO32.EXE") << QStringLiteral("location");
        QTest::newRow("the desktop's program") << QStringLiteral("desktop");
    }
    // Each row offers the program by one route alone. The script at the expected path records the
    // path it was started by, so the comparison at the end shows that a program ran and also which
    // one.
    void systemInfoStartsTheRegisteredProgram()
    {
        QFETCH(QString, how);
        MachineSandbox machine;
        const QString tools = machine.dir.filePath(QStringLiteral("tools"));
        QDir().mkpath(tools);
        QString program = tools + QStringLiteral("/sysinfo");
        const QByteArray key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n";
        if (how == QLatin1String("zero")) {
            machine.registry(key + "\"PATH\"=hex(1):" + hexList(program.toUtf8() + '\0') + "\n");
        } else if (how == QLatin1String("nozero")) {
            machine.registry(key + "\"PATH\"=hex(1):" + hexList(program.toUtf8()) + "\n");
        } else if (how == QLatin1String("text")) {
            machine.registry(key + "\"PATH\"=\"" + program.toUtf8() + "\"\n");
        } else if (how == QLatin1String("location")) {
            // Here the registry names just the folder, and the file name MSINFO32.EXE has to be
            // added by the program. File names on Linux are case-sensitive, so the script carries
            // exactly that spelling.
            program = tools + QStringLiteral("/MSINFO32.EXE");
            machine.registry("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n\"MSINFO\"=\""
                             + tools.toUtf8() + "\"\n");
        } else {
            // Nothing is registered in this row; hardinfo lies in the sandbox's bin folder, the
            // only one on PATH.
            program = machine.bin() + QStringLiteral("/hardinfo");
        }
        // Written last, when the row has settled `program`, and before the window opens, so the
        // script is in place at the click.
        writeProgram(program, machine.marker());

        MainWindowHarness h;
        startActive(h);
        whileOpen([&] { h.ui().mnuAbout->trigger(); },
                  [&](frmAbout* about) { child<QPushButton>(about, "cmdSysInfo")->click(); });
        // The program is a process of its own and may still be running when the window has closed,
        // so the marker is polled. Until it is written readText() gives an empty text, which does
        // not match.
        QTRY_COMPARE(readText(machine.marker()), program);
        QVERIFY(h.prompts.records.isEmpty());
    }

    // `read` is the expected return value and `keyVal` what the output argument must hold
    // afterwards. The two are independent: a call can succeed and leave the argument alone.
    void getKeyValueReadsTextsAndNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("keyVal");
        QTest::newRow("text") << QStringLiteral("Text") << true << QStringLiteral("C:\\Info\\msinfo32.exe");
        // A number arrives as decimal text: dword:0000002a is 2 * 16 + 10 = 42.
        QTest::newRow("number") << QStringLiteral("Number") << true << QStringLiteral("42");
        // The value is read as unsigned; as a signed 32-bit number ffffffff would come out as -1.
        QTest::newRow("largest number") << QStringLiteral("Big") << true << QStringLiteral("4294967295");
        // A value that is neither text nor dword counts as read, yet the argument keeps what it
        // held before the call.
        QTest::newRow("other type keeps KeyVal")
            << QStringLiteral("Expand") << true << QStringLiteral("before");
        // The limit lies between 1023 and 1024 characters. One more than fits is a failure with an
        // empty result, not a shortened text.
        QTest::newRow("1023 characters fill the buffer")
            << QStringLiteral("Fits") << true << QString(1023, QLatin1Char('f'));
        QTest::newRow("more than the buffer") << QStringLiteral("TooLong") << false << QString();
        QTest::newRow("missing value") << QStringLiteral("Missing") << false << QString();
    }
    void getKeyValueReadsTextsAndNumbers()
    {
        QFETCH(QString, value);
        QFETCH(bool, read);
        QFETCH(QString, keyVal);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("m.reg"));
        writeFile(file, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n"
                        "\"Text\"=\"C:\\\\Info\\\\msinfo32.exe\"\n"
                        "\"Number\"=dword:0000002a\n"
                        "\"Big\"=dword:ffffffff\n"
                        "\"Expand\"=hex(2):25,00\n"
                        "\"Fits\"=\""
                            + QByteArray(1023, 'f')
                            + "\"\n"
                              "\"TooLong\"=\""
                            + QByteArray(1024, 't') + "\"\n");
        ScriptedPrompts prompts;
        AppState state(prompts);
        // The window is made but not shown, as GetKeyValue() can be called directly. It gets a
        // registry that reads the test's own file.
        frmAbout about(state.prompts, state.errors, state,
                       std::make_unique<MachineRegistry>(QStringList {file}, QStringList {}));
        // Starting from a text that is not empty tells an untouched argument ("before") from a
        // cleared one.
        QString out = QStringLiteral("before");
        QCOMPARE(about.GetKeyValue(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Test"), value, out), read);
        QCOMPARE(out, keyVal);

        // An unknown key fails and clears the argument whichever value is asked for, even the one
        // whose type would have left it alone.
        QString missing = QStringLiteral("before");
        QVERIFY(!about.GetKeyValue(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Nothing"), value, missing));
        QCOMPARE(missing, QString());
    }

    void withoutItsPlugInTheWindowStillOpensAndCloses_data()
    {
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("missing") << false;
        QTest::newRow("cut short") << true;  // its headers and metadata, not its code
    }
    void withoutItsPlugInTheWindowStillOpensAndCloses()
    {
        QFETCH(bool, cutShort);
        const QString plugin = QStringLiteral("libPrjScrollingCredits.so");
        // Takes the real plug-in out of reach. The guard right after it restores the folder even
        // when a QVERIFY below returns early, so later tests have their credits.
        QCoreApplication::removeLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR));
        const auto restore = qScopeGuard(
            [] { QCoreApplication::addLibraryPath(QStringLiteral(KESTRINE_PLUGIN_DIR)); });
        QTemporaryDir damaged;
        if (cutShort) {
            QFile whole(QStringLiteral(KESTRINE_PLUGIN_DIR "/") + plugin);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            // The damaged copy keeps the plug-in's file name, so it is found like the real one and
            // fails at loading, not at the search.
            writeFile(damaged.filePath(plugin), whole.read(4096));
            QCoreApplication::addLibraryPath(damaged.path());
        }
        // Declared after `damaged`, so it runs first on the way out, while the folder's path can
        // still be asked for. In the "missing" row the path was never added, and removing it
        // changes nothing.
        const auto forget = qScopeGuard([&] { QCoreApplication::removeLibraryPath(damaged.path()); });
        // The reason goes to the log each time the window is made.
        const auto expectReason = [&] {
            // ignoreMessage() covers one message and fails the test if that message never comes.
            // expectReason() is therefore called anew before each opening of the window. The path
            // is escaped because its dots would otherwise match any character.
            if (cutShort)
                QTest::ignoreMessage(QtWarningMsg,
                                     QRegularExpression(QLatin1Char('^')
                                                        + QRegularExpression::escape(damaged.filePath(plugin))
                                                        + QStringLiteral(" is cut short: ")));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral(
                                     "^The credits cannot be shown: ActiveX component can't create "
                                     "object: PrjScrollingCredits.ScrollingCredits \\(plug-in "
                                     "folders: ")));
        };

        MainWindowHarness h;
        startActive(h);
        expectReason();
        whileOpen([&] { h.ui().mnuAbout->trigger(); },
                  [&](frmAbout* about) {
                      // A null control is the sign that loading failed; the rest of the window
                      // must still be filled in and usable.
                      QVERIFY(!about->credits());
                      QCOMPARE(child<QLabel>(about, "lblVersion")->text(),
                               QStringLiteral("Version 1.1.0     October 1999"));
                      // A line in the credits' place, not an empty area.
                      auto* notice = child<QLabel>(child<QWidget>(about, "ScrollingCredits1"),
                                                   "lblCreditsMissing");
                      QVERIFY(notice);
                      QVERIFY(notice->isVisible());
                      QCOMPARE(notice->text(), QStringLiteral("The credits plug-in is missing or damaged."));
                      child<QPushButton>(about, "cmdOK")->click();
                  });
        QVERIFY(isTopmost(h.window.get()));
        QVERIFY(h.prompts.records.isEmpty());  // error messages are off

        // The second opening repeats the failure with error messages on: the same cause that went
        // to the log alone now brings up one message box as well.
        h.state.ErrorMessagesOn = true;
        expectReason();
        whileOpen([&] { h.ui().mnuAbout->trigger(); },
                  [&](frmAbout* about) { child<QPushButton>(about, "cmdOK")->click(); });
        QCOMPARE(h.prompts.records.size(), 1);
        // 429 is Visual Basic's number for "ActiveX component can't create object", the text
        // expected in the log above.
        QVERIFY(h.prompts.lastMessage().text.startsWith(
            QStringLiteral("Error #   429 was generated by Kestrine\r")));
    }

    void theSplashShowsFourSecondsNarrowWithoutButtonsBeforeTheMainWindow()
    {
        MainWindowHarness h;
        ProgramSeams seams;
        StartupOptions options;
        options.currentDirectory = h.folder.path();
        options.lockPath = h.folder.path() + QStringLiteral("/kestrine.lock");
        Startup startup(h.state, h.values, seams, options);

        bool seen = false;
        QElapsedTimer clock;
        // run() does not return until the splash is over, so the checks are queued beforehand.
        // Half a second in, the splash is up and far from its end at four seconds.
        QTimer::singleShot(500, [&] {
            frmAbout* splash = shownAbout();
            QVERIFY(splash);
            seen = true;
            QVERIFY(!splash->isModal());
            // No other window may be modal either, as the splash does not block the application.
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QCOMPARE(splash->width(), twipsToPixels(5775));
            QCOMPARE(splash->height(), twipsToPixels(9700));
            QVERIFY(!child<QPushButton>(splash, "cmdOK")->isVisible());
            QVERIFY(!child<QPushButton>(splash, "cmdSysInfo")->isVisible());
            // overrideCursor() is null when none is set, so this is checked before the shape is
            // read.
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QVERIFY(creditsTimer(splash)->isActive());
            // The main window is loaded, not yet shown.
            bool mainHidden = false;
            // mainHidden starts as false and turns true only for a main window that exists and is
            // hidden. The check thus fails both when it is already shown and when it is not yet
            // loaded.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<frmMainLogin*>(w))
                    mainHidden = !w->isVisible();
            QVERIFY(mainHidden);
        });
        clock.start();
        h.window = startup.run();
        const qint64 elapsed = clock.elapsed();
        // Guards against a pass without checks: if the splash was not found at 500 ms, `seen` is
        // still false.
        QVERIFY(seen);
        // The lower bound proves the full four seconds; the upper one leaves as much again for
        // loading on a slow machine.
        QVERIFY2(elapsed >= 4000, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
        QCOMPARE(aboutWindowsLeft(), 0);
        // The wait cursor must be gone with the splash, or it would stay over the main window.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(h.window && h.window->isVisible());
    }

    // A click anywhere on the splash, its rolling credits too, or any key ends it at once; a
    // minute's splash shows that it did not run out.
    void theSplashEndsAtAClickOrAKey_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("click") << QStringLiteral("click");
        QTest::newRow("click on the credits") << QStringLiteral("credits");
        QTest::newRow("Escape") << QStringLiteral("Escape");
        QTest::newRow("a letter") << QStringLiteral("x");
    }
    // showSplash() waits until the splash ends, so the input comes from a timer queued before the
    // call. The window has to be exposed first, as the input is meant for a splash that is on
    // screen.
    void theSplashEndsAtAClickOrAKey()
    {
        QFETCH(QString, way);
        MainWindowHarness h;
        bool seen = false;
        QTimer::singleShot(300, [&] {
            frmAbout* splash = shownAbout();
            QVERIFY(splash);
            QVERIFY(QTest::qWaitForWindowExposed(splash));
            seen = true;
            if (way == QLatin1String("click"))
                QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(10, 10));
            else if (way == QLatin1String("credits"))
                QTest::mouseClick(splash->credits()->widget(), Qt::LeftButton);
            else if (way == QLatin1String("Escape"))
                QTest::keyClick(splash, Qt::Key_Escape);
            else
                QTest::keyClick(splash, Qt::Key_X);
        });
        QElapsedTimer clock;
        clock.start();
        // 60 is the splash's length in seconds. The input comes after about 0.3 seconds, so the
        // limit of 30 seconds below is generous for a slow machine and still half of what running
        // out would take.
        showSplash(h.state.prompts, h.state.errors, h.state, 60);
        QVERIFY(seen);
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(aboutWindowsLeft(), 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }
};

// Supplies main(), which creates the application object and runs the slots above. The moc file
// included after it is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
