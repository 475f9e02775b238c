// Where the program starts: the current folder when a database can be made there, else home.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "app/StartFolder.h"

using namespace kestrine;

// Checks the choice of start folder in two steps: a table of cases for the function that picks
// between two given folders, then the call that also moves the process there. Two temporary
// folders, home and work, are shared by both tests.
class TestStartFolder : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QTemporaryDir work_;

private slots:
    void startFolder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("goesHome");
        QTest::newRow("a folder the user can write") << work_.path() << false;
        QTest::newRow("the home folder itself") << home_.path() << false;
        QTest::newRow("the root folder, as a menu starts it") << QStringLiteral("/") << true;
        QTest::newRow("a folder nobody can write") << QStringLiteral("/proc") << true;
        QTest::newRow("a folder that has gone away") << work_.path() + QStringLiteral("/gone") << true;
    }
    void startFolder()
    {
        QFETCH(QString, current);
        QFETCH(bool, goesHome);
        QCOMPARE(kestrine::startFolder(current, home_.path()), goesHome ? home_.path() : current);
        // Whichever way the choice went, no hidden file with ".kestrine-" in its name may stay
        // behind in the folder.
        QCOMPARE(QDir(current).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".kestrine-")),
                 QStringList());
    }

    void enteringTheStartFolderMovesTheProcessThere()
    {
        const QByteArray savedHome = qgetenv("HOME");
        // enterStartFolder takes no folders, so home has to come from the environment. From "/"
        // the process must land in home_, and from work_ it must stay where it is.
        qputenv("HOME", home_.path().toLocal8Bit());
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        QCOMPARE(enterStartFolder(), home_.path());
        QCOMPARE(QDir::currentPath(), home_.path());
        QVERIFY(QDir::setCurrent(work_.path()));
        QCOMPARE(enterStartFolder(), work_.path());
        QCOMPARE(QDir::currentPath(), work_.path());
        qputenv("HOME", savedHome);
    }
};

QTEST_GUILESS_MAIN(TestStartFolder)
#include "tst_startfolder.moc"
