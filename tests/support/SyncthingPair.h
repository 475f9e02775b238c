#pragma once
// Two real Syncthing instances on the loopback interface that share one folder, for tests of what
// a sync engine does to a database file. Each has its own home and its own copy of the folder
// under one temporary folder, which goes with the pair; nothing is written to the user's home and
// nothing leaves 127.0.0.1 (discovery, relays, NAT, usage and crash reports, upgrades all off).
//
//     SyncthingPair pair;
//     if (!pair.start()) {
//         if (pair.unavailable())
//             QSKIP(qPrintable(pair.whyNot()));
//         QFAIL(qPrintable(pair.whyNot()));
//     }
//     ... write into pair.folder(SyncthingPair::A) ...
//     QVERIFY2(pair.rescan() && pair.waitUntilInSync(30s), qPrintable(pair.whyNot()));
//
// The instances are driven through their REST interface with an API key made for each run. B
// dials A; A only answers. Syncthing's conflicted copies appear in the folders as it makes them.
#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

class SyncthingPair {
public:
    enum Side { A = 0, B = 1 };

    // `folderId` is the shared folder's id in both configurations.
    explicit SyncthingPair(const QString& folderId = QStringLiteral("kestrine"));
    ~SyncthingPair();
    SyncthingPair(const SyncthingPair&) = delete;
    SyncthingPair& operator=(const SyncthingPair&) = delete;

    // Makes both homes, starts both instances and waits until they are connected to each other
    // and the shared folder is in sync. False with whyNot() when not; then unavailable() tells
    // whether Syncthing is missing or could not be started at all (a reason to skip) rather than
    // started but failing to connect or to settle (a failure).
    bool start(std::chrono::milliseconds connectTimeout = std::chrono::seconds(60));
    bool unavailable() const { return unavailable_; }
    QString whyNot() const { return whyNot_; }

    // The side's copy of the shared folder, its device id, its whole output so far.
    QString folder(Side side) const { return sides_[side].folder; }
    QString deviceId(Side side) const { return sides_[side].deviceId; }
    QString log(Side side) const;
    // How long start() waited from launching both instances until they were connected.
    std::chrono::milliseconds connectTime() const { return connectTime_; }

    // Scans the shared folder on both sides now, without waiting for the watcher; returns once
    // both scans are done.
    bool rescan();
    // Waits until both sides are idle, need nothing, and each has everything the other has:
    // the same global state of the folder on both, and each side's view of the other complete.
    // False with whyNot() (the last state seen) when that does not happen within `timeout`.
    bool waitUntilInSync(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Takes the two apart (each pauses the other device) and brings them together again.
    // Changes made to one file on both sides while apart meet as a conflict when they rejoin,
    // as on two machines that were offline: Syncthing keeps one version and renames the other
    // to a conflicted copy beside it.
    bool separate(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool rejoin(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Shuts both instances down through REST, kills one that does not end in time. Also done
    // when the pair goes.
    void stop();

private:
    struct Instance {
        QString home;
        QString folder;
        QString deviceId;
        quint16 listenPort = 0;
        quint16 guiPort = 0;
        std::unique_ptr<QProcess> process;
        QByteArray output;
    };
    struct Reply {
        int status = 0;
        QByteArray body;
        QString error;
        QJsonObject json() const;
    };

    bool fail(const QString& why, bool unavailable = false);
    bool runTool(const QStringList& arguments, QByteArray* output, QString* why);
    bool writeConfig(Side side);
    bool launch(Side side);
    Reply request(Side side, const QByteArray& verb, const QString& pathAndQuery,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool waitUntilAnswering(Side side, std::chrono::milliseconds timeout);
    bool connected(Side side, QString* state);
    bool waitUntilConnected(bool wanted, std::chrono::milliseconds timeout);
    bool pauseOther(const QByteArray& action);
    bool settled(QString* state);
    QString logTails() const;
    QProcessEnvironment environment() const;
    void pause(std::chrono::milliseconds interval);

    QString folderId_;
    QString executable_;
    QString apiKey_;
    QTemporaryDir root_;
    Instance sides_[2];
    QNetworkAccessManager network_;
    std::chrono::milliseconds connectTime_ {0};
    bool unavailable_ = false;
    QString whyNot_;
};
