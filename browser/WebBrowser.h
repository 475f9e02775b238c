#pragma once
// The page view under the calls the browser window makes of it: navigate to an address text,
// back, forward, home, search, stop, refresh, whether it is busy, the title of the page shown,
// and a signal when a download completes.
#include <QElapsedTimer>
#include <QString>
#include <QWebEngineView>

namespace kestrine {

class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);

    void setHomePage(const QString& address) { homePage_ = address; }
    void setSearchPage(const QString& address) { searchPage_ = address; }

    // The text as the user typed it; one without a scheme is read the way an address bar reads
    // it ("example.org" is a web address, "/tmp/a.html" a file).
    void Navigate(const QString& address);
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    void Stop();
    void Refresh();

    bool Busy() const;
    QString LocationName() const;  // the page's title; its address when it has none

signals:
    void DownloadComplete();

private:
    void requested();

    QString homePage_;
    QString searchPage_;
    bool loading_ = false;
    bool requested_ = false;
    QElapsedTimer requestedAt_;
};

}  // namespace kestrine
