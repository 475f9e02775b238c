// Encrypted database files: a round trip through encryption keeps every record, the file holds
// nothing in clear, every kind of bad file is refused by name and left as it was, saves go on
// working, and a killed save never leaves an unreadable file.
#include "support/DbTestUtil.h"
#include "support/ErrorCapture.h"
#include "support/FileBytes.h"

#include "platform/db/Database.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "platform/db/SealedFile.h"
#include "records/cipher/FieldCipher.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace kestrine;

namespace {

// Cheap enough for a test; the shipped files take 64 MiB and a calibrated time.
const sealed::KeyCost kCheap {1, 64 * 1024};
// It also travels to the child process as a command line argument, and childSaves() decodes it
// there as UTF-8. Pure ASCII text comes through that trip unchanged whatever the local encoding
// is.
const QString kPassword = QStringLiteral("correct horse battery staple, and a long tail of 64+ letters");

// Makes a new key for the given password at the test cost. The cost is process-wide state that
// cleanup() clears after each test function, so it is set again on each call and before the key is
// made.
std::shared_ptr<const sealed::FileKey> cheapKey(const QString& password = kPassword)
{
    sealed::setCostForTests(kCheap);
    return sealed::FileKey::fresh(SecretBytes::fromText(password));
}

// Rows whose login name and password are stored as the field cipher writes them.
QList<dbtest::Row> cipheredRows(int count)
{
    // Fields are encrypted here before the file is, so a test can check that even these
    // field-level ciphertexts do not show in the sealed file.
    const FieldCipher cipher;
    QList<dbtest::Row> rows;
    for (int i = 0; i < count; ++i) {
        dbtest::Row r = dbtest::row(QStringLiteral("site%1.example").arg(i));
        r[2] = cipher.EncryptField(cipher.keys().LoginNameKey, QStringLiteral("login-%1@mail.example").arg(i));
        r[3] = cipher.EncryptField(cipher.keys().PasswordKey, QStringLiteral("Pw%1xQ!z").arg(i));
        r[6] = QStringLiteral("comment number %1").arg(i);
        rows << r;
    }
    return rows;
}

// Table Data of an open file, as seven texts a row, read through the engine.
QList<dbtest::Row> engineRows(const QString& path)
{
    // For a sealed file the caller must have remembered its key under this same path, otherwise
    // the open is refused with PasswordNeeded.
    Database db = Database::open(path, Database::Access::ReadOnly);
    sqlite3_stmt* st = nullptr;
    // Ordering by rowid gives the rows in the order they were added, which callers rely on when
    // they compare whole lists or take rows.last() as the newest record.
    sqlite3_prepare_v2(db.handle(),
                       "SELECT UserName, WebSiteName, LoginName, Password, WebSiteAdd, TypeSite, Comments "
                       "FROM Data ORDER BY rowid",
                       -1, &st, nullptr);
    QList<dbtest::Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        dbtest::Row r;
        // NULL becomes a null QString. Qt treats null and empty strings as equal, so comparing
        // rows does not tell the two apart.
        for (int c = 0; c < 7; ++c)
            r << (sqlite3_column_type(st, c) == SQLITE_NULL
                      ? QString()
                      : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        rows << r;
    }
    // Finalized while db still holds the connection, since SQLite will not fully close a
    // connection that has open statements.
    sqlite3_finalize(st);
    return rows;
}

// Body of the child process that killedSavesLoseNothingAcknowledged() starts. It shares no memory
// with the parent, so it sets the cost and unlocks the file itself, then adds records without end.
// It never returns normally: the parent kills it.
int childSaves(const char* path, const char* password)
{
    sealed::setCostForTests(kCheap);
    const QString file = QString::fromLocal8Bit(path);
    sealed::rememberKey(file, sealed::unlockFile(file, SecretBytes::fromText(QString::fromUtf8(password))));
    auto db = Database::open(file);
    auto rs = db.openRecordset();
    // Numbering restarts at 0 in each child, so names such as saved-0 occur once per round in the
    // file. The parent therefore looks at the number of saved rows as well as at the names.
    for (int i = 0;; ++i) {
        rs->AddNew();
        rs->setField("WebSiteName", QStringLiteral("saved-%1").arg(i));
        rs->Update();
        // Printed only after Update() has returned, so a line seen by the parent means that the
        // save was complete from the caller's side.
        printf("saved %d\n", i);
        // Standard output to a pipe is block buffered. Without the flush the parent would see no
        // lines until the buffer filled, and a kill would lose those still waiting.
        fflush(stdout);
    }
}

}  // namespace

// Each test works on a database in its own temporary directory. Keys are remembered per path for
// the whole process, so the tests forget them again once done. Qt Test runs the slot ending in
// _data first and then calls its partner once per row.
class TestSealedFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // the cheap cost does not carry over.
    void cleanup() { sealed::setCostForTests(std::nullopt); }

    void roundTripKeepsEveryRecordAndNothingIsInClear()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Travik.mdb");
        const QList<dbtest::Row> rows = cipheredRows(300);
        dbtest::createTable(path, rows);
        const auto key = cheapKey();

        sealed::encryptInPlace(path, *key);
        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("KestrineSealedDB"));
        QCOMPARE(fileMode(path), 0600);
        const FieldCipher cipher;
        for (int i = 0; i < rows.size(); ++i) {
            // Four readable texts of the row: login, password, site name and comment. The loop
            // below adds the two field-encrypted values, so six texts per row are searched for.
            const QStringList clear {QStringLiteral("login-%1@mail.example").arg(i),
                                     QStringLiteral("Pw%1xQ!z").arg(i), rows[i][1], rows[i][6]};
            for (const QString& text : clear + QStringList {rows[i][2], rows[i][3]}) {
                QVERIFY2(!bytes.contains(text.toUtf8()), qPrintable(text));
                QVERIFY2(!bytes.contains(text.toLatin1()), qPrintable(text));
            }
        }
        // A plain SQLite file starts with this text and keeps its schema as readable CREATE TABLE
        // statements, so finding either would mean that database pages were written unencrypted.
        QVERIFY(!bytes.contains("SQLite format 3"));
        QVERIFY(!bytes.contains("CREATE TABLE"));

        // Without the key it does not open; with it, every record is there.
        QCOMPARE(errorNumber([&] { (void)Database::open(path); }), dberr::PasswordNeeded);
        // The key is derived again from the password and the file, not taken from the key object
        // above, which shows that the password alone is enough.
        sealed::rememberKey(path, sealed::unlockFile(path, SecretBytes::fromText(kPassword)));
        QCOMPARE(engineRows(path), rows);

        // The remembered key is used here, so it may only be forgotten afterwards. The readTable()
        // call below then runs with no key held.
        sealed::decryptInPlace(path, *sealed::rememberedKey(path));
        sealed::forgetKey(path);
        QCOMPARE(dbtest::readTable(path), rows);
        QCOMPARE(fileMode(path), 0600);
    }

    // Adds a record through the normal recordset path while the file is sealed, then checks the
    // raw bytes and, after a new unlock, the rows.
    void savesLandSealedInTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Travik.mdb");
        dbtest::createTable(path, cipheredRows(3));
        const auto key = cheapKey();
        sealed::encryptInPlace(path, *key);
        sealed::rememberKey(path, key);
        {
            // The inner scope destroys the recordset and the database before the file's bytes are
            // read.
            auto opened = Database::openWithRecordset(path);
            opened.recordset->AddNew();
            opened.recordset->setField("WebSiteName", "added-while-sealed");
            // Stored as given, without the field cipher, so only the encryption of the file can
            // keep this text out of the raw bytes.
            opened.recordset->setField("Password", "S3cretNewValue");
            opened.recordset->Update();
        }
        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("KestrineSealedDB"));
        QVERIFY(!bytes.contains("added-while-sealed"));
        QVERIFY(!bytes.contains("S3cretNewValue"));
        // A fresh unlock with the password alone reads the saved record.
        sealed::forgetKey(path);
        sealed::rememberKey(path, sealed::unlockFile(path, SecretBytes::fromText(kPassword)));
        const QList<dbtest::Row> rows = engineRows(path);
        // Three rows from the start plus the added one.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.last()[1], QStringLiteral("added-while-sealed"));
        QCOMPARE(rows.last()[3], QStringLiteral("S3cretNewValue"));
        sealed::forgetKey(path);
    }

    void badFilesAreRefusedByNameAndLeftAlone_data()
    {
        // damage selects the change made to the file, number is the expected error and text the
        // full expected message, whose %1 the test replaces with the path.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        const QString left = QStringLiteral(" Nothing was read from it and the file is left as it is.");
        QTest::newRow("wrong password") << "password" << dberr::WrongPassword
                                        << "Not a valid password: the database file '%1' was encrypted with "
                                           "another password.";
        QTest::newRow("another file's password")
            << "other file" << dberr::WrongPassword
            << "Not a valid password: the database file '%1' was encrypted "
               "with another password.";
        const QString changed = QStringLiteral(
                                    "The encrypted database file '%1' has been changed or damaged: "
                                    "some of its bytes are not the ones that were encrypted.")
                                + left;
        QTest::newRow("changed byte in a part") << "byte" << dberr::Corrupt << changed;
        QTest::newRow("changed byte in the header") << "header byte" << dberr::Corrupt << changed;
        QTest::newRow("changed last byte") << "last byte" << dberr::Corrupt << changed;
        QTest::newRow("truncated")
            << "truncate" << dberr::Corrupt
            << QStringLiteral("The encrypted database file '%1' is cut short: it ends before its last part.")
                   + left;
        // The cut at 100 bytes falls inside the 160-byte header, yet it must be reported with the
        // same message as a cut further on.
        QTest::newRow("truncated in the header")
            << "truncate header" << dberr::Corrupt
            << QStringLiteral("The encrypted database file '%1' is cut short: it ends before its last part.")
                   + left;
        QTest::newRow("parts swapped")
            << "swap" << dberr::Corrupt
            << QStringLiteral("The encrypted database file '%1' has its parts in the wrong order.") + left;
    }

    // Encrypts a good file, applies one kind of damage to a copy of its bytes, writes that back,
    // and expects the same error from unlocking and from opening. Afterwards the file must still
    // equal the damaged bytes exactly.
    void badFilesAreRefusedByNameAndLeftAlone()
    {
        QFETCH(QString, damage);
        QFETCH(int, number);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath("Travik.mdb");
        // Enough records for several parts of 64 KiB.
        dbtest::createTable(path, cipheredRows(3000));
        const auto key = cheapKey();
        sealed::encryptInPlace(path, *key);
        QByteArray bytes = fileBytes(path);
        // A full part takes 8 + 65536 + 17 = 65561 bytes, so the size check asks for more than 160
        // + 2 * 65561 = 131282 bytes. That guarantees two full parts with more data after them,
        // which the byte and swap cases need.
        constexpr int header = 160, part = 8 + 64 * 1024 + 17;
        QVERIFY(bytes.size() > header + 2 * part);
        QString password = kPassword;
        if (damage == "password")
            password = QStringLiteral("not the password");
        else if (damage == "other file") {
            // Another file, encrypted with another password, under this file's name.
            const QString other = dir.filePath("Other.mdb");
            dbtest::createTable(other, cipheredRows(1));
            sealed::encryptInPlace(other, *cheapKey(QStringLiteral("the other one")));
            bytes = fileBytes(other);
        } else if (damage == "byte")
            bytes[header + part + 100] = char(bytes[header + part + 100] ^ 0x01);
        else if (damage == "header byte")
            bytes[44] = char(bytes[44] ^ 0x01);  // in the salt
        else if (damage == "last byte")
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x80);
        else if (damage == "truncate")
            bytes.chop(100);
        else if (damage == "truncate header")
            bytes.truncate(100);
        else if (damage == "swap") {
            // Both parts are copied out before either is overwritten. They have equal length, so
            // the replacements move nothing else: the parts at 160 and 65721 just change places.
            const QByteArray first = bytes.mid(header, part), second = bytes.mid(header + part, part);
            bytes.replace(header, part, second);
            bytes.replace(header + part, part, first);
        }
        writeFileBytes(path, bytes);

        // Unlocking with the password, and opening with a key already held, both say which.
        const std::optional<AppError> unlocking = errorOf(
            [&] { (void)sealed::unlockFile(path, SecretBytes::fromText(password)); });
        // Checked first, because the optional is empty when nothing was thrown and must not be
        // dereferenced then.
        QVERIFY(unlocking);
        QCOMPARE(unlocking->number, number);
        QCOMPARE(unlocking->description, text.arg(path));
        // The wrong password cases are left out. With "password" the file itself is intact, so
        // opening it with the held key would rightly succeed.
        if (number != dberr::WrongPassword) {
            sealed::rememberKey(path, key);
            const std::optional<AppError> opening = errorOf([&] { (void)Database::open(path); });
            // Forgotten before the checks, because a failing QVERIFY or QCOMPARE returns from the
            // function at once and would leave the key remembered.
            sealed::forgetKey(path);
            QVERIFY(opening);
            QCOMPARE(opening->number, number);
            QCOMPARE(opening->description, text.arg(path));
        }
        QCOMPARE(fileBytes(path), bytes);
        // Hidden files are counted too, so a leftover temporary file would show. Only the "other
        // file" case has a second database in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), damage == "other file" ? 2 : 1);
    }

    // Runs eight rounds on one file. Each starts a child that saves without pause, kills it after
    // enough acknowledged saves, then unlocks the file and checks what is in it. Rows pile up from
    // round to round.
    void killedSavesLoseNothingAcknowledged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Travik.mdb");
        dbtest::createTable(path, cipheredRows(500));
        sealed::encryptInPlace(path, *cheapKey());
        // Number of saved rows found after the previous round; -1 lets any count pass the first
        // comparison.
        int acknowledged = -1;
        for (int round = 0; round < 8; ++round) {
            QProcess child;
            // The child is this same executable; main() sees the flag and runs childSaves()
            // instead of the tests.
            child.start(QCoreApplication::applicationFilePath(), {"--child-saves", path, kPassword});
            QVERIFY(child.waitForStarted());
            // Killed after a different number of acknowledged saves each round, mid-save or not.
            const int wanted = 1 + round * 3;
            QByteArray out;
            int saved = 0;
            // Ends early if nothing arrives for 20 seconds or the child exits; the check on saved
            // below then fails and shows the output.
            while (saved < wanted && child.waitForReadyRead(20000)) {
                out += child.readAllStandardOutput();
                saved = int(out.count("saved "));
            }
            child.kill();  // SIGKILL: no destructor, no close
            QVERIFY(child.waitForFinished());
            // Picks up lines printed between the last read and the kill. They count as
            // acknowledged too, so last must come from the complete output.
            out += child.readAllStandardOutput();
            QVERIFY2(saved >= wanted, out.constData());
            // The number follows the six characters of "saved ". Output ending in "saved 3",
            // "saved 4" gives last = 4.
            const int lastIndex = out.lastIndexOf("saved ");
            const int last = out.mid(lastIndex + 6).split('\n').first().toInt();

            sealed::rememberKey(path, sealed::unlockFile(path, SecretBytes::fromText(kPassword)));
            const QList<dbtest::Row> rows = engineRows(path);
            sealed::forgetKey(path);
            QStringList savedSites;
            for (const dbtest::Row& r : rows)
                if (r[1].startsWith("saved-"))
                    savedSites << r[1];
            // Every save acknowledged this round is in the file (one more may have landed unseen).
            QVERIFY2(savedSites.contains(QStringLiteral("saved-%1").arg(last)),
                     qPrintable(savedSites.join(' ')));
            // What remains besides the saved rows must be exactly the 500 original records.
            QCOMPARE(rows.size() - savedSites.size(), 500);
            // Each round has at least one acknowledged save, so the total must grow. A round that
            // lost earlier rows could otherwise go unnoticed, as names repeat between rounds.
            QVERIFY(savedSites.size() > acknowledged);
            acknowledged = int(savedSites.size());
        }
    }
};

int main(int argc, char** argv)
{
    // Checked before Qt Test sees the arguments, since it would reject the flag as an unknown
    // option. Four arguments are the program, the flag, the path and the password.
    if (argc == 4 && std::strcmp(argv[1], "--child-saves") == 0)
        return childSaves(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestSealedFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sealedfile.moc"
