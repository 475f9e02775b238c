// Exporting every record to a CSV file only its owner can read, and importing it back.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/Errors.h"
#include "platform/PrivateFile.h"
#include "platform/db/Database.h"
#include "records/cipher/FieldCipher.h"
#include "support/FileBytes.h"
#include "support/FixtureDatabase.h"
#include "transfer/CsvFile.h"
#include "transfer/RecordExport.h"
#include "transfer/RecordImport.h"

using namespace kestrine;

namespace {

// Records whose every field carries something a CSV file must take care of.
QList<FixtureRecord> awkwardRecords()
{
    // The login names and passwords stay within Windows-1252, which is all the cipher can take,
    // while the sites and comments go beyond it. The last record is Null in each field but the
    // site, so the round trip also covers a record without a user.
    return {
        fixture::clear("Ann", "Comma, Inc.", "ann,a", "p,w", "https://comma.example/?a=1,2", "Shop, online",
                       "one, two"),
        fixture::clear("Ann", "Say \"hi\"", "\"quoted\"", "pa\"ss", "https://q.example/\"", "\"", "\"\""),
        fixture::clear("Bob", "Line\nbreak", "bob", "pw", "", "", "first line\nsecond line\r\nthird\r\n"),
        fixture::clear(QStringLiteral("Zo\u00EB"), QStringLiteral("\u6771\u4EAC \U0001F600 Caf\u00E9"),
                       QStringLiteral("j\u00FCrgen"), QStringLiteral("\u20AC\u00E4\u00DF\u00F1!"),
                       QStringLiteral("https://m\u00FCnchen.example"), QStringLiteral("R\u00E9seau"),
                       QStringLiteral("\u041F\u0440\u0438\u0432\u0435\u0442")),
        fixture::clear("Cy", "Spaces", " lead", "trail ", " ", "", "  "),
        fixture::clear("Cy", "Only a site", "", ""),
        {QVariant(), QStringLiteral("No user"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
}

}  // namespace

class TestRecordExport : public QObject {
    Q_OBJECT
private slots:
    void roundTripGivesBackTheSameRecords();
    void fileIsOurLayoutInClearText();
    void onlyTheOwnerCanReadTheFile();
    void theFileHasNoNameUntilWhole();
    void recordsThatDoNotDecipherAreListed();
    void unwritableDestinationLeavesNothing();
};

void TestRecordExport::roundTripGivesBackTheSameRecords()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from.mdb"));
    const QString to = dir.filePath(QStringLiteral("to.mdb"));
    const QString csv = dir.filePath(QStringLiteral("records.csv"));
    // The source gets its records before it is opened, and the target starts as an empty database,
    // so whatever is found there later came through the CSV file.
    fixture::write(from, awkwardRecords());
    Database::createEmpty(to);

    Database source = Database::open(from);
    const ExportResult exported = exportRecords(source, FieldCipher(), csv);
    QCOMPARE(exported.exported, awkwardRecords().size());
    QVERIFY(exported.notExported.isEmpty());

    // The layout is recognised from the header row that the export wrote, so this also ties the
    // exporter's column names to the importer's.
    const ImportPlan plan = planImport(csv, FieldCipher());
    QCOMPARE(plan.mapping.layout->name, QStringLiteral("Kestrine"));
    QVERIFY(!plan.needsUserName());
    Database target = Database::open(to);
    // The file brings its own user names. The name passed here must leave no trace, not even in
    // the seventh record, whose user is Null; the table comparison below would show it.
    const ImportResult imported = importRecords(target, plan, QStringLiteral("ignored"));
    QCOMPARE(importSummary(imported), QStringLiteral("7 records imported, 0 skipped."));

    // Both sides are read back from the database files, so the check covers what was stored and
    // not just the counts.
    QCOMPARE(fixture::table(fixture::read(to)), fixture::table(fixture::read(from)));
}

void TestRecordExport::fileIsOurLayoutInClearText()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Travik.mdb"));
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    fixture::write(
        db, {fixture::clear("Ann", "Amazon", "ann.a", "pw01", "https://amazon.example", "Shop", "first"),
             fixture::clear("Bob", "Bank", "bob.b", "", "", "", "")});
    Database database = Database::open(db);
    exportRecords(database, FieldCipher(), csv);
    // Compares the bytes of the whole file, which pins the header names, the order of the columns,
    // the quotes around empty fields and the CRLF after each record.
    QCOMPARE(
        fileBytes(csv),
        QByteArray("\"UserName\",\"WebSiteName\",\"LoginName\",\"Password\",\"WebSiteAdd\",\"TypeSite\","
                   "\"Comments\"\r\n"
                   "\"Ann\",\"Amazon\",\"ann.a\",\"pw01\",\"https://amazon.example\",\"Shop\",\"first\"\r\n"
                   "\"Bob\",\"Bank\",\"bob.b\",\"\",\"\",\"\",\"\"\r\n"));
}

void TestRecordExport::onlyTheOwnerCanReadTheFile()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Travik.mdb"));
    fixture::write(db, fixture::twelve());
    Database database = Database::open(db);

    const QString fresh = dir.filePath(QStringLiteral("fresh.csv"));
    // The umask belongs to the whole process, so the old one is put back right after the export.
    // With a umask of 0 the file gets exactly the mode it is created with, and nothing else
    // narrows it to 0600.
    const mode_t mask = ::umask(0);  // the loosest umask a user can have
    exportRecords(database, FieldCipher(), fresh);
    ::umask(mask);
    QCOMPARE(fileMode(fresh), 0600);

    // An older file that others could read is replaced, not written into.
    const QString older = dir.filePath(QStringLiteral("older.csv"));
    // The file is closed and then given 0644 outright, so its mode does not hang on the umask of
    // whoever runs the test. Writing into it would keep that mode, so finding 0600 afterwards
    // means that a new file took its place.
    QFile file(older);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old text that is longer than nothing");
    file.close();
    ::chmod(QFile::encodeName(older).constData(), 0644);
    exportRecords(database, FieldCipher(), older);
    QCOMPARE(fileMode(older), 0600);
    QVERIFY(fileBytes(older).startsWith("\"UserName\""));

    // No temporary file is left beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList {"Travik.mdb", "fresh.csv", "older.csv"}));
}

void TestRecordExport::theFileHasNoNameUntilWhole()
{
    // A program killed while it writes the export must leave no readable copy of the passwords.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Travik.mdb"));
    fixture::write(db, fixture::twelve());
    Database database = Database::open(db);
    const QString older = dir.filePath(QStringLiteral("older.csv"));
    writeFileBytes(older, "an older export");

    // Runs once for a name that is free and once for a name that already holds an older export.
    for (const QString& name : {QStringLiteral("fresh.csv"), QStringLiteral("older.csv")}) {
        // Hidden and system entries are listed too, so a temporary file under a dot name would be
        // seen.
        const auto entries = [&] {
            return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        };
        const QStringList before = entries();
        QStringList seen;
        // The hook takes the listing at the moment the export is about to get its name. If it were
        // never called, seen would stay empty and differ from before, which holds at least the
        // database and the older file.
        watchNaming([&](const QString&) { seen = entries(); });
        exportRecords(database, FieldCipher(), dir.filePath(name));
        // The hook refers to locals of this loop pass, so it is taken away before they go out of
        // scope.
        watchNaming({});
        QCOMPARE(seen, before);
        QVERIFY(fileBytes(dir.filePath(name)).startsWith("\"UserName\""));
    }
}

void TestRecordExport::recordsThatDoNotDecipherAreListed()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Travik.mdb"));
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    QList<FixtureRecord> records = fixture::twelve().mid(0, 3);
    // This overwrites the stored, enciphered text directly. The character is outside Windows-1252,
    // so it cannot be the cipher's output, and deciphering this one field has to fail.
    records[1].LoginName = QStringLiteral("\U0001F600");  // written by another tool
    fixture::write(db, records);
    Database database = Database::open(db);

    const ExportResult result = exportRecords(database, FieldCipher(), csv);
    // One field that cannot be deciphered keeps its whole record out of the file, but the export
    // goes on with the others: 2 of 3 are written, and the third is named by its position and
    // site.
    QCOMPARE(result.exported, 2);
    QCOMPARE(result.notExported, QStringList {QStringLiteral(
                                     "Record 2 (Bank of Kestrel): the login name cannot be deciphered (The "
                                     "character \u201C\U0001F600\u201D (U+1F600) cannot be deciphered: it is "
                                     "not in the Windows-1252 character set).")});
    const CsvTable table = readCsv(fileBytes(csv));
    QCOMPARE(table.records.size(), 2);
    // Index 1 is now the third record of the database, which moved up because the second was left
    // out; field 1 is the site name.
    QCOMPARE(table.records[1].fields[1], QStringLiteral("Chess Club"));
}

void TestRecordExport::unwritableDestinationLeavesNothing()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Travik.mdb"));
    fixture::write(db, fixture::twelve());
    Database database = Database::open(db);
    const QString missing = dir.filePath(QStringLiteral("no such folder/out.csv"));
    // Stays empty if the export throws nothing, so the comparison after the handler fails then,
    // although the checks inside it never ran.
    QString message;
    try {
        exportRecords(database, FieldCipher(), missing);
    } catch (const AppError& e) {
        QCOMPARE(e.number, 75);
        message = e.description;
    }
    QCOMPARE(message, QStringLiteral("Could not write the file '%1': No such file or directory.").arg(missing));
    // Folders and hidden entries are listed as well: neither the missing folder nor a temporary
    // file may have been created.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {"Travik.mdb"});
}

QTEST_GUILESS_MAIN(TestRecordExport)
#include "tst_recordexport.moc"
