// The program's start-up as the real program runs it, for tests in a process of its own: every
// prompt is logged and answered from the command line, and so is each window that is shown.
//
//   maintenance_host --log FILE [--answer Ok|Cancel|Yes|No]... [--file PATH]...
//                    [--act cmd1|Label1|mnuFileExit|close|...]...
//
// The acts are done in order on the maintenance window once it is shown; when the main window
// has been shown, what it has bound is logged and it is closed as the user would close it.
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/AppState.h"
#include "app/Startup.h"
#include "app/StartupSeams.h"
#include "app/frmMainLogin.h"
#include "maintenance/frmDialogA.h"
#include "platform/Prompts.h"
#include "platform/db/DataControl.h"

using namespace kestrine;

namespace {

class Log {
public:
    explicit Log(QString path) : path_(std::move(path)) { }
    void write(const QJsonObject& line) const
    {
        QFile f(path_);
        if (f.open(QIODevice::Append))
            f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }

private:
    QString path_;
};

class HostPrompts : public Prompts {
public:
    HostPrompts(const Log& log, QList<Answer> answers, QStringList files)
        : log_(log), answers_(std::move(answers)), files_(std::move(files))
    { }
    Answer message(const MessageRequest& r) override
    {
        log_.write({{"kind", "message"}, {"title", r.title}, {"text", r.text}});
        return answers_.isEmpty() ? r.defaultButton : answers_.takeFirst();
    }
    QString openFile(const FileRequest& r) override { return file("open", r); }
    QString saveFile(const FileRequest& r) override { return file("save", r); }

private:
    QString file(const char* kind, const FileRequest& r)
    {
        log_.write({{"kind", kind}, {"title", r.title}});
        return files_.isEmpty() ? QString() : files_.takeFirst();
    }
    const Log& log_;
    QList<Answer> answers_;
    QStringList files_;
};

// Logs every window when it is first shown, and acts on the maintenance window.
class Watcher : public QObject {
public:
    Watcher(const Log& log, QStringList acts) : log_(log), acts_(std::move(acts)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            const QString name = watched->metaObject()->className();
            log_.write({{"kind", "shown"}, {"window", name}});
            if (auto* dialog = qobject_cast<frmDialogA*>(watched))
                QTimer::singleShot(0, dialog, [this, dialog] { act(*dialog); });
        }
        return false;
    }

private:
    void act(frmDialogA& dialog)
    {
        while (!acts_.isEmpty()) {
            const QString name = acts_.takeFirst();
            if (name == QLatin1String("close")) {
                dialog.close();
                return;
            }
            if (auto* button = dialog.findChild<QPushButton*>(name)) {
                button->click();
                return;  // the window has closed
            }
            if (auto* label = dialog.findChild<QLabel*>(name))
                QTest::mouseClick(label, Qt::LeftButton);
            else if (auto* item = dialog.findChild<QAction*>(name))
                item->trigger();
        }
    }
    const Log& log_;
    QStringList acts_;
};

// The program's own steps but the splash, whose four seconds other tests already take.
class HostSeams : public ProgramSeams {
public:
    void splash(AppState&, frmMainLogin&) override { }
};

Answer answerNamed(const QString& name)
{
    if (name == QLatin1String("Cancel"))
        return Answer::Cancel;
    if (name == QLatin1String("Yes"))
        return Answer::Yes;
    if (name == QLatin1String("No"))
        return Answer::No;
    return Answer::Ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrine"));
    QApplication::setOrganizationName(QStringLiteral("Pellucor"));

    QString logPath;
    QList<Answer> answers;
    QStringList files, acts;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--log"))
            logPath = args[i + 1];
        else if (args[i] == QLatin1String("--answer"))
            answers << answerNamed(args[i + 1]);
        else if (args[i] == QLatin1String("--file"))
            files << args[i + 1];
        else if (args[i] == QLatin1String("--act"))
            acts << args[i + 1];
    }
    const Log log(logPath);
    HostPrompts prompts(log, answers, files);
    Watcher watcher(log, acts);
    app.installEventFilter(&watcher);

    AppState state(prompts);
    HostSeams seams;
    Startup startup(state, seams);
    std::unique_ptr<frmMainLogin> window = startup.run();
    if (!window)
        return 0;
    DataControl& data = *window->findChild<DataControl*>(QStringLiteral("Data1"));
    log.write({{"kind", "bound"},
               {"path", data.DatabaseName()},
               {"records", data.recordset() ? data.recordset()->RecordCount() : -1},
               {"site", window->findChild<QLineEdit*>(QStringLiteral("txtWebName"))->text()}});
    QTimer::singleShot(0, window.get(), [&window] { window->close(); });
    return app.exec();
}
