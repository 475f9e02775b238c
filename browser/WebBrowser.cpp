#include "browser/WebBrowser.h"

#include <QUrl>
#include <QWebEngineHistory>

namespace kestrine {

namespace {
// A request that the engine has not begun within this time never will (an address it hands
// to another program, say); it no longer counts as busy then.
constexpr qint64 kRequestGraceMs = 3000;
}  // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWebEngineView(parent)
{
    // The engine reports a load only once it has begun; a request counts as busy from the
    // moment it is made, so the busy title shows at once.
    connect(this, &QWebEngineView::loadStarted, this, [this] {
        requested_ = false;
        loading_ = true;
    });
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        requested_ = false;
        loading_ = false;
        emit DownloadComplete();
    });
    // A jump within the page changes the address without a load.
    connect(this, &QWebEngineView::urlChanged, this, [this] { requested_ = false; });
}

void WebBrowser::requested()
{
    requested_ = true;
    requestedAt_.start();
}

void WebBrowser::Navigate(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid())
        return;
    requested();
    load(url);
}

void WebBrowser::GoBack()
{
    if (!history()->canGoBack())
        return;
    requested();
    back();
}

void WebBrowser::GoForward()
{
    if (!history()->canGoForward())
        return;
    requested();
    forward();
}

void WebBrowser::GoHome()
{
    Navigate(homePage_);
}

void WebBrowser::GoSearch()
{
    Navigate(searchPage_);
}

void WebBrowser::Stop()
{
    requested_ = false;
    stop();
}

void WebBrowser::Refresh()
{
    if (url().isEmpty())
        return;
    requested();
    reload();
}

bool WebBrowser::Busy() const
{
    return loading_ || (requested_ && requestedAt_.elapsed() < kRequestGraceMs);
}

QString WebBrowser::LocationName() const
{
    return title();
}

}  // namespace kestrine
