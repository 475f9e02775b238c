/*
 * Makes generated record files and the windows measured on them, and takes memory figures.
 * recordsFile builds one database per size on disk; searchTargets reads it to pick records to look
 * for, and keeps the picks in a list beside it and in memory. RealWindow and prepareSettings share
 * the process-wide QSettings path, so each sets it before saving anything. BareWindow and
 * FormWindow build plain Qt widgets for comparison. For memory, runMemoryProbe starts this
 * executable again; the child calls startPeak, does its job and calls reportPeak, whose two
 * printed numbers become benchmark counters.
 */
#include "WindowFixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>
#include <QFile>
#include <QFormLayout>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "shell/CRegSettings.h"
#include "app/icons/ImageList.h"
#include "ui_frmMainLogin.h"
#include "shell/ProgramValues.h"
#include "records/cipher/FieldCipher.h"
#include "support/RawSqlite.h"

namespace benchfixture {

namespace {

// Raise when the generated records change, so that files built by an older run are not reused.
constexpr int kLayoutVersion = 1;

QString fixtureFolder()
{
    const QString folder = QStringLiteral(KESTRINE_BENCH_FIXTURE_DIR);
    QDir().mkpath(folder);
    return folder;
}

// The part of the name that a database and its target list share: 1000 records at version 1 give
// "records-v1-1000", to which callers add ".mdb" or ".targets". Raising kLayoutVersion therefore
// renews both files together.
QString basePath(int records)
{
    return fixtureFolder() + QStringLiteral("/records-v%1-%2").arg(kLayoutVersion).arg(records);
}

// The seed depends on the record count alone, so a size gives the same draws each time. Every text
// comes from the one rng: adding, dropping or reordering a draw changes all records after it and
// calls for a new kLayoutVersion.
struct Generator {
    std::mt19937 rng;
    explicit Generator(int records) : rng(unsigned(records) * 2654435761u + 17u) { }

    // Gives 0 to n - 1; n must be at least 1, since the distribution needs its lower bound not
    // above its upper one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    QString letters(int minLen, int maxLen, char first = 'a', char last = 'z')
    {
        // Both ends are included: letters(3, 9) adds below(7), which is 0 to 6, to 3.
        const int n = minLen + below(maxLen - minLen + 1);
        QString s(n, QLatin1Char(' '));
        for (QChar& c : s)
            c = QLatin1Char(char(first + below(last - first + 1)));
        return s;
    }
    QString word()
    {
        QString w = letters(3, 9);
        w[0] = w[0].toUpper();
        return w;
    }
    QString password()
    {
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
        QString s(8 + below(5), QLatin1Char(' '));
        // sizeof counts the terminating null of the alphabet, so 1 comes off to keep it out of the
        // passwords.
        for (QChar& c : s)
            c = QLatin1Char(alphabet[below(int(sizeof alphabet) - 1)]);
        return s;
    }
    QString siteName()
    {
        static const char* const commonStarts[] = {"The ", "My ", "www.", "Bank of "};
        QString name;
        // One name in five gets a common start and, independently, one in two gets a second word,
        // so names run from "Abc" to "Bank of Abc Defg".
        if (below(5) == 0)
            name = QLatin1String(commonStarts[below(4)]);
        name += word();
        if (below(2) == 0)
            name += QLatin1Char(' ') + word();
        return name;
    }
};

// Written beside its place and renamed into it, so that a run stopped halfway leaves nothing
// that a later run would take for a whole file.
void buildRecordsFile(int records, const QString& path)
{
    std::fprintf(stderr, "building the benchmark file of %d records (kept for later runs)...\n", records);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    static const char* const users[] = {"Ann Lee",  "Bob Stone", "Cy Moss",  "Dana Ruiz",
                                        "Eli Park", "Fay Chen",  "Gus Hart", "Hal Ives"};
    static const char* const types[] = {"Mail", "Shop", "Bank", "News", "Forum", "Gaming", "Investment"};
    const kestrine::FieldCipher cipher;
    Generator gen(records);
    // At most this many rows are held in memory. 45000 records go out in three calls of 20000,
    // 20000 and 5000, which counts on writeData adding to the part file rather than replacing it.
    constexpr int kChunk = 20000;
    QList<QVariantList> rows;
    for (int i = 0; i < records; ++i) {
        const QString site = gen.siteName();
        const QString login = site.left(3).toLower() + QLatin1Char('.') + gen.letters(3, 8);
        const QString password = gen.password();
        QString address = site.toLower();
        address.remove(QLatin1Char(' '));
        const int comment = gen.below(10);
        // The values stand in the table's column order. A braced list is evaluated left to right,
        // so the draws for user, type and comment keep a fixed order, which plain function
        // arguments would not promise. Three records in ten get a null comment and draw no letters
        // for it.
        rows << QVariantList {QString::fromLatin1(users[gen.below(8)]),
                              site,
                              cipher.EncryptField(cipher.keys().LoginNameKey, login),
                              cipher.EncryptField(cipher.keys().PasswordKey, password),
                              QStringLiteral("https://%1.example").arg(address),
                              QString::fromLatin1(types[gen.below(7)]),
                              comment < 3 ? QVariant() : QVariant(gen.letters(5, 60))};
        if (rows.size() == kChunk || i == records - 1) {
            rawsql::writeData(part, rows);
            rows.clear();
        }
    }
    // QFile::rename does not overwrite, so this fails if the final file has appeared meanwhile. It
    // also fails for zero records, when no part file was written.
    if (!QFile::rename(part, path))
        qFatal("could not keep the benchmark file %s", qPrintable(path));
}

// Each target is the first record whose site name starts with its whole name (names hold only
// ASCII letters, blanks and dots, so lower case is the Like rules' letter case).
std::vector<SearchTarget> chooseTargets(const QString& database, int records)
{
    const QList<QStringList> rows = rawsql::Connection(database, SQLITE_OPEN_READONLY)
                                        .rows(QStringLiteral("SELECT WebSiteName FROM Data ORDER BY rowid"));
    std::vector<QByteArray> names;
    names.reserve(size_t(records));
    for (const QStringList& row : rows)
        names.push_back(row.first().toLower().toLatin1());
    constexpr int kTargets = 64;
    std::vector<SearchTarget> targets;
    for (int k = 0; k < kTargets && k < records; ++k) {
        // Starts in the middle of each of 64 equal slices: with 1000 records the first searches
        // begin at 7, 23 and 39. A search may run on past its slice, so two can end on the same
        // record, and one that reaches the end of the file adds no target.
        for (int at = int((k + 0.5) * records / kTargets); at < records; ++at) {
            const QByteArray& name = names[size_t(at)];
            // "Mail" at 30 is turned down when "Mailbox" stands at 12, because a search for
            // "Mail*" would stop at 12. Each candidate is compared with the names before it, which
            // is slow on large files.
            const bool first = std::none_of(names.begin(), names.begin() + at, [&](const QByteArray& earlier) {
                return earlier.startsWith(name);
            });
            if (first) {
                targets.push_back({at, rows[at].first()});
                break;
            }
        }
    }
    std::shuffle(targets.begin(), targets.end(), std::mt19937(unsigned(records)));
    return targets;
}

}  // namespace

QString recordsFile(int records)
{
    const QString path = basePath(records) + QStringLiteral(".mdb");
    if (!QFile::exists(path))
        buildRecordsFile(records, path);
    return path;
}

const std::vector<SearchTarget>& searchTargets(int records)
{
    static std::map<int, std::vector<SearchTarget>> known;
    // References into a std::map stay valid when other sizes are added, so callers may keep the
    // returned one until the program ends.
    std::vector<SearchTarget>& targets = known[records];
    if (!targets.empty())
        return targets;
    const QString database = recordsFile(records);
    QFile list(basePath(records) + QStringLiteral(".targets"));
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&list);
        while (!in.atEnd()) {
            const QStringList parts = in.readLine().split(QLatin1Char('\t'));
            if (parts.size() == 2)
                targets.push_back({parts[0].toInt(), parts[1]});
        }
    }
    // A list that is absent, unreadable or without a single two-part line ends up here and is
    // chosen anew.
    if (targets.empty()) {
        targets = chooseTargets(database, records);
        const QString part = list.fileName() + QStringLiteral(".part");
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
            qFatal("could not write %s", qPrintable(part));
        QTextStream text(&out);
        for (const SearchTarget& t : targets)
            text << t.position << '\t' << t.siteName << '\n';
        // The stream holds text in its own buffer, which must reach the file before the file is
        // closed.
        text.flush();
        out.close();
        // The old list has to go first because QFile::rename will not replace an existing file.
        QFile::remove(list.fileName());
        QFile::rename(part, list.fileName());
    }
    return targets;
}

namespace {

// QSettings::setPath is global but leaves QSettings objects that already exist where they are, so
// it has to run before the objects meant to use the folder are made.
void pointSettingsAt(const QString& folder)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// The names match those StartupProbe sets on QApplication; with others, the values would be saved
// where the program does not look.
kestrine::CRegSettings programSettings()
{
    kestrine::CRegSettings settings;
    settings.setCompany(QStringLiteral("Pellucor"));
    settings.setAppName(QStringLiteral("Kestrine"));
    return settings;
}

}  // namespace

void sandboxSettings(const QString& folder)
{
    static QTemporaryDir scratch;
    // Set on the first call only; a different folder passed later is ignored. The scratch folder
    // is static so that it outlasts the windows and goes when the process ends.
    static const QString path = folder.isEmpty() ? scratch.path() : folder;
    // Every time: other benchmarks point the settings elsewhere for their own windows.
    pointSettingsAt(path);
}

void prepareSettings(const QString& folder, const QString& database)
{
    pointSettingsAt(folder);
    const kestrine::CRegSettings settings = programSettings();
    settings.SaveSetting(kestrine::kSettings, QStringLiteral("DefaultDataFile"), database);
    kestrine::writeFirstStartValues(settings, QDate::currentDate());
    // If no earlier call chose the folder, this one settles on the scratch folder for the rest of
    // the process.
    sandboxSettings();
}

// The settings must be in place before startup.run(). The Startup object ends with this
// constructor, while state, values and seams are members and live as long as the window. With
// Settings::Prepared, `database` serves only the failure message.
RealWindow::RealWindow(const QString& database, Settings prepared)
{
    sandboxSettings();
    if (prepared == Settings::Write)
        programSettings().SaveSetting(kestrine::kSettings, QStringLiteral("DefaultDataFile"), database);
    kestrine::StartupOptions options;
    options.currentDirectory = folder.path();
    // The lock lies in this window's own temporary folder, so windows and runs do not share one.
    options.lockPath = folder.path() + QStringLiteral("/kestrine.lock");
    kestrine::Startup startup(state, values, seams, options);
    window = startup.run();
    if (!window)
        qFatal("the program did not start on %s", qPrintable(database));
    showPainted(*window);
    form = std::make_unique<MainForm>(*window);
}

RealWindow::~RealWindow()
{
    // Unloads while the other members still exist. `window` is public, so a caller may have
    // emptied it already.
    if (window)
        window->unloadQuietly();
}

BareWindow::BareWindow() : window(std::make_unique<QMainWindow>())
{
    static const char* const labels[] = {"User Name",        "Web Site Name", "Login Name", "Password",
                                         "Web Site Address", "Type of Site",  "Comments"};
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"));
    auto* central = new QWidget(window.get());
    auto* form = new QFormLayout(central);
    // The boxes are children of the central widget, which the window owns; the pointers in `boxes`
    // last only as long as the window.
    for (const char* label : labels) {
        auto* box = new QLineEdit(central);
        auto* caption = new QLabel(QString::fromLatin1(label), central);
        caption->setBuddy(box);
        form->addRow(caption, box);
        boxes.push_back(box);
    }
    window->setCentralWidget(central);
    window->statusBar()->showMessage(QStringLiteral("Ready"));
    window->setWindowTitle(QStringLiteral("Bare"));
}

FormWindow::FormWindow() : window(std::make_unique<QMainWindow>()), ui(std::make_unique<Ui::frmMainLogin>())
{
    ui->setupUi(window.get());
    // The elements of a braced list must have one type, hence the casts to QWidget*. The login
    // name and password boxes are hidden here and still listed in lineBoxes below.
    for (QWidget* hidden : {static_cast<QWidget*>(ui->txtLoginName), static_cast<QWidget*>(ui->txtPassword),
                            static_cast<QWidget*>(ui->txtLogEnter), static_cast<QWidget*>(ui->Text1),
                            static_cast<QWidget*>(ui->cmbUsers), static_cast<QWidget*>(ui->cmdRequestPass)})
        hidden->hide();
    lineBoxes = {ui->txtUserName, ui->txtWebName,    ui->txtLoginName,
                 ui->txtPassword, ui->txtWebSiteAdd, ui->txtTypeSite};
    comments = ui->txtComments;

    kestrine::initIconResources();
    QToolBar* bar = window->addToolBar(QStringLiteral("Toolbar1"));
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    for (const kestrine::ToolbarButtonInfo& b : kestrine::toolbarButtons()) {
        // Keys starting with "sep" have no picture to load; a transparent 16 by 16 pixmap keeps
        // their place in the bar.
        const bool spacer = b.key.startsWith(QLatin1String("sep"));
        QAction* action = bar->addAction(
            spacer ? QIcon(blank) : QIcon(QStringLiteral(":/icons/%1.svg").arg(b.key)), QString());
        action->setToolTip(b.toolTip);
    }
    for (const QString& text :
         {QStringLiteral("Number of records:  12"), QStringLiteral("ON"), QStringLiteral("Letters x 6"),
          QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")),
          QTime::currentTime().toString(QStringLiteral("h:mm AP"))})
        window->statusBar()->addPermanentWidget(new QLabel(text));
    window->setWindowTitle(QStringLiteral("Kestrine"));
}

// Defined here because the header only forward-declares Ui::frmMainLogin, and unique_ptr needs the
// whole type to delete it.
FormWindow::~FormWindow() = default;

void showPainted(QWidget& window)
{
    window.show();
    // Events only, no sleeping between looks (as QTest's wait does), so that the time is the
    // window's own.
    QElapsedTimer waited;
    waited.start();
    // windowHandle() is null until the native window has been created.
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        if (waited.elapsed() > 10000)
            qFatal("a window never showed");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // repaint() paints at once instead of queuing the work, so the painting is done when this
    // returns.
    window.repaint();
}

Memory processMemory()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return m;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Turns "VmRSS:   1234 kB" into 1234, and gives -1 for a line with another key, so a
        // figure that never appears stays 0.
        const auto kb = [&](const char* key) {
            return line.startsWith(key) ? line.mid(qstrlen(key)).trimmed().split(' ').first().toLong() : -1L;
        };
        if (const long v = kb("VmRSS:"); v >= 0)
            m.residentKb = v;
        if (const long v = kb("VmHWM:"); v >= 0)
            m.peakKb = v;
    }
    return m;
}

bool startPeak(Memory& before)
{
    // Peak resident memory counts from here (Linux: 5 resets the high-water mark).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return false;
    // The "5" may still sit in QFile's buffer; closing sends it to the kernel before the starting
    // figure is read.
    clear.close();
    before = processMemory();
    return true;
}

void reportPeak(const Memory& before)
{
    const Memory after = processMemory();
    // Starting at 80000 kB and peaking at 95000 prints "15000 95000". runMemoryProbe accepts
    // exactly two fields, so a probe must print nothing else to standard output.
    std::printf("%ld %ld\n", after.peakKb - before.residentKb, after.peakKb);
    std::fflush(stdout);
}

bool runMemoryProbe(benchmark::State& state, const QString& name, const QStringList& args)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), QStringList {QStringLiteral("--probe"), name} + args);
    // Allows ten minutes; a probe that cannot be started also ends up here.
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0) {
        state.SkipWithError(qPrintable(QStringLiteral("the %1 probe failed").arg(name)));
        return false;
    }
    const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2) {
        state.SkipWithError(qPrintable(QStringLiteral("the %1 probe said nothing").arg(name)));
        return false;
    }
    // Setting this counter is what makes the table treat the row as memory rather than time.
    state.counters["resident_kb"] = figures[0].toDouble();
    state.counters["peak_kb"] = figures[1].toDouble();
    return true;
}

}  // namespace benchfixture
