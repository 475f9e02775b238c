/*
 * Runs the help window, where a list of topics and a list of keywords steer one browser pane. Both
 * lists lead to showTopic, which sets the browser's source; the browser's sourceChanged signal
 * then comes back to markTopic, which sets the window title and selects the topic in the contents
 * list. Links followed inside a page and the Back and Forward buttons thus keep title and list in
 * step too. The book is held by reference and must outlive the window.
 */
#include "help/frmHelp.h"

#include <QFile>
#include <QListWidget>

#include "help/BookBrowser.h"
#include "help/HelpBook.h"
#include "platform/Twips.h"
#include "ui_frmHelp.h"

namespace kestrine {

namespace {

constexpr int kUrlRole = Qt::UserRole;

QUrl withoutAnchor(QUrl url)
{
    url.setFragment({});
    return url;
}

}  // namespace

frmHelp::frmHelp(const HelpBook& book, QWidget* parent)
    : QDialog(parent), book_(book), ui_(std::make_unique<Ui::frmHelp>())
{
    ui_->setupUi(this);
    // Replaces the dialog's own flags to get minimize and maximize buttons. The call hides a
    // window already on screen, so it belongs here, before the first show.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(twipsToPixels(12000, screen()), twipsToPixels(8250, screen()));
    // Width gained by resizing goes to the page, not to the lists. The starting widths below, 4500
    // and 7500, add up to the window's 12000 twips.
    ui_->splitter->setStretchFactor(0, 0);
    ui_->splitter->setStretchFactor(1, 1);
    ui_->splitter->setSizes({twipsToPixels(4500, screen()), twipsToPixels(7500, screen())});
    // Long topic titles wrap rather than hide behind a sideways scroll.
    for (QListWidget* list : {ui_->lstContents, ui_->lstKeywords}) {
        list->setWordWrap(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    BookBrowser* browser = ui_->brwTopic;
    browser->setMadePage(HelpBook::indexUrl(), [this] { return book_.indexHtml(); });
    // A default style sheet has no effect on text already in the document, so it is set before the
    // first page loads. If it cannot be opened, the pages show without it.
    QFile style(QStringLiteral(":/help/book.css"));
    if (style.open(QIODevice::ReadOnly))
        browser->document()->setDefaultStyleSheet(QString::fromUtf8(style.readAll()));
    fillLists();

    connect(ui_->cmdContents, &QPushButton::clicked, this, [this] { showContents(); });
    connect(ui_->cmdIndex, &QPushButton::clicked, this, [this] { showIndex({}); });
    connect(ui_->cmdBack, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(ui_->cmdForward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    connect(ui_->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(browser, &QTextBrowser::backwardAvailable, ui_->cmdBack, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, ui_->cmdForward, &QWidget::setEnabled);
    // Nothing has been visited yet and the signals above report only later changes, so the
    // starting state is set by hand.
    ui_->cmdBack->setEnabled(false);
    ui_->cmdForward->setEnabled(false);
    connect(browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { markTopic(url); });
    // Activation serves the keyboard, the click below the mouse. When both come for one item, the
    // second finds the page already set and reloads it.
    connect(ui_->lstContents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showTopic(item->data(kUrlRole).toUrl()); });
    connect(ui_->lstContents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showTopic(item->data(kUrlRole).toUrl()); });
    // textEdited, unlike textChanged, stays silent when setText fills the box; showIndex therefore
    // calls findKeyword itself.
    connect(ui_->txtKeyword, &QLineEdit::textEdited, this,
            [this](const QString& typed) { findKeyword(typed); });
    connect(ui_->txtKeyword, &QLineEdit::returnPressed, this, [this] { displayKeyword(); });
    connect(ui_->lstKeywords, &QListWidget::itemActivated, this, [this] { displayKeyword(); });
    connect(ui_->cmdDisplay, &QPushButton::clicked, this, [this] { displayKeyword(); });
}

// Defined here because the unique_ptr needs the complete Ui::frmHelp to delete it, and the header
// only declares that class.
frmHelp::~frmHelp() = default;

BookBrowser* frmHelp::page() const
{
    return ui_->brwTopic;
}

QUrl frmHelp::currentPage() const
{
    return withoutAnchor(ui_->brwTopic->source());
}

void frmHelp::fillLists()
{
    for (const HelpBook::Topic& topic : book_.topics()) {
        auto* item = new QListWidgetItem(topic.title, ui_->lstContents);
        item->setData(kUrlRole, topic.url);
    }
    for (const HelpBook::Keyword& k : book_.keywords()) {
        const QString text = k.shared ? k.keyword + QStringLiteral(" (") + k.title + QStringLiteral(")")
                                      : k.keyword;
        auto* item = new QListWidgetItem(text, ui_->lstKeywords);
        item->setData(kUrlRole, k.url);
    }
}

void frmHelp::showContents()
{
    ui_->tabTopics->setCurrentWidget(ui_->tabContents);
    showTopic(HelpBook::contentsUrl());
    ui_->lstContents->setFocus();
}

void frmHelp::showIndex(const QString& keyword)
{
    ui_->tabTopics->setCurrentWidget(ui_->tabIndex);
    ui_->txtKeyword->setText(keyword);
    // With an empty keyword this selects the first row, since every text starts with an empty
    // string.
    findKeyword(keyword);
    showTopic(HelpBook::indexUrl());
    ui_->txtKeyword->setFocus();
    ui_->txtKeyword->selectAll();
}

void frmHelp::showTopic(const QUrl& url)
{
    // HelpBook::topicOf gives an empty URL for an unknown context number; the page being read then
    // stays.
    if (url.isEmpty())
        return;
    if (ui_->brwTopic->source() == url)
        ui_->brwTopic->reload();
    else
        ui_->brwTopic->setSource(url);
}

// Selects the first entry that begins with the typed letters. With "Login", "Page" and "Password",
// "p" selects "Page" and "pas" moves on to "Password". If nothing matches, the earlier selection
// stays.
void frmHelp::findKeyword(const QString& typed)
{
    QListWidget* list = ui_->lstKeywords;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(typed, Qt::CaseInsensitive)) {
            list->setCurrentRow(i);
            list->scrollToItem(list->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void frmHelp::displayKeyword()
{
    if (QListWidgetItem* item = ui_->lstKeywords->currentItem())
        showTopic(item->data(kUrlRole).toUrl());
}

void frmHelp::markTopic(const QUrl& url)
{
    const QUrl page = withoutAnchor(url);
    const QString title = book_.titleOf(page);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Kestrine Help")
                                   : QStringLiteral("Kestrine Help - ") + title);
    for (int i = 0; i < ui_->lstContents->count(); ++i) {
        if (ui_->lstContents->item(i)->data(kUrlRole).toUrl() == page) {
            // Changing the row sends neither itemClicked nor itemActivated, so this does not load
            // the page again. For a page that is not in the list, the earlier row stays selected.
            ui_->lstContents->setCurrentRow(i);
            return;
        }
    }
}

// The Close button, Escape and the window frame all arrive here through reject(), so one place
// reports every such closing. The signal goes out after the base class has hidden the window.
void frmHelp::done(int result)
{
    QDialog::done(result);
    emit closed();
}

}  // namespace kestrine
