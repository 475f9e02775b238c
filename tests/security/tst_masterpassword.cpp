// The master password's stored form without any window: the hash string, the older enciphered
// form, values that cannot be read, and what lands in the settings file.
#include <QtTest>

#include <QDir>
#include <sodium.h>

#include "shell/AppState.h"
#include "shell/ProgramValues.h"
#include "support/ScriptedPrompts.h"
#include "records/cipher/FieldCipher.h"
#include "security/masterpassword/MasterPasswordStore.h"
#include "security/masterpassword/PasswordHash.h"
#include "support/FileBytes.h"
#include "support/ScriptedPrompts.h"
#include "support/SettingsSandbox.h"

using namespace kestrine;
using Form = MasterPasswordStore::Form;

// Makes Form usable as a column type in the data tables, for addColumn and QFETCH. It has to stand
// outside every namespace and ahead of the first use.
Q_DECLARE_METATYPE(kestrine::MasterPasswordStore::Form)

namespace {

const QString kSection = QStringLiteral("Settings");

// Stands in for a start-up: settings in a sandbox and the values read from them. The order of the
// members matters, as state is built with prompts and the sandbox, declared first, is destroyed
// last.
struct Fixture {
    SettingsSandbox sandbox;
    ScriptedPrompts prompts;
    AppState state {prompts};
    CipherKeys keys;
    MasterPasswordState masterPassword;
    Fixture()
    {
        state.settings.setCompany(QStringLiteral("Pellucor"));
        state.settings.setAppName(QStringLiteral("Kestrine"));
    }
    // The settings as a start-up reads them.
    void read()
    {
        // The settings are read first, and the keys and the stored password are then taken from
        // them. After a direct change to the file a test has to call this again to see it.
        readSettings(state.settings, state);
        keys = readCipherKeys(state.settings);
        masterPassword = readMasterPasswordState(state.settings);
    }
    // The store works on the fixture's own masterPassword, which is why the tests find a saved
    // value in f.masterPassword.stored. The fixture therefore has to outlive the store.
    MasterPasswordStore store() { return {state.settings, masterPassword, keys}; }
    // The value as a start-up would read it from the file.
    void storeLogin(const QString& stored)
    {
        sandbox.store(kSection, QStringLiteral("Login"), stored);
        read();
    }
    // The value as a hand edit or another program writes it: the line as it stands, unquoted.
    void writeLoginLine(const QString& text)
    {
        QDir().mkpath(QFileInfo(sandbox.filePath()).path());
        // Replaces the whole file, so a PasswordKey stored earlier would be gone. QSettings reads
        // an unquoted hash as a list, and the start-up code has to turn it back into one text.
        writeFileBytes(sandbox.filePath(), "[Settings]\nLogin=" + text.toUtf8() + "\n");
        read();
    }
    QString fileLogin() const { return sandbox.stored(kSection, QStringLiteral("Login")).toString(); }
};

QString enciphered(const QString& clear, const CipherKeys& keys = {})
{
    return FieldCipher(keys).EncryptField(keys.PasswordKey, clear);
}

}  // namespace

class TestMasterPassword : public QObject {
    Q_OBJECT

private slots:
    void hashIsArgon2idAtInteractiveLimits()
    {
        const QString first = passwordhash::hash(QStringLiteral("Secret1"));
        const QString second = passwordhash::hash(QStringLiteral("Secret1"));
        QVERIFY(first.startsWith(QStringLiteral("$argon2id$")));
        // Zero means that the string is well formed and names exactly these limits. libsodium
        // returns something else for other costs and for a string it cannot read.
        QCOMPARE(crypto_pwhash_str_needs_rehash(first.toLatin1().constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
                 0);
        QVERIFY2(first != second, "each hash has its own salt");
        QVERIFY(!first.contains(QStringLiteral("Secret1")));
    }

    // The refused rows are near misses that would pass if the check ignored case, trimmed blanks,
    // compared only the beginning or dropped accents.
    void verifyIsExact_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "Secret1"
                              << "Secret1" << true;
        QTest::newRow("other case") << "Secret1"
                                    << "secret1" << false;
        QTest::newRow("all capitals") << "Secret1"
                                      << "SECRET1" << false;
        QTest::newRow("shorter") << "Secret1"
                                 << "Secret" << false;
        QTest::newRow("longer") << "Secret1"
                                << "Secret12" << false;
        QTest::newRow("trailing blank") << "Secret1"
                                        << "Secret1 " << false;
        QTest::newRow("empty typed") << "Secret1"
                                     << "" << false;
        // The euro sign has no Latin-1 code, so a conversion to Latin-1 before hashing would lose
        // it.
        QTest::newRow("beyond Latin-1") << "Zürich€1"
                                        << "Zürich€1" << true;
        QTest::newRow("accent dropped") << "Zürich€1"
                                        << "Zurich€1" << false;
    }

    void verifyIsExact()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(passwordhash::verify(passwordhash::hash(password), typed), matches);
    }

    // Each stored form as a start-up reads it, and who gets in.
    void storedForms_data()
    {
        // A passwordKey of 0 means that no key is written to the file. Unreadable rows have an
        // empty accepted list, because such a value lets nobody in, not even someone who types the
        // stored text itself.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asLine");  // written unquoted on its line, not by the store
        QTest::addColumn<int>("passwordKey");
        QTest::addColumn<Form>("form");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("refused");

        const QStringList near {"", "secret1", "SECRET1", "Secret", "Secret1 "};
        const QString hash = passwordhash::hash("Secret1");
        QTest::newRow("hash") << hash << false << 0 << Form::Hash << QStringList {"Secret1"} << near;
        QTest::newRow("hash without quotes")
            << hash << true << 0 << Form::Hash << QStringList {"Secret1"} << near;
        QTest::newRow("older enciphered")
            << enciphered("Secret1") << false << 0 << Form::Enciphered << QStringList {"Secret1"} << near;
        CipherKeys own;
        // The text is enciphered with key 23, and storedForms writes the same 23 to the file. A
        // start-up that ignored the key would decipher with another one and refuse Secret1.
        own.PasswordKey = 23;
        QTest::newRow("older enciphered, own key") << enciphered("Secret1", own) << false << 23
                                                   << Form::Enciphered << QStringList {"Secret1"} << near;
        const QString broken = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$broken");
        QTest::newRow("damaged hash") << broken << false << 0 << Form::Unreadable << QStringList {}
                                      << QStringList {"", broken, "Secret1"};
        // Cutting five characters off the end leaves the prefix and the costs intact and the
        // digest too short.
        QTest::newRow("truncated hash without quotes")
            << hash.left(hash.size() - 5) << true << 0 << Form::Unreadable << QStringList {}
            << QStringList {"", "Secret1"};
        QTest::newRow("not Windows-1252") << QStringLiteral("中文") << false << 0 << Form::Unreadable
                                          << QStringList {} << QStringList {"", "中文", "Secret1"};
        QTest::newRow("too long to decipher")
            << QString(300, QLatin1Char('x')) << false << 0 << Form::Unreadable << QStringList {}
            << QStringList {"", QString(300, 'x')};
        // Texts that would decipher, but that no older version wrote: they are no plain text.
        QTest::newRow("list of texts") << QStringLiteral("abc,def") << true << 0 << Form::Unreadable
                                       << QStringList {} << QStringList {"", "abc,def", "abc", "def"};
        // QSettings itself writes an invalid value as @Invalid(), so the line reads back as no
        // text at all. It must still count as something stored.
        QTest::newRow("typed value") << QStringLiteral("@Invalid()") << true << 0 << Form::Unreadable
                                     << QStringList {} << QStringList {"", "@Invalid()"};
    }

    void storedForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, asLine);
        QFETCH(int, passwordKey);
        QFETCH(Form, form);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, refused);
        Fixture f;
        // The key has to be in the file before the login is stored, because storeLogin and
        // writeLoginLine end with the read that picks it up. A row cannot combine a key with
        // asLine, as writeLoginLine overwrites the file.
        if (passwordKey)
            f.sandbox.store(kSection, QStringLiteral("PasswordKey"), QString::number(passwordKey));
        if (asLine)
            f.writeLoginLine(stored);
        else
            f.storeLogin(stored);

        // Whatever the form, a value that is not empty asks for the login.
        QCOMPARE(f.masterPassword.stored, stored);
        MasterPasswordStore store = f.store();
        // Being set and being readable are separate questions. If an unreadable value did not
        // count as set, a damaged line would switch the login off.
        QVERIFY(store.isSet());
        QCOMPARE(store.form(), form);
        for (const QString& typed : accepted)
            QVERIFY2(store.matches(typed), qPrintable(typed));
        for (const QString& typed : refused)
            QVERIFY2(!store.matches(typed), qPrintable(typed));
    }

    // The costs a hash names, and which of them a check takes on: at most 1 GiB of memory and
    // 4 GiB worked through in all. Beyond them the value counts as damaged and is never checked.
    void costLimits_data()
    {
        // Here m is memory in KiB and t the number of passes, and the work is their product.
        // 262144 times 16 is 4194304 KiB, exactly 4 GiB and still allowed; 17 passes make 4.25
        // GiB. The row with m=1048577 takes a single pass and fails on memory alone.
        QTest::addColumn<QString>("costs");
        QTest::addColumn<Form>("form");
        QTest::newRow("ours") << "m=65536,t=2,p=1" << Form::Hash;
        QTest::newRow("1 GiB, 4 passes") << "m=1048576,t=4,p=1" << Form::Hash;
        QTest::newRow("256 MiB, 16 passes") << "m=262144,t=16,p=1" << Form::Hash;
        QTest::newRow("256 MiB, 17 passes") << "m=262144,t=17,p=1" << Form::Unreadable;
        QTest::newRow("more than 1 GiB") << "m=1048577,t=1,p=1" << Form::Unreadable;
        QTest::newRow("hours of work") << "m=262144,t=100000,p=1" << Form::Unreadable;
        QTest::newRow("8 KiB, 524288 passes") << "m=8,t=524288,p=1" << Form::Hash;
        QTest::newRow("8 KiB, 524289 passes") << "m=8,t=524289,p=1" << Form::Unreadable;
        // This count does not fit in 32 bits. A parser that let it wrap round could take it for a
        // smaller number within the limits.
        QTest::newRow("more digits than any limit") << "m=65536,t=99999999999,p=1" << Form::Unreadable;
    }

    void costLimits()
    {
        QFETCH(QString, costs);
        QFETCH(Form, form);
        QString stored = passwordhash::hash(QStringLiteral("Secret1"));
        // Only the costs are exchanged; salt and digest stay as they were. With other costs
        // Secret1 no longer matches, so Hash rows are checked for their form alone. The next line
        // catches a replacement that found nothing, should hash() come to write other costs.
        stored.replace(QStringLiteral("m=65536,t=2,p=1"), costs);
        QVERIFY(stored.contains(costs));
        Fixture f;
        f.storeLogin(stored);
        MasterPasswordStore store = f.store();
        QVERIFY(store.isSet());
        QCOMPARE(store.form(), form);
        QCOMPARE(passwordhash::withinLimits(stored), form == Form::Hash);
        if (form == Form::Unreadable) {
            QVERIFY(!store.matches(QStringLiteral("Secret1")));
            // verify is also called directly, so the refusal does not depend on the store having
            // looked at the limits first.
            QVERIFY(!passwordhash::verify(stored, QStringLiteral("Secret1")));
        }
    }

    void olderFormBecomesAHashAtTheFirstCorrectLogin()
    {
        Fixture f;
        const QString older = enciphered(QStringLiteral("Secret1"));
        f.storeLogin(older);
        MasterPasswordStore store = f.store();

        QVERIFY(!store.verifyLogin(QStringLiteral("secret1")));
        // A refused login leaves the older form as it was. Only a correct one supplies the text
        // from which the hash may be made.
        QCOMPARE(f.fileLogin(), older);

        QVERIFY(store.verifyLogin(QStringLiteral("Secret1")));
        const QString now = f.fileLogin();
        QVERIFY(now.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(passwordhash::verify(now, QStringLiteral("Secret1")));
        QCOMPARE(f.masterPassword.stored, now);

        // The next start reads the hash, and the same password still opens.
        f.read();
        QCOMPARE(store.form(), Form::Hash);
        QVERIFY(store.verifyLogin(QStringLiteral("Secret1")));
        QCOMPARE(f.fileLogin(), now);  // a hash is not written again
    }

    void aPasswordInGuardedMemoryChecksAsTheTypedText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("hash") << passwordhash::hash(QStringLiteral("Säkr1"));
        QTest::newRow("older form") << enciphered(QStringLiteral("Säkr1"));
    }
    void aPasswordInGuardedMemoryChecksAsTheTypedText()
    {
        QFETCH(QString, stored);
        // The ä takes two bytes in UTF-8, so the five characters of Säkr1 become six bytes. Text
        // and guarded memory must agree on that encoding to match the same stored value.
        const SecretBytes right = SecretBytes::fromText(QStringLiteral("Säkr1"));
        // UTF-8, encoded straight into libsodium's memory.
        QCOMPARE(QByteArray(right.chars(), qsizetype(right.size())), QStringLiteral("Säkr1").toUtf8());
        QVERIFY(right.equals(SecretBytes::fromText(QStringLiteral("Säkr1"))));
        QVERIFY(!right.equals(SecretBytes::fromText(QStringLiteral("säkr1"))));

        Fixture f;
        f.storeLogin(stored);
        MasterPasswordStore store = f.store();
        QVERIFY(store.matches(right));
        QVERIFY(!store.matches(SecretBytes::fromText(QStringLiteral("Säkr"))));
        QVERIFY(!store.matches(SecretBytes()));
        QVERIFY(store.verifyLogin(right));
        // By now the file holds a hash in both rows: the older form was replaced by verifyLogin,
        // the other was a hash from the start.
        QVERIFY(passwordhash::verify(f.fileLogin(), right));

        // Moved, never copied: the one it came from holds nothing any more.
        SecretBytes moved = SecretBytes::fromText(QStringLiteral("Säkr1"));
        const SecretBytes taken = std::move(moved);
        QVERIFY(moved.empty());
        QVERIFY(taken.equals(right));
    }

    void saveWritesAHashAndRemoveTheEmptyText()
    {
        Fixture f;
        MasterPasswordStore store = f.store();
        QVERIFY(!store.isSet());
        QVERIFY(store.save(QStringLiteral("Abc12345")));
        const QString stored = f.fileLogin();
        QVERIFY(passwordhash::verify(stored, QStringLiteral("Abc12345")));
        QCOMPARE(f.masterPassword.stored, stored);
        QFile file(f.sandbox.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("Abc12345"));
        // The enciphered form can be turned back into the password, so it must be as absent from
        // the file as the text itself.
        QVERIFY(!bytes.contains(enciphered(QStringLiteral("Abc12345")).toUtf8()));

        QVERIFY(store.remove());
        // remove() keeps the key and gives it an empty text, so the value is valid here and yet
        // empty. An empty text counts as no master password.
        QVERIFY(f.sandbox.stored(kSection, QStringLiteral("Login")).isValid());
        QCOMPARE(f.fileLogin(), QString());
        QVERIFY(!store.isSet());
    }

    void aFailedWriteChangesNothing()
    {
        Fixture f;
        MasterPasswordStore store = f.store();
        QVERIFY(store.save(QStringLiteral("first")));
        const QString before = f.masterPassword.stored;
        // A folder where the settings file should be: nothing can be written there.
        QVERIFY(QFile::remove(f.sandbox.filePath()));
        // A folder at the file's own path stops the write even for a user with full rights, whom a
        // read-only file might not stop.
        QVERIFY(QDir().mkpath(f.sandbox.filePath()));

        // The state in memory may change only once the write has succeeded. Otherwise the running
        // program would go by the second password while the file never received it.
        QVERIFY(!store.save(QStringLiteral("second")));
        QCOMPARE(f.masterPassword.stored, before);
        QVERIFY(!store.remove());
        QCOMPARE(f.masterPassword.stored, before);
        QVERIFY(store.matches(QStringLiteral("first")));
    }
};

// Nothing here opens a window and the prompts are scripted, so a core application will do.
QTEST_GUILESS_MAIN(TestMasterPassword)
#include "tst_masterpassword.moc"
