#pragma once
// What the program and the browser plug-in know of each other. The program includes only this
// header, so the page engine's libraries come into the process with the plug-in and not before.
#include <QMetaObject>
#include <QString>
#include <QtPlugin>
#include <functional>

class QObject;
class QWidget;

namespace kestrine {

// The pages the window shows, each from a setting with a built-in default.
struct BrowserPages {
    QString productName;  // the window's title begins with it
    QString makerPage;  // the maker's home page
    QString productPage;  // the product's own page
    QString faqPage;  // the support FAQ
    QString homePage;  // the Home button's page
    QString searchPage;  // the Search button's page
};

// One browser window. It is a top-level widget that deletes itself when closed.
class BrowserWindow {
public:
    virtual ~BrowserWindow() = default;
    virtual QWidget* widget() = 0;
    // Its "&Close" runs `handler` before the window closes (its close box does not), for as long
    // as `context` lives. The window's class is the plug-in's own, so its signal is reached here.
    virtual QMetaObject::Connection connectPutMainWindowOnTop(QObject* context,
                                                              std::function<void()> handler) = 0;
    // The address shown when the window loads; read only by the load.
    virtual void setStartingAddress(const QString& address) = 0;
    // Titles the window, shows it and navigates to the starting address.
    virtual void Form_Load() = 0;
};

// The plug-in's one object.
class BrowserFactory {
public:
    virtual ~BrowserFactory() = default;
    virtual BrowserWindow* createBrowser(const BrowserPages& pages) = 0;
};

}  // namespace kestrine

#define KESTRINE_BROWSER_FACTORY_IID "com.pellucor.Kestrine.BrowserFactory/1.0"
Q_DECLARE_INTERFACE(kestrine::BrowserFactory, KESTRINE_BROWSER_FACTORY_IID)
