// `cmake --install` into a fresh prefix: the files a desktop expects, each once, and an
// installed program that starts as a menu starts it.
#include <QDirIterator>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>
#include <unistd.h>

// Installs the build once into a temporary folder in initTestCase, then inspects the result from
// several sides. The slots after it share prefix_ and only read the installed tree, so they depend
// on that first step but not on each other. Outside tools go through run(), whose exit code and
// output the slots judge. The last slot starts the installed program itself, with its own home
// folder beside the prefix, and watches it from outside through the file system and /proc.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Empty until initTestCase sets it. It lies inside root_, so the installed tree goes when the
    // temporary folder is removed.
    QString prefix_;

    // Takes a path relative to the prefix. The INSTALL_ macros are used in that form throughout,
    // which lets the same strings serve the file list and the opening of files.
    QString installed(const QString& relative) const { return prefix_ + QLatin1Char('/') + relative; }

    static QString desktopFile()
    {
        return QStringLiteral(INSTALL_DATADIR "/applications/org.example.Kestrine.desktop");
    }
    static QString metainfoFile()
    {
        return QStringLiteral(INSTALL_DATADIR "/metainfo/org.example.Kestrine.metainfo.xml");
    }

    // An exit code of -1 stands for a program that did not start, did not finish in time or
    // crashed, so a test for 0 covers these cases too.
    struct Run {
        int exitCode = -1;
        QString output;
    };
    // Runs a program to its end and returns its standard output and error as one text, so that a
    // failed check can print both.
    static Run run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // False both when the program cannot be started and when a minute has passed. The result
        // is then the default Run with no output, and the QProcess destructor kills a program that
        // still runs.
        if (!process.waitForFinished(60000))
            return {};
        // QProcess gives a meaningful exit code only after a normal exit, hence the -1 for a
        // crash. What a crashed program printed is still returned.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

    // Lines of a validator's output that report more than a hint or a pedantic remark.
    static QStringList complaints(const QString& output, const QStringList& markers)
    {
        QStringList found;
        // A line that holds two markers is listed twice. The callers compare with an empty list,
        // so that makes no difference to them.
        for (const QString& line : output.split(QLatin1Char('\n')))
            for (const QString& marker : markers)
                if (line.contains(marker))
                    found << line;
        return found;
    }

    // The help pages built into the program, as the resource file lists them.
    static QStringList helpPages()
    {
        // An unreadable file gives an empty list rather than a failure; the caller has to check
        // for pages it knows.
        QFile qrc(QStringLiteral(HELP_BOOK));
        if (!qrc.open(QIODevice::ReadOnly))
            return {};
        QStringList pages;
        QXmlStreamReader xml(&qrc);
        // Malformed XML also makes atEnd() true, so the loop ends with the pages read up to that
        // point.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("file"))
                pages << xml.readElementText();
        return pages;
    }

private slots:
    // When this slot fails, Qt Test runs none of the others, so they may rely on a finished
    // installation.
    void initTestCase()
    {
        QVERIFY(root_.isValid());
        // A subfolder, so that the home folder made later in root_ stays out of the installed
        // tree.
        prefix_ = root_.path() + QStringLiteral("/prefix");
        const Run install = run(
            QStringLiteral(CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"), prefix_});
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    // Compares the whole tree with the whole list, so a missing, an extra and a misplaced file all
    // fail.
    void everyFileLandsInItsPlaceOnce()
    {
        QStringList files;
        // Without QDir::Hidden a stray dot file would go unnoticed.
        QDirIterator it(prefix_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(prefix_).relativeFilePath(it.next());
        // The iterator promises no order, so both lists are sorted before they are compared.
        files.sort();
        QStringList expected {
            QStringLiteral(INSTALL_BINDIR "/kestrine"),
            desktopFile(),
            QStringLiteral(INSTALL_DATADIR "/icons/hicolor/scalable/apps/kestrine.svg"),
            metainfoFile(),
            QStringLiteral(INSTALL_PLUGINDIR "/" CREDITS_PLUGIN),
            QStringLiteral(INSTALL_PLUGINDIR "/" BROWSER_PLUGIN),
            QStringLiteral(INSTALL_DATADIR "/doc/kestrine/copyright"),
            QStringLiteral(INSTALL_DATADIR "/doc/kestrine/changelog.gz"),
            QStringLiteral(INSTALL_MANDIR "/man1/kestrine.1.gz"),
        };
        // The two known pages guard against an empty list: with no pages expected, an installation
        // without help would pass.
        const QStringList pages = helpPages();
        QVERIFY(pages.contains(QStringLiteral("contents.html")));
        QVERIFY(pages.contains(QStringLiteral("book.css")));
        for (const QString& page : pages)
            expected << QStringLiteral(INSTALL_DATADIR "/doc/kestrine/help/") + page;
        expected.sort();
        QCOMPARE(files, expected);
        // The comparison above sees names only; a program installed without its execute permission
        // would pass it.
        QVERIFY(QFileInfo(installed(QStringLiteral(INSTALL_BINDIR "/kestrine"))).isExecutable());
    }

    // What Debian asks of every package beside the program: the copyright names the maker and
    // the terms; the changelog's first entry is this version; the manual page is a page of
    // section 1. The two compressed as gzip -9n does: no file name, no time, best compression.
    void copyrightChangelogAndManualPage()
    {
        QFile copyright(installed(QStringLiteral(INSTALL_DATADIR "/doc/kestrine/copyright")));
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        const QByteArray terms = copyright.readAll();
        QVERIFY(
            terms.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        // The line breaks at both ends tie the match to a whole line, so a longer value or a
        // mention within other text does not count.
        QVERIFY(terms.contains("\nUpstream-Name: Kestrine\n"));
        QVERIFY(terms.contains("\nCopyright: 1999 Pellucor\n"));
        QVERIFY(terms.contains("\nLicense: Kestrine\n"));

        // Returns the unpacked text, or a message in brackets. A QVERIFY cannot stand in a lambda
        // that returns a value, so the failure travels as text: it cannot match the expected
        // beginning, and QVERIFY2 then prints it.
        const auto unpacked = [&](const QString& relative) {
            const QString path = installed(relative);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QStringLiteral("(missing)");
            // The fixed part of a gzip header is ten bytes. The last one, the operating system, is
            // not compared.
            const QByteArray head = file.read(10);
            // Magic, deflate; no name (flag 8); time 0; extra flags 2 for the best compression.
            if (head.size() < 10 || head.left(3) != QByteArray("\x1f\x8b\x08", 3) || (head[3] & 0x08)
                || head.mid(4, 4) != QByteArray(4, '\0') || head[8] != '\x02')
                return QStringLiteral("(not gzip -9n: %1)").arg(QString::fromLatin1(head.toHex()));
            // With -c gzip writes to standard output and leaves the installed file as it is. It
            // also checks the stored checksum, so damaged data ends in a nonzero exit code.
            const Run gzip = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
            return gzip.exitCode == 0 ? gzip.output : QStringLiteral("(gzip: %1)").arg(gzip.output);
        };
        const QString changelog = unpacked(QStringLiteral(INSTALL_DATADIR "/doc/kestrine/changelog.gz"));
        QVERIFY2(changelog.startsWith(QStringLiteral("kestrine (" KESTRINE_VERSION ") unstable; urgency=")),
                 qPrintable(changelog.left(200)));
        QVERIFY(changelog.contains(QStringLiteral("\n -- Pellucor <kestrine@example.org>  ")));
        const QString page = unpacked(QStringLiteral(INSTALL_MANDIR "/man1/kestrine.1.gz"));
        QVERIFY2(page.startsWith(QStringLiteral(".TH KESTRINE 1 ")), qPrintable(page.left(200)));
        QVERIFY(page.contains(QStringLiteral("\n.SH NAME\nkestrine \\- ")));
    }

    // The menu entry names what is installed: the program on PATH and the icon in the theme.
    void entriesNameWhatIsInstalled()
    {
        QSettings entry(installed(desktopFile()), QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        // A bare name, without folder or arguments, is what lets the next check append it to the
        // program folder.
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("kestrine"));
        QVERIFY(QFileInfo::exists(installed(QStringLiteral(INSTALL_BINDIR "/"))
                                  + entry.value(QStringLiteral("Exec")).toString()));
        // Icon must be a name without folder or extension, as the theme lookup wants it. An empty
        // value would look for ".svg" and fail.
        QVERIFY(QFileInfo::exists(installed(QStringLiteral(INSTALL_DATADIR "/icons/hicolor/scalable/apps/"))
                                  + entry.value(QStringLiteral("Icon")).toString() + QStringLiteral(".svg")));

        QFile metainfo(installed(metainfoFile()));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QByteArray text = metainfo.readAll();
        QVERIFY(text.contains("<id>org.example.Kestrine</id>"));
        // Ties the metainfo to the menu entry, so it must change together with the file name in
        // desktopFile().
        QVERIFY(text.contains("<launchable type=\"desktop-id\">org.example.Kestrine.desktop</launchable>"));
        // The closing quote is part of the match, so version 1.2 would not be satisfied by a
        // release 1.20.
        QVERIFY(text.contains("<release version=\"" KESTRINE_VERSION "\""));
    }

    void desktopFileValidates()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (tool.isEmpty())
            QSKIP("desktop-file-validate is not installed (Debian package desktop-file-utils)");
        const Run check = run(tool, {installed(desktopFile())});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        // The output is searched as well, so that a warning fails the test even when the exit code
        // is 0.
        QCOMPARE(complaints(check.output, {QStringLiteral("error:"), QStringLiteral("warning:")}),
                 QStringList());
    }

    void metainfoValidates()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
        if (tool.isEmpty())
            QSKIP("appstreamcli is not installed (Debian package appstream)");
        // With --no-net the tool looks up no web addresses, so the result does not depend on a
        // connection.
        const Run check = run(
            tool, {QStringLiteral("validate"), QStringLiteral("--no-net"), installed(metainfoFile())});
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        QCOMPARE(complaints(check.output, {QStringLiteral("E: "), QStringLiteral("W: ")}), QStringList());
    }

    // Started from a menu, the current folder is the root folder: the database goes home. The
    // start-up splash shows the credits, taken from the installed plug-in folder.
    void startedFromTheRootFolderTheDatabaseGoesHomeAndTheCreditsLoad()
    {
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/Travik.mdb")), "a database in / would hide the result");
        const QString home = root_.path() + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(home));
        // Starts from the present environment, so that PATH and library settings remain, and
        // replaces only what would lead to the real user's folders or display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        // QTemporaryDir makes a folder that only its owner can enter, as a runtime folder has to
        // be.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Chromium, inside Qt WebEngine, refuses to run as root with its sandbox on, so a test run
        // as root would otherwise fail here.
        if (::geteuid() == 0)
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QStringLiteral("/"));
        program.start(installed(QStringLiteral(INSTALL_BINDIR "/kestrine")), {});
        QVERIFY(program.waitForStarted());
        // The result is kept, not checked at once: a failing QVERIFY leaves the function, and the
        // program should be ended in an orderly way first.
        const bool created = QTest::qWaitFor(
            [&] { return QFileInfo::exists(home + QStringLiteral("/Travik.mdb")); }, 20000);
        const QString plugin = installed(QStringLiteral(INSTALL_PLUGINDIR "/" CREDITS_PLUGIN));
        // Linux lists each file mapped into a process here by its path, so the plug-in's full path
        // shows that the installed copy was loaded.
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        const bool loaded = QTest::qWaitFor(
            [&] {
                // An open QFile cannot be opened again. Closing it first makes each attempt read
                // the list afresh.
                maps.close();
                return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(plugin.toUtf8());
            },
            10000);
        // Has to be read before terminate(), after which a stopped program would prove nothing.
        const bool running = program.state() == QProcess::Running;
        program.terminate();
        program.waitForFinished(10000);
        QVERIFY2(created, program.readAllStandardError().constData());
        QVERIFY(running);
        QVERIFY2(loaded, qPrintable(plugin));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/Travik.mdb")));
    }
};

// A core application is enough, as the windows belong to the separate process.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
