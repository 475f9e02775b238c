// Importing CSV exports of browsers and password managers into a real database file, read back
// through raw SQLite.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Errors.h"
#include "platform/db/Database.h"
#include "records/cipher/FieldCipher.h"
#include "support/FileBytes.h"
#include "support/FixtureDatabase.h"
#include "support/RawSqlite.h"
#include "transfer/CsvFile.h"
#include "transfer/RecordImport.h"

using namespace kestrine;

namespace {

using Records = QList<QStringList>;

// The environment variable names the folder that holds the fixtures directory. A missing file
// stops the whole run through qFatal, so it cannot pass for an empty CSV file.
QByteArray fixtureFile(const QString& name)
{
    QFile file(qEnvironmentVariable("KESTRINE_TEST_FIXTURES") + QStringLiteral("/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The records in the file, login names and passwords deciphered, Null read as empty.
Records clearRecords(const QString& path)
{
    // The cipher is built the same way as the one the plans are made with, so it has the keys that
    // the import enciphered with.
    const FieldCipher cipher;
    Records out;
    for (const FixtureRecord& r : fixture::read(path)) {
        QStringList fields;
        for (const QVariant& v : fixture::fields(r))
            fields << v.toString();
        // Fields 2 and 3 are the login name and the password, each with its own key; the other
        // fields are stored in clear. An empty text has to come out empty, since some expected
        // rows have neither login name nor password.
        fields[2] = cipher.DecryptField(cipher.keys().LoginNameKey, fields[2]);
        fields[3] = cipher.DecryptField(cipher.keys().PasswordKey, fields[3]);
        out << fields;
    }
    return out;
}

// Members are initialised in the order they are declared, so dir must stay first: both paths are
// built from it. The folder and the files in it go away with the Fixture, so nothing may use the
// paths after that.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Travik.mdb"));
    QString csvPath = dir.filePath(QStringLiteral("import.csv"));
    // Without records this still writes a database file, just an empty one, so the imports have
    // something to open.
    explicit Fixture(const QList<FixtureRecord>& records = {}) { fixture::write(path, records); }

    // The plan of `csv`, written to the import file first.
    ImportPlan plan(const QByteArray& csv)
    {
        // Each call overwrites the same file. As an import reads the file again, a plan made
        // earlier is out of date once plan() is called with other text.
        writeFileBytes(csvPath, csv);
        return planImport(csvPath, FieldCipher());
    }

    ImportResult import(const QByteArray& csv, const QString& user = QStringLiteral("Ann"),
                        const ImportProgress& progress = {})
    {
        // The plan is made first and the file is not touched between plan and import, so the
        // import finds what was planned. The database is opened for this call alone, and tests can
        // call this repeatedly on one Fixture.
        const ImportPlan planned = plan(csv);
        Database db = Database::open(path);
        return importRecords(db, planned, user, progress);
    }
};

// Gives the message with which planning refuses the text, or an empty string if the text is
// accepted. The temporary Fixture lives until the end of the full expression, so its folder is
// there while the plan is made.
QString refusalOf(const QByteArray& csv)
{
    try {
        Fixture().plan(csv);
    } catch (const AppError& e) {
        return e.description;
    }
    return {};
}

}  // namespace

class TestRecordImport : public QObject {
    Q_OBJECT
private slots:
    void knownLayouts_data();
    void knownLayouts();
    void unknownHeadersRefused_data();
    void unknownHeadersRefused();
    void rowsThatCannotBeStoredAreListed();
    void wrongFieldCountAndEmptyRowsAreListed();
    void recordsAlreadyThereAreSkipped();
    void repeatsInsideTheFileAreSkipped_data();
    void repeatsInsideTheFileAreSkipped();
    void cancelledImportWritesNothing();
    void failedWriteStoresNothing();
    void fileChangedAfterThePlanWritesNothing_data();
    void fileChangedAfterThePlanWritesNothing();
    void summaryListsAtMostTheFirstReasons();
    void siteNamesFromAddresses_data();
    void siteNamesFromAddresses();
};

void TestRecordImport::knownLayouts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<Records>("records");

    // UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments
    QTest::newRow("Chrome") << "chrome.csv"
                            << "Chrome, Chromium or Edge"
                            << Records {{"Ann", "accounts.example.com", "ann@example.com", "p,ss\"word",
                                         "https://accounts.example.com/login", "", ""},
                                        {"Ann", "shop.example", "ann.shop", "s3cret", "https://shop.example/",
                                         "", "Gift card\non file"}};
    // The spaces around the password are part of it and must come through the import untouched.
    QTest::newRow("Edge, capitals and a byte order mark")
        << "edge-bom.csv"
        << "Chrome, Chromium or Edge"
        << Records {{"Ann", "mail.example", "ann.m", " spaced pw ", "https://mail.example/", "", ""}};
    QTest::newRow("Firefox")
        << "firefox.csv"
        << "Firefox"
        << Records {{"Ann", "mozilla.org", "ann", "fox-pass", "https://www.mozilla.org", "", ""},
                    {"Ann", "intranet.example", "ann.i", "realm pw", "https://intranet.example:8443", "", ""}};
    // Values that have no field of their own are appended to the comments after the notes, each on
    // a line as "column: value". The second record has none, so its comments stay empty.
    QTest::newRow("Bitwarden")
        << "bitwarden.csv"
        << "Bitwarden"
        << Records {{"Ann", "Webmail", "ann@mail.example", "Mail!Pass", "https://mail.example", "Mail",
                     "Recovery codes in the safe\nfields: PIN: 1234\nlogin_totp: JBSWY3DPEHPK3PXP"},
                    {"Ann", "Forum", "ann_f", "forum-pw", "https://forum.example", "", ""}};
    QTest::newRow("KeePassXC") << "keepassxc.csv"
                               << "KeePassXC"
                               << Records {{"Ann", "Bank", "ann.b", QStringLiteral("B\u00E4nk-\u20ACuro"),
                                            "https://bank.example", "Root/Banking",
                                            QStringLiteral("Branch: M\u00FCnchen")}};
    // The site here is the title that the file gives, not the host of the address, which would be
    // just example.com.
    QTest::newRow("Safari") << "safari.csv"
                            << "Safari"
                            << Records {{"Ann", "example.com (ann)", "ann", "safari-pw",
                                         "https://example.com/", "", ""}};
    QTest::newRow("1Password") << "1password.csv"
                               << "1Password"
                               << Records {{"Ann", "Travel", "ann.t", "trip-pw", "https://travel.example",
                                            "Holidays",
                                            "Booking ref 42\nOTPAuth: otpauth://totp/Travel?secret=ABC"}};
    // The second record has neither login name nor password and is imported all the same: a row is
    // refused as empty only when it holds nothing at all.
    QTest::newRow("LastPass") << "lastpass.csv"
                              << "LastPass"
                              << Records {{"Ann", "News", "ann.n", "news-pw", "https://news.example",
                                           "Reading", "Subscribed 2020"},
                                          {"Ann", "Wifi", "", "", "http://sn", "Home", "Secure note text"}};
    // The record belongs to Bob although the test imports for Ann, because this layout has a
    // column for the user.
    QTest::newRow("our own export: user names from the file")
        << "kestrine.csv"
        << "Kestrine"
        << Records {{"Bob", "Chess Club", "bob.c", "kn1ght", "https://chess.example", "Gaming", "Tuesdays"}};
}

void TestRecordImport::knownLayouts()
{
    QFETCH(QString, file);
    QFETCH(QString, layout);
    QFETCH(Records, records);

    // A record of another user is there beforehand, to show that an import adds to the table and
    // leaves what it finds alone.
    const QList<FixtureRecord> before {fixture::clear("Cy", "Existing", "cy", "cy-pw")};
    Fixture f(before);
    const QByteArray csv = fixtureFile(file);
    // This plan is only for the layout name; import() below writes the same bytes and plans again.
    QCOMPARE(f.plan(csv).mapping.layout->name, layout);

    const ImportResult result = f.import(csv);
    QCOMPARE(result.imported, records.size());
    QVERIFY(result.skipped.isEmpty());
    QVERIFY(!result.cancelled);
    // The old record comes first and the new ones follow in the order of the file.
    QCOMPARE(clearRecords(f.path), (Records {{"Cy", "Existing", "cy", "cy-pw", "", "", ""}} + records));
    // Stored as typed records are: empty fields are Null, and the row holds the enciphered texts.
    const FixtureRecord last = fixture::read(f.path).constLast();
    // Each field has to be Null exactly when its expected text is empty. Only the last record is
    // looked at.
    QCOMPARE(last.UserName.isNull(), records.constLast()[0].isEmpty());
    QCOMPARE(last.TypeSite.isNull(), records.constLast()[5].isEmpty());
    // The stored password must differ from the clear one. An empty password has nothing to
    // encipher, so it is let through.
    QVERIFY(records.constLast()[3].isEmpty() || last.Password.toString() != records.constLast()[3]);
}

void TestRecordImport::unknownHeadersRefused_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    // The closing part shared by the refusals below. It lists the layouts by name and in order, so
    // a layout that is added, renamed or moved changes this text.
    const QString known = QStringLiteral(
        "Kestrine reads the CSV exports of Kestrine; Chrome, Chromium or Edge; Firefox; Bitwarden; "
        "KeePassXC; "
        "Safari; 1Password; LastPass, with their first row of column names as those programs write it.");
    // One column too many is enough to refuse the file, even though the other four are a known
    // layout.
    QTest::newRow("a column nobody writes")
        << QByteArray("name,url,username,password,colour\nx,y,z,w,red\n")
        << QStringLiteral("The columns of this file are not a layout Kestrine knows:\r\n"
                          "\u201Cname\u201D, \u201Curl\u201D, \u201Cusername\u201D, \u201Cpassword\u201D, "
                          "\u201Ccolour\u201D\r\n\r\n")
               + known;
    QTest::newRow("no password column")
        << QByteArray("name,url,username\n")
        << QStringLiteral("The columns of this file are not a layout Kestrine knows:\r\n"
                          "\u201Cname\u201D, \u201Curl\u201D, \u201Cusername\u201D\r\n\r\n")
               + known;
    // Column names are compared without regard to case, so "url" and "URL" clash. The message
    // quotes the second spelling, as the file has it.
    QTest::newRow("a column twice") << QByteArray("url,username,password,URL\n")
                                    << QStringLiteral(
                                           "The column \u201CURL\u201D appears twice in the first row "
                                           "of the file, so its values cannot be told apart.");
}

void TestRecordImport::unknownHeadersRefused()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    QCOMPARE(refusalOf(csv), message);
}

void TestRecordImport::rowsThatCannotBeStoredAreListed()
{
    Fixture f;
    // One character more than the 254 that fit, so the length alone makes this password impossible
    // to store.
    const QString tooLong(255, QLatin1Char('x'));
    const QByteArray csv = QStringLiteral("name,url,username,password\n"
                                          "Good,https://good.example,g,good-pw\n"
                                          "Smiley,https://smiley.example,s,pass\U0001F600\n"
                                          "Both,,\u6771\u4EAC,%1\n"
                                          "Also good,,a,a-pw\n")
                               .arg(tooLong)
                               .toUtf8();
    // Rows that cannot be stored are already sorted out in the plan, so its count is 2 and not 4.
    QCOMPARE(f.plan(csv).rowCount, 2);

    const ImportResult result = f.import(csv);
    QCOMPARE(result.imported, 2);
    QCOMPARE(importSummary(result),
             QStringLiteral(
                 "2 records imported, 2 skipped.\r\n\r\nSkipped:\r\n"
                 "Line 3 (Smiley): the password cannot be enciphered. The character \u201C\U0001F600\u201D "
                 "cannot be stored: it is not in the Windows-1252 character set.\r\n"
                 "Line 4 (Both): the login name cannot be enciphered. The character \u201C\u6771\u201D "
                 "cannot be stored: it is not in the Windows-1252 character set. The password cannot be "
                 "enciphered. The text is too long to be stored: it has 255 characters and at most 254 "
                 "fit."));
    // Nothing of a refused row is stored, not even its site.
    QCOMPARE(clearRecords(f.path), (Records {{"Ann", "Good", "g", "good-pw", "https://good.example", "", ""},
                                             {"Ann", "Also good", "a", "a-pw", "", "", ""}}));
}

void TestRecordImport::wrongFieldCountAndEmptyRowsAreListed()
{
    Fixture f;
    const ImportResult result = f.import("url,username,password\r\n"
                                         "https://a.example,a,1\r\n"
                                         "https://b.example,b\r\n"
                                         ",,\r\n"
                                         "https://c.example,c,3,extra\r\n");
    // Only the long row is listed with a site, taken from its address; the short one is named by
    // its line alone.
    QCOMPARE(importSummary(result),
             QStringLiteral("1 record imported, 3 skipped.\r\n\r\nSkipped:\r\n"
                            "Line 3: the row has 2 fields, but the first row names 3 columns.\r\n"
                            "Line 4: the row is empty.\r\n"
                            "Line 5 (c.example): the row has 4 fields, but the first row names 3 columns."));
    QCOMPARE(clearRecords(f.path), (Records {{"Ann", "a.example", "a", "1", "https://a.example", "", ""}}));
}

void TestRecordImport::recordsAlreadyThereAreSkipped()
{
    // Equal in all seven fields to the second row of the fixture file once that is imported for
    // Ann, which is what makes that row a repeat.
    Fixture f({fixture::clear("Ann", "shop.example", "ann.shop", "s3cret", "https://shop.example/", "",
                              "Gift card\non file")});
    const ImportResult again = f.import(fixtureFile(QStringLiteral("chrome.csv")));
    // The other row is still imported: a repeat is skipped by itself and does not stop the import.
    QCOMPARE(importSummary(again), QStringLiteral("1 record imported, 1 skipped.\r\n\r\nSkipped:\r\n"
                                                  "Line 3 (shop.example): the same record is already in the "
                                                  "database."));
    // Another user's copy of the same login is a record of its own.
    const ImportResult forBob = f.import(fixtureFile(QStringLiteral("chrome.csv")), QStringLiteral("Bob"));
    QCOMPARE(forBob.imported, 2);
    // One record was there before, one came with the first import and two with the second, which
    // makes 4.
    QCOMPARE(clearRecords(f.path).size(), 4);
    // Each imported record has its id and its 'added' history row, as an add in the window has.
    rawsql::Connection raw(f.path);
    // The join counts the rows that have an id, and it finds 4, so the record that was there
    // before the imports has one too.
    QCOMPARE(raw.value("SELECT count(*) FROM Data JOIN DataIdentity ON DataIdentity.RowId = Data.rowid"),
             QStringLiteral("4"));
    // Row 1 was there beforehand and has no 'added' entry, so only rows 2, 3 and 4 are found. The
    // history keeps no password for an add, and the query asks for that as well.
    QCOMPARE(raw.value("SELECT group_concat(h.RowId) FROM DataHistory h JOIN DataIdentity i "
                       "ON i.RecordId = h.RecordId AND i.RowId = h.RowId WHERE h.Kind = 'added' "
                       "AND h.Password IS NULL"),
             QStringLiteral("2,3,4"));
}

void TestRecordImport::repeatsInsideTheFileAreSkipped_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<Records>("records");

    QTest::newRow("a row twice") << QByteArray("name,url,username,password\n"
                                               "A,https://a.example,a,1\n"
                                               "B,https://b.example,b,2\n"
                                               "A,https://a.example,a,1\n")
                                 << QStringLiteral("2 records imported, 1 skipped.\r\n\r\nSkipped:\r\n"
                                                   "Line 4 (A): the same record is already on line 2.")
                                 << Records {{"Ann", "A", "a", "1", "https://a.example", "", ""},
                                             {"Ann", "B", "b", "2", "https://b.example", "", ""}};
    QTest::newRow("two of our exports in one file")
        << QByteArray("UserName,WebSiteName,LoginName,Password,WebSiteAdd,TypeSite,Comments\r\n"
                      "Bob,Chess,bob,pw,,,\r\n"
                      "UserName,WebSiteName,LoginName,Password,WebSiteAdd,TypeSite,Comments\r\n"
                      "Bob,Chess,bob,pw,,,\r\n"
                      "Cy,Island,cy,pw2,,,\r\n")
        << QStringLiteral("2 records imported, 2 skipped.\r\n\r\nSkipped:\r\n"
                          "Line 3: the row repeats the column names of the first row.\r\n"
                          "Line 4 (Chess): the same record is already on line 2.")
        << Records {{"Bob", "Chess", "bob", "pw", "", "", ""}, {"Cy", "Island", "cy", "pw2", "", "", ""}};
    // The quotes are gone once the row is parsed, and case does not count, so this row still
    // equals the header and is not stored as a record.
    QTest::newRow("the column names again, quoted and in capitals")
        << QByteArray("url,username,password\n"
                      "https://a.example,a,1\n"
                      "\"URL\",\"USERNAME\",\"Password\"\n")
        << QStringLiteral("1 record imported, 1 skipped.\r\n\r\nSkipped:\r\n"
                          "Line 3: the row repeats the column names of the first row.")
        << Records {{"Ann", "a.example", "a", "1", "https://a.example", "", ""}};
    // Two rows that differ only where Kestrine keeps nothing would be the same record twice.
    QTest::newRow("rows that differ only in columns not imported")
        << QByteArray("url,username,password,guid\n"
                      "https://a.example,a,1,{one}\n"
                      "https://a.example,a,1,{two}\n"
                      "https://a.example,a,2,{three}\n")
        << QStringLiteral("2 records imported, 1 skipped.\r\n\r\nSkipped:\r\n"
                          "Line 3 (a.example): the same record is already on line 2.")
        << Records {{"Ann", "a.example", "a", "1", "https://a.example", "", ""},
                    {"Ann", "a.example", "a", "2", "https://a.example", "", ""}};
}

void TestRecordImport::repeatsInsideTheFileAreSkipped()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, summary);
    QFETCH(Records, records);
    Fixture f;
    // The summary is checked first and then the table, so a row cannot be reported as skipped and
    // yet be stored.
    QCOMPARE(importSummary(f.import(csv)), summary);
    QCOMPARE(clearRecords(f.path), records);
}

void TestRecordImport::cancelledImportWritesNothing()
{
    const QList<FixtureRecord> before = fixture::twelve();
    Fixture f(before);
    // The first open for writing sets up the file's history tables; the import itself must then
    // leave the file as it was.
    Database::open(f.path).close();
    QFile file(f.path);
    // The bytes are taken after the setup above and before the import, so the changes of that
    // first open are not put down to the cancelled import.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = file.readAll();
    file.close();

    QByteArray csv("name,url,username,password\n");
    for (int i = 0; i < 500; ++i)
        csv += QStringLiteral("Site %1,https://site%1.example,user%1,pw%1\n").arg(i).toUtf8();
    QList<qsizetype> seen;
    // Returning false cancels. The callback does so at the first call with 200 or more rows done,
    // and only when the total is 500.
    const ImportResult result = f.import(csv, QStringLiteral("Ann"), [&](qsizetype done, qsizetype total) {
        seen << done;
        return !(total == 500 && done >= 200);
    });
    QVERIFY(result.cancelled);
    QCOMPARE(result.imported, 0);
    // Progress is reported at 0 and then after each 50 rows. Nothing follows 200, so the import
    // stops at the first false and does not run on to the end.
    QCOMPARE(seen, (QList<qsizetype> {0, 50, 100, 150, 200}));
    // The records are compared first, since a difference there is easier to read than one between
    // the raw bytes of two files, which comes next.
    QCOMPARE(fixture::table(fixture::read(f.path)), fixture::table(before));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytesBefore);

    // The database takes writes again afterwards: the cancel left no transaction open.
    QCOMPARE(f.import(csv).imported, 500);
    // The 12 records from before and the 500 of the second import, with nothing left over from the
    // cancelled one.
    QCOMPARE(fixture::read(f.path).size(), 512);
}

void TestRecordImport::failedWriteStoresNothing()
{
    Fixture f({fixture::clear("Cy", "Existing", "cy", "cy-pw")});
    // The second row's write fails after the first one went in.
    rawsql::Connection(f.path).mustExec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Data WHEN NEW.WebSiteName = 'shop.example' "
                       "BEGIN SELECT RAISE(ABORT, 'no room for this one'); END"));

    // The plan is made with the trigger already in place and succeeds, since planning works from
    // the CSV file and inserts nothing.
    const ImportPlan plan = f.plan(fixtureFile(QStringLiteral("chrome.csv")));
    // This one connection is kept for the failing import and for the second try, so a transaction
    // left open by the failure would get in the way of the later steps.
    Database db = Database::open(f.path);
    QString message;
    try {
        importRecords(db, plan, QStringLiteral("Ann"));
    } catch (const AppError& e) {
        message = e.description;
    }
    // The text in brackets is the one the trigger raised: the engine's own reason is passed on to
    // the user.
    QCOMPARE(
        message,
        QStringLiteral("Could not import the records; the database engine failed. (no room for this one)"));
    // The first row had gone in before the second failed, so finding just the old record shows
    // that the insert was rolled back.
    QCOMPARE(clearRecords(f.path), (Records {{"Cy", "Existing", "cy", "cy-pw", "", "", ""}}));
    // Nothing stays open: the next write goes through.
    rawsql::Connection(f.path).mustExec(QStringLiteral("DROP TRIGGER refuse"));
    // The same plan works again because the CSV file has not changed since it was made.
    QCOMPARE(importRecords(db, plan, QStringLiteral("Ann")).imported, 2);
}

void TestRecordImport::fileChangedAfterThePlanWritesNothing_data()
{
    QTest::addColumn<QByteArray>("now");
    const QByteArray planned = fixtureFile(QStringLiteral("chrome.csv"));
    QTest::newRow("a row more") << planned + "Late,https://late.example,late,late-pw,\r\n";
    // Cuts the text off where the last row begins, so the header and the first row stay as they
    // were.
    QTest::newRow("a row less") << planned.left(planned.lastIndexOf("shop.example,"));
    // The number of rows and the length of the file stay the same, so only a comparison of the
    // contents can notice this change. The replacement is made in a copy, as replace() alters the
    // array it is called on.
    QTest::newRow("a password changed") << QByteArray(planned).replace("s3cret", "s3crex");
    QTest::newRow("an empty line more") << QByteArray(planned).replace("shop.example,", "\r\nshop.example,");
}

// The writing reads the file again: when it no longer holds what the preview showed, nothing of
// it is written.
void TestRecordImport::fileChangedAfterThePlanWritesNothing()
{
    QFETCH(QByteArray, now);
    Fixture f({fixture::clear("Cy", "Existing", "cy", "cy-pw")});
    const ImportPlan plan = f.plan(fixtureFile(QStringLiteral("chrome.csv")));
    QCOMPARE(plan.rowCount, 2);
    // The plan refers to the file by its path, so overwriting it here puts other contents under a
    // plan already made.
    writeFileBytes(f.csvPath, now);

    Database db = Database::open(f.path);
    QString message;
    try {
        importRecords(db, plan, QStringLiteral("Ann"));
    } catch (const AppError& e) {
        message = e.description;
    }
    // The same message is expected for each kind of change, and it names the path, not what
    // differs.
    QCOMPARE(message, QStringLiteral("The file %1 changed after it was read for the preview. Import it again "
                                     "to see what it holds now.")
                          .arg(f.csvPath));
    QCOMPARE(clearRecords(f.path), (Records {{"Cy", "Existing", "cy", "cy-pw", "", "", ""}}));
}

void TestRecordImport::summaryListsAtMostTheFirstReasons()
{
    // The result is put together by hand, so this tests the wording alone, without a file or a
    // database.
    ImportResult result;
    result.imported = 1;
    for (int line = 2; line < 6; ++line)
        result.skipped << SkippedRow {line, {}, QStringLiteral("the row is empty.")};
    QCOMPARE(importSummary(result, 2),
             QStringLiteral("1 record imported, 4 skipped.\r\n\r\nSkipped:\r\n"
                            "Line 2: the row is empty.\r\nLine 3: the row is empty.\r\n"
                            "...and 2 more."));
    // With nothing skipped the heading and the list are left out, and 0 takes the plural.
    QCOMPARE(importSummary(ImportResult {}), QStringLiteral("0 records imported, 0 skipped."));
}

void TestRecordImport::siteNamesFromAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("site");
    QTest::newRow("www dropped") << "https://www.mozilla.org/en/"
                                 << "mozilla.org";
    // The port and the path are both cut away, which leaves the bare host.
    QTest::newRow("port dropped") << "https://intranet.example:8443/x"
                                  << "intranet.example";
    // Without a scheme the text up to the first slash is still taken as the host.
    QTest::newRow("no scheme") << "shop.example/cart"
                               << "shop.example";
    // What stands before the @ is not part of the host, so the name of the app remains.
    QTest::newRow("app") << "android://hash@com.example.app/"
                         << "com.example.app";
    // Text in which no host can be found is kept as it is, so the record still has a name to be
    // listed by.
    QTest::newRow("not an address") << "my router"
                                    << "my router";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestRecordImport::siteNamesFromAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, site);
    // The imports above lean on this function where a file has addresses but no names: the rows
    // under "url,username,password" are stored with a.example as their site.
    QCOMPARE(siteNameFromAddress(address), site);
}

QTEST_GUILESS_MAIN(TestRecordImport)
#include "tst_recordimport.moc"
