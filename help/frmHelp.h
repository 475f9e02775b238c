#pragma once
// The help window: the help book's topics and keyword index beside the page being read.
#include <QDialog>
#include <QUrl>
#include <memory>

namespace Ui {
class frmHelp;
}

namespace kestrine {

class HelpBook;
class BookBrowser;

class frmHelp : public QDialog {
    Q_OBJECT
public:
    explicit frmHelp(const HelpBook& book, QWidget* parent = nullptr);
    ~frmHelp() override;

    void showContents();  // the Contents tab and the contents page
    void showIndex(const QString& keyword);  // the Index tab at the first word that begins so
    void showTopic(const QUrl& url);  // a page of the book

    BookBrowser* page() const;
    QUrl currentPage() const;  // without the anchor

signals:
    void closed();

protected:
    void done(int result) override;

private:
    void fillLists();
    void findKeyword(const QString& typed);
    void displayKeyword();
    void markTopic(const QUrl& url);

    const HelpBook& book_;
    std::unique_ptr<Ui::frmHelp> ui_;
};

}  // namespace kestrine
