// The fast finds (prepareFinds) give exactly what the plain Like matcher gives over the same
// rows: every match in order, forwards and backwards, over tricky texts and patterns, and still
// after our own writes and another program's.
#include "platform/db/Database.h"
#include "platform/db/FindCriteria.h"
#include "platform/db/LikePattern.h"
#include "platform/db/Recordset.h"
#include "support/RawSqlite.h"

#include <QTemporaryDir>
#include <QtTest>
#include <set>

using namespace kestrine;

namespace {

// Site names and user names that letter case, accents, wildcards in the data, apostrophes,
// Null, the empty text, bytes that are not UTF-8 and stored numbers put to the test.
const QList<QVariantList> kRows = [] {
    // Rows run from index 0, Amazon, to 37, Abc Def, and first matches in the tests depend on this
    // order. Many entries differ only in letter case or one accent, so a fold that is too wide or
    // too narrow changes the result.
    const QStringList sites {
        "Amazon",
        "amazon.com",
        "AMAZON",
        "Ámazon",
        "ámazon",
        "Éclair",
        "éclair",
        "Straße",
        "STRASSE",
        "O'Hare",
        "o'hare parking",
        "O''Hare",
        "Bank of Kestrel",
        "bank",
        "B",
        "b*star",
        "b?query",
        "#1 Club",
        "1 Club",
        "[bracket]",
        "日本語",
        "日本",
        "Zoë",
        "zoe",
        "ZOË",
        "İstanbul",
        "istanbul",
        "ǅemal",
        "ǆemal",
        "😀 Smile",
        "😀",
        "a",
        "A",
        "aa",
        "Ab",
        "ab",
        "abc",
        "Abc Def",
    };
    // Nine user names against 38 sites and a step of 9, so the same few texts come back over many
    // rows.
    const QStringList users {"Ann", "ann", "ANN", "Bob", "Åsa", "åsa", "O'Neil", "Zoë", "zoe"};
    QList<QVariantList> rows;
    for (int i = 0; i < sites.size(); ++i) {
        // Rows 3, 10, 17, 24 and 31 get a Null user beside a real site, so a Null in one field
        // must not hide the row from finds on the other.
        const QVariant user = i % 7 == 3 ? QVariant() : QVariant(users[i % users.size()]);
        rows << QVariantList {user, sites[i], "l", "p", "w", "t", "c"};
    }
    // Enough different site names that the site index sorts them, where the few user names are
    // numbered.
    for (int i = 0; i < 300; ++i)
        rows << QVariantList {users[i % users.size()],
                              QStringLiteral("%1 Site %2").arg(QChar(u'A' + i % 26)).arg(i * 7919 % 1000),
                              "l",
                              "p",
                              "w",
                              "t",
                              "c"};
    rows << QVariantList {QVariant(), QVariant(), "l", "p", "w", "t", "c"};  // Null both
    // QString("") is empty but not null, so this row differs from the one above: the pattern *
    // matches an empty text and never a Null.
    rows << QVariantList {QString(""), QString(""), "l", "p", "w", "t", "c"};  // empty texts
    rows << QVariantList {QStringLiteral("amy"), QVariant(), "l", "p", "w", "t", "c"};
    return rows;
}();

// What the plain matcher says, over the rows as raw SQLite reads them.
QList<qint64> expectedMatches(const QString& path, int field, const QString& pattern,
                              const std::set<qint64>& ours)
{
    // The pattern is compiled once and then run over each row, with no index involved.
    const LikePattern like(pattern);
    rawsql::Connection raw(path, SQLITE_OPEN_READONLY);
    // The order by rowid is part of the expectation: the lists are compared element by element, so
    // the recordset has to walk its rows in this order too.
    sqlite3_stmt* s = raw.mustPrepare(
        QStringLiteral("SELECT rowid, %1 FROM Data ORDER BY rowid").arg(Database::fieldNames()[field]));
    QList<qint64> out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(s, 0);
        // SQLite hands stored numbers over as their text and a Null as a null pointer with length
        // 0, which matchesUtf8 refuses. The text is fetched first, so the byte count taken
        // afterwards is that of this UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // The key set leaves out rows the recordset does not hold, such as one another program
        // inserted after it was opened.
        if (ours.count(rowid) && like.matchesUtf8(text, sqlite3_column_bytes(s, 1)))
            out << rowid;
    }
    // Finalize before raw goes out of scope, since SQLite does not fully close a connection that
    // still has a statement.
    sqlite3_finalize(s);
    return out;
}

// Builds the criteria text that the parser takes apart again. Doubling each apostrophe keeps it
// inside the literal: o'* on field 1 becomes [WebSiteName] Like 'o''*'.
QString criteriaFor(int field, const QString& pattern)
{
    QString quoted = pattern;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("[%1] Like '%2'").arg(Database::fieldNames()[field], quoted);
}

// Every match by FindFirst and FindNext; by FindLast and FindPrevious, turned round. The
// criteria as a text or as data.
template <typename Criteria>
QList<qint64> allForward(Recordset& rs, const Criteria& criteria)
{
    // Each find moves the current row, and FindNext goes on from there, so the criteria must stay
    // the same through the loop. With no match at all FindFirst sets NoMatch and the list stays
    // empty.
    QList<qint64> out;
    rs.FindFirst(criteria);
    while (!rs.NoMatch()) {
        out << rs.rowId();
        rs.FindNext(criteria);
    }
    return out;
}

template <typename Criteria>
QList<qint64> allBackward(Recordset& rs, const Criteria& criteria)
{
    QList<qint64> out;
    rs.FindLast(criteria);
    while (!rs.NoMatch()) {
        // Matches arrive last row first; prepending puts them back in ascending order, so both
        // directions compare against one expected list.
        out.prepend(rs.rowId());
        rs.FindPrevious(criteria);
    }
    return out;
}

// Reads the row ids through a connection of its own, so a write shows up here only once it is
// committed.
std::set<qint64> keySet(const QString& path)
{
    std::set<qint64> keys;
    for (const QStringList& row : rawsql::Connection(path).rows(QStringLiteral("SELECT rowid FROM Data")))
        keys.insert(row.first().toLongLong());
    return keys;
}

// Beside plain prefixes there are patterns with no fixed start (*e, ?a*, [!ab]*), which a sorted
// index cannot narrow by prefix, bracketed wildcards that must meet b*star and b?query literally,
// digits for the stored numbers, letters with unusual case forms, and xyz*, which matches no row
// at all.
const QStringList kPatterns {
    "a*",       "A*",       "am*",     "AMAZ*",    "amazon*",   "amazon",  "á*",    "Á*",     "é*",
    "É*",       "o'hare*",  "O'*",     "o''*",     "bank of *", "bank*",   "b*",    "b[*]*",  "b[?]*",
    "[#]1*",    "#*",       "?a*",     "?*",       "[a-c]*",    "[!a-c]*", "[ab]*", "[!ab]*", "*e",
    "*ar*",     "*",        "",        "z*",       "zo*",       "zoë*",    "ZOË*",  "i*",     "İ*",
    "ı*",       "ǆ*",       "ǅ*",      "Ǆ*",       "日*",       "日本語*", "😀*",    "😀 *",    "\uFFFD*",
    "A\uFFFD*", "1*",       "12*",     "123*",     "45*",       "ann*",    "ANN*",  "åsa*",   "ÅSA*",
    "xyz*",     "strasse*", "straße*", "abc def*", "abc*",      "ab*",     "aa*",   "a?*",
};

}  // namespace

// Checks indexed finds against a separate full read of the same file. initTestCase builds one
// master file and init copies it before each test function and each data row, so a test may write
// without disturbing the next. Tests that need the index to be busy while they act take a copy
// from largeFile instead.
class TestFindIndex : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        original = dir.filePath(QStringLiteral("find.mdb"));
        rawsql::writeData(original, kRows);
        rawsql::Connection raw(original);
        // Bytes that are not UTF-8, and numbers stored as numbers.
        raw.mustExec("INSERT INTO Data (UserName, WebSiteName) VALUES (CAST(X'41FF6E6E' AS TEXT), "
                     "CAST(X'41FF42' AS TEXT))");
        // Read as text these are 123 and 456, so 12* must find the user here and 45* the site; the
        // next row adds 12.5 and 1234.
        raw.mustExec("INSERT INTO Data (UserName, WebSiteName) VALUES (123, 456)");
        raw.mustExec("INSERT INTO Data (UserName, WebSiteName) VALUES (12.5, 1234)");
    }

    void init()
    {
        // The counter makes every name new. QFile::copy refuses to overwrite, so a repeated name
        // would fail the check below.
        path = dir.filePath(QStringLiteral("find-%1.mdb").arg(++files));
        QVERIFY(QFile::copy(original, path));
    }

    void sameAsThePlainMatcher_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("pattern");
        // Every pattern runs on both fields, because the sites have many different texts and the
        // users few, and the index keeps the two in different forms.
        for (int field : {0, 1})
            for (const QString& pattern : kPatterns)
                QTest::newRow(qPrintable(Database::fieldNames()[field] + QLatin1Char(' ') + pattern))
                    << field << pattern;
    }

    void sameAsThePlainMatcher()
    {
        QFETCH(int, field);
        QFETCH(QString, pattern);
        const QList<qint64> expected = expectedMatches(path, field, pattern, keySet(path));
        Database db = Database::open(path);
        // Two recordsets share the connection and only this one is prepared. If both differ from
        // the expected list, the fault lies in finding as such; if only this one does, it lies in
        // the index.
        auto fast = db.openRecordset();
        fast->prepareFinds(field);
        // Without this check an index that never became ready could pass unnoticed, because
        // unindexed finds give the same rows.
        QVERIFY(fast->findsReady(field, true));
        auto plain = db.openRecordset();
        const QString criteria = criteriaFor(field, pattern);
        QCOMPARE(allForward(*fast, criteria), expected);
        QCOMPARE(allBackward(*fast, criteria), expected);
        QCOMPARE(allForward(*plain, criteria), expected);
        // The search panel's criteria as data take the same fast way.
        const FindCriteria data = FindCriteria::like(field, pattern);
        QCOMPARE(allForward(*fast, data), expected);
        QCOMPARE(allBackward(*fast, data), expected);
        QCOMPARE(allForward(*plain, data), expected);
    }

    // Our own AddNew, Edit and Delete, and another program's changes, each followed by the finds.
    void followsEveryWrite()
    {
        Database db = Database::open(path);
        auto rs = db.openRecordset();
        // Both fields are indexed in one recordset, so each write below has to be followed in two
        // indexes.
        rs->prepareFinds(0);
        rs->prepareFinds(1);
        QVERIFY(rs->findsReady(0, true));
        QVERIFY(rs->findsReady(1, true));
        std::set<qint64> ours = keySet(path);
        // Takes ours by reference, so changes to the set between steps count in the next check.
        // QFAIL leaves only this lambda, which is why the message names the step.
        const auto check = [&](const char* step) {
            for (int field : {0, 1})
                for (const QString& pattern :
                     {QStringLiteral("a*"), QStringLiteral("aa*"), QStringLiteral("zeb*"),
                      QStringLiteral("b*"), QStringLiteral("ann*"), QStringLiteral("o'*")}) {
                    const QString criteria = criteriaFor(field, pattern);
                    const QList<qint64> expected = expectedMatches(path, field, pattern, ours);
                    if (allForward(*rs, criteria) != expected || allBackward(*rs, criteria) != expected)
                        QFAIL(qPrintable(
                            QStringLiteral("after %1: %2 differs").arg(QLatin1String(step), criteria)));
                }
        };
        check("opening");

        // Both new texts begin with aa, so the row must turn up under a* and aa* in either field.
        rs->AddNew();
        rs->setField("UserName", "Aaron");
        rs->setField("WebSiteName", "Aardvark Zoo");
        rs->Update();
        // Read again because a row the recordset adds itself belongs to its key set. Edits keep
        // the row id, so the steps that only edit leave the set alone.
        ours = keySet(path);
        check("AddNew");

        // The first match is the row Amazon. It must leave a* and appear under zeb*, so the old
        // text has to go from the index as well as the new one come in.
        rs->FindFirst(criteriaFor(1, "amazon*"));
        rs->Edit();
        rs->setField("WebSiteName", "Zebra Crossing");
        rs->Update();
        check("Edit of the site");

        // The first Bob is row 12, Bank of Kestrel, since row 3, which would have been Bob, has a
        // Null user. Afterwards b* on the user field must skip it.
        rs->FindFirst(criteriaFor(0, "bob*"));
        rs->Edit();
        rs->setField("UserName", QString());
        rs->Update();
        check("Edit to Null");

        rs->FindFirst(criteriaFor(1, "b*"));
        // Taken before Delete, while the row is still current. It is again Bank of Kestrel, the
        // row just edited, so an edited entry is deleted too.
        const qint64 gone = rs->rowId();
        rs->Delete();
        ours.erase(gone);
        check("Delete");

        {
            // The inner block closes this connection before the finds run. The update must bring
            // Aardwolf under aa*. The inserted row matches aa* and ann*, but its id is not in
            // ours, so the finds must not return it.
            rawsql::Connection other(path);
            other.mustExec("UPDATE Data SET WebSiteName = 'Aardwolf' WHERE WebSiteName = 'Straße'");
            other.mustExec("INSERT INTO Data (UserName, WebSiteName) VALUES ('Ann', 'Aa from elsewhere')");
            other.mustExec("DELETE FROM Data WHERE WebSiteName = 'zoe'");
        }
        check("another program's changes");

        // Another recordset on the same connection writes too.
        auto second = db.openRecordset();
        second->FindFirst(criteriaFor(1, "éclair*"));
        second->Edit();
        second->setField("WebSiteName", "Aaa Eclair");
        second->Update();
        check("a second recordset's Edit");
    }

    // A field of few different texts that gets one more than its numbered form holds.
    void fewTextsBecomeMany()
    {
        QList<QVariantList> rows;
        // User 0 to User 253 are 254 different texts. The three users added below raise that to
        // 257, counting user 25 apart from User 25, so the index must change form between finds
        // without losing rows.
        for (int i = 0; i < 254; ++i)
            rows << QVariantList {QStringLiteral("User %1").arg(i), "s", "l", "p", "w", "t", "c"};
        const QString file = dir.filePath(QStringLiteral("few.mdb"));
        rawsql::writeData(file, rows);
        Database db = Database::open(file);
        auto rs = db.openRecordset();
        rs->prepareFinds(0);
        QVERIFY(rs->findsReady(0, true));
        for (const char* user : {"Zed", "user 25", "Aaron"}) {
            rs->AddNew();
            rs->setField("UserName", QString::fromLatin1(user));
            rs->Update();
            // The counts can be checked by hand: user 25* matches User 25 and User 250 to 253,
            // five rows, and six once user 25 is added; user 1* matches 1, 10 to 19 and 100 to
            // 199, 111 rows.
            for (const QString& pattern : {QStringLiteral("user 25*"), QStringLiteral("z*"),
                                           QStringLiteral("a*"), QStringLiteral("user 1*")}) {
                const QList<qint64> expected = expectedMatches(file, 0, pattern, keySet(file));
                QCOMPARE(allForward(*rs, criteriaFor(0, pattern)), expected);
                QCOMPARE(allBackward(*rs, criteriaFor(0, pattern)), expected);
            }
        }
    }

    // Finds right after prepareFinds, while the index is still being read, find what the ready
    // index finds.
    void findsBeforeTheIndexIsReady()
    {
        const QString file = largeFile();
        // Some matches lie deep in the file: z site 99* finds only Z Site 999, 9917, 9943, 9969
        // and 9995, so a find that stopped at the part of the index already read would miss them.
        const QStringList patterns {"a*", "zoë*", "q site 9*", "z site 99*", "o'*", "xyz*", "[ab]*"};
        QList<QList<qint64>> before;
        {
            Database db = Database::open(file);
            auto rs = db.openRecordset();
            rs->prepareFinds(1);
            // No findsReady call comes before these finds, since it would let the index finish
            // first.
            for (const QString& pattern : patterns)
                before << allForward(*rs, criteriaFor(1, pattern));
            QVERIFY(rs->findsReady(1, true));
            for (qsizetype i = 0; i < patterns.size(); ++i) {
                QCOMPARE(allForward(*rs, criteriaFor(1, patterns[i])), before[i]);
                QCOMPARE(allBackward(*rs, criteriaFor(1, patterns[i])), before[i]);
            }
        }
        // The full read with the plain matcher comes last, so that it does not use up the time in
        // which the index is still being read.
        for (qsizetype i = 0; i < patterns.size(); ++i)
            QCOMPARE(before[i], expectedMatches(file, 1, patterns[i], keySet(file)));
    }

    // A write made while the index is read (after prepareFinds, before it is ready): what it
    // read before the write is not taken, and the finds after it see the write.
    void writeWhileTheIndexBuilds_data()
    {
        QTest::addColumn<QString>("write");
        for (const char* write :
             {"AddNew", "Edit", "Edit to Null", "Delete", "another program's update",
              "another program's insert", "another program's delete", "another recordset's edit"})
            QTest::newRow(write) << QString::fromLatin1(write);
    }
    void writeWhileTheIndexBuilds()
    {
        QFETCH(QString, write);
        const QString file = largeFile();
        Database db = Database::open(file);
        auto rs = db.openRecordset();
        // Takes the recordset as a parameter so that the same edit can come from rs or from
        // second. Without a match it returns before Edit, so no other row is changed by mistake.
        const auto edit = [&](Recordset& on, const QString& from, const QVariant& to) {
            on.FindFirst(criteriaFor(1, from));
            QVERIFY(!on.NoMatch());
            on.Edit();
            on.setField("WebSiteName", to);
            on.Update();
        };
        // Opened before prepareFinds, so that nothing but the write itself stands between the
        // start of the index and the change.
        auto second = db.openRecordset();
        rs->prepareFinds(1);
        if (write == "AddNew") {
            rs->AddNew();
            rs->setField("UserName", "Aaron");
            rs->setField("WebSiteName", "Aardvark Zoo");
            rs->Update();
        } else if (write == "Edit") {
            edit(*rs, "amazon*", "Aardvark Zoo");
        } else if (write == "Edit to Null") {
            // The first match is A Site 152, from i = 208 in the small rows: 208 is a multiple of
            // 26, and 208 * 7919 ends in 152. The row stays but must no longer match.
            edit(*rs, "a site 1*", QVariant());
        } else if (write == "Delete") {
            rs->FindFirst(criteriaFor(1, "a site 1*"));
            rs->Delete();
        } else if (write == "another recordset's edit") {
            edit(*second, "amazon*", "Aardvark Zoo");
        } else {
            // The delete uses SQL LIKE, where % is the wildcard and ASCII case is ignored, so it
            // removes all the rows a site 1* matches and the expected list for that pattern
            // becomes empty.
            rawsql::Connection other(file);
            sqlite3_busy_timeout(other.db, 5000);  // as a program that shares the file waits for readers
            if (write == "another program's update")
                other.mustExec("UPDATE Data SET WebSiteName = 'Aardvark Zoo' WHERE WebSiteName = 'Amazon'");
            else if (write == "another program's insert")
                other.mustExec("INSERT INTO Data (UserName, WebSiteName) VALUES ('Ann', 'Aardvark Zoo')");
            else
                other.mustExec("DELETE FROM Data WHERE WebSiteName LIKE 'a site 1%'");
        }
        // Asked only after the write, so the index that is ready here must already include it.
        QVERIFY(rs->findsReady(1, true));
        // Rows another program added are not in our key set; rows it deleted are not in the file.
        std::set<qint64> ours;
        for (qsizetype i = 0; i < rs->RecordCount(); ++i) {
            // This moves the current row, which does no harm: FindFirst and FindLast start from
            // the ends of the set.
            rs->setAbsolutePosition(int(i));
            ours.insert(rs->rowId());
        }
        // The first pattern looks for the text that was written, the next two for texts that were
        // changed or removed. A stale index would miss the one or still return the others.
        for (const QString& pattern : {QStringLiteral("aardvark*"), QStringLiteral("amazon*"),
                                       QStringLiteral("a site 1*"), QStringLiteral("aa*")}) {
            const QList<qint64> expected = expectedMatches(file, 1, pattern, ours);
            QCOMPARE(allForward(*rs, criteriaFor(1, pattern)), expected);
            QCOMPARE(allBackward(*rs, criteriaFor(1, pattern)), expected);
        }
    }

    // Another file put in place of ours while it is open: a connection of the index's own would
    // read that file, so the index is read through ours.
    void fileReplacedWhileOpen()
    {
        const QString file = largeFile();
        const QString other = dir.filePath(QStringLiteral("other-%1.mdb").arg(++files));
        // Amazon other matches a* as well, so an index read from this file would give a short,
        // wrong list rather than an empty one.
        rawsql::writeData(other, {QVariantList {"Ann", "Amazon other", "l", "p", "w", "t", "c"},
                                  QVariantList {"Bob", "Zebra", "l", "p", "w", "t", "c"}});
        // Must be worked out before the file is removed, as the path leads to the other file
        // afterwards.
        const QList<qint64> expected = expectedMatches(file, 1, "a*", keySet(file));
        Database db = Database::open(file);
        auto rs = db.openRecordset();
        QVERIFY(QFile::remove(file));
        QVERIFY(QFile::rename(other, file));
        // Called only after the rename, so that the path already names the wrong file when the
        // index is read.
        rs->prepareFinds(1);
        QVERIFY(rs->findsReady(1, true));
        QCOMPARE(allForward(*rs, criteriaFor(1, "a*")), expected);
        QCOMPARE(allBackward(*rs, criteriaFor(1, "a*")), expected);
    }

private:
    // The tricky rows and many more after them, so that reading the index takes a while.
    QString largeFile()
    {
        // The large file is built once, on first use, and then only copied. Each caller gets its
        // own copy and may change it.
        if (large.isEmpty()) {
            large = dir.filePath(QStringLiteral("large.mdb"));
            QList<QVariantList> rows = kRows;
            // Five user names, and sites whose letter moves on by 7 each time: A Site 0, H Site 1,
            // O Site 2. As 7 and 26 share no factor, all letters occur, and equal prefixes lie
            // scattered through the file.
            for (int i = 0; i < 20000; ++i)
                rows << QVariantList {QStringLiteral("User %1").arg(i % 5),
                                      QStringLiteral("%1 Site %2").arg(QChar(u'A' + i * 7 % 26)).arg(i),
                                      "l",
                                      "p",
                                      "w",
                                      "t",
                                      "c"};
            rawsql::writeData(large, rows);
        }
        const QString copy = dir.filePath(QStringLiteral("large-%1.mdb").arg(++files));
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // string; qFatal ends the run instead.
        if (!QFile::copy(large, copy))
            qFatal("cannot copy the large file");
        return copy;
    }

    QString large;
    // Removes the directory with all the copies when the test object is destroyed.
    QTemporaryDir dir;
    QString original;
    QString path;
    // Shared by init, largeFile and fileReplacedWhileOpen, so no two files in the directory get
    // the same number.
    int files = 0;
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFindIndex)
#include "tst_findindex.moc"
