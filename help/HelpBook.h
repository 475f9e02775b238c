#pragma once
// The help book: our own HTML pages, built into the program. Each page names its title, its
// context number and its index keywords in its head; the contents page lists the topics in
// reading order. The keyword index is made from the pages.
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

namespace kestrine {

class HelpBook {
public:
    struct Topic {
        QUrl url;
        QString title;
        int context = 0;  // 0: none
    };
    struct Keyword {
        QString keyword;
        QUrl url;  // the page, with the anchor of the place it is explained
        QString title;  // the page's title, to tell entries of one keyword apart
        bool shared = false;  // another entry has the same keyword: it is shown with its title
    };

    HelpBook();  // reads the pages from the resource

    static QUrl contentsUrl();
    static QUrl indexUrl();  // made from the keywords, not a file of its own

    const QList<Topic>& topics() const { return topics_; }  // in the order of the contents
    const QList<Keyword>& keywords() const { return keywords_; }  // sorted, letter case ignored
    // The topic of a context number; an empty URL when no page has it.
    QUrl topicOf(int context) const;
    QString titleOf(const QUrl& url) const;
    // The index page: every keyword, linked to its topic.
    QString indexHtml() const;

private:
    QList<Topic> topics_;
    QList<Keyword> keywords_;
};

}  // namespace kestrine
