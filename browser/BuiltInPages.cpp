/*
 * Finds the name in a "kestrine:" address in a fixed table and returns that page's bytes from the
 * Qt resources. The search page alone is changed on the way: its placeholders take the words asked
 * for and the matching questions, found by scanning the FAQ page's HTML on each request. The FAQ's
 * markup is therefore also the search's data, and changing how its headings are written changes
 * what is found.
 */
#include "browser/BuiltInPages.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

// The pages live in a static library; the reference keeps the linker from dropping them.
static void registerPages()
{
    // The macro declares a function in the global namespace, so it has to be used outside
    // kestrine.
    Q_INIT_RESOURCE(pages);
}

namespace kestrine {

namespace {

struct Entry {
    const char* name;
    const char* file;
    const char* mimeType;
};

constexpr char kFaqFile[] = ":/browser/pages/faq.html";

// Only these names are served; an address never becomes a resource path.
constexpr Entry kEntries[] = {
    {"faq", kFaqFile, "text/html"},
    {"kestrine", ":/browser/pages/kestrine.html", "text/html"},
    {"pellucor", ":/browser/pages/pellucor.html", "text/html"},
    {"search", ":/browser/pages/search.html", "text/html"},
    {"style.css", ":/browser/pages/style.css", "text/css"},
};

// A file that cannot be opened gives an empty string, so its page is served empty and not reported
// as unknown.
QString resourceText(const char* file)
{
    registerPages();
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QString plainText(QString html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // A blank, not nothing, so that words parted only by tags stay apart:
    // "<li>one</li><li>two</li>" ends as "one two".
    html.replace(tags, QStringLiteral(" "));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return html.simplified();
}

// A form sends its words with "+" for blanks.
QString searchWords(const QUrl& url)
{
    // Still encoded here, so a plus sign the user typed is "%2B" and survives the next line:
    // "a+b%2Bc" becomes the words "a" and "b+c".
    QString query = url.query(QUrl::FullyEncoded);
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    return QUrlQuery(query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).simplified();
}

QString searchResults(const QString& words)
{
    if (words.isEmpty())
        return {};
    // Captures the heading's id, its text and the answer below it. The lookahead leaves the next
    // heading unread, so that the next match can start there; the last answer ends at "</main>".
    static const QRegularExpression question(
        QStringLiteral("<h2 id=\"([^\"]+)\">(.*?)</h2>(.*?)(?=<h2 |</main>)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QStringList wanted = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    auto it = question.globalMatch(resourceText(kFaqFile));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString title = plainText(m.captured(2));
        const QString text = title + QLatin1Char(' ') + plainText(m.captured(3));
        // A word may match inside a longer one: "key" is found in "Keyboard".
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const QString& word) {
            return text.contains(word, Qt::CaseInsensitive);
        });
        if (all)
            found.append(QStringLiteral("<li><a href=\"kestrine:faq#%1\">%2</a></li>")
                             .arg(m.captured(1), title.toHtmlEscaped()));
    }
    const QString shown = words.toHtmlEscaped();
    if (found.isEmpty())
        return QStringLiteral("<p>No answer in the FAQ holds all of the words \"%1\".</p>").arg(shown);
    // One arg call fills both places, so a "%2" among the user's words is not taken for the second
    // marker.
    return QStringLiteral("<p>Answers in the FAQ with all of the words \"%1\":</p>\n<ul>\n%2\n</ul>")
        .arg(shown, found.join(QLatin1Char('\n')));
}

}  // namespace

std::optional<BuiltInPage> builtInPage(const QUrl& url)
{
    if (url.scheme() != QLatin1String(kBuiltInScheme))
        return std::nullopt;
    // The path leaves out query and fragment: "kestrine:faq#id" gives "faq".
    const QString name = url.path();
    for (const Entry& entry : kEntries) {
        if (name != QLatin1String(entry.name))
            continue;
        QString text = resourceText(entry.file);
        if (name == QLatin1String("search")) {
            const QString words = searchWords(url);
            text.replace(QStringLiteral("{{query}}"), words.toHtmlEscaped());
            text.replace(QStringLiteral("{{results}}"), searchResults(words));
        }
        return BuiltInPage {text.toUtf8(), entry.mimeType};
    }
    return std::nullopt;
}

}  // namespace kestrine
