#include "app/frmWhatsThis.h"

#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/CentreForm.h"
#include "platform/Twips.h"
#include "platform/MainWindowStacking.h"
#include "ui_frmWhatsThis.h"

namespace kestrine {

namespace {

// Design, in twips.
constexpr double kInnerWidth = 6165;
constexpr double kDesignHeight = 2505;
constexpr double kMargin = 120;
constexpr double kCaptionLeft = 1560;
constexpr double kCaptionTop = 90;
constexpr double kTextTop = 600;
constexpr double kTextWidth = 5880;
constexpr double kBelowText = 1250;  // the window's height beyond the text's
constexpr double kCloseLineUp = 300;  // the closing line's top above the window's bottom

// The system's sans-serif face, at a size of the design or the system's own.
QFont sansSerif(double pointSize, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setFamilies({font.defaultFamily()});
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace

frmWhatsThis::frmWhatsThis(MainWindowStacking& stacking, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::frmWhatsThis>()), stacking_(stacking)
{
    ui_->setupUi(this);
    // A fixed dialog border and no caption text.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setAccessibleName(QStringLiteral("What's This?"));

    ui_->Label2->setFont(sansSerif(9.75, true));
    ui_->lblCaption->setFont(sansSerif(12, true));
    ui_->Label3->setFont(sansSerif(0, false));
    ui_->Label1->setFont(sansSerif(0, false));
    // The labels let every click through to the window, which closes on it.
    for (QLabel* label : {ui_->Label1, ui_->Label2, ui_->Label3, ui_->lblCaption})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    const auto px = [this](double twips) { return twipsToPixels(twips, screen()); };
    ui_->Label2->move(px(kMargin), px(kMargin + 30));
    ui_->Label2->adjustSize();
    ui_->lblCaption->setGeometry(px(kCaptionLeft), px(kCaptionTop), px(kInnerWidth - kCaptionLeft - kMargin),
                                 ui_->lblCaption->fontMetrics().height() + 2);
    ui_->Label3->setGeometry(px(kMargin), px(kTextTop), px(kTextWidth), 0);
    ui_->Label1->move(px(kMargin), px(kDesignHeight - kCloseLineUp));
    ui_->Label1->adjustSize();
    setFixedSize(px(kInnerWidth), px(kDesignHeight));
}

frmWhatsThis::~frmWhatsThis() = default;

QLabel* frmWhatsThis::lblCaption() const
{
    return ui_->lblCaption;
}
QLabel* frmWhatsThis::Label1() const
{
    return ui_->Label1;
}
QLabel* frmWhatsThis::Label2() const
{
    return ui_->Label2;
}
QLabel* frmWhatsThis::Label3() const
{
    return ui_->Label3;
}

void frmWhatsThis::Form_Load()
{
    CentreForm(this);
}

void frmWhatsThis::setCaption(const QString& title)
{
    ui_->lblCaption->setText(title);
    setAccessibleName(QStringLiteral("What's This? ") + title);
}

void frmWhatsThis::setText(const QString& text)
{
    QLabel* label = ui_->Label3;
    label->setText(text);
    label->resize(label->width(), label->heightForWidth(label->width()));
    setAccessibleDescription(text);
}

void frmWhatsThis::Form_Resize()
{
    const QScreen* s = screen();
    const double height = pixelsToTwips(ui_->Label3->height(), s) + kBelowText;
    // Only the height changes: the top edge stays where the load put it.
    setFixedSize(width(), twipsToPixels(height, s));
    ui_->Label1->move(ui_->Label1->x(), twipsToPixels(height - kCloseLineUp, s));
}

void frmWhatsThis::showEvent(QShowEvent* event)
{
    Form_Resize();
    QDialog::showEvent(event);
}

void frmWhatsThis::Form_Click()
{
    // Whichever window asked, the main window goes back into the band.
    stacking_.ownWindowCloses();
    accept();
}

void frmWhatsThis::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    event->accept();
}

void frmWhatsThis::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressed_)
        return;  // the release of the press that opened the popup
    pressed_ = false;
    if (rect().contains(event->position().toPoint()))
        Form_Click();
}

void frmWhatsThis::keyPressEvent(QKeyEvent* event)
{
    // For the keyboard, Escape, Enter and Space are the click. Closing the window by its close
    // box or the system's close shortcut is not a click, and leaves the stacking as it is.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Form_Click(); return;
    default: QDialog::keyPressEvent(event);
    }
}

}  // namespace kestrine
