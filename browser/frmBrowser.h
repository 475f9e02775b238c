#pragma once
// The browser window: a page view under an address bar, a toolbar of six buttons and two
// menus. Not modal; it deletes itself when it closes.
#include <QMainWindow>
#include <memory>

#include "browser/BrowserInterface.h"

class QTimer;

namespace Ui {
class frmBrowser;
}

namespace kestrine {

class frmBrowser : public QMainWindow, public BrowserWindow {
    Q_OBJECT
    Q_PROPERTY(QString StartingAddress MEMBER StartingAddress)
public:
    explicit frmBrowser(const BrowserPages& pages, QWidget* parent = nullptr);
    ~frmBrowser() override;

    // The address to show when the window loads.
    QString StartingAddress;

    QWidget* widget() override { return this; }
    void setStartingAddress(const QString& address) override { StartingAddress = address; }
    QMetaObject::Connection connectPutMainWindowOnTop(QObject* context, std::function<void()> handler) override;

    void Form_Load() override;
    void Form_Resize();
    void timTimer_Timer();
    void brwWebBrowser_DownloadComplete();
    void cboAddress_KeyPress(int keyAscii);
    void cboAddress_Click();
    void tbToolBar_ButtonClick(const QString& key);
    void mnuclose_Click();
    void mnuPLHome_Click();
    void mnuwebfaq_Click();
    void mnusnipwell_Click();

signals:
    // "&Close" asks the owner to put the main window back on top, unless it is minimised.
    void putMainWindowOnTop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter in the address box and a choice from its list.
    void chooseAddress();
    void showPage(const QString& address);

    std::unique_ptr<Ui::frmBrowser> ui_;
    BrowserPages pages_;
    QTimer* timTimer_;
};

}  // namespace kestrine
