// The help book as it is built into the program: every page reachable from the contents, every
// link and keyword leading to a page and place that exist, and every command of the main window
// explained somewhere.
#include <QtTest>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include "app/ContextHelpTexts.h"
#include "app/icons/ImageList.h"
#include "help/HelpBook.h"
#include "platform/widgets/KeyedToolbar.h"
#include "support/MainWindowHarness.h"

using namespace kestrine;

namespace {

// Reads a page from the resources built into the program: qrc:/help/maintenance.html is opened as
// :/help/maintenance.html. Only the path counts, so a fragment is ignored. A page that cannot be
// opened gives an empty string, which the link test takes as "does not exist".
QString pageSource(const QUrl& url)
{
    QFile file(QStringLiteral(":") + url.path());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Lets QTextDocument drop the tags and decode the entities. Runs of white space become single
// spaces, so a phrase broken over two lines of the source is still found.
QString plainText(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().simplified();
}

// Finds the names a fragment can lead to. Only the exact spelling <a name="..." is recognised; a
// place marked in another way would count as absent.
QStringList anchorsIn(const QString& html)
{
    QStringList names;
    static const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]+)\""));
    for (auto it = anchor.globalMatch(html); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// The whole book as plain text, for finding what it explains.
QString wholeBook(const HelpBook& book)
{
    // The contents page is not among the topics, so it is added by itself. The space before each
    // further page keeps the last word of one from running into the first of the next.
    QString text = plainText(pageSource(HelpBook::contentsUrl()));
    for (const HelpBook::Topic& topic : book.topics())
        text += QLatin1Char(' ') + plainText(pageSource(topic.url));
    return text;
}

// Brings a caption into the form the book's plain text has: "&Save" becomes "Save". The text is
// taken by value because remove() changes it in place.
QString caption(QString text)
{
    return text.remove(QLatin1Char('&')).simplified();
}

}  // namespace

class TestHelpBook : public QObject {
    Q_OBJECT

private slots:
    void everyPageIsATopicOfTheContents()
    {
        const HelpBook book;
        QSet<QString> topics;
        for (const HelpBook::Topic& topic : book.topics()) {
            QVERIFY2(!topic.title.isEmpty(), qPrintable(topic.url.toString()));
            topics.insert(topic.url.fileName());
        }
        // Comparing both sets catches a page that the contents do not name as well as a topic
        // whose page does not exist.
        QSet<QString> pages;
        for (const QString& name : QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}))
            if (name != QLatin1String("contents.html"))
                pages.insert(name);
        QCOMPARE(topics, pages);
    }

    void contextNumbersAreTheirPagesOwn()
    {
        const HelpBook book;
        // Two topics with one number would make topicOf() ambiguous, so each number may occur
        // once.
        QSet<int> seen;
        for (const HelpBook::Topic& topic : book.topics()) {
            QVERIFY2(topic.context > 0, qPrintable(topic.url.toString()));
            QVERIFY2(!seen.contains(topic.context), qPrintable(topic.url.toString()));
            seen.insert(topic.context);
            QCOMPARE(book.topicOf(topic.context), topic.url);
        }
        // The maintenance window's own help asks for topic 51.
        QCOMPARE(book.topicOf(51), QUrl(QStringLiteral("qrc:/help/maintenance.html")));
        QCOMPARE(book.titleOf(book.topicOf(51)), QStringLiteral("Database selection and maintenance"));
        // A number without a topic gives an empty address rather than some default page.
        QVERIFY(book.topicOf(4711).isEmpty());
    }

    void linksAndKeywordsLeadToPlacesThatExist()
    {
        const HelpBook book;
        // The contents page is no topic but has links of its own to check.
        QList<QUrl> pages {HelpBook::contentsUrl()};
        for (const HelpBook::Topic& topic : book.topics())
            pages << topic.url;
        // The first capture tells a link from an image, the second is the address. The attribute
        // must follow the tag's name directly to be seen.
        static const QRegularExpression link(QStringLiteral("<(a href|img src)=\"([^\"]+)\""));
        for (const QUrl& page : std::as_const(pages)) {
            const QString html = pageSource(page);
            for (auto it = link.globalMatch(html); it.hasNext();) {
                const auto m = it.next();
                // Resolves the address against the page it stands on: "maintenance.html" becomes
                // qrc:/help/maintenance.html, and a bare "#place" stays on the same page.
                const QUrl target = page.resolved(QUrl(m.captured(2)));
                // An address with a scheme of its own, such as a web page, fails here: the book
                // may lead only to what is built in.
                QVERIFY2(target.scheme() == QLatin1String("qrc"),
                         qPrintable(page.toString() + " " + m.captured(2)));
                // An image needs only to exist; it has no text and no places to look for.
                if (m.captured(1) == QLatin1String("img src")) {
                    QVERIFY2(QFile::exists(QStringLiteral(":") + target.path()), qPrintable(target.toString()));
                    continue;
                }
                const QString targetHtml = pageSource(target);
                QVERIFY2(!targetHtml.isEmpty(), qPrintable(page.toString() + " -> " + target.toString()));
                if (target.hasFragment())
                    QVERIFY2(anchorsIn(targetHtml).contains(target.fragment()),
                             qPrintable(page.toString() + " -> " + target.toString()));
            }
        }
        // Without this check an empty list of keywords would pass the loop below.
        QVERIFY(!book.keywords().isEmpty());
        for (const HelpBook::Keyword& k : book.keywords()) {
            QVERIFY2(!pageSource(k.url).isEmpty(), qPrintable(k.keyword));
            if (k.url.hasFragment())
                QVERIFY2(anchorsIn(pageSource(k.url)).contains(k.url.fragment()), qPrintable(k.keyword));
        }
    }

    void indexIsAlphabeticalAndLinksEveryKeyword()
    {
        const HelpBook book;
        const QList<HelpBook::Keyword>& keywords = book.keywords();
        // Equal neighbours are allowed, since a word explained on two pages has two entries.
        for (int i = 1; i < keywords.size(); ++i)
            QVERIFY(QString::compare(keywords[i - 1].keyword, keywords[i].keyword, Qt::CaseInsensitive) <= 0);
        const QString index = book.indexHtml();
        for (const HelpBook::Keyword& k : keywords)
            QVERIFY2(
                index.contains(
                    QStringLiteral("<a href=\"%1\">%2</a>").arg(k.url.toString(), k.keyword.toHtmlEscaped())),
                qPrintable(k.keyword));
        // A word explained on two pages names both.
        QVERIFY(index.contains(QStringLiteral("backing up</a> (Backup schedule and reminders)")));
        // The page's title follows the link in brackets, so that equal keywords can be told apart.
        QVERIFY(index.contains(QStringLiteral("backing up</a> (Database selection and maintenance)")));
    }

    void everyCommandOfTheMainWindowIsExplained()
    {
        MainWindowHarness h;
        h.writeDatabase(fixture::twelve());
        h.start();
        initIconResources();
        const HelpBook book;
        const QString text = wholeBook(book);
        // Gaps are gathered and not reported one at a time, so a single failing run names
        // everything the book lacks.
        QStringList missing;
        for (QAction* item : h.window->findChildren<QAction*>()) {
            // An item that only opens a submenu is no command; its caption is checked with the
            // menus' titles further down.
            if (item->isSeparator() || item->text().isEmpty() || item->menu())
                continue;
            // Actions can belong to other widgets as well, so only those that some menu shows are
            // required in the book.
            const QList<QObject*> owners = item->associatedObjects();
            if (std::none_of(owners.cbegin(), owners.cend(), [](QObject* o) { return qobject_cast<QMenu*>(o); }))
                continue;  // not a menu item
            const QString name = caption(item->text());
            if (!text.contains(name, Qt::CaseInsensitive))
                missing << name;
            // The native spelling is what a user sees in the menu. Unlike the item's name, the key
            // must match the book in upper and lower case too.
            const QString key = item->shortcut().toString(QKeySequence::NativeText);
            if (!key.isEmpty() && !text.contains(key))
                missing << key;
        }
        for (QMenu* menu : h.window->findChildren<QMenu*>())
            if (!text.contains(caption(menu->title())))
                missing << caption(menu->title());
        // The toolbar's buttons by their names.
        auto* toolbar = h.window->findChild<KeyedToolbar*>(QStringLiteral("Toolbar1"));
        QVERIFY(toolbar);
        // The buttons are numbered from 1. One without a tool tip has no name to look for and is
        // passed over.
        for (int i = 1; i <= 24; ++i) {
            const QString tip = toolbar->button(i)->toolTip();
            if (!tip.isEmpty() && !text.contains(tip))
                missing << tip;
        }
        // The controls that explain themselves, by their own captions.
        for (const QString& label :
             {caption(h.ui().cmdCopyName->text()), caption(h.ui().cmdCopyPass->text()),
              caption(h.ui().cmdCopyWebAdd->text()), h.ui().cmdRequestPass->text(), h.ui().Frame1->title(),
              h.ui().Frame2->title(), caption(h.ui().optBrowse->text()), caption(h.ui().optSiteName->text()),
              caption(h.ui().optUserName->text()), h.ui().lbldata1->text()})
            if (!text.contains(label))
                missing << label;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
    }

    void everyWindowIsExplained()
    {
        // No window is opened here, so a caption changed in the program must be changed in this
        // list too. The search is case-sensitive and takes each text exactly as spelled below.
        const QString text = wholeBook(HelpBook());
        for (const char* title :
             {"Add New User Form", "Login", "Database Selection and Maintaince", "Days Between Backups",
              "What's This?", "System Info...", "Save All", "Different Database", "Compact Database",
              "Repair Database", "Backup Database", "Maintaince Help", "No Password Protection",
              "Old Password", "New Password", "Confirm Password"})
            QVERIFY2(text.contains(QLatin1String(title)), title);
    }
};

// The full application is needed, since one test starts the main window with its widgets.
QTEST_MAIN(TestHelpBook)
#include "tst_helpbook.moc"
