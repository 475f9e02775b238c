// The real open and save dialogs set up from a file request: what the user sees in them and
// what they hand back.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "platform/FileDialogs.h"
#include "platform/Prompts.h"

using namespace kestrine;

namespace {

// Acts on the modal window of class T as soon as it is up, while `owner` lives.
template <typename T>
void whenUp(QObject* owner, std::function<void(T*)> act)
{
    // The owner deletes the timer if the awaited window never comes, so no late call can reach a
    // finished test.
    auto* timer = new QTimer(owner);
    timer->setInterval(5);
    // The dialog is created inside the blocking call under test, so the test cannot hold a pointer
    // to it beforehand; the timer looks for it from within the dialog's own event loop.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            // Stopped before acting, since act may open another modal loop in which this timer
            // would fire again and act twice. deleteLater is used because the running lambda
            // belongs to a connection on this very timer.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

}  // namespace

// Each test arms a watcher first and then calls showFileDialog, which returns only once the
// watcher has closed the dialog.
class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void theDialogShowsTheRequest_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("mustExist");
        QTest::addColumn<bool>("overwritePrompt");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shownFilters");
        QTest::newRow("open, must exist")
            << false << true << false << "(*.mdb)|*.mdb" << QStringList {"(*.mdb)"};
        QTest::newRow("open") << false << false << false << "Database Files: .mdb|*.mdb"
                              << QStringList {"Database Files: .mdb"};
        QTest::newRow("save, overwrite prompt")
            << true << false << true << "(*.mdb)|*.mdb" << QStringList {"(*.mdb)"};
        // The filter alternates description and pattern, split at each bar, and only the
        // descriptions are shown: four parts here give two entries.
        QTest::newRow("save") << true << false << false << "(*.mdb)|*.mdb|All files|*.*;*"
                              << QStringList {"(*.mdb)", "All files"};
    }

    void theDialogShowsTheRequest()
    {
        QFETCH(bool, save);
        QFETCH(bool, mustExist);
        QFETCH(bool, overwritePrompt);
        QFETCH(QString, filter);
        QFETCH(QStringList, shownFilters);
        QTemporaryDir dir;
        FileRequest request;
        request.title = QStringLiteral("Backup Database File - Save As");
        request.filter = filter;
        request.initialFolder = dir.path();
        request.fileName = QStringLiteral("Travik0315.mdb");
        request.mustExist = mustExist;
        request.overwritePrompt = overwritePrompt;

        // Filled in while the dialog is up and compared after it has closed, because a failing
        // QCOMPARE inside the lambda would leave only the lambda and the dialog would stay open.
        QString title, folder, typedName;
        QStringList filters;
        bool existing = false, confirm = false;
        bool askedToReplace = false;
        // Declared after the variables the lambdas capture, so it is destroyed first and takes any
        // waiting timer with it.
        QObject watching;
        whenUp<QFileDialog>(&watching, [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            // Read before selectFile() below replaces the name. The two child names looked up here
            // are those of Qt's own widget dialog; a native dialog has no such children.
            typedName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; i < combo->count(); ++i)
                filters << combo->itemText(i);
            existing = dialog->fileMode() == QFileDialog::ExistingFile;
            confirm = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(dir.filePath(QStringLiteral("Chosen.mdb")));
            // Armed before accept, which does not return until the question about replacing the
            // file is answered. Where no question comes, this watcher just ends with the test.
            whenUp<QMessageBox>(&watching, [&](QMessageBox* box) {
                askedToReplace = true;
                box->button(QMessageBox::Yes)->click();
            });
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Also what makes the save rows meaningful: without an existing file there would be
        // nothing to ask about replacing.
        QFile chosen(dir.filePath(QStringLiteral("Chosen.mdb")));
        QVERIFY(chosen.open(QIODevice::WriteOnly));  // must exist for an open dialog that asks so
        chosen.close();
        const QString path = showFileDialog(request, save ? FileDialogKind::Save : FileDialogKind::Open);
        QCOMPARE(title, request.title);
        QCOMPARE(folder, QDir(dir.path()).absolutePath());
        QCOMPARE(typedName, QStringLiteral("Travik0315.mdb"));
        QCOMPARE(filters, shownFilters);
        QCOMPARE(existing, mustExist);
        if (save)
            QCOMPARE(confirm, overwritePrompt);
        // Choosing the file that exists asks before replacing it only where the request says so.
        QCOMPARE(askedToReplace, save && overwritePrompt);
        QCOMPARE(path, QDir::toNativeSeparators(dir.filePath(QStringLiteral("Chosen.mdb"))));
    }

    void cancelHandsBackNothing()
    {
        FileRequest request;
        request.title = QStringLiteral("Select Database");
        request.filter = QStringLiteral("(*.mdb)|*.mdb");
        QObject watching;
        // Closing the dialog rejects it, which is the same as Cancel for the caller.
        whenUp<QFileDialog>(&watching, [](QFileDialog* dialog) { dialog->close(); });
        QCOMPARE(showFileDialog(request, FileDialogKind::Open), QString());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
