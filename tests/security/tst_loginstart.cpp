// The login at start-up in real processes: the program's own start-up sequence with the real
// login window (the test host types what each test says), and the settings file it leaves; and
// what keeps a running program's secrets out of core files.
#include <QtTest>

#include <QSettings>
#include <csignal>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "platform/db/SealedFile.h"
#include "records/cipher/FieldCipher.h"
#include "support/DbTestUtil.h"
#include "security/masterpassword/PasswordHash.h"
#include "support/FileBytes.h"
#include "support/TestHost.h"

using namespace kestrine;

namespace {

const QString kInvalid = QStringLiteral("Invalid Password, try again!");
const QString kTerminating = QStringLiteral("Program Terminating");

// Gives the older, reversible form of a password, made with a default cipher and its own
// PasswordKey. The database row below is filled with it, and verifyNoReversibleForm searches the
// settings for it.
QString enciphered(const QString& clear)
{
    const FieldCipher cipher;
    return cipher.EncryptField(cipher.keys().PasswordKey, clear);
}

// The exit code begins at -1, so that a run that never got one cannot pass for a clean exit. The
// log lines come in through HostLog.
struct Run : HostLog {
    int exitCode = -1;
    bool mainShown() const { return shown(QStringLiteral("kestrine::frmMainLogin")); }
};

// A user of their own: a settings folder and a start folder.
struct User {
    // The temporary folder is deleted with the User, so the object has to outlive every start and
    // every check of its files.
    QTemporaryDir home;
    QString config() const { return home.path() + QStringLiteral("/config"); }
    QString folder() const { return home.path() + QStringLiteral("/start"); }
    QString settingsFile() const { return config() + QStringLiteral("/Pellucor/Kestrine.conf"); }

    User() { QDir().mkpath(folder()); }

    // Stores the value through QSettings, which puts quotes round a text that holds commas or
    // equals signs. A hash therefore reads back as one string, unlike the line that writeLoginLine
    // leaves.
    void storeLogin(const QString& stored) const
    {
        QSettings file(settingsFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Settings/Login"), stored);
        file.sync();
    }
    // The value as a hand edit or another program writes it: the line as it stands, unquoted, in
    // the file of a user whose first start is behind them.
    void writeLoginLine(const QString& text) const
    {
        QDir().mkpath(QFileInfo(settingsFile()).path());
        // This replaces the whole file. Without quotes QSettings takes each comma as a list
        // separator: a hash with m=65536,t=2,p=1 reads back as three items, the first ending in
        // m=65536, the second t=2, the third beginning with p=1.
        writeFileBytes(settingsFile(), "[Settings]\nFirstStartDone=True\nLogin=" + text.toUtf8() + "\n");
    }
    // Keeps the type that QSettings read. Values written by writeLoginLine are compared through
    // this, because login() turns a list of several items into an empty string.
    QVariant loginValue() const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("Settings/Login"));
    }
    // What the login window says when no answer can open the program.
    QString damaged() const
    {
        return QStringLiteral("The stored master password is damaged, so Kestrine cannot check any password "
                              "against it.\r\nTo reset it, quit Kestrine and remove the Login line from the "
                              "[Settings] section of %1. The next start asks for no password.")
            .arg(settingsFile());
    }
    QString login() const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("Settings/Login")).toString();
    }

    Run start(const QStringList& loginActions, const QStringList& more = {}) const
    {
        const QString log = home.path() + QStringLiteral("/host.log");
        // All starts of a User write to the same path. A log left by the start before would mix
        // its prompts and login steps into the counts of this run.
        QFile::remove(log);
        QStringList options {QStringLiteral("--folder"), folder(), QStringLiteral("--no-splash"),
                             QStringLiteral("--close")};
        for (const QString& action : loginActions)
            options << QStringLiteral("--login") << action;
        Run run;
        run.exitCode = runHost(home.path(), folder(), log, options + more);
        run.lines = HostLog::read(log).lines;
        return run;
    }
};

// Neither the typed texts nor their enciphered forms are anywhere in the settings file: not in
// its bytes, not inside any value it holds.
void verifyNoReversibleForm(const User& user, const QStringList& typed)
{
    // A failed QVERIFY leaves only this helper; the calling test is marked as failed but goes on.
    // No entry of typed may be empty, since every text contains the empty one and the search would
    // report a find.
    QFile file(user.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The INI format escapes some characters, so a text can be absent from the raw bytes and still
    // come back when the value is read. Hence the second look through QSettings.
    QSettings values(user.settingsFile(), QSettings::IniFormat);
    for (const QString& text : typed) {
        const QString cipherText = enciphered(text);
        // Enciphered text can hold characters beyond ASCII, whose bytes depend on the encoding: é
        // is C3 A9 in UTF-8 and E9 in Latin-1. Both are looked for.
        for (const QByteArray& form : {text.toUtf8(), cipherText.toUtf8(), cipherText.toLatin1()})
            QVERIFY2(!bytes.contains(form), qPrintable(text));
        for (const QString& key : values.allKeys()) {
            const QString value = values.value(key).toString();
            QVERIFY2(!value.contains(text) && !value.contains(cipherText), qPrintable(key));
        }
    }
}

}  // namespace

class TestLoginStart : public QObject {
    Q_OBJECT

private slots:
    void encryptedDatabaseOpensWithItsPasswordAtStartUp()
    {
        User user;
        user.writeLoginLine(QString());  // no stored master password: the file alone decides
        const QString database = user.folder() + QStringLiteral("/Travik.mdb");
        dbtest::Row row = dbtest::row(QStringLiteral("sealed.example"));
        row[2] = enciphered(QStringLiteral("ann@sealed.example"));
        row[3] = enciphered(QStringLiteral("Pw4Sealed"));
        dbtest::createTable(database, {row});
        const QString password = QStringLiteral("a pass phrase far longer than eight letters, 60 or so");
        // The changed cost is meant for sealing this one file. Passing nullopt straight afterwards
        // takes it back, so that no later test in this process runs with it.
        sealed::setCostForTests(sealed::KeyCost {1, 64 * 1024});
        sealed::encryptInPlace(database, *sealed::FileKey::fresh(SecretBytes::fromText(password)));
        sealed::setCostForTests(std::nullopt);

        const Run run = user.start({"ok:not it", "enter:" + password});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.promptTexts(),
                 QStringList {
                     QStringLiteral("Not a valid password: the database file '%1' was encrypted with another "
                                    "password.")
                         .arg(database)});
        QVERIFY(run.mainShown());
        QCOMPARE(run.of("login").value(1).value("allSelected").toBool(), true);
        // Opening and closing the program must leave the file sealed; a plain database written
        // back would lose this header.
        QVERIFY(fileBytes(database).startsWith("KestrineSealedDB"));

        // A file cut short is named so; nothing opens and the file stays as it was.
        QByteArray cut = fileBytes(database);
        // The loss of the last 40 bytes is reported to someone who types the right password, so it
        // is not passed off as a wrong one.
        cut.chop(40);
        writeFileBytes(database, cut);
        const Run damaged = user.start({"ok:" + password, "cancel"});
        QCOMPARE(damaged.promptTexts(),
                 (QStringList {
                     QStringLiteral("The encrypted database file '%1' is cut short: it ends before its last "
                                    "part. Nothing was read from it and the file is left as it is.")
                         .arg(database),
                     kTerminating}));
        QVERIFY(!damaged.mainShown());
        QCOMPARE(fileBytes(database), cut);
    }

    void noMasterPasswordAsksForNothing()
    {
        User user;
        const Run run = user.start({});
        QCOMPARE(run.exitCode, 0);
        // Not one login step was logged, so the window never asked, rather than asking and being
        // answered.
        QVERIFY(run.of("login").isEmpty());
        QVERIFY(run.mainShown());
        // The two flags are opposites: with nothing stored a password can be added but not
        // changed. The next test finds them the other way round once one is set.
        const QJsonObject started = run.of("started").value(0);
        QCOMPARE(started.value("addPassword").toBool(), true);
        QCOMPARE(started.value("changePassword").toBool(), false);
    }

    void passwordSetInTheWindowIsAskedForAtTheNextStart()
    {
        User user;
        const Run setting = user.start({}, {QStringLiteral("--set-password"), QStringLiteral("Secret1")});
        QCOMPARE(setting.exitCode, 0);
        QCOMPARE(setting.promptTexts(), QStringList {QStringLiteral("Password Saved")});
        QVERIFY(passwordhash::verify(user.login(), QStringLiteral("Secret1")));
        verifyNoReversibleForm(user, {QStringLiteral("Secret1")});

        // Wrong, then the right letters in the wrong case, then right.
        const QStringList typed {QStringLiteral("Wr0ngPw"), QStringLiteral("secret1"),
                                 QStringLiteral("SECRET1"), QStringLiteral("Secret1")};
        // The second and third answers differ from the password in case alone. A check that
        // ignored case would let the second one in and leave one refusal instead of three.
        const Run run = user.start({"ok:" + typed[0], "ok:" + typed[1], "ok:" + typed[2], "enter:" + typed[3]});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.promptTexts(), QStringList(3, kInvalid));
        for (const QJsonObject& prompt : run.of("prompt")) {
            QCOMPARE(prompt.value("title").toString(), QStringLiteral("Kestrine"));
            QCOMPARE(prompt.value("icon").toString(), QStringLiteral("NoIcon"));
        }
        // After each refusal the box keeps the focus with its whole text selected, so the next
        // typing replaces it.
        const QList<QJsonObject> steps = run.of("login");
        QCOMPARE(steps.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(steps[i].value("focus").toString(), QStringLiteral("txtPassword"));
            // A step is logged before its own answer is typed, so it shows the answer before it:
            // step 0 is empty, step 1 holds Wr0ngPw and step 3 holds SECRET1.
            QCOMPARE(steps[i].value("text").toString(), i == 0 ? QString() : typed[i - 1]);
            QVERIFY(steps[i].value("allSelected").toBool());
        }
        QVERIFY(run.mainShown());
        const QJsonObject started = run.of("started").value(0);
        QCOMPARE(started.value("addPassword").toBool(), false);
        QCOMPARE(started.value("changePassword").toBool(), true);
        verifyNoReversibleForm(user, typed);
    }

    // The refusals column says how many answers are turned down before the last action gives up.
    // An empty answer counts as one, as the row with nothing typed shows.
    void everyOtherWayOutEndsTheProgram_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("refusals");
        QTest::newRow("close box") << QStringList {"close"} << 0;
        QTest::newRow("Cancel") << QStringList {"cancel"} << 0;
        QTest::newRow("Escape") << QStringList {"escape"} << 0;
        QTest::newRow("wrong, then the close box") << QStringList {"ok:Wr0ngPw", "close"} << 1;
        QTest::newRow("nothing typed, then Cancel") << QStringList {"ok:", "cancel"} << 1;
        QTest::newRow("other case, then Escape") << QStringList {"enter:SECRET1", "escape"} << 1;
    }

    void everyOtherWayOutEndsTheProgram()
    {
        QFETCH(QStringList, actions);
        QFETCH(int, refusals);
        User user;
        user.storeLogin(passwordhash::hash(QStringLiteral("Secret1")));
        // Read back from the file, so that the comparison at the end shows that neither a refusal
        // nor giving up rewrites the stored hash.
        const QString stored = user.login();

        const Run run = user.start(actions);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.of("login").size(), actions.size());
        QCOMPARE(run.promptTexts(), QStringList(refusals, kInvalid) << kTerminating);
        const QJsonObject last = run.of("prompt").last();
        QCOMPARE(last.value("icon").toString(), QStringLiteral("Critical"));
        QCOMPARE(last.value("title").toString(), QStringLiteral("Kestrine"));
        QVERIFY(!run.mainShown());
        QVERIFY(run.of("started").isEmpty());
        QVERIFY(!run.of("ended").isEmpty());
        // The start-up ended before opening the default database.
        QVERIFY(!QFile::exists(user.folder() + QStringLiteral("/Travik.mdb")));
        QCOMPARE(user.login(), stored);
    }

    void olderEncipheredLoginIsAcceptedOnceThenStoredAsAHash()
    {
        User user;
        const QString older = enciphered(QStringLiteral("Secret1"));
        user.storeLogin(older);

        const Run first = user.start({"ok:secret1", "ok:Secret1"});
        QCOMPARE(first.promptTexts(), QStringList {kInvalid});
        QVERIFY(first.mainShown());
        const QString now = user.login();
        QVERIFY(now.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(passwordhash::verify(now, QStringLiteral("Secret1")));
        verifyNoReversibleForm(user, {QStringLiteral("Secret1"), QStringLiteral("secret1")});

        // The next start checks the hash; the older form is gone for good.
        const Run second = user.start({"ok:Secret1"});
        QVERIFY(second.promptTexts().isEmpty());
        QVERIFY(second.mainShown());
        // Each hash gets a new salt, so an equal string means that the second login did not write
        // the hash again.
        QCOMPARE(user.login(), now);
        const Run refused = user.start({"ok:SECRET1", "close"});
        QCOMPARE(refused.promptTexts(), (QStringList {kInvalid, kTerminating}));
        QVERIFY(!refused.mainShown());
    }

    // QSettings splits an unquoted hash at its commas, and the program has to put the items
    // together again before it can check a password. Three starts cover the bare line, the first
    // login with it and the value rewritten by that login.
    void hashWrittenWithoutQuotesIsAskedFor()
    {
        User user;
        const QString hash = passwordhash::hash(QStringLiteral("Secret1"));
        user.writeLoginLine(hash);

        const Run refused = user.start({"ok:", "ok:secret1", "close"});
        QCOMPARE(refused.promptTexts(), (QStringList(2, kInvalid) << kTerminating));
        QVERIFY(!refused.mainShown());
        QVERIFY(fileBytes(user.settingsFile()).contains("\nLogin=" + hash.toLatin1() + "\n"));
        const Run run = user.start({"ok:Secret1"});
        QVERIFY(run.promptTexts().isEmpty());
        QVERIFY(run.mainShown());
        QCOMPARE(run.of("started").value(0).value("changePassword").toBool(), true);

        // The settings written on the way out put the value back as a list of quoted items.
        QVERIFY(fileBytes(user.settingsFile()).contains("\nLogin=\"$argon2id$"));
        // This start reads the rewritten list. Logging in is the test for it, because login()
        // would return an empty string for a value of three items.
        const Run again = user.start({"ok:SECRET1", "ok:Secret1"});
        QCOMPARE(again.promptTexts(), QStringList {kInvalid});
        QVERIFY(again.mainShown());
    }

    // With asLine set, the value arrives as QSettings parses the bare line: "abc, def" becomes a
    // list of two texts and @Invalid() an invalid value. The last row relies on hash() writing
    // m=65536,t=2; with other costs the replacement would change nothing, the row would hold a
    // good hash and Secret1 would get in.
    void unreadableLoginLetsNobodyIn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asLine");  // written unquoted on its line, not by the store
        QTest::newRow("damaged hash") << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$") << false;
        QTest::newRow("does not decipher") << QStringLiteral("中文") << false;
        QTest::newRow("truncated hash without quotes")
            << QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA") << true;
        QTest::newRow("list of texts") << QStringLiteral("abc, def") << true;
        QTest::newRow("typed value") << QStringLiteral("@Invalid()") << true;
        // Hours of work: refused without being worked through.
        QTest::newRow("costs beyond the limits")
            << passwordhash::hash(QStringLiteral("Secret1"))
                   .replace(QStringLiteral("m=65536,t=2"), QStringLiteral("m=262144,t=100000"))
            << false;
    }

    void unreadableLoginLetsNobodyIn()
    {
        QFETCH(QString, stored);
        QFETCH(bool, asLine);
        User user;
        if (asLine)
            user.writeLoginLine(stored);
        else
            user.storeLogin(stored);
        const QVariant before = user.loginValue();
        QVERIFY(QSettings(user.settingsFile(), QSettings::IniFormat).contains(QStringLiteral("Settings/Login")));

        // The answers are nothing, the stored text itself and an ordinary password. The second
        // would get in if the value were ever compared as plain text.
        const Run run = user.start({"ok:", "ok:" + stored, "enter:Secret1"});
        QCOMPARE(run.of("login").size(), 4);  // the fourth found no more input and closed it
        QCOMPARE(run.promptTexts(), (QStringList(3, user.damaged()) << kTerminating));
        QCOMPARE(run.of("prompt").first().value("icon").toString(), QStringLiteral("Critical"));
        QVERIFY(!run.mainShown());
        // Compared as variants, so a list must still be the same list: a failed login may neither
        // repair the value nor drop it.
        QCOMPARE(user.loginValue(), before);
    }

    void aRunningProgramLeavesNoCore()
    {
#ifndef Q_OS_LINUX
        QSKIP("core files and dumpability are Linux's");
#else
        User user;
        user.storeLogin(passwordhash::hash(QStringLiteral("Secret1")));
        const QString log = user.home.path() + QStringLiteral("/host.log");
        // The process is started by hand and without --close, because it must still be running
        // when its limits are read and the signal is sent. start() returns only with an exit code.
        QProcess host;
        // A user who has switched core files on.
        host.setChildProcessModifier([] {
            // This runs in the child before the host program is loaded. The soft limit goes up to
            // the hard one, so a limit of 0 found later is not simply a low soft limit inherited
            // from the shell.
            rlimit limit {};
            if (getrlimit(RLIMIT_CORE, &limit) == 0) {
                limit.rlim_cur = limit.rlim_max;
                setrlimit(RLIMIT_CORE, &limit);
            }
        });
        startHost(host, user.home.path(), user.folder(), log,
                  {QStringLiteral("--folder"), user.folder(), QStringLiteral("--no-splash"),
                   QStringLiteral("--login"), QStringLiteral("ok:Secret1")});
        QVERIFY(host.waitForStarted());
        // A start that ends at the login logs no such entry, so waiting for it means the password
        // has already been typed and accepted.
        QVERIFY(QTest::qWaitFor([&] { return !HostLog::read(log).of("started").isEmpty(); }, 30000));
        // The default of -1 keeps a missing entry from being read as the wanted 0.
        QCOMPARE(HostLog::read(log).of("started").first().value("dumpable").toInt(-1), 0);

        // As the system sees it: no core of any size, and no way to raise the limit again.
        QFile limits(QStringLiteral("/proc/%1/limits").arg(host.processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        QStringList core;
        // The line holds its name, then the soft limit, the hard limit and the unit in padded
        // columns. Cutting off the name and simplifying the blanks leaves the three words 0, 0 and
        // bytes. Without such a line the list stays empty and the comparison fails.
        for (const QByteArray& line : limits.readAll().split('\n'))
            if (line.startsWith("Max core file size"))
                core = QString::fromLatin1(line.mid(int(qstrlen("Max core file size")))).simplified().split(' ');
        QCOMPARE(core, (QStringList {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("bytes")}));

        // A crash after the login leaves nothing behind.
        QVERIFY(::kill(static_cast<pid_t>(host.processId()), SIGSEGV) == 0);
        QVERIFY(host.waitForFinished(30000));
        QCOMPARE(host.exitStatus(), QProcess::CrashExit);
        QCOMPARE(QDir(user.folder()).entryList({QStringLiteral("core*")}, QDir::Files), QStringList());
#endif
    }
};

// A core application is enough here, since the windows belong to the host process.
QTEST_GUILESS_MAIN(TestLoginStart)
#include "tst_loginstart.moc"
