#pragma once
// The right-click explanation of a control: a small light-yellow window with a title and a
// paragraph, shown modally and closed by a click anywhere on it. A fresh one for every use.
#include <QDialog>
#include <memory>

class QLabel;

namespace Ui {
class frmWhatsThis;
}

namespace kestrine {

class MainWindowStacking;

class frmWhatsThis : public QDialog {
    Q_OBJECT
public:
    // `stacking` puts the main window back on top when the popup is clicked away.
    explicit frmWhatsThis(MainWindowStacking& stacking, QWidget* parent = nullptr);
    ~frmWhatsThis() override;

    void Form_Load();  // centres the window for its design height
    void Form_Resize();  // grows it downwards to fit the text
    void Form_Click();  // the main window back on top, then the popup unloads

    void setCaption(const QString& title);  // lblCaption
    void setText(const QString& text);  // Label3, which grows to fit

    QLabel* lblCaption() const;
    QLabel* Label1() const;
    QLabel* Label2() const;
    QLabel* Label3() const;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::frmWhatsThis> ui_;
    MainWindowStacking& stacking_;
    bool pressed_ = false;  // a click is a press and a release on the popup
};

}  // namespace kestrine
