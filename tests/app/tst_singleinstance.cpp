// The single-copy lock on its own, in one process: what a file left in its place, or a link
// put there, does to a start. Two real copies of the program are in tst_startup.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/SingleInstance.h"
#include "support/FileBytes.h"

using kestrine::SingleInstance;

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void heldUntilTheHolderEnds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrine.lock"));
        auto first = std::make_unique<SingleInstance>(path);
        QVERIFY(!first->isAnotherRunning());
        QCOMPARE(fileBytes(path), QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        QVERIFY(SingleInstance(path).isAnotherRunning());
        first.reset();
        QVERIFY(!SingleInstance(path).isAnotherRunning());
    }

    // What a crashed copy, or an older one, leaves behind holds no lock.
    void aFileLeftBehindDoesNotBlock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kestrine.lock"));
        writeFileBytes(path, "4242\nkestrine\nsomehost\n");
        QVERIFY(!SingleInstance(path).isAnotherRunning());
    }

    // In a folder shared with other users a link may stand in the lock's place: it is not
    // followed, and what it points to is left as it was.
    void aLinkInItsPlaceIsNotFollowed()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("someone else's file"));
        writeFileBytes(target, "keep me");
        const QString path = dir.filePath(QStringLiteral("kestrine.lock"));
        QVERIFY(QFile::link(target, path));
        QVERIFY(SingleInstance(path).isAnotherRunning());
        QCOMPARE(fileBytes(target), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
