#pragma once
// Starts the real program's start-up sequence against a fixture folder: settings in a sandbox,
// the database in a temporary folder, prompts answered from a script.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "shell/AppState.h"
#include "shell/ProgramValues.h"
#include "app/Startup.h"
#include "app/StartupSeams.h"
#include "app/frmMainLogin.h"
#include "support/FixtureDatabase.h"
#include "support/MainForm.h"
#include "support/ScriptedPrompts.h"
#include "support/SettingsSandbox.h"
#include "support/UiDrivers.h"

// The program's own start-up steps (maintenance window, login, reminder) but the splash, whose
// four seconds the About tests already take.
struct ProgramWithoutSplash : kestrine::ProgramSeams {
    void splash(kestrine::AppState&, kestrine::frmMainLogin&) override { }
};

struct MainWindowHarness {
    SettingsSandbox settings;
    QTemporaryDir folder;
    kestrine::ScriptedPrompts prompts;
    kestrine::AppState state {prompts};
    kestrine::SubsystemValues values;  // the subsystems' own values of the run
    kestrine::StartupSeams seams;
    kestrine::StartupSeams* customSeams = nullptr;  // start-up steps of a test's own, if any
    QDate today;  // the date the program starts on; invalid: today
    std::unique_ptr<kestrine::frmMainLogin> window;
    std::unique_ptr<MainForm> form;

    QString dbPath() const { return folder.path() + QStringLiteral("/Travik.mdb"); }
    void writeDatabase(const QList<FixtureRecord>& records) const { fixture::write(dbPath(), records); }
    QList<FixtureRecord> rows() const { return fixture::read(dbPath()); }

    // Runs the start-up sequence; the first-start values are written unless given before.
    kestrine::frmMainLogin& start()
    {
        kestrine::StartupOptions options;
        options.currentDirectory = folder.path();
        options.lockPath = folder.path() + QStringLiteral("/kestrine.lock");
        options.today = today;
        kestrine::Startup startup(state, values, customSeams ? *customSeams : seams, options);
        window = startup.run();
        if (window)
            form = std::make_unique<MainForm>(*window);
        return *window;
    }
    // The window's controls by name; only after a start that showed the window.
    MainForm& ui() { return *form; }
};

// Starts the program and waits until its main window is the active one, as keyboard tests need.
inline void startActive(MainWindowHarness& h)
{
    h.start();
    QVERIFY(h.window);
    QApplication::setActiveWindow(h.window.get());
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
}

inline QWidget* toolbarWidget(MainWindowHarness& h, const QString& key)
{
    return toolbarWidget(*h.ui().toolbar, key);
}
inline void clickToolbar(MainWindowHarness& h, const QString& key)
{
    clickToolbar(*h.ui().toolbar, key);
}
