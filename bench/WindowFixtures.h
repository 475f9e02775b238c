#pragma once
// What the window benchmarks start from: record files of 1k to 1M records, built once and kept
// in the build folder; the real main window started on one of them the way the program starts;
// and the bare Qt window of the same widgets that it is measured against.
#include <QLabel>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "shell/AppState.h"
#include "app/Startup.h"
#include "app/frmMainLogin.h"
#include "support/MainForm.h"
#include "support/ScriptedPrompts.h"

class QPlainTextEdit;
namespace Ui {
class frmMainLogin;
}

namespace benchfixture {

// A file of `records` generated records: a handful of users, site names of one or two words (a
// fifth of them behind a common start such as "The " or "Bank of "), login names and passwords
// enciphered as the program stores them. Built on first use and kept under the build folder.
QString recordsFile(int records);

// Records to find as a user would, each by its whole site name, spread over the whole file in a
// shuffled order; each is the first record whose site name starts with that name.
struct SearchTarget {
    int position;  // 0-based, in rowid order
    QString siteName;
};
const std::vector<SearchTarget>& searchTargets(int records);

// Points the settings at the one folder that every window started here keeps them in: `folder`,
// or a scratch folder when none is given; the first call decides which.
void sandboxSettings(const QString& folder = QString());

// Makes `database` the default database in the settings kept in `folder`, and writes what the
// program writes at its first start there, so that a start on them is a returning user's start.
// The settings of this process are pointed back at sandboxSettings' folder afterwards.
void prepareSettings(const QString& folder, const QString& database);

// The real program started on `database` as its default database, shown and painted. With
// Settings::Prepared the settings are taken as they are (see prepareSettings).
struct RealWindow {
    enum class Settings { Write, Prepared };
    explicit RealWindow(const QString& database, Settings settings = Settings::Write);
    ~RealWindow();
    RealWindow(const RealWindow&) = delete;
    RealWindow& operator=(const RealWindow&) = delete;

    QTemporaryDir folder;
    kestrine::ScriptedPrompts prompts;
    kestrine::AppState state {prompts};
    kestrine::SubsystemValues values;
    kestrine::StartupSeams seams;
    std::unique_ptr<kestrine::frmMainLogin> window;
    std::unique_ptr<MainForm> form;
};

// A QMainWindow with a menu bar, seven labelled line edits and a status bar.
struct BareWindow {
    BareWindow();
    std::unique_ptr<QMainWindow> window;
    std::vector<QLineEdit*> boxes;
};

// The main window's own widgets with none of our code behind them: the form as the designer
// file builds it (with the six boxes hidden that the window hides), a plain toolbar of the same
// 24 pictures read the usual Qt way, and a status bar of five labels. What the start would
// cost if Qt building these widgets were all there is to it.
struct FormWindow {
    FormWindow();
    ~FormWindow();
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui::frmMainLogin> ui;
    // The boxes of the seven fields, in table order; the comments are the last.
    std::vector<QLineEdit*> lineBoxes;
    QPlainTextEdit* comments = nullptr;
};

// Shows a window, waits until it is exposed and paints it once; aborts when it never shows.
void showPainted(QWidget& window);

// The process's resident memory now and at its peak, in kilobytes (Linux /proc).
struct Memory {
    long residentKb = 0;
    long peakKb = 0;
};
Memory processMemory();

// A memory probe: a run of this program with "--probe <name> <args>" that measures one job in a
// process of its own. In the probe, startPeak() resets the peak (false when it cannot) and
// reportPeak() prints what the job took above the start and the peak. In the bench,
// runMemoryProbe() runs it and sets the counters resident_kb and peak_kb; false (the state
// skipped with an error) when it failed.
bool startPeak(Memory& before);
void reportPeak(const Memory& before);
bool runMemoryProbe(benchmark::State& state, const QString& name, const QStringList& args);

}  // namespace benchfixture
