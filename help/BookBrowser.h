#pragma once
// The page view of the help window: pages from the help book, and the index page, which the
// book makes from its keywords.
#include <QTextBrowser>
#include <functional>

namespace kestrine {

class BookBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;

    // Pages that are made, not read: the URL they answer and what makes them.
    void setMadePage(const QUrl& url, std::function<QString()> make);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QUrl madeUrl_;
    std::function<QString()> make_;
};

}  // namespace kestrine
