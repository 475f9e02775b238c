/*
 * Shows a picture with a text label over it and moves the label up on a timer. A host's calls come
 * in through Invoke, which checks them and hands them to the property functions or to StartCredits
 * and StopCredits. Text, picture and colour live in one process-wide record, while the timer and
 * the label's position belong to each instance. A new colour or picture repaints only the instance
 * it was put on; the others take it up when next shown.
 */
#include "credits/ScrollingCredits.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

#include "credits/CreditsInterface.h"
#include "platform/ForeColour.h"
#include "platform/QtPrompts.h"
#include "platform/Twips.h"

namespace kestrine {

namespace {

const QString kDefaultText = QStringLiteral("Scrolling Credits");
constexpr qint32 kDefaultColour = 0;
// One tick's climb. At a tick every 50 ms, text needs about 200 ticks, some ten seconds, to cross
// the default height of 3990.
constexpr double kStepTwips = 20;
constexpr double kDefaultWidthTwips = 4215;
constexpr double kDefaultHeightTwips = 3990;

// One set of values for every instance in the process.
struct SharedValues {
    QString Text = kDefaultText;
    QString Picture;
    qint32 TextColour = kDefaultColour;
};

SharedValues& shared()
{
    // Made at the first call and kept until the process ends, so a control created later starts
    // with the values an earlier one was given.
    static SharedValues values;
    return values;
}

// The label shows lines separated by CRLF; a lone line feed is what a label breaks at.
QString caption(const QString& text)
{
    // replace works in place, so it runs on a copy and the shared text keeps its CRLFs.
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace

ScrollingCredits::ScrollingCredits(ControlSite& site, QWidget* parent) : QWidget(parent), site_(site)
{
    setObjectName(QStringLiteral("ScrollingCredits"));
    setAccessibleName(QStringLiteral("Credits"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Credits picture"));
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::Box);
    Image1->setLineWidth(1);
    Image1->move(0, 0);

    Label1 = new QLabel(QStringLiteral("Hello World"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(false);
    Label1->adjustSize();
    Label1->hide();
    Label1->raise();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &ScrollingCredits::Timer1_Timer);

    resize(twipsToPixels(kDefaultWidthTwips), twipsToPixels(kDefaultHeightTwips));
    // Sized by hand because a hidden widget gets its resize event only when it is about to be
    // shown.
    Image1->resize(size());
    UserControl_Initialize();
}

QSize ScrollingCredits::sizeHint() const
{
    return {twipsToPixels(kDefaultWidthTwips), twipsToPixels(kDefaultHeightTwips)};
}

DispatchResult ScrollingCredits::Invoke(qint32 memberId, InvokeKind kind, const QVariantList& args)
{
    // A get takes no argument and a put takes exactly one; any other kind of call finds no member.
    const auto property = [&](auto getter, auto putter, QMetaType::Type type) -> DispatchResult {
        if (kind == InvokeKind::PropertyGet)
            return args.isEmpty() ? DispatchResult {DispatchStatus::Ok, getter()}
                                  : DispatchResult {DispatchStatus::BadArgumentCount, {}};
        if (kind != InvokeKind::PropertyPut)
            return {DispatchStatus::MemberNotFound, {}};
        if (args.size() != 1)
            return {DispatchStatus::BadArgumentCount, {}};
        QVariant value = args.first();
        // Converting before the putter runs leaves the property untouched on a mismatch: for
        // TextColour the text "255" is stored as 255, while "abc" is refused.
        if (!value.convert(QMetaType(type)))
            return {DispatchStatus::TypeMismatch, {}};
        putter(value);
        return {};
    };
    const auto method = [&](auto body) -> DispatchResult {
        if (kind != InvokeKind::Method)
            return {DispatchStatus::MemberNotFound, {}};
        if (!args.isEmpty())
            return {DispatchStatus::BadArgumentCount, {}};
        body();
        return {};
    };

    switch (memberId) {
    case credits::TextColour:
        return property([&] { return QVariant(TextColour()); },
                        [&](const QVariant& v) { setTextColour(v.toInt()); }, QMetaType::Int);
    case credits::Picture:
        return property([&] { return QVariant(Picture()); },
                        [&](const QVariant& v) { setPicture(v.toString()); }, QMetaType::QString);
    case credits::Text:
        return property([&] { return QVariant(Text()); }, [&](const QVariant& v) { setText(v.toString()); },
                        QMetaType::QString);
    case credits::StartCredits: return method([&] { StartCredits(); });
    case credits::StopCredits: return method([&] { StopCredits(); });
    default: return {DispatchStatus::MemberNotFound, {}};
    }
}

qint32 ScrollingCredits::TextColour() const
{
    return shared().TextColour;
}

void ScrollingCredits::setTextColour(qint32 NewColour)
{
    shared().TextColour = NewColour;
    setForeColour(Label1, NewColour);
    // Told last, so a host that reads the property back in answer gets the new value.
    site_.PropertyChanged(QStringLiteral("TextColour"));
}

QString ScrollingCredits::Picture() const
{
    return shared().Picture;
}

void ScrollingCredits::setPicture(const QString& NewPicture)
{
    shared().Picture = NewPicture;
    // The path stays stored even if the file does not load, and the site is told of the change
    // either way.
    loadPicture(true);
    site_.PropertyChanged(QStringLiteral("Picture"));
}

QString ScrollingCredits::Text() const
{
    return shared().Text;
}

void ScrollingCredits::setText(const QString& NewText)
{
    // What shows changes only at the next StartCredits.
    shared().Text = NewText;
    site_.PropertyChanged(QStringLiteral("Text"));
}

void ScrollingCredits::StartCredits()
{
    if (Label1->isVisible())
        Label1->hide();
    Label1->setText(caption(shared().Text));
    // The label must have its new size before placeText, which centres it by its width.
    Label1->adjustSize();
    placeText();
    Label1->show();
    Timer1->start();
}

void ScrollingCredits::StopCredits()
{
    // The text stays where it stopped; the next StartCredits begins from the bottom again.
    Timer1->stop();
}

// Puts the label just below the bottom edge, centred: a control 4215 twips wide and a label of
// 1215 give a left of 1500. A label wider than the control gets a negative left and is cut equally
// on both sides.
void ScrollingCredits::placeText()
{
    labelTop_ = pixelsToTwips(height());
    labelLeft_ = (pixelsToTwips(width()) - pixelsToTwips(Label1->width())) / 2;
    moveLabel();
}

void ScrollingCredits::moveLabel()
{
    Label1->move(twipsToPixels(labelLeft_), twipsToPixels(labelTop_));
}

void ScrollingCredits::Timer1_Timer()
{
    // Pending window messages first, as the host's runtime did; the control may be gone after.
    const QPointer<ScrollingCredits> self(this);
    QCoreApplication::processEvents();
    if (!self)
        return;
    // With a control 4000 twips high and a label of 300, the last place shown is -280; the next
    // step reaches -300 and goes back to 4000.
    labelTop_ -= kStepTwips;
    // Once the bottom edge has passed the top, start again from the bottom.
    if (labelTop_ <= -pixelsToTwips(Label1->height()))
        labelTop_ = pixelsToTwips(height());
    moveLabel();
}

void ScrollingCredits::UserControl_Initialize()
{
    placeText();
    loadPicture(false);
    setForeColour(Label1, shared().TextColour);
}

void ScrollingCredits::UserControl_ReadProperties(const PropertyBag& PropBag)
{
    // Kept for the next Show, which applies them.
    SharedValues& v = shared();
    // These values replace the shared ones for every instance, and no site is told.
    v.Text = PropBag.ReadProperty(QStringLiteral("Text"), kDefaultText).toString();
    v.Picture = PropBag.ReadProperty(QStringLiteral("Picture"), QString()).toString();
    v.TextColour = PropBag.ReadProperty(QStringLiteral("TextColour"), kDefaultColour).toInt();
}

void ScrollingCredits::UserControl_WriteProperties(PropertyBag& PropBag)
{
    const SharedValues& v = shared();
    // The defaults must be the ones UserControl_ReadProperties uses, since a value absent from the
    // bag is read back as its default.
    PropBag.WriteProperty(QStringLiteral("Text"), v.Text, kDefaultText);
    PropBag.WriteProperty(QStringLiteral("Picture"), v.Picture, QString());
    PropBag.WriteProperty(QStringLiteral("TextColour"), v.TextColour, kDefaultColour);
}

void ScrollingCredits::UserControl_Resize()
{
    Image1->setGeometry(0, 0, width(), height());
    // A resize during a run sends the text back to the bottom edge, and the timer keeps going from
    // there.
    placeText();
}

void ScrollingCredits::UserControl_Show()
{
    loadPicture(false);
    setForeColour(Label1, shared().TextColour);
}

void ScrollingCredits::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void ScrollingCredits::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // needs no fresh load of the picture file.
    if (!event->spontaneous())
        UserControl_Show();
}

void ScrollingCredits::loadPicture(bool reportFailure)
{
    const QString path = shared().Picture;
    QPixmap picture;
    // An empty path counts as success: the null pixmap takes the old picture away.
    if (path.isEmpty() || picture.load(path)) {
        Image1->setPixmap(picture);
        return;
    }
    // Only setPicture asks for the message; creating or showing the control with a bad path just
    // leaves the picture blank.
    if (reportFailure) {
        MessageRequest box;
        box.text = QStringLiteral("Invalid Picture!");
        box.title = QStringLiteral("Scrolling Credits");
        box.icon = Icon::Exclamation;
        QtPrompts().message(box);
    }
    Image1->clear();
}

}  // namespace kestrine
