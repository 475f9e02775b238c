// The registry reads answered from machine-wide files and the desktop's programs.
#include <QtTest>

#include <QFile>

#include "platform/MachineRegistry.h"

using namespace kestrine;

namespace {

// Writes registry export files and small programs into a temporary folder, then reads them back
// through MachineRegistry, which is given a list of files and a list of program folders. Each test
// prepares its files before it constructs the registry that uses them. Most lookups go through
// read(), which opens a key, queries one value and closes the key, handing back both result codes
// so that a refused open can be told from a refused query.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void writeProgram(const QString& path)
{
    writeFile(path, "#!/bin/sh\nexit 0\n");
    // Creating a file does not make it executable, so the permission is added here; the tests look
    // the program up but do not run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Both results start at -1 to mark a call that was not made: after a refused open, query is still
// -1.
struct Read {
    long open = -1;
    long query = -1;
    quint32 type = 0;
    QByteArray data;
};

// Returns at once if the open is refused, since there is then no handle to query or close. The
// default buffer of 1024 bytes is large enough for the values here except the deliberately long
// one.
Read read(MachineRegistry& registry, quint32 root, const QString& key, const QString& value,
          quint32 buffer = 1024)
{
    Read r;
    RegKey handle = 0;
    r.open = registry.RegOpenKeyExA(root, key, 0, RegAccess::Read, &handle);
    if (r.open != RegResult::Success)
        return r;
    // Passed by address: it goes in as the room the caller offers, which decides whether a long
    // value is refused.
    quint32 size = buffer;
    r.query = registry.RegQueryValueExA(handle, value, &r.type, &r.data, &size);
    registry.RegCloseKey(handle);
    return r;
}

}  // namespace

// The tests share dir_ and keep apart by using different file names; the rows of the first table
// overwrite the same forms.reg in turn.
class TestMachineRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void theExportFormsGiveTheirTypesAndData_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<uint>("type");
        QTest::addColumn<QByteArray>("data");
        // In the export, backslashes and quotes inside the text are escaped with a backslash; the
        // data has them plain. The length is spelled out because the closing zero byte belongs to
        // the value: 14 characters and the zero make 15, and QByteArray would otherwise stop
        // before it.
        QTest::newRow("text") << QStringLiteral("\"V\"=\"C:\\\\Tools\\\\a \\\"b\\\"\"") << 1u
                              << QByteArray("C:\\Tools\\a \"b\"\0", 15);
        // The data is UTF-8, so the second letter takes two bytes: 1 + 2 + 7 + the closing zero =
        // 11. The literal is split because the b and e after \xB8 would be read as further hex
        // digits.
        QTest::newRow("text beyond ASCII") << QStringLiteral("\"V\"=\"K\u00F8benhavn\"") << 1u
                                           << QByteArray("K\xC3\xB8"
                                                         "benhavn\0",
                                                         11);
        // The number is written highest digit first but stored lowest byte first, so 0000002a
        // becomes 2a 00 00 00.
        QTest::newRow("number") << QStringLiteral("\"V\"=dword:0000002a") << 4u << QByteArray("\x2a\0\0\0", 4);
        QTest::newRow("largest number")
            << QStringLiteral("\"V\"=dword:FFFFFFFF") << 4u << QByteArray("\xff\xff\xff\xff", 4);
        QTest::newRow("binary") << QStringLiteral("\"V\"=hex:01,ff,7f") << 3u << QByteArray("\x01\xff\x7f", 3);
        // The number in brackets is the type, and a backslash at the line end carries the bytes on
        // to the next line: 41, 42 and 00 are A, B and the closing zero.
        QTest::newRow("typed hex over lines")
            << QStringLiteral("\"V\"=hex(1):41,\\\n  42,00") << 1u << QByteArray("AB\0", 3);
        QTest::newRow("default value") << QStringLiteral("@=\"dflt\"") << 1u << QByteArray("dflt\0", 5);
    }
    void theExportFormsGiveTheirTypesAndData()
    {
        QFETCH(QString, line);
        QFETCH(uint, type);
        QFETCH(QByteArray, data);
        const QString file = dir_.filePath(QStringLiteral("forms.reg"));
        writeFile(file, "REGEDIT4\r\n\r\n; a comment\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pellucor\\Test]\r\n"
                            + line.toUtf8() + "\r\n");
        MachineRegistry registry({file}, {});
        // The file says V and SOFTWARE\Pellucor\Test while the lookup uses lower case, so each row
        // also checks that case does not matter. The @ line is the key's default value, which is
        // asked for with an empty name.
        const QString name = line.startsWith(QLatin1Char('@')) ? QString() : QStringLiteral("v");
        const Read r = read(registry, RegRoot::LocalMachine, QStringLiteral("software\\pellucor\\test"), name);
        QCOMPARE(r.open, RegResult::Success);
        QCOMPARE(r.query, RegResult::Success);
        QCOMPARE(r.type, type);
        QCOMPARE(r.data, data);
    }

    void missingKeysValuesAndSmallBuffersAreRefused()
    {
        const QString file = dir_.filePath(QStringLiteral("refusals.reg"));
        // Long needs 2001 bytes with its closing zero: too many for the default 1024, but within
        // the 4096 offered further down. This file also has the short root name, plain line feeds
        // and no header line, all of which must be accepted.
        writeFile(file, "[HKLM\\SOFTWARE\\A]\n\"Short\"=\"x\"\n\"Long\"=\"" + QByteArray(2000, 'y') + "\"\n");
        MachineRegistry registry({file}, {});
        QCOMPARE(
            read(registry, RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\B"), QStringLiteral("Short")).open,
            RegResult::FileNotFound);
        // The key exists, but under the other root: the two roots must not be mixed.
        QCOMPARE(
            read(registry, RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\A"), QStringLiteral("Short")).open,
            RegResult::FileNotFound);
        QCOMPARE(
            read(registry, RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\A"), QStringLiteral("None")).query,
            RegResult::FileNotFound);
        QCOMPARE(
            read(registry, RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\A"), QStringLiteral("Long")).query,
            RegResult::MoreData);
        QCOMPARE(
            read(registry, RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\A"), QStringLiteral("Long"), 4096).query,
            RegResult::Success);

        // It answers reads only; a closed handle answers nothing.
        RegKey key = 0;
        QCOMPARE(registry.RegOpenKeyExA(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\A"), 0,
                                        RegAccess::AllAccess, &key),
                 RegResult::AccessDenied);
        QCOMPARE(registry.RegOpenKeyExA(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\A"), 0,
                                        RegAccess::Read, &key),
                 RegResult::Success);
        QCOMPARE(registry.RegCloseKey(key), RegResult::Success);
        // The handle was closed just above, so the query is refused for its handle although the
        // value exists and the buffer is large enough.
        quint32 size = 1024;
        QByteArray data;
        QCOMPARE(registry.RegQueryValueExA(key, QStringLiteral("Short"), nullptr, &data, &size),
                 RegResult::InvalidHandle);
        QCOMPARE(registry.RegCloseKey(key), RegResult::InvalidHandle);
    }

    void theFirstMachineFolderWinsAndRemovalsCount()
    {
        const QString low = dir_.filePath(QStringLiteral("low.reg"));
        const QString high = dir_.filePath(QStringLiteral("high.reg"));
        writeFile(
            low, "[HKLM\\S\\K]\n\"A\"=\"low\"\n\"B\"=\"low\"\n\"C\"=\"low\"\n[HKLM\\S\\Gone]\n\"A\"=\"x\"\n");
        // A value set to a bare minus is removed, and a minus before the key name removes the
        // whole key. Both act on what the earlier file in the list supplied.
        writeFile(high, "[HKLM\\S\\K]\n\"A\"=\"high\"\n\"C\"=-\n[-HKLM\\S\\Gone]\n");
        // Later files are laid over earlier ones value by value: A is replaced, while B, which
        // high.reg does not mention, keeps its value from low.reg. XDG_CONFIG_DIRS below has the
        // opposite order, with the first folder winning.
        MachineRegistry registry({low, high}, {});
        QCOMPARE(read(registry, RegRoot::LocalMachine, QStringLiteral("S\\K"), QStringLiteral("A")).data,
                 QByteArray("high\0", 5));
        QCOMPARE(read(registry, RegRoot::LocalMachine, QStringLiteral("S\\K"), QStringLiteral("B")).data,
                 QByteArray("low\0", 4));
        // The key still opens and only the query fails; for Gone below, the open itself fails.
        QCOMPARE(read(registry, RegRoot::LocalMachine, QStringLiteral("S\\K"), QStringLiteral("C")).query,
                 RegResult::FileNotFound);
        QCOMPARE(read(registry, RegRoot::LocalMachine, QStringLiteral("S\\Gone"), QStringLiteral("A")).open,
                 RegResult::FileNotFound);

        // system(): the first folder of XDG_CONFIG_DIRS is the one that wins.
        QDir().mkpath(dir_.filePath(QStringLiteral("one/Pellucor")));
        QDir().mkpath(dir_.filePath(QStringLiteral("two/Pellucor")));
        writeFile(dir_.filePath(QStringLiteral("one/Pellucor/MachineRegistry.reg")),
                  "[HKLM\\S]\n\"V\"=\"one\"\n");
        writeFile(dir_.filePath(QStringLiteral("two/Pellucor/MachineRegistry.reg")),
                  "[HKLM\\S]\n\"V\"=\"two\"\n");
        qputenv("XDG_CONFIG_DIRS",
                (dir_.filePath(QStringLiteral("one")) + QLatin1Char(':') + dir_.filePath(QStringLiteral("two")))
                    .toLocal8Bit());
        auto system = MachineRegistry::system();
        QCOMPARE(read(*system, RegRoot::LocalMachine, QStringLiteral("S"), QStringLiteral("V")).data,
                 QByteArray("one\0", 4));
        // The environment belongs to the whole process, so the tests that run later must not
        // inherit these folders.
        qunsetenv("XDG_CONFIG_DIRS");
    }

    void theDesktopsSystemInformationProgramIsTheRegisteredOneUnlessAFileNamesOne()
    {
        const QString bin = dir_.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
        MachineRegistry none({}, {bin});
        // With neither a file nor a program to answer from, the key itself is absent, not merely
        // its PATH value.
        QCOMPARE(read(none, RegRoot::LocalMachine, key, QStringLiteral("PATH")).open, RegResult::FileNotFound);

        // Both programs are present so that the order of preference is tested: hardinfo is
        // expected even though it was written second.
        writeProgram(bin + QStringLiteral("/gnome-system-monitor"));
        writeProgram(bin + QStringLiteral("/hardinfo"));
        MachineRegistry found({}, {bin});
        const Read r = read(found, RegRoot::LocalMachine, key, QStringLiteral("PATH"));
        QCOMPARE(r.type, 1u);
        QCOMPARE(r.data, (bin + QStringLiteral("/hardinfo")).toUtf8() + '\0');

        const QString file = dir_.filePath(QStringLiteral("named.reg"));
        writeFile(
            file,
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=\"/opt/info\"\n");
        // The bin folder still holds both programs, so this shows that a value from a file beats a
        // program that was found.
        MachineRegistry named({file}, {bin});
        QCOMPARE(read(named, RegRoot::LocalMachine, key, QStringLiteral("PATH")).data,
                 QByteArray("/opt/info\0", 10));
    }
};

QTEST_GUILESS_MAIN(TestMachineRegistry)
#include "tst_machineregistry.moc"
