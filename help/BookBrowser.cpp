/*
 * Answers one registered address with HTML made afresh at each load, whatever fragment the request
 * carries, and leaves other resources to QTextBrowser.
 */
#include "help/BookBrowser.h"

#include <QTextDocument>

namespace kestrine {

void BookBrowser::setMadePage(const QUrl& url, std::function<QString()> make)
{
    madeUrl_ = url;
    make_ = std::move(make);
}

QVariant BookBrowser::loadResource(int type, const QUrl& name)
{
    QUrl page = name;
    page.setFragment({});
    if (type == QTextDocument::HtmlResource && make_ && page == madeUrl_)
        return make_();
    return QTextBrowser::loadResource(type, name);
}

}  // namespace kestrine
