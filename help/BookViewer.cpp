#include "help/BookViewer.h"

#include <QApplication>
#include <QRegularExpression>

#include "help/HelpBook.h"
#include "help/frmHelp.h"
#include "platform/Prompts.h"
#include "platform/MainWindowStacking.h"

namespace kestrine {

BookViewer::BookViewer(Prompts& prompts, MainWindowStacking& stacking, QWidget* mainWindow)
    : prompts_(prompts), stacking_(stacking), mainWindow_(mainWindow)
{ }

BookViewer::~BookViewer()
{
    delete window_;
}

frmHelp* BookViewer::window() const
{
    return window_;
}

frmHelp& BookViewer::open()
{
    if (!book_)
        book_ = std::make_unique<HelpBook>();
    if (!window_) {
        window_ = new frmHelp(*book_, mainWindow_);
        connect(window_, &frmHelp::closed, this, [this] { stacking_.ownWindowCloses(); });
    }
    // Opened from a modal window, the help window must take input too: it is modal then, until
    // it is closed.
    const Qt::WindowModality modality = QApplication::activeModalWidget()
                                                && QApplication::activeModalWidget() != window_
                                            ? Qt::ApplicationModal
                                            : Qt::NonModal;
    if (window_->isVisible() && window_->windowModality() != modality)
        window_->hide();
    window_->setWindowModality(modality);
    stacking_.ownWindowOpens();
    window_->show();
    window_->raise();
    window_->activateWindow();
    return *window_;
}

void BookViewer::ShowHelp(const QString& helpFile, int command, int context)
{
    // The file is named without a folder; ours is the one help file there is, under either
    // system's way of writing a folder.
    const QString name = helpFile.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (name.compare(kHelpFile, Qt::CaseInsensitive) != 0) {
        MessageRequest missing;
        missing.text = QStringLiteral("Cannot find the help file ") + helpFile + QStringLiteral(".");
        missing.title = QStringLiteral("Kestrine Help");
        missing.icon = Icon::Exclamation;
        prompts_.message(missing);
        return;
    }
    frmHelp& window = open();
    switch (command) {
    case HELP_KEY: window.showIndex({}); break;
    case HELP_CONTEXT:
        if (const QUrl topic = book_->topicOf(context); !topic.isEmpty()) {
            window.showTopic(topic);
            break;
        }
        // A context number without a topic opens the contents.
        [[fallthrough]];
    default: window.showContents(); break;
    }
}

}  // namespace kestrine
