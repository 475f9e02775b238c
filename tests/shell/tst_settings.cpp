// The settings store's contract, checked against what lands in the settings file.
#include <QFile>
#include <QtTest>

#include "shell/CRegSettings.h"
#include "support/FileBytes.h"
#include "support/SettingsSandbox.h"

using namespace kestrine;

// Checks CRegSettings by calling its public methods and comparing the answers with what
// SettingsSandbox reads from, or puts into, the settings file. Qt Test runs the private slots one
// by one, and each test that saves, reads or deletes settings first makes its own sandbox. Most
// then take a store from store(), already named for the company and application whose file
// sandbox.filePath() points at. Looking at the file through the sandbox keeps a matching mistake
// in saving and reading from passing unnoticed.
class TestSettings : public QObject {
    Q_OBJECT

    CRegSettings store() const
    {
        // Every call builds a new object, so a test that calls store() twice cannot get its answer
        // from a value kept in the first object.
        CRegSettings s;
        s.setCompany(QStringLiteral("Pellucor"));
        s.setAppName(QStringLiteral("Kestrine"));
        return s;
    }

private slots:
    // Needs no sandbox: it only sets names and compares the strings built from them, and saves
    // nothing.
    void companyAndAppNameTrimAndRestore()
    {
        CRegSettings s;
        // The expected fallback is taken from a new object, so the test does not depend on what
        // that text is.
        const QString root = s.Company();
        s.setCompany(QStringLiteral("  Pellucor  "));
        QCOMPARE(s.Company(), QStringLiteral("Pellucor"));
        // Three blanks trim to nothing, which counts as no name, so Company() must answer the
        // starting value again.
        s.setCompany(QStringLiteral("   "));
        QCOMPARE(s.Company(), root);
        s.setAppName(QStringLiteral(" Kestrine "));
        QCOMPARE(s.AppName(), QStringLiteral("Kestrine"));
        // A null name must not leave the application name empty, as it is a part of every section
        // path.
        s.setAppName(QString());
        QCOMPARE(s.AppName(), QStringLiteral("Kestrine"));
        // The blank name above put the company back to its starting value, so it is set again
        // before the paths are compared.
        s.setCompany(QStringLiteral("Pellucor"));
        QCOMPARE(s.sectionPath(QStringLiteral("Settings")),
                 QStringLiteral("Software\\Pellucor\\Kestrine\\Settings"));
        // An empty section gives the product's own path, without a trailing backslash.
        QCOMPARE(s.sectionPath(QString()), QStringLiteral("Software\\Pellucor\\Kestrine"));
    }

    // Each row's values must follow the order of these columns, and the column types must match
    // the QFETCH types in getSetting().
    void getSetting_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");  // invalid: nothing stored
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");

        QTest::newRow("missing section") << "Nowhere"
                                         << "WinSize" << QVariant() << "2"
                                         << "2";
        QTest::newRow("missing value") << "Settings"
                                       << "WinSize" << QVariant() << "2"
                                       << "2";
        QTest::newRow("no default") << "Settings"
                                    << "BackDate" << QVariant() << QString() << QString();
        QTest::newRow("stored text") << "Settings"
                                     << "WinSize" << QVariant("1") << "2"
                                     << "1";
        // QVariant("") is valid, so an empty value really is written here, unlike in the rows with
        // QVariant(). The default is still the answer.
        QTest::newRow("empty data answers the default") << "Users"
                                                        << "UserThree" << QVariant("") << "someone"
                                                        << "someone";
        QTest::newRow("empty data, empty default") << "Users"
                                                   << "UserThree" << QVariant("") << QString() << QString();
        // Values are not trimmed, unlike the company and application names: " Ann " keeps both
        // blanks.
        QTest::newRow("blanks are data") << "Users"
                                         << "UserOne" << QVariant(" Ann ") << "x"
                                         << " Ann ";
        QTest::newRow("star is the section default") << "Settings"
                                                     << "*" << QVariant("whole") << QString() << "whole";
        QTest::newRow("empty section is the product key")
            << QString() << "Top" << QVariant("level") << QString() << "level";
    }

    void getSetting()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        SettingsSandbox sandbox;
        // The value is put in the file without SaveSetting, so only reading is under test. The
        // file holds the section default under "Default", so a "*" row is stored by that name and
        // then asked for as "*".
        if (stored.isValid())
            sandbox.store(section, key == "*" ? QStringLiteral("Default") : key, stored.toString());
        QCOMPARE(store().GetSetting(section, key, defaultValue), expected);
    }

    // The names of the stored sections and keys that tests and the program take from the code's
    // helpers; earlier settings files hold exactly these.
    void sectionAndSlotNames()
    {
        QCOMPARE(kSettings, QStringLiteral("Settings"));
        QCOMPARE(kUsers, QStringLiteral("Users"));
        QStringList keys;
        // Slots count from zero: slot 0 is "UserOne" and slot 7 is "UserEight".
        for (int slot = 0; slot < 8; ++slot)
            keys << userSlotKey(slot);
        QCOMPARE(keys, (QStringList {"UserOne", "UserTwo", "UserThree", "UserFour", "UserFive", "UserSix",
                                     "UserSeven", "UserEight"}));
    }

    void saveCreatesWhatIsMissingAndLands()
    {
        SettingsSandbox sandbox;
        // Without this check, a file left from before could hide that saving did not create one.
        QVERIFY(!QFile::exists(sandbox.filePath()));
        const CRegSettings s = store();
        QVERIFY(s.SaveSetting(QStringLiteral("Users"), QStringLiteral("UserOne"), QStringLiteral("Ann")));
        QVERIFY(s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("*"), QStringLiteral("d")));
        QVERIFY(s.SaveSetting(QString(), QStringLiteral("Top"), QStringLiteral("t")));
        QCOMPARE(sandbox.stored("Users", "UserOne").toString(), QStringLiteral("Ann"));
        QCOMPARE(sandbox.stored("Settings", "Default").toString(), QStringLiteral("d"));
        QCOMPARE(sandbox.stored(QString(), "Top").toString(), QStringLiteral("t"));
        // Texts that look like lists or escapes come back unchanged.
        const QString tricky = QStringLiteral("a, b; @Variant(x) \\ \"q\"");
        // The escaped literal stands for text with one backslash and two double quotes. It is read
        // back with GetSetting, so saving and reading must agree on how such characters are kept.
        QVERIFY(s.SaveSetting(QStringLiteral("Users"), QStringLiteral("UserTwo"), tricky));
        QCOMPARE(s.GetSetting(QStringLiteral("Users"), QStringLiteral("UserTwo")), tricky);
    }

    // The file keeps the master password's hash: under the usual umask only its owner can read
    // it or list its folder, and a later write keeps it so.
    void theFileIsTheOwnersAlone()
    {
        SettingsSandbox sandbox;
        // A umask of 022 takes away only write permission for group and others, so it would let a
        // file through as 0644 and a folder as 0755. The stricter modes below must therefore come
        // from the store.
        const UmaskScope usual(022);
        QVERIFY(
            store().SaveSetting(QStringLiteral("Settings"), QStringLiteral("Login"), QStringLiteral("hash")));
        QCOMPARE(fileMode(sandbox.filePath()), 0600);
        QCOMPARE(fileMode(QFileInfo(sandbox.filePath()).absolutePath()), 0700);
        // A new object writes another section through SaveSettings. The mode must stay 0600 and
        // the Login value written before must survive.
        QVERIFY(store().SaveSettings(QStringLiteral("Users"),
                                     {{QStringLiteral("UserOne"), QStringLiteral("Ann")}}));
        QCOMPARE(fileMode(sandbox.filePath()), 0600);
        QCOMPARE(sandbox.stored("Settings", "Login").toString(), QStringLiteral("hash"));
    }

    void saveEmptyStoresEmptyData()
    {
        SettingsSandbox sandbox;
        const CRegSettings s = store();
        QVERIFY(s.SaveSetting(QStringLiteral("Users"), QStringLiteral("UserThree"), QString()));
        // An absent value would also turn into an empty string, so only isValid() shows that the
        // key was stored.
        QVERIFY(sandbox.stored("Users", "UserThree").isValid());
        QCOMPARE(sandbox.stored("Users", "UserThree").toString(), QString());
        QCOMPARE(s.GetSetting(QStringLiteral("Users"), QStringLiteral("UserThree")), QString());
        // Reading cannot tell empty data from a missing key: both answer the default.
        QCOMPARE(s.GetSetting(QStringLiteral("Users"), QStringLiteral("UserThree"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void saveReportsAFailedWrite()
    {
        SettingsSandbox sandbox;
        // A folder where the file should be cannot be written.
        QVERIFY(QDir().mkpath(sandbox.filePath()));
        QVERIFY(
            !store().SaveSetting(QStringLiteral("Settings"), QStringLiteral("WinSize"), QStringLiteral("1")));
        // Reading must also cope with the folder in the file's place, answering the default.
        QCOMPARE(store().GetSetting(QStringLiteral("Settings"), QStringLiteral("WinSize"), QStringLiteral("2")),
                 QStringLiteral("2"));
    }

    // Several keys in one write: each lands as SaveSetting would write it; a write that cannot
    // reach the store says so and leaves nothing behind.
    void saveSeveralInOneWrite()
    {
        SettingsSandbox sandbox;
        const CRegSettings s = store();
        const QString tricky = QStringLiteral("a, b; @Variant(x) \\ \"q\"");
        // One call mixes a plain value, the "*" key, text with special characters and a null
        // string, which must land as present but empty.
        QVERIFY(
            s.SaveSettings(QStringLiteral("Settings"), {{QStringLiteral("MainLeft"), QStringLiteral("1500")},
                                                        {QStringLiteral("*"), QStringLiteral("d")},
                                                        {QStringLiteral("Comments"), tricky},
                                                        {QStringLiteral("Empty"), QString()}}));
        QCOMPARE(sandbox.stored("Settings", "MainLeft").toString(), QStringLiteral("1500"));
        QCOMPARE(sandbox.stored("Settings", "Default").toString(), QStringLiteral("d"));
        QCOMPARE(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("Comments")), tricky);
        QVERIFY(sandbox.stored("Settings", "Empty").isValid());
        QCOMPARE(sandbox.stored("Settings", "Empty").toString(), QString());
    }

    void saveSeveralReportsAFailedWrite()
    {
        SettingsSandbox sandbox;
        QVERIFY(QDir().mkpath(sandbox.filePath()));
        QVERIFY(!store().SaveSettings(QStringLiteral("Settings"),
                                      {{QStringLiteral("WinSize"), QStringLiteral("1")},
                                       {QStringLiteral("MainTop"), QStringLiteral("9")}}));
        QCOMPARE(store().GetSetting(QStringLiteral("Settings"), QStringLiteral("WinSize"), QStringLiteral("2")),
                 QStringLiteral("2"));
    }

    void noCacheBetweenCalls()
    {
        SettingsSandbox sandbox;
        const CRegSettings s = store();
        s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("WinSize"), QStringLiteral("1"));
        sandbox.store("Settings", "WinSize", "2");  // another writer changes the file
        // The same object that saved "1" must now answer "2", so it has to read the file again.
        QCOMPARE(s.GetSetting(QStringLiteral("Settings"), QStringLiteral("WinSize")), QStringLiteral("2"));
    }

    void deleteValueAndSection()
    {
        SettingsSandbox sandbox;
        const CRegSettings s = store();
        s.SaveSetting(QStringLiteral("Users"), QStringLiteral("UserOne"), QStringLiteral("Ann"));
        s.SaveSetting(QStringLiteral("Users"), QStringLiteral("UserTwo"), QStringLiteral("Bob"));
        s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("WinSize"), QStringLiteral("1"));

        QVERIFY(s.DeleteSetting(QStringLiteral("Users"), QStringLiteral("UserOne")));
        QVERIFY(!sandbox.stored("Users", "UserOne").isValid());
        QCOMPARE(sandbox.stored("Users", "UserTwo").toString(), QStringLiteral("Bob"));
        // Deleting what is already gone answers false, so the result tells whether something was
        // removed.
        QVERIFY(!s.DeleteSetting(QStringLiteral("Users"), QStringLiteral("UserOne")));

        // Without a key, the whole section goes, here with UserTwo still in it; the Settings
        // section must stay.
        QVERIFY(s.DeleteSetting(QStringLiteral("Users")));
        QVERIFY(!sandbox.stored("Users", "UserTwo").isValid());
        QCOMPARE(sandbox.stored("Settings", "WinSize").toString(), QStringLiteral("1"));
        QVERIFY(!s.DeleteSetting(QStringLiteral("Users")));
    }

    void companyAndAppNameChooseTheFile()
    {
        SettingsSandbox sandbox;
        CRegSettings s;  // before start-up names the maker, the generic root is used
        s.SaveSetting(QStringLiteral("Settings"), QStringLiteral("WinSize"), QStringLiteral("1"));
        // The sandbox path belongs to the named store, so a save under the starting names must not
        // create that file.
        QVERIFY(!QFile::exists(sandbox.filePath()));
        QCOMPARE(store().GetSetting(QStringLiteral("Settings"), QStringLiteral("WinSize"), QStringLiteral("2")),
                 QStringLiteral("2"));
    }
};

// Supplies a main() that needs no display. The .moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
