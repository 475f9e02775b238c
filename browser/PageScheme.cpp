/*
 * Connects the page engine to the built-in pages: the scheme is registered once per process, one
 * handler is put on the profile, and each request is answered with the bytes builtInPage returns
 * or with an error.
 */
#include "browser/PageScheme.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "browser/BuiltInPages.h"

namespace kestrine {

void PageScheme::registerScheme()
{
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(kBuiltInScheme);
        // Path syntax has no host part, so the text after the colon is the page's name.
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        // Local: pages from the network can neither show nor link to these. Secure: they are
        // treated like https pages.
        scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::SecureScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    Q_UNUSED(registered);
}

void PageScheme::installOn(QWebEngineProfile* profile)
{
    // The profile owns the handler; a second window on the same profile finds it already there.
    if (!profile->urlSchemeHandler(kBuiltInScheme))
        profile->installUrlSchemeHandler(kBuiltInScheme, new PageScheme(profile));
}

void PageScheme::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<BuiltInPage> page = builtInPage(job->requestUrl());
    if (!page) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the body after this method has returned, so the buffer belongs to the job
    // and lives as long as it.
    auto* body = new QBuffer(job);
    body->setData(page->body);
    body->open(QIODevice::ReadOnly);
    job->reply(page->mimeType, body);
}

}  // namespace kestrine
