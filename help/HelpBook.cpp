/*
 * Turns the HTML pages built into the program into a list of topics and a sorted keyword index.
 * The constructor does all the reading: it takes the page names from the links of the contents
 * page, then picks title, context number and keywords out of each page by regular expressions.
 * Afterwards the two lists stay as they are, and the lookups and the generated index page work
 * from them without opening a page again.
 */
#include "help/HelpBook.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function of its own, which
// inside kestrine would be taken for a member of it and fail to link.
static void registerHelpPages()
{
    Q_INIT_RESOURCE(help);
}

namespace kestrine {

namespace {

const QString kFolder = QStringLiteral(":/help/");

QString readPage(const QString& name)
{
    QFile file(kFolder + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Finds the tag only when name comes directly before content, both in double quotes. Anything else
// gives an empty string, so that the context number becomes 0 and the keyword list empty.
QString metaOf(const QString& html, const QString& name)
{
    const QRegularExpression meta(
        QStringLiteral("<meta\\s+name=\"%1\"\\s+content=\"([^\"]*)\"").arg(QRegularExpression::escape(name)));
    return meta.match(html).captured(1);
}

QString titleIn(const QString& html)
{
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"));
    return title.match(html).captured(1).trimmed();
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

}  // namespace

HelpBook::HelpBook()
{
    registerHelpPages();
    // The contents page lists the topics in reading order, one link each.
    const QString contents = readPage(QStringLiteral("contents.html"));
    static const QRegularExpression link(QStringLiteral("<a href=\"([a-z0-9-]+\\.html)\">"));
    QStringList names;
    for (auto it = link.globalMatch(contents); it.hasNext();) {
        const QString name = it.next().captured(1);
        // A page linked twice keeps its first place and makes one topic.
        if (!names.contains(name))
            names.append(name);
    }
    for (const QString& name : std::as_const(names)) {
        const QString html = readPage(name);
        if (html.isEmpty())
            continue;
        Topic topic;
        topic.url = QUrl(QStringLiteral("qrc:/help/") + name);
        topic.title = titleIn(html);
        topic.context = metaOf(html, QStringLiteral("context")).toInt();
        topics_.append(topic);
        // "keyword; keyword#anchor; ..."
        const QStringList entries =
            metaOf(html, QStringLiteral("keywords")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // On a page login.html, "login; password#rules" gives two entries: "login" leads to the
        // page itself, "password" to login.html#rules.
        for (const QString& entry : entries) {
            const QString word = entry.section(QLatin1Char('#'), 0, 0).trimmed();
            const QString anchor = entry.section(QLatin1Char('#'), 1).trimmed();
            // indexHtml takes the first character of each keyword, so an empty one must not get
            // in.
            if (word.isEmpty())
                continue;
            QUrl url = topic.url;
            if (!anchor.isEmpty())
                url.setFragment(anchor);
            keywords_.append({word, url, topic.title});
        }
    }
    std::stable_sort(keywords_.begin(), keywords_.end(), [](const Keyword& a, const Keyword& b) {
        const int order = QString::compare(a.keyword, b.keyword, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : QString::compare(a.title, b.title, Qt::CaseInsensitive) < 0;
    });
    // Works only after the sort, which puts equal keywords side by side. Of three equal entries, i
    // = 1 marks the first two and i = 2 the third.
    for (qsizetype i = 1; i < keywords_.size(); ++i)
        if (keywords_[i - 1].keyword.compare(keywords_[i].keyword, Qt::CaseInsensitive) == 0)
            keywords_[i - 1].shared = keywords_[i].shared = true;
}

QUrl HelpBook::contentsUrl()
{
    return QUrl(QStringLiteral("qrc:/help/contents.html"));
}
QUrl HelpBook::indexUrl()
{
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

// Pages without a number hold 0, so 0 is not searched for: it would find the first of those. If
// two pages share a number, the earlier one in the contents wins.
QUrl HelpBook::topicOf(int context) const
{
    if (context != 0)
        for (const Topic& topic : topics_)
            if (topic.context == context)
                return topic.url;
    return {};
}

QString HelpBook::titleOf(const QUrl& url) const
{
    QUrl page = url;
    // Topics are stored without an anchor, so login.html#rules has to lose its own to be found.
    page.setFragment({});
    if (page == contentsUrl())
        return QStringLiteral("Contents");
    if (page == indexUrl())
        return QStringLiteral("Index");
    for (const Topic& topic : topics_)
        if (topic.url == page)
            return topic.title;
    return {};
}

QString HelpBook::indexHtml() const
{
    QString html = QStringLiteral("<html><head><title>Index</title></head><body>"
                                  "<h1>Index</h1><p>Every word of the index, with the topic "
                                  "that explains it. Type the first letters of a word in the "
                                  "box on the <b>Index</b> tab to find it quickly.</p>");
    QChar letter;
    // Relies on the keywords being sorted without regard to case: "apple", "Article", "bank" give
    // one heading A and one B. A null letter means that no list is open yet.
    for (const Keyword& k : keywords_) {
        const QChar first = k.keyword.at(0).toUpper();
        if (first != letter) {
            if (!letter.isNull())
                html += QStringLiteral("</ul>");
            letter = first;
            html += QStringLiteral("<h2>%1</h2><ul>").arg(escaped(QString(letter)));
        }
        html += QStringLiteral("<li><a href=\"%1\">%2</a>%3</li>")
                    .arg(k.url.toString(), escaped(k.keyword),
                         k.shared ? QStringLiteral(" (") + escaped(k.title) + QStringLiteral(")") : QString());
    }
    if (!letter.isNull())
        html += QStringLiteral("</ul>");
    return html + QStringLiteral("</body></html>");
}

}  // namespace kestrine
