#include "support/SyncthingPair.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamWriter>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Indexed by Side. start() also uses the letters in lower case as directory names, "a" and "b".
const char* const kSideNames[] = {"A", "B"};

// The last lines of an instance's output, for a message that says why something went wrong.
QString tail(const QByteArray& output, int lines = 25)
{
    // Blank lines are dropped before counting, so they don't use up the limit. With 30 lines left
    // and a limit of 25, mid(5) keeps the last 25.
    QStringList all = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (all.size() > lines)
        all = all.mid(all.size() - lines);
    return all.join(QLatin1Char('\n'));
}

// A key of 32 letters and digits made for this run alone, so that no other program on the
// machine can drive the instances through their REST interface while a test runs.
QString freshApiKey()
{
    // The array holds 62 characters and a terminating NUL. Taking 1 off sizeof makes bounded()
    // return 0 to 61, so the NUL is never picked.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString key;
    for (int i = 0; i < 32; ++i)
        key += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return key;
}

void element(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    xml.writeTextElement(name, text);
}

}  // namespace

QJsonObject SyncthingPair::Reply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

SyncthingPair::SyncthingPair(const QString& folderId) : folderId_(folderId)
{
    // Only ever 127.0.0.1: a proxy from the environment must not see these requests.
    network_.setProxy(QNetworkProxy::NoProxy);
}

// Must happen in the body, while the members still exist: stop() sends requests through network_,
// and the processes have to be gone before root_ deletes the directories they work in.
SyncthingPair::~SyncthingPair()
{
    stop();
}

// Returns false so that callers can write "return fail(...)". Each call replaces both the reason
// and the flag, so a later failure without the second argument clears an earlier "unavailable".
bool SyncthingPair::fail(const QString& why, bool unavailable)
{
    unavailable_ = unavailable;
    whyNot_ = why;
    return false;
}

// Holds what has been read from the process so far. New output arrives while an event loop or a
// QProcess wait runs, and stop() adds the rest.
QString SyncthingPair::log(Side side) const
{
    return QString::fromUtf8(sides_[side].output);
}

// Begins with a line break for each side that said something, so it can be appended straight to a
// message. It is empty when both were silent.
QString SyncthingPair::logTails() const
{
    QString text;
    for (int s = A; s <= B; ++s) {
        if (!sides_[s].output.isEmpty())
            text += QStringLiteral("\n--- Syncthing %1 said:\n%2").arg(kSideNames[s], tail(sides_[s].output));
    }
    return text;
}

// Syncthing and anything it starts see a home, configuration and temporary folder inside the
// pair's temporary folder, no proxy, and no way to upgrade or restart itself.
QProcessEnvironment SyncthingPair::environment() const
{
    // Starts from the test's own environment, so PATH and the locale stay as they are and just the
    // entries below differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // start() creates "user" and "tmp" before the first tool runs, since HOME and TMPDIR point at
    // them.
    const QString user = root_.filePath(QStringLiteral("user"));
    env.insert(QStringLiteral("HOME"), user);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), user + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), user + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), user + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("TMPDIR"), root_.filePath(QStringLiteral("tmp")));
    for (const char* proxy :
         {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        env.remove(QString::fromLatin1(proxy));
    // A trace setting inherited from the developer's shell would flood the captured output and
    // push the useful lines out of logTails().
    env.remove(QStringLiteral("STTRACE"));
    env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
    // The instance itself, without the monitor process that would start it as its child: a
    // child outlived a killed test's monitor.
    env.insert(QStringLiteral("STMONITORED"), QStringLiteral("1"));
    // The machine is shared: two cores each are plenty for a few small files.
    if (!env.contains(QStringLiteral("GOMAXPROCS")))
        env.insert(QStringLiteral("GOMAXPROCS"), QStringLiteral("2"));
    return env;
}

// Runs syncthing once and blocks until it ends. *output receives standard output and standard
// error together, also when the exit code is not 0, but is left alone if the tool doesn't start or
// times out. *why is written on failure only; the caller hands it to fail().
bool SyncthingPair::runTool(const QStringList& arguments, QByteArray* output, QString* why)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(executable_, arguments);
    const QString command = QStringLiteral("syncthing ") + arguments.join(QLatin1Char(' '));
    if (!tool.waitForStarted(10000)) {
        *why = QStringLiteral("cannot run %1: %2").arg(command, tool.errorString());
        return false;
    }
    if (!tool.waitForFinished(30000)) {
        // kill() merely sends the signal. The wait lets the process really end before tool goes
        // out of scope.
        tool.kill();
        tool.waitForFinished(5000);
        *why = QStringLiteral("%1 did not finish within 30 s").arg(command);
        return false;
    }
    *output = tool.readAll();
    // Both checks are needed: after a crash the exit code carries no meaning, and a normal exit
    // can still report an error.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *why = QStringLiteral("%1 failed (exit code %2):\n%3")
                   .arg(command)
                   .arg(tool.exitCode())
                   .arg(QString::fromUtf8(*output).trimmed());
        return false;
    }
    return true;
}

// Needs the home, folder, device id and listening port of both sides, so it can't run until
// start() has filled them in for A and B. It replaces the config.xml in the home and leaves the
// keys beside it alone, so the device id stays valid.
bool SyncthingPair::writeConfig(Side side)
{
    const Instance& self = sides_[side];
    const Instance& other = sides_[1 - side];
    QFile file(self.home + QStringLiteral("/config.xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()), true);

    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartElement(QStringLiteral("configuration"));
    // Debian's Syncthing 1.19 refuses a configuration of a newer version.
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("36"));

    xml.writeStartElement(QStringLiteral("folder"));
    xml.writeAttribute(QStringLiteral("id"), folderId_);
    xml.writeAttribute(QStringLiteral("label"), folderId_);
    xml.writeAttribute(QStringLiteral("path"), self.folder);
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("sendreceive"));
    // The watcher reports a change after about 1 s and a full scan follows every 10 s, so a write
    // can spread even when the test doesn't call rescan().
    xml.writeAttribute(QStringLiteral("rescanIntervalS"), QStringLiteral("10"));
    xml.writeAttribute(QStringLiteral("fsWatcherEnabled"), QStringLiteral("true"));
    xml.writeAttribute(QStringLiteral("fsWatcherDelayS"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("ignorePerms"), QStringLiteral("false"));
    xml.writeAttribute(QStringLiteral("autoNormalize"), QStringLiteral("true"));
    element(xml, QStringLiteral("filesystemType"), QStringLiteral("basic"));
    // A folder is shared with the devices listed inside it, the instance itself included. The ids
    // must match the top-level device entries written further down.
    for (const Instance* member : {&self, &other}) {
        xml.writeStartElement(QStringLiteral("device"));
        xml.writeAttribute(QStringLiteral("id"), member->deviceId);
        xml.writeAttribute(QStringLiteral("introducedBy"), QString());
        xml.writeEndElement();
    }
    element(xml, QStringLiteral("markerName"), QStringLiteral(".stfolder"));
    // What Syncthing gives a folder of its own; an element left out would be zero here, and no
    // conflicted copies at all (maxConflicts 0) would hide what the tests are about.
    element(xml, QStringLiteral("maxConflicts"), QStringLiteral("10"));
    xml.writeStartElement(QStringLiteral("minDiskFree"));
    xml.writeAttribute(QStringLiteral("unit"), QStringLiteral("%"));
    xml.writeCharacters(QStringLiteral("1"));
    xml.writeEndElement();
    element(xml, QStringLiteral("order"), QStringLiteral("random"));
    element(xml, QStringLiteral("weakHashThresholdPct"), QStringLiteral("25"));
    element(xml, QStringLiteral("maxConcurrentWrites"), QStringLiteral("2"));
    element(xml, QStringLiteral("blockPullOrder"), QStringLiteral("standard"));
    element(xml, QStringLiteral("copyRangeMethod"), QStringLiteral("standard"));
    xml.writeEndElement();  // folder

    for (const Instance* member : {&self, &other}) {
        xml.writeStartElement(QStringLiteral("device"));
        xml.writeAttribute(QStringLiteral("id"), member->deviceId);
        // Comparing addresses tells which letter belongs to the entry. In B's file self is
        // &sides_[1], so the first entry is named B and the second A.
        xml.writeAttribute(QStringLiteral("name"),
                           QString::fromLatin1(kSideNames[member == &sides_[A] ? A : B]));
        xml.writeAttribute(QStringLiteral("compression"), QStringLiteral("metadata"));
        xml.writeAttribute(QStringLiteral("introducer"), QStringLiteral("false"));
        // B dials A, A only answers: when both dial at once each may drop the other's connection,
        // and then the pair sometimes took 20 s instead of one to connect.
        const bool dialled = side == B && member == &other;
        // "dynamic" means an address found by discovery. As the options below turn discovery off,
        // A gets no address to dial for B and waits for B's call.
        element(xml, QStringLiteral("address"),
                dialled ? QStringLiteral("tcp://127.0.0.1:%1").arg(member->listenPort)
                        : QStringLiteral("dynamic"));
        element(xml, QStringLiteral("paused"), QStringLiteral("false"));
        element(xml, QStringLiteral("autoAcceptFolders"), QStringLiteral("false"));
        xml.writeEndElement();
    }

    xml.writeStartElement(QStringLiteral("gui"));
    xml.writeAttribute(QStringLiteral("enabled"), QStringLiteral("true"));
    xml.writeAttribute(QStringLiteral("tls"), QStringLiteral("false"));
    element(xml, QStringLiteral("address"), QStringLiteral("127.0.0.1:%1").arg(self.guiPort));
    element(xml, QStringLiteral("apikey"), apiKey_);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("options"));
    element(xml, QStringLiteral("listenAddress"), QStringLiteral("tcp://127.0.0.1:%1").arg(self.listenPort));
    element(xml, QStringLiteral("globalAnnounceEnabled"), QStringLiteral("false"));
    element(xml, QStringLiteral("localAnnounceEnabled"), QStringLiteral("false"));
    element(xml, QStringLiteral("announceLANAddresses"), QStringLiteral("false"));
    element(xml, QStringLiteral("relaysEnabled"), QStringLiteral("false"));
    element(xml, QStringLiteral("natEnabled"), QStringLiteral("false"));
    element(xml, QStringLiteral("stunKeepaliveStartS"), QStringLiteral("0"));
    element(xml, QStringLiteral("urAccepted"), QStringLiteral("-1"));
    element(xml, QStringLiteral("urSeen"), QStringLiteral("3"));
    element(xml, QStringLiteral("crashReportingEnabled"), QStringLiteral("false"));
    element(xml, QStringLiteral("autoUpgradeIntervalH"), QStringLiteral("0"));
    element(xml, QStringLiteral("startBrowser"), QStringLiteral("false"));
    element(xml, QStringLiteral("restartOnWakeup"), QStringLiteral("false"));
    element(xml, QStringLiteral("setLowPriority"), QStringLiteral("false"));
    // Dial the other side again soon when it was not listening yet at the first try.
    element(xml, QStringLiteral("reconnectionIntervalS"), QStringLiteral("1"));
    element(xml, QStringLiteral("keepTemporariesH"), QStringLiteral("24"));
    element(xml, QStringLiteral("progressUpdateIntervalS"), QStringLiteral("5"));
    element(xml, QStringLiteral("databaseTuning"), QStringLiteral("auto"));
    xml.writeEndElement();  // options

    xml.writeEndElement();  // configuration
    xml.writeEndDocument();
    // QFile buffers its writes, so a full disk may not show until the flush. Without it the error
    // would be lost when the file closes, and syncthing would start on a truncated configuration.
    if (xml.hasError() || !file.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()), true);
    return true;
}

// Returns as soon as the process exists, which is well before it answers requests;
// waitUntilAnswering() covers that gap. Output is appended to what the side already has, so a
// second start() continues the same log.
bool SyncthingPair::launch(Side side)
{
    Instance& in = sides_[side];
    in.process = std::make_unique<QProcess>();
    in.process->setProcessEnvironment(environment());
    in.process->setProcessChannelMode(QProcess::MergedChannels);
    // In a process group of its own, so that a hung instance is ended with anything it started,
    // and told to end should the test itself die.
    in.process->setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    // The process is also the context object of the connection, so the handler goes away with it.
    // The captured Instance is an element of sides_ and stays at the same address for the life of
    // the pair.
    QProcess* process = in.process.get();
    QObject::connect(process, &QProcess::readyRead, process,
                     [&in, process] { in.output += process->readAll(); });
    in.process->start(executable_, {QStringLiteral("serve"), QStringLiteral("--home=") + in.home,
                                    QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                                    QStringLiteral("--no-upgrade"), QStringLiteral("--no-default-folder"),
                                    QStringLiteral("--logflags=3")});
    if (!in.process->waitForStarted(10000))
        return fail(QStringLiteral("cannot start syncthing serve: %1").arg(in.process->errorString()), true);
    return true;
}

// Waits in an event loop instead of sleeping, so that process output and network events are still
// handled. Other timers and events of the test run meanwhile too.
void SyncthingPair::pause(std::chrono::milliseconds interval)
{
    QEventLoop loop;
    QTimer::singleShot(interval, &loop, &QEventLoop::quit);
    loop.exec();
}

// Makes the asynchronous network call blocking by running a local event loop until the reply has
// finished. When no HTTP answer came, as with a refused connection or a timeout, status is 0 and
// error says why. An HTTP error such as 403 sets both status and error.
SyncthingPair::Reply SyncthingPair::request(Side side, const QByteArray& verb, const QString& pathAndQuery,
                                            std::chrono::milliseconds timeout)
{
    // pathAndQuery goes in last on purpose: it may hold percent escapes such as %20, which a later
    // arg() could take for a placeholder.
    QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(sides_[side].guiPort).arg(pathAndQuery)));
    r.setRawHeader("X-API-Key", apiKey_.toLatin1());
    // An aborted transfer still emits finished(), so the loop below ends even if the instance
    // accepts the connection and then hangs.
    r.setTransferTimeout(int(timeout.count()));
    QNetworkReply* reply = network_.sendCustomRequest(r, verb);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError)
        out.error = reply->errorString();
    reply->deleteLater();
    return out;
}

// Pings about every 100 ms until the first status 200. Both ways of failing count as unavailable,
// so a test may skip instead of fail.
bool SyncthingPair::waitUntilAnswering(Side side, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    QString last;
    while (std::chrono::milliseconds(clock.elapsed()) < timeout) {
        // Checked before each ping, so an instance that quits at once, for instance over its
        // configuration, is reported immediately with its output and not after the full timeout.
        if (sides_[side].process->state() != QProcess::Running)
            return fail(QStringLiteral("Syncthing %1 ended at start-up (exit code %2)%3")
                            .arg(kSideNames[side])
                            .arg(sides_[side].process->exitCode())
                            .arg(logTails()),
                        true);
        // A short limit of its own keeps one stuck ping from using up the whole wait. The clock is
        // read between pings, so the total can run over by about that much.
        const Reply ping = request(side, "GET", QStringLiteral("/rest/system/ping"), 2s);
        if (ping.status == 200)
            return true;
        last = ping.error;
        pause(100ms);
    }
    return fail(QStringLiteral("Syncthing %1 did not answer on 127.0.0.1:%2 within %3 s (%4)%5")
                    .arg(kSideNames[side])
                    .arg(sides_[side].guiPort)
                    .arg(timeout.count() / 1000)
                    .arg(last, logTails()),
                true);
}

// Looks up the other side's device id in this side's list of connections. A missing entry or an
// unanswered request reads as not connected. The text is appended to *state, so that the caller
// can gather both sides in one message; the caller clears it first.
bool SyncthingPair::connected(Side side, QString* state)
{
    const Reply reply = request(side, "GET", QStringLiteral("/rest/system/connections"), 5s);
    const QJsonObject other =
        reply.json().value(QStringLiteral("connections")).toObject().value(sides_[1 - side].deviceId).toObject();
    const bool up = other.value(QStringLiteral("connected")).toBool();
    *state += QStringLiteral("%1 %2 %3; ")
                  .arg(kSideNames[side],
                       up ? QStringLiteral("connected to") : QStringLiteral("not connected to"),
                       kSideNames[1 - side]);
    return up;
}

// Takes one snapshot of both sides and judges it; waitUntilInSync() does the repeating. *state is
// rewritten on each call and describes both sides even when A alone already rules out success.
bool SyncthingPair::settled(QString* state)
{
    state->clear();
    bool all = true;
    QString global[2];
    for (int s = A; s <= B; ++s) {
        const Side side = Side(s);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("folder"), folderId_);
        const QJsonObject status =
            request(side, "GET", QStringLiteral("/rest/db/status?") + query.toString(QUrl::FullyEncoded)).json();
        // The same query is extended, so the status request above carried the folder alone and
        // this one carries folder and device. It asks how complete this side believes the other to
        // be.
        query.addQueryItem(QStringLiteral("device"), sides_[1 - s].deviceId);
        const QJsonObject completion = request(side, "GET",
                                               QStringLiteral("/rest/db/completion?")
                                                   + query.toString(QUrl::FullyEncoded))
                                           .json();

        const QString folderState = status.value(QStringLiteral("state")).toString();
        // The default of -1 makes a missing answer fail the test for 0 below. Without it, an
        // instance that didn't reply would look as if it needed nothing.
        const qint64 need = status.value(QStringLiteral("needTotalItems")).toInteger(-1);
        const qint64 pullErrors = status.value(QStringLiteral("pullErrors")).toInteger(0);
        const double complete = completion.value(QStringLiteral("completion")).toDouble(-1);
        // Deletions are counted apart from items, so both must be 0. If the request fails the sum
        // is -2, which is not 0 either.
        const qint64 otherNeeds = completion.value(QStringLiteral("needItems")).toInteger(-1)
                                  + completion.value(QStringLiteral("needDeletes")).toInteger(-1);
        // An answer without this field is taken as valid, so its absence alone doesn't hold up the
        // wait.
        const QString remoteState =
            completion.value(QStringLiteral("remoteState")).toString(QStringLiteral("valid"));
        // Kept as text because it serves twice: in the message, and for the comparison of both
        // sides at the end. Two failed requests would give equal texts full of -1, but by then the
        // checks below have already made the result false.
        global[s] = QStringLiteral("%1 files, %2 deleted, %3 bytes")
                        .arg(status.value(QStringLiteral("globalFiles")).toInteger(-1))
                        .arg(status.value(QStringLiteral("globalDeleted")).toInteger(-1))
                        .arg(status.value(QStringLiteral("globalBytes")).toInteger(-1));
        *state += QStringLiteral(
                      "%1: %2, needs %3 items, %4 pull errors, sees %5 %6% complete (%7, needs %8); "
                      "global %9\n")
                      .arg(kSideNames[s],
                           folderState.isEmpty() ? QStringLiteral("no folder state") : folderState)
                      .arg(need)
                      .arg(pullErrors)
                      .arg(kSideNames[1 - s])
                      .arg(complete)
                      .arg(remoteState)
                      .arg(otherNeeds)
                      .arg(global[s]);
        // For example, A idle with need 0 while B still needs 2 items gives false, whatever the
        // percentages say.
        all = all && folderState == QLatin1String("idle") && need == 0 && pullErrors == 0 && complete >= 100.0
              && otherNeeds == 0 && remoteState == QLatin1String("valid");
    }
    return all && global[A] == global[B];
}

// A failure part way returns at once and leaves instances that were already launched running,
// until stop() or the destructor ends them.
bool SyncthingPair::start(std::chrono::milliseconds connectTimeout)
{
    unavailable_ = false;
    whyNot_.clear();
    if (!root_.isValid())
        return fail(QStringLiteral("cannot make a temporary folder: %1").arg(root_.errorString()), true);
    executable_ = QStandardPaths::findExecutable(QStringLiteral("syncthing"));
    if (executable_.isEmpty())
        return fail(QStringLiteral("Syncthing is not installed: no syncthing on PATH "
                                   "(scripts/install-deps sync installs Debian's package)"),
                    true);
    // Made before the configurations are written, since the same key goes into both files and into
    // the header of each request.
    apiKey_ = freshApiKey();
    for (const char* dir : {"user", "tmp"})
        QDir().mkpath(root_.filePath(QString::fromLatin1(dir)));

    // Eight groups of seven characters joined by hyphens, 63 characters in all. As runTool() mixes
    // in standard error, a warning printed next to the id is caught here and doesn't end up in the
    // configuration.
    static const QRegularExpression deviceIdForm(QStringLiteral("^[A-Z2-7]{7}(-[A-Z2-7]{7}){7}$"));
    for (int s = A; s <= B; ++s) {
        Instance& in = sides_[s];
        const QString side = QString::fromLatin1(kSideNames[s]).toLower();
        // This directory is left for "syncthing generate" to create and fill with keys. The shared
        // folder is made here, and "a" or "b" above it comes along with mkpath().
        in.home = root_.filePath(side + QStringLiteral("/home"));
        in.folder = root_.filePath(side + QStringLiteral("/folder"));
        if (!QDir().mkpath(in.folder))
            return fail(QStringLiteral("cannot make the folder %1").arg(in.folder), true);
        QByteArray output;
        QString why;
        if (!runTool({QStringLiteral("generate"), QStringLiteral("--home=") + in.home,
                      QStringLiteral("--no-default-folder")},
                     &output, &why))
            return fail(why, true);
        if (!runTool({QStringLiteral("--device-id"), QStringLiteral("--home=") + in.home}, &output, &why))
            return fail(why, true);
        in.deviceId = QString::fromUtf8(output).trimmed();
        if (!deviceIdForm.match(in.deviceId).hasMatch())
            return fail(QStringLiteral("syncthing --device-id printed no device id: %1").arg(in.deviceId),
                        true);
    }

    // Four free ports on 127.0.0.1, held together so that they differ, released just before
    // the instances take them.
    {
        // Port 0 lets the system choose. The servers close when held goes out of scope, which has
        // to happen before launch(), or syncthing couldn't bind the ports.
        std::vector<std::unique_ptr<QTcpServer>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<QTcpServer>());
            if (!held.back()->listen(QHostAddress::LocalHost, 0))
                return fail(QStringLiteral("no free port on 127.0.0.1: %1").arg(held.back()->errorString()),
                            true);
        }
        sides_[A].listenPort = held[0]->serverPort();
        sides_[B].listenPort = held[1]->serverPort();
        sides_[A].guiPort = held[2]->serverPort();
        sides_[B].guiPort = held[3]->serverPort();
    }
    // A loop of its own, after ids and ports are known for both sides: each file names the other
    // device, and B's also holds A's port.
    for (int s = A; s <= B; ++s) {
        if (!writeConfig(Side(s)))
            return false;
    }

    QElapsedTimer clock;
    clock.start();
    // A is listening before B starts, so that B's first call reaches it.
    for (int s = A; s <= B; ++s) {
        if (!launch(Side(s)) || !waitUntilAnswering(Side(s), 30s))
            return false;
    }
    // The time both launches took is taken off the limit: with 60 s allowed and 3 s spent, 57 s
    // remain. If nothing is left, waitUntilConnected() still polls once.
    if (!waitUntilConnected(true, connectTimeout - std::chrono::milliseconds(clock.elapsed())))
        return false;
    // Covers both start-ups and the connecting, but not the first sync that follows.
    connectTime_ = std::chrono::milliseconds(clock.elapsed());
    return waitUntilInSync(30s);
}

// Polls both sides until each is (or is not) connected to the other.
bool SyncthingPair::waitUntilConnected(bool wanted, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    QString state;
    // Success is tested first, then whether a process has ended, then the time. A state already
    // reached therefore counts even with a timeout of zero or less.
    for (;;) {
        state.clear();
        const bool a = connected(A, &state);
        const bool b = connected(B, &state);
        // Both views must agree, because one side may notice a new or closed connection before the
        // other does.
        if (a == wanted && b == wanted)
            return true;
        for (int s = A; s <= B; ++s) {
            if (sides_[s].process->state() != QProcess::Running)
                return fail(QStringLiteral("Syncthing %1 ended (exit code %2)%3")
                                .arg(kSideNames[s])
                                .arg(sides_[s].process->exitCode())
                                .arg(logTails()));
        }
        if (std::chrono::milliseconds(clock.elapsed()) > timeout)
            return fail(QStringLiteral("the two Syncthing instances did not %1 within %2 s: %3%4")
                            .arg(wanted ? QStringLiteral("connect") : QStringLiteral("part"))
                            .arg(double(timeout.count()) / 1000)
                            .arg(state, logTails()));
        pause(200ms);
    }
}

// The action is the last part of the REST path, "pause" or "resume", and also the verb in the
// message. Each side is given the other's device id. If B's request fails, A's has already taken
// effect.
bool SyncthingPair::pauseOther(const QByteArray& action)
{
    for (int s = A; s <= B; ++s) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("device"), sides_[1 - s].deviceId);
        const Reply reply = request(Side(s), "POST",
                                    QStringLiteral("/rest/system/%1?").arg(QString::fromLatin1(action))
                                        + query.toString(QUrl::FullyEncoded));
        if (reply.status != 200)
            return fail(QStringLiteral("Syncthing %1 did not %2 the other device: %3 %4 %5")
                            .arg(kSideNames[s], QString::fromLatin1(action))
                            .arg(reply.status)
                            .arg(reply.error, QString::fromUtf8(reply.body).trimmed()));
    }
    return true;
}

// An accepted pause request doesn't prove that the connection is closed, hence the wait. If the
// request fails the wait is skipped, and whyNot() keeps the first reason.
bool SyncthingPair::separate(std::chrono::milliseconds timeout)
{
    return pauseOther("pause") && waitUntilConnected(false, timeout);
}

// Returns once the two are connected, not once they have exchanged their changes;
// waitUntilInSync() has to follow before a test looks at the folders.
bool SyncthingPair::rejoin(std::chrono::milliseconds timeout)
{
    return pauseOther("resume") && waitUntilConnected(true, timeout);
}

bool SyncthingPair::rescan()
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("folder"), folderId_);
    for (int s = A; s <= B; ++s) {
        // The sides scan one after the other, A first, with a longer limit than other requests
        // because the answer comes after the scan. A failure on A leaves B unscanned.
        const Reply reply = request(
            Side(s), "POST", QStringLiteral("/rest/db/scan?") + query.toString(QUrl::FullyEncoded), 60s);
        if (reply.status != 200)
            return fail(QStringLiteral("Syncthing %1 did not scan the folder: %2 %3 %4")
                            .arg(kSideNames[s])
                            .arg(reply.status)
                            .arg(reply.error, QString::fromUtf8(reply.body).trimmed()));
    }
    return true;
}

bool SyncthingPair::waitUntilInSync(std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    QString state;
    // Twice in a row, so that a moment between one side's scan and its announcement to the
    // other is not taken for the end.
    int settledPolls = 0;
    while (std::chrono::milliseconds(clock.elapsed()) < timeout) {
        // One unsettled poll starts the count again: yes, no, yes, yes counts 1, 0, 1, 2 and ends
        // at the fourth poll.
        settledPolls = settled(&state) ? settledPolls + 1 : 0;
        if (settledPolls == 2)
            return true;
        pause(250ms);
    }
    return fail(QStringLiteral("the shared folder was not in sync within %1 s:\n%2%3")
                    .arg(double(timeout.count()) / 1000)
                    .arg(state, logTails()));
}

// Can be called repeatedly: each process pointer is cleared at the end, so a later call, such as
// the destructor's, finds nothing to do. Ids and output remain, so log() still works afterwards.
void SyncthingPair::stop()
{
    // Both are asked before either is waited for, so they shut down side by side. The result is
    // ignored, since the loop below deals with an instance that didn't obey.
    for (int s = A; s <= B; ++s) {
        if (sides_[s].process && sides_[s].process->state() == QProcess::Running)
            request(Side(s), "POST", QStringLiteral("/rest/system/shutdown"), 5s);
    }
    for (int s = A; s <= B; ++s) {
        QProcess* process = sides_[s].process.get();
        if (!process)
            continue;
        // Read before waiting, because processId() is 0 once the process has ended. The child
        // called setsid(), so its pid is also its group id and -group reaches what it started. A
        // value of 0 must not get through: kill(0) would signal the test's own group.
        const auto group = pid_t(process->processId());
        // Allows 15 s for the orderly shutdown, then 5 s after SIGTERM, then uses SIGKILL.
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(15000) && group > 0) {
            ::kill(-group, SIGTERM);
            if (!process->waitForFinished(5000)) {
                ::kill(-group, SIGKILL);
                process->waitForFinished(5000);
            }
        }
        // Picks up what no readyRead handler has taken yet, and must come before the reset that
        // destroys the process and its buffer.
        sides_[s].output += process->readAll();
        sides_[s].process.reset();
    }
}
