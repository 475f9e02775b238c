#pragma once
// Serves the built-in pages to the page engine under the "kestrine:" scheme.
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace kestrine {

class PageScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // The scheme must be known before the engine starts; the first call does it, later ones
    // change nothing.
    static void registerScheme();
    // The handler, on the profile every browser window uses; once per run.
    static void installOn(QWebEngineProfile* profile);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
};

}  // namespace kestrine
