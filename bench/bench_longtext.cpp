// A record with one long field: the real start-up with it as the first record (settings in a
// scratch folder, the main window shown and painted), moving to it and typing into it, at 1 MB
// and 10 MB of one line without blanks; and the plain-text box the Comments box used to be,
// whose time grows with the square of the line, at sizes it can still manage. Each run starts
// its window anew and keeps its settings in its own folder.
#include "shell/AppState.h"
#include "app/Startup.h"
#include "app/frmMainLogin.h"
#include "records/model/CurrentRecord.h"
#include "platform/db/DataControl.h"
#include "platform/db/Recordset.h"
#include "platform/widgets/PlainTextBox.h"
#include "support/MainForm.h"
#include "support/RawSqlite.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include "BenchTable.h"
#include <map>
#include <memory>

using namespace kestrine;

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A folder holding Travik.mdb whose first record has a comment of `length` characters and whose
// second record is short.
QString folderWithComment(int length)
{
    static std::map<int, QString> made;
    QString& folder = made[length];
    if (!folder.isEmpty())
        return folder;
    folder = scratch().filePath(QStringLiteral("start-%1").arg(length));
    QDir().mkpath(folder);
    const QString comment(length, QLatin1Char('k'));
    rawsql::writeData(folder + QStringLiteral("/Travik.mdb"),
                      {{"Ann", "Long", QVariant(), QVariant(), QVariant(), QVariant(), comment},
                       {"Ann", "Short", QVariant(), QVariant(), QVariant(), QVariant(), comment.left(5)}});
    return folder;
}

struct Started {
    ScriptedPrompts prompts;
    AppState state {prompts};
    SubsystemValues values;
    StartupSeams seams;
    std::unique_ptr<frmMainLogin> window;
    std::unique_ptr<MainForm> form;

    explicit Started(const QString& folder)
    {
        StartupOptions options;
        options.currentDirectory = folder;
        options.lockPath = folder + QStringLiteral("/kestrine.lock");
        Startup startup(state, values, seams, options);
        window = startup.run();
        if (!window || !QTest::qWaitForWindowExposed(window.get()))
            std::abort();
        form = std::make_unique<MainForm>(*window);
        window->repaint();
        QCoreApplication::processEvents();
    }
    ~Started() { window->unloadQuietly(); }
};

void BM_StartWithLongComment(benchmark::State& state)
{
    const QString folder = folderWithComment(int(state.range(0)));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
    for (auto _ : state) {
        auto started = std::make_unique<Started>(folder);
        state.PauseTiming();
        if (started->form->txtComments->text().size() != state.range(0))
            state.SkipWithError("the comment did not arrive whole");
        started.reset();
        state.ResumeTiming();
    }
}

// From the short record to the long one and back, each move painted.
void BM_MoveToLongComment(benchmark::State& state)
{
    const QString folder = folderWithComment(int(state.range(0)));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
    Started started(folder);
    Recordset* rs = started.form->Data1->recordset();
    for (auto _ : state) {
        rs->MoveNext();
        started.window->repaint();
        rs->MovePrevious();
        started.window->repaint();
    }
}

// One key typed at the end of the long comment, painted.
void BM_TypeIntoLongComment(benchmark::State& state)
{
    const QString folder = folderWithComment(int(state.range(0)));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder + QStringLiteral("/config"));
    Started started(folder);
    PlainTextBox* box = started.form->txtComments;
    box->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QTest::keyClick(box, Qt::Key_K);
        box->repaint();
    }
    started.window->currentRecord().reload();  // leave the file as it was
}

// The plain box alone: its text set and the box shown and painted.
template <typename Box>
void showInBox(benchmark::State& state)
{
    const QString text(int(state.range(0)), QLatin1Char('k'));
    for (auto _ : state) {
        Box box;
        box.resize(400, 120);
        if constexpr (std::is_same_v<Box, PlainTextBox>)
            box.setText(text);
        else
            box.setPlainText(text);
        box.show();
        if (!QTest::qWaitForWindowExposed(&box))
            std::abort();
        box.repaint();
    }
}

void BM_ShowLine_PlainTextEdit(benchmark::State& state)
{
    showInBox<QPlainTextEdit>(state);
}
void BM_ShowLine_PlainTextBox(benchmark::State& state)
{
    showInBox<PlainTextBox>(state);
}

}  // namespace

KESTRINE_MEASURED(BENCHMARK(BM_StartWithLongComment)
                      ->Arg(1'000'000)
                      ->Arg(10'000'000)
                      ->Unit(benchmark::kMillisecond)
                      ->Iterations(3));
KESTRINE_MEASURED(
    BENCHMARK(BM_MoveToLongComment)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(0.05));
KESTRINE_MEASURED(
    BENCHMARK(BM_TypeIntoLongComment)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->MinTime(0.05));
KESTRINE_MEASURED(BENCHMARK(BM_ShowLine_PlainTextEdit)
                      ->Arg(10'000)
                      ->Arg(30'000)
                      ->Arg(100'000)
                      ->Unit(benchmark::kMillisecond)
                      ->MinTime(0.05));
KESTRINE_MEASURED(BENCHMARK(BM_ShowLine_PlainTextBox)
                      ->Arg(10'000)
                      ->Arg(30'000)
                      ->Arg(100'000)
                      ->Arg(1'000'000)
                      ->Arg(10'000'000)
                      ->Unit(benchmark::kMillisecond)
                      ->MinTime(0.05));
KESTRINE_TABLE_ROW(
    benchtable::Describe("StartWithLongComment", "start, first record's comment this long").order(300));
KESTRINE_TABLE_ROW(benchtable::Describe("MoveToLongComment", "move to and from a record this long").order(310));
KESTRINE_TABLE_ROW(benchtable::Describe("TypeIntoLongComment", "a key typed into a comment this long").order(320));
KESTRINE_TABLE_ROW(benchtable::Describe("ShowLine_PlainTextBox", "one line shown, Comments box").order(330));
KESTRINE_TABLE_ROW(benchtable::Describe("ShowLine_PlainTextEdit", "one line shown, the old plain box").order(340));
