// The offline breach list: lookups by binary search on a made-up sorted file find its first,
// last and middle entries with their counts and miss absent ones, with either line end; a file
// that is missing, not in the published form or not sorted is reported with its own sentence.
#include <QtTest>

#include <QTemporaryDir>

#include "health/BreachList.h"
#include "support/BreachListFile.h"

using namespace kestrine;

namespace {

// Closes the sentence of each refused or missing file; its leading space lets it be appended
// straight after the full stop. The sentence for an empty setting does not carry it.
const QString kNotUsed = QStringLiteral(" Passwords are not looked up in it.");

// Turns hexadecimal digits into the binary form that count() takes besides a password, so a test
// can ask for hashes whose password nobody knows, such as forty zeros.
BreachList::Sha1 hashBytes(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    BreachList::Sha1 hash {};
    // The copy does not check the target's size, so hex must not decode to more bytes than a SHA-1
    // has: 40 digits give 20 bytes.
    std::copy(bytes.begin(), bytes.end(), hash.begin());
    return hash;
}

// Repeating one digit makes the order of lines plain from the argument: line('1') is forty 1s and
// ":1", and sorts before line('2').
QByteArray line(char digit, const QByteArray& count = "1")
{
    return QByteArray(40, digit) + ':' + count;
}

}  // namespace

class TestBreachList : public QObject {
    Q_OBJECT
private slots:
    void lookupsFindEveryEntryAndMissTheRest_data();
    void lookupsFindEveryEntryAndMissTheRest();
    void refusedOrMissingFiles_data();
    void refusedOrMissingFiles();
    void emptySettingMeansNoList();

private:
    // Shared by all rows of all tests, so each row must derive a file name of its own. The
    // directory goes with the test object.
    QTemporaryDir dir_;
};

void TestBreachList::lookupsFindEveryEntryAndMissTheRest_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CRLF") << QByteArray("\r\n");
}

void TestBreachList::lookupsFindEveryEntryAndMissTheRest()
{
    QFETCH(QByteArray, end);
    // Enough lines that a lookup narrows many times before it reads the rest in one go.
    QList<std::pair<QByteArray, quint64>> entries;
    // The count is tied to the number in the password, not to the place in the file, so a lookup
    // that lands on a neighbour returns a wrong count and fails.
    for (int i = 0; i < 3000; ++i)
        entries.append({breachfile::hashOf(QStringLiteral("listed%1").arg(i)), quint64(i + 1)});
    // Pairs compare by hash first, which gives the ascending order the list insists on.
    std::sort(entries.begin(), entries.end());
    // The line end is 1 or 2 bytes long, so the rows write list1.txt and list2.txt and do not
    // share a file.
    const QString path = dir_.filePath(QStringLiteral("list%1.txt").arg(end.size()));
    breachfile::write(path, entries, end);

    BreachList list(path);
    QCOMPARE(list.status(), BreachList::Status::Ready);
    QCOMPARE(list.statusText(), QStringLiteral("Passwords are looked up in the breach list %1.").arg(path));
    // Every entry, the first, the last and the middle among them, with its own count.
    for (qsizetype i : {qsizetype(0), entries.size() - 1, entries.size() / 2})
        QCOMPARE(list.count(hashBytes(entries[i].first)), std::optional<quint64>(entries[i].second));
    for (const auto& [hash, count] : entries)
        QCOMPARE(list.count(hashBytes(hash)), std::optional<quint64>(count));
    // By the password itself.
    QCOMPARE(list.count(QByteArray("listed17")), std::optional<quint64>(18));
    // Absent ones: before the first, after the last, between two, and a password not listed.
    QCOMPARE(list.count(hashBytes(QByteArray(40, '0'))), std::optional<quint64>(0));
    // An absent hash gives 0, a real answer; no value at all is kept for a list that cannot be
    // used, as refusedOrMissingFiles checks.
    QCOMPARE(list.count(hashBytes(QByteArray(40, 'F'))), std::optional<quint64>(0));
    QByteArray between = entries[1500].first;
    between[39] = between[39] == 'F' ? 'E' : char(between[39] + 1);
    if (between != entries[1501].first)
        QCOMPARE(list.count(hashBytes(between)), std::optional<quint64>(0));
    QCOMPARE(list.count(QByteArray("not listed")), std::optional<quint64>(0));
}

void TestBreachList::refusedOrMissingFiles_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");  // {file}: the file
    // The line number stays open as %1 for each row to fill. {file} is not a marker arg() knows,
    // so it survives until the test puts the path in.
    const QString form = QStringLiteral("The breach list {file} is not in the form Kestrine reads: line %1 "
                                        "is not a SHA-1 hash in 40 upper-case "
                                        "hexadecimal digits, a colon and a count.");
    const QString unsorted = QStringLiteral(
        "The breach list {file} is not sorted by hash: line %1 does not come after line %2.");
    const int refused = int(BreachList::Status::Refused);
    QTest::newRow("not sorted") << QList<QByteArray> {line('1'), line('3'), line('2')} << refused
                                << unsorted.arg(3).arg(2) + kNotUsed;
    // Equal neighbours are refused too: the order must be strictly ascending.
    QTest::newRow("the same hash twice")
        << QList<QByteArray> {line('1'), line('1')} << refused << unsorted.arg(2).arg(1) + kNotUsed;
    QTest::newRow("lower-case hex") << QList<QByteArray> {line('1'), QByteArray(40, 'a') + ":3"} << refused
                                    << form.arg(2) + kNotUsed;
    QTest::newRow("no count") << QList<QByteArray> {QByteArray(40, '1')} << refused << form.arg(1) + kNotUsed;
    QTest::newRow("NTLM hashes") << QList<QByteArray> {QByteArray(32, 'A') + ":5"} << refused
                                 << form.arg(1) + kNotUsed;
    QTest::newRow("a text file") << QList<QByteArray> {"hello", "world"} << refused << form.arg(1) + kNotUsed;
    // A file that exists without lines is Refused, not Missing, and its sentence names no line.
    QTest::newRow("empty") << QList<QByteArray> {} << refused
                           << QStringLiteral("The breach list {file} holds no hashes.") + kNotUsed;
    // The text in brackets is no file content: the test recognises this exact list and writes
    // nothing.
    QTest::newRow("missing") << QList<QByteArray> {"(no file)"} << int(BreachList::Status::Missing)
                             << QStringLiteral("The breach list {file} was not found.") + kNotUsed;
}

void TestBreachList::refusedOrMissingFiles()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, status);
    QFETCH(QString, text);
    // The row's name becomes the file name, for example "the_same_hash_twice", which keeps the
    // rows apart in the shared directory.
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    if (lines != QList<QByteArray> {"(no file)"})
        breachfile::writeLines(path, lines);
    BreachList list(path);
    QCOMPARE(int(list.status()), status);
    QCOMPARE(list.statusText(), text.replace(QStringLiteral("{file}"), path));
    // No value rather than 0, so a caller cannot mistake an unusable list for a password that is
    // not listed.
    QCOMPARE(list.count(QByteArray("anything")), std::nullopt);
}

void TestBreachList::emptySettingMeansNoList()
{
    // The braces matter: with round brackets, BreachList list(QString()) would declare a function.
    BreachList list {QString()};
    QCOMPARE(list.status(), BreachList::Status::NotSet);
    QCOMPARE(list.statusText(),
             QStringLiteral("No breach list is set, so passwords are not looked up in one."));
}

QTEST_GUILESS_MAIN(TestBreachList)
#include "tst_breachlist.moc"
