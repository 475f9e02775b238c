/*
 * Runs the browser window around a WebBrowser view. The address box, toolbar and menus all end in
 * a call on that view, and the title follows its state: a short timer shows "Working..." while the
 * view is busy, then the page's title, and stops itself. Whoever starts a navigation that should
 * show as busy must therefore start the timer too. Sizes are worked out by hand in twips whenever
 * the central widget is resized. The constructor only builds and connects; Form_Load must follow
 * to show the window and load the first page.
 */
#include "browser/frmBrowser.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QWebEngineProfile>

#include "browser/BrowserImages.h"
#include "browser/PageScheme.h"
#include "browser/WebBrowser.h"
#include "ui_frmBrowser.h"
#include "platform/Errors.h"
#include "platform/Twips.h"
#include "platform/widgets/KeyedToolbar.h"

namespace kestrine {

namespace {
constexpr double kWindowWidth = 11400;  // twips
constexpr double kWindowHeight = 8400;
constexpr double kAddressLeft = 50;  // from picAddress' left edge
constexpr double kBelowLabel = 15;  // between lblAddress and cboAddress
constexpr double kMargin = 100;  // taken from the inner width and height
}  // namespace

frmBrowser::frmBrowser(const BrowserPages& pages, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::frmBrowser>()), pages_(pages), timTimer_(new QTimer(this))
{
    // Before the first page view: the engine starts with it.
    PageScheme::registerScheme();
    PageScheme::installOn(QWebEngineProfile::defaultProfile());

    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPixels(kWindowWidth), twipsToPixels(kWindowHeight));

    ui_->tbToolBar->setButtons(browserToolbarButtons());
    ui_->tbToolBar->setImageList(imlIcons());
    ui_->tbToolBar->setIconSize(QSize(24, 24));
    // The Home and Search buttons pass no address, so the view has to know both pages beforehand.
    ui_->brwWebBrowser->setHomePage(pages_.homePage);
    ui_->brwWebBrowser->setSearchPage(pages_.searchPage);

    // The address bar is as tall as its label and box, whatever the font.
    const QRect label = ui_->lblAddress->geometry();
    // The label's height is fixed first because the box's top is worked out from the label's new
    // bottom edge.
    ui_->lblAddress->setFixedHeight(ui_->lblAddress->sizeHint().height());
    // QRect's bottom() is the last row inside it, hence the 1: a label at 4 with height 16 has its
    // bottom at 19, and the box starts at 20 plus the gap.
    const int boxTop = ui_->lblAddress->geometry().bottom() + 1 + twipsToPixels(kBelowLabel);
    ui_->cboAddress->setFixedHeight(ui_->cboAddress->sizeHint().height());
    // The space above the label, taken before the changes, is repeated below the box.
    ui_->picAddress->setFixedHeight(boxTop + ui_->cboAddress->height() + label.top());

    timTimer_->setObjectName(QStringLiteral("timTimer"));
    timTimer_->setInterval(5);

    connect(timTimer_, &QTimer::timeout, this, [this] { timTimer_Timer(); });
    connect(ui_->brwWebBrowser, &WebBrowser::DownloadComplete, this,
            [this] { brwWebBrowser_DownloadComplete(); });
    // activated is sent only for the user's own choice, so setting the box's text from code does
    // not navigate a second time.
    connect(ui_->cboAddress, &QComboBox::activated, this, [this] { cboAddress_Click(); });
    connect(ui_->tbToolBar, &KeyedToolbar::buttonClicked, this,
            [this](const QString& key) { tbToolBar_ButtonClick(key); });
    connect(ui_->mnuclose, &QAction::triggered, this, [this] { mnuclose_Click(); });
    connect(ui_->mnuPLHome, &QAction::triggered, this, [this] { mnuPLHome_Click(); });
    connect(ui_->mnuwebfaq, &QAction::triggered, this, [this] { mnuwebfaq_Click(); });
    connect(ui_->mnusnipwell, &QAction::triggered, this, [this] { mnusnipwell_Click(); });
    // An editable combo box keeps the keyboard focus itself and hands keys to its line edit
    // without passing them through that edit's filters: Enter is caught on the box.
    ui_->cboAddress->installEventFilter(this);
    ui_->centralwidget->installEventFilter(this);
}

// Defined here, where Ui::frmBrowser is a complete type; the unique_ptr cannot delete it from the
// header's forward declaration.
frmBrowser::~frmBrowser() = default;

bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->centralwidget && event->type() == QEvent::Resize) {
        Form_Resize();
    } else if (watched == ui_->cboAddress && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            cboAddress_KeyPress(13);
            return true;  // the box neither adds the text to its list nor picks an entry
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmBrowser::Form_Load()
{
    ignoreErrors({
        [&] { setWindowTitle(pages_.productName + QStringLiteral("  Web Browser")); },
        [&] {
            // Shown before the sizes are worked out, so that the central widget has its real size
            // by then.
            show();
            ui_->tbToolBar->repaint();
            Form_Resize();
        },
        [&] {
            const double labelBottom = pixelsToTwips(ui_->lblAddress->geometry().bottom() + 1);
            ui_->cboAddress->move(twipsToPixels(kAddressLeft), twipsToPixels(labelBottom + kBelowLabel));
        },
        [&] {
            // Without an address the timer stays off and the window keeps the title set in the
            // first step.
            if (StartingAddress.isEmpty())
                return;
            ui_->cboAddress->setEditText(StartingAddress);
            ui_->cboAddress->addItem(StartingAddress);
            // The timer cannot tick before control is back in the event loop, and by then Navigate
            // has marked the request as busy. An address it rejects leaves the view idle, so the
            // first tick just ends the timer.
            timTimer_->start();
            ui_->brwWebBrowser->Navigate(StartingAddress);
        },
    });
}

void frmBrowser::Form_Resize()
{
    // A size that would come out below zero (a window being minimised) is left as it is.
    const double innerWidth = pixelsToTwips(ui_->centralwidget->width());
    const double innerHeight = pixelsToTwips(ui_->centralwidget->height());
    QWidget* address = ui_->picAddress;
    WebBrowser* page = ui_->brwWebBrowser;

    address->resize(ui_->centralwidget->width(), address->height());
    if (const double width = innerWidth - kMargin; width >= 0)
        ui_->cboAddress->resize(twipsToPixels(width), ui_->cboAddress->height());
    // The left edge of 50 is half of kMargin: an inner width of 11400 twips gives a page 11300
    // wide that ends 50 short of the right edge.
    page->move(twipsToPixels(kAddressLeft), address->geometry().bottom() + 1);
    if (const double width = innerWidth - kMargin; width >= 0)
        page->resize(twipsToPixels(width), page->height());
    // Height is handled apart from width, so a window too low for the page still gets its new
    // width. The address bar's height is fixed, so the page takes up the whole change.
    const double addressBottom = pixelsToTwips(address->y() + address->height());
    if (const double height = innerHeight - addressBottom - kMargin; height >= 0)
        page->resize(page->width(), twipsToPixels(height));
}

void frmBrowser::timTimer_Timer()
{
    // The timer keeps running for as long as the view is busy; the first idle tick ends it, so
    // each new navigation has to start it again.
    if (ui_->brwWebBrowser->Busy()) {
        setWindowTitle(QStringLiteral("Working..."));
    } else {
        timTimer_->stop();
        setWindowTitle(ui_->brwWebBrowser->LocationName());
    }
}

// Also covers loads for which no timer was started, such as a link followed inside the page. The
// view clears its loading flag before it sends the signal.
void frmBrowser::brwWebBrowser_DownloadComplete()
{
    ignoreError([&] { setWindowTitle(ui_->brwWebBrowser->LocationName()); });
}

void frmBrowser::cboAddress_KeyPress(int keyAscii)
{
    // 13 is the carriage return; eventFilter passes it for both Enter keys.
    if (keyAscii == 13)
        ignoreError([&] { chooseAddress(); });
}

void frmBrowser::cboAddress_Click()
{
    chooseAddress();
}

void frmBrowser::chooseAddress()
{
    timTimer_->start();
    ui_->brwWebBrowser->Navigate(ui_->cboAddress->currentText());
}

void frmBrowser::tbToolBar_ButtonClick(const QString& key)
{
    WebBrowser& page = *ui_->brwWebBrowser;
    // The timer starts for every button, even one that leads nowhere: Back without a history makes
    // no request, so the next tick finds the view idle and puts the page's title back. For Stop,
    // the last step ends the timer again.
    ignoreErrors({
        [&] { timTimer_->start(); },
        [&] {
            if (key == QLatin1String("Back"))
                page.GoBack();
            else if (key == QLatin1String("Forward"))
                page.GoForward();
            else if (key == QLatin1String("Refresh"))
                page.Refresh();
            else if (key == QLatin1String("Home"))
                page.GoHome();
            else if (key == QLatin1String("Search"))
                page.GoSearch();
        },
        [&] {
            if (key != QLatin1String("Stop"))
                return;
            // The view may count as loading until the engine reports the end, so a running timer
            // would put "Working..." back over the title set below.
            timTimer_->stop();
            page.Stop();
            setWindowTitle(page.LocationName());
        },
    });
}

// Leaves the timer alone: unless it is already running, the old title stays until the load
// completes.
void frmBrowser::showPage(const QString& address)
{
    ui_->cboAddress->setEditText(address);
    ui_->brwWebBrowser->Navigate(ui_->cboAddress->currentText());
}

void frmBrowser::mnuPLHome_Click()
{
    showPage(pages_.makerPage);
}

void frmBrowser::mnuwebfaq_Click()
{
    showPage(pages_.faqPage);
}

void frmBrowser::mnusnipwell_Click()
{
    showPage(pages_.productPage);
}

QMetaObject::Connection frmBrowser::connectPutMainWindowOnTop(QObject* context, std::function<void()> handler)
{
    // The connection ends when either the window or the context is destroyed, so the caller need
    // not undo it.
    return connect(this, &frmBrowser::putMainWindowOnTop, context, std::move(handler));
}

void frmBrowser::mnuclose_Click()
{
    // Sent before closing, so that a handler on the same thread has finished while the window is
    // still open. The deletion that close() sets off waits for the event loop.
    emit putMainWindowOnTop();
    close();
}

}  // namespace kestrine
