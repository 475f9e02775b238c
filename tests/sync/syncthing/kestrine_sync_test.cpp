// Two real Syncthing instances on the loopback interface share one folder; Kestrine's engine runs
// on each side (this program, not the window): it edits the database on both sides, the same
// record on both at once among them, and takes in what the other side sends, as the main window
// does. Both sides must end with the same records, every edit current or in the history.
// Run by `make test-sync`; skipped with a message when syncthing cannot start.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>
#include <memory>

#include "platform/db/Database.h"
#include "support/SyncFiles.h"
#include "sync/ChangedFile.h"
#include "sync/ConflictedCopies.h"

using namespace kestrine;
using syncfiles::File;

namespace {

// Listening on port 0 makes the system pick an unused port. The server closes on return, which
// lets go of the number so that syncthing can listen on it later; it is 0 when listening failed.
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Runs one syncthing command to its end and returns its standard output. `ok` is false when the
// program did not start, took over 60 s, crashed or gave a non-zero exit code. The output is
// trimmed because the device id read this way goes straight into the XML and into a search, where
// a trailing newline would spoil it.
QString run(const QStringList& arguments, bool* ok)
{
    QProcess p;
    p.start(QStringLiteral("syncthing"), arguments);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One syncthing with its own home, shared folder and ports. makeInstance fills all but `process`,
// which stays null until startInstance; cleanupTestCase relies on that.
struct Instance {
    QString name, home, folder, id, apiKey;
    int listen = 0, gui = 0;
    std::unique_ptr<QProcess> process;
};

// The whole config.xml of one side. Both sides name the same folder id and both devices, so each
// accepts the other without being asked.
QString configFor(const Instance& self, const Instance& peer)
{
    const auto device = [](const Instance& i) {
        return QStringLiteral(
                   "    <device id=\"%1\" name=\"%2\" compression=\"metadata\" introducer=\"false\">\n"
                   "        <address>tcp://127.0.0.1:%3</address>\n"
                   "        <paused>false</paused>\n"
                   "    </device>\n")
            .arg(i.id, i.name)
            .arg(i.listen);
    };
    // Discovery, relays and NAT are off, so the fixed loopback addresses are the only way to the
    // peer. The short rescan and watcher delays keep the test's waits short, and maxConflicts
    // above zero keeps the conflict copies that Side::takeIn merges. The first arg call fills %1
    // to %5 in one pass; each later one fills the lowest marker left, so gui, apiKey and listen
    // must stay in that order for %6, %7 and %8.
    return QStringLiteral("<configuration version=\"36\">\n"
                          "    <folder id=\"kestrine\" label=\"kestrine\" path=\"%1\" type=\"sendreceive\" "
                          "rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">\n"
                          "        <device id=\"%2\"></device>\n"
                          "        <device id=\"%3\"></device>\n"
                          "        <minDiskFree unit=\"%%\">0</minDiskFree>\n"
                          "        <maxConflicts>10</maxConflicts>\n"
                          "    </folder>\n"
                          "%4%5"
                          "    <gui enabled=\"true\" tls=\"false\">\n"
                          "        <address>127.0.0.1:%6</address>\n"
                          "        <apikey>%7</apikey>\n"
                          "    </gui>\n"
                          "    <options>\n"
                          "        <listenAddress>tcp://127.0.0.1:%8</listenAddress>\n"
                          "        <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
                          "        <localAnnounceEnabled>false</localAnnounceEnabled>\n"
                          "        <relaysEnabled>false</relaysEnabled>\n"
                          "        <natEnabled>false</natEnabled>\n"
                          "        <startBrowser>false</startBrowser>\n"
                          "        <urAccepted>-1</urAccepted>\n"
                          "        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
                          "        <crashReportingEnabled>false</crashReportingEnabled>\n"
                          "        <reconnectionIntervalS>1</reconnectionIntervalS>\n"
                          "    </options>\n"
                          "</configuration>\n")
        .arg(self.folder, self.id, peer.id, device(self), device(peer))
        .arg(self.gui)
        .arg(self.apiKey)
        .arg(self.listen);
}

// One side's Kestrine: the database open with its guard, as the main window holds it.
struct Side {
    QString path;
    std::unique_ptr<Database> db;
    std::shared_ptr<ChangedFileGuard> guard;

    void open()
    {
        // The guard belongs to the database it was attached to, so it goes before that database is
        // replaced, and a new one is attached to the new database.
        guard.reset();
        db = std::make_unique<Database>(Database::open(path));
        guard = ChangedFileGuard::attach(*db);
    }
    // What the window does when it becomes active or the folder changes.
    void takeIn()
    {
        // The guard sets `reopen` when the file on disk is to be followed instead of the open
        // database. The reopening comes before the conflicted copies, so that they are merged into
        // the database now on disk.
        bool reopen = false;
        guard->takeInChanges(*db, &reopen);
        if (reopen)
            open();
        mergeConflictedCopies(*db);
    }
    // An edit as the engine writes it: the record's new comment, its change time and the
    // version it replaced in the history, in one write.
    void change(const QString& id, const QString& comment)
    {
        // One time serves both the history row and the identity's Changed, so the two agree.
        const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        db->write(QStringLiteral("Test"), QStringLiteral("change a record"), [&](sqlite3* h) {
            // The INSERT must come first: it copies the row as it still is. For change("r3", "a3")
            // on a fresh record the history gets v0, and only then does the comment become a3.
            const QString sql = QStringLiteral(
                                    "INSERT INTO DataHistory (RecordId, At, Kind, RowId, UserName, "
                                    "WebSiteName, LoginName, Password, "
                                    "WebSiteAdd, TypeSite, Comments) SELECT i.RecordId, '%1', 'changed', "
                                    "d.rowid, d.UserName, "
                                    "d.WebSiteName, d.LoginName, d.Password, d.WebSiteAdd, d.TypeSite, "
                                    "d.Comments FROM Data d JOIN "
                                    "DataIdentity i ON i.RowId = d.rowid WHERE i.RecordId = '%2';"
                                    "UPDATE Data SET Comments = '%3' WHERE rowid = (SELECT RowId FROM "
                                    "DataIdentity WHERE RecordId = "
                                    "'%2');"
                                    "UPDATE DataIdentity SET Changed = '%1' WHERE RecordId = '%2';")
                                    .arg(at, id, comment);
            // sqlite3_exec stops at the first statement that fails; the throw carries its message
            // out of the write.
            if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                throw AppError(1, QStringLiteral("Test"), QString::fromUtf8(sqlite3_errmsg(h)));
        });
    }
};

// The records of a file as "id=comment", sorted, and a record's history comments.
QStringList records(const QString& path)
{
    // The second side has no file until syncthing delivers it; until then it counts as having no
    // records.
    if (!QFile::exists(path))
        return {};
    File f(path);
    // Without ifnull a NULL comment would make the whole "id=comment" text NULL.
    QStringList out = f.list(
        "SELECT i.RecordId || '=' || ifnull(d.Comments, '') FROM Data d JOIN DataIdentity i ON "
        "i.RowId = d.rowid");
    // The query sets no order, and the two files may hold their rows differently; sorting makes
    // the lists comparable.
    out.sort();
    return out;
}

}  // namespace

// initTestCase makes, configures and starts both instances and waits until they are connected; the
// one test then works on the database files in their folders, and cleanupTestCase stops the
// processes.
class tst_Syncthing : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after dir_, so the processes are destroyed before the directory they write in is
    // removed.
    Instance a_, b_;
    QNetworkAccessManager net_;

    // A blocking GET on the instance's REST interface: a local event loop runs until the reply
    // finishes or 5 s pass. An error gives an empty body, which connected() reads as not
    // connected.
    QByteArray get(const Instance& i, const QString& what)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(i.gui).arg(what)));
        request.setRawHeader("X-API-Key", i.apiKey.toLatin1());
        QNetworkReply* reply = net_.get(request);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return body;
    }

    bool makeInstance(Instance& i, const QString& name)
    {
        i.name = name;
        i.home = dir_.filePath(name + "-home");
        i.folder = dir_.filePath(name + "-folder");
        QDir().mkpath(i.folder);
        i.apiKey = QUuid::createUuid().toString(QUuid::Id128);
        i.listen = freePort();
        i.gui = freePort();
        bool ok = false;
        // This makes the keys in the home, from which the next command reads the device id. The
        // config it writes is replaced in initTestCase.
        run({"generate", "--home=" + i.home, "--no-default-folder"}, &ok);
        if (!ok)
            return false;
        i.id = run({"serve", "--device-id", "--home=" + i.home}, &ok);
        return ok && !i.id.isEmpty();
    }

    bool startInstance(Instance& i)
    {
        i.process = std::make_unique<QProcess>();
        // Both output channels go to one log in the test directory, the one the skip message
        // points to.
        i.process->setProcessChannelMode(QProcess::MergedChannels);
        i.process->setStandardOutputFile(dir_.filePath(i.name + ".log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("STNOUPGRADE", "1");
        i.process->setProcessEnvironment(env);
        i.process->start("syncthing",
                         {"serve", "--home=" + i.home, "--no-browser", "--no-restart", "--no-upgrade"});
        return i.process->waitForStarted(10000);
    }

    // A text search, not a JSON parse: the first "connected": true after the peer's id must come
    // before the next closing brace. If the peer's own entry says false, a true found further on
    // belongs to another entry, lies past that brace and does not count.
    bool connected(const Instance& i, const Instance& peer)
    {
        const QByteArray body = get(i, "/rest/system/connections");
        const int at = body.indexOf(peer.id.toLatin1());
        return at >= 0 && body.indexOf("\"connected\": true", at) >= 0
               && body.indexOf("\"connected\": true", at) < body.indexOf('}', at);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        if (QStandardPaths::findExecutable("syncthing").isEmpty())
            QSKIP("syncthing is not installed: run `scripts/install-deps sync` (make test-sync does)");
        if (!makeInstance(a_, "a") || !makeInstance(b_, "b"))
            QSKIP("syncthing could not make its homes: see `syncthing generate`");
        // Only now are both ids and ports known, and each config needs both sides'.
        for (auto [self, peer] : {std::pair {&a_, &b_}, std::pair {&b_, &a_}}) {
            QFile config(self->home + "/config.xml");
            QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
            config.write(configFor(*self, *peer).toUtf8());
        }
        if (!startInstance(a_) || !startInstance(b_))
            QSKIP("syncthing could not start");
        QElapsedTimer waited;
        waited.start();
        // Each side must report the other. The wait also ends early when a process has died,
        // instead of lasting the full 90 s.
        while (!(connected(a_, b_) && connected(b_, a_))) {
            if (waited.elapsed() > 90000 || a_.process->state() != QProcess::Running
                || b_.process->state() != QProcess::Running)
                QSKIP(qPrintable(QStringLiteral("the two syncthing instances did not connect; see %1")
                                     .arg(dir_.filePath("a.log"))));
            QTest::qWait(500);
        }
        qInfo("connected after %lld ms", waited.elapsed());
    }

    void cleanupTestCase()
    {
        for (Instance* i : {&a_, &b_})
            if (i->process) {
                // Asks first, so that syncthing can shut down in order; kill follows only after 10
                // s.
                i->process->terminate();
                if (!i->process->waitForFinished(10000))
                    i->process->kill();
            }
    }

    void editsOnBothSidesMeet()
    {
        Side a {a_.folder + "/Travik.mdb", {}, {}}, b {b_.folder + "/Travik.mdb", {}, {}};
        {
            // Only side a gets a file. Side b's must arrive through syncthing, so both start from
            // the same three records.
            File file(a.path);
            file.add("r1", "Site 1", "v0", 0);
            file.add("r2", "Site 2", "v0", 0);
            file.add("r3", "Site 3", "v0", 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(records(b.path), records(a.path), 60000);
        // Opened only after the file has arrived on side b.
        a.open();
        b.open();

        a.change("r1", "a1");
        b.change("r2", "b1");
        // The same record on both sides at once.
        a.change("r3", "a3");
        // Neither side has called takeIn since its edits, so neither edit of r3 knows of the
        // other.
        b.change("r3", "b3");

        // Each side takes in what arrives until both hold the same records for a while.
        QElapsedTimer waited;
        waited.start();
        // Equal lists once may be a passing state, with a file still on its way. Eight rounds in a
        // row, at least 500 ms each, make about 4 s of quiet; any difference starts the count
        // again.
        int steady = 0;
        while (steady < 8 && waited.elapsed() < 100000) {
            QTest::qWait(500);
            a.takeIn();
            b.takeIn();
            const QStringList ra = records(a.path), rb = records(b.path);
            // A copy not yet merged may hold an edit that neither list shows.
            const bool copiesLeft = !findConflictedCopies(a.path).isEmpty()
                                    || !findConflictedCopies(b.path).isEmpty();
            steady = (!ra.isEmpty() && ra == rb && !copiesLeft) ? steady + 1 : 0;
        }
        qInfo("settled after %lld ms", waited.elapsed());
        const QStringList ra = records(a.path);
        // The loop also ends after 100 s without settling, so equality is checked again here.
        QCOMPARE(records(b.path), ra);
        QVERIFY2(ra.contains("r1=a1"), qPrintable(ra.join(' ')));
        QVERIFY2(ra.contains("r2=b1"), qPrintable(ra.join(' ')));
        // Either edit of r3 may win; the test asks only that both sides chose the same one.
        QVERIFY2(ra.contains("r3=a3") || ra.contains("r3=b3"), qPrintable(ra.join(' ')));
        // The losing edit of r3 is in its history on both sides.
        const QString lost = ra.contains("r3=a3") ? QStringLiteral("b3") : QStringLiteral("a3");
        for (const QString& path : {a.path, b.path}) {
            QStringList comments;
            for (const QString& row : File(path).history("r3"))
                comments << row.section(':', 1);
            QVERIFY2(comments.contains(lost), qPrintable(path + ": " + comments.join(' ')));
        }
    }
};

// No window is needed, but the processes and network replies need the application's event loop.
QTEST_GUILESS_MAIN(tst_Syncthing)
#include "kestrine_sync_test.moc"
