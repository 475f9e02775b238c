#include "platform/widgets/StatusPanels.h"

#include "platform/Errors.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include "platform/TextConvert.h"

#include <initializer_list>

namespace kestrine {

namespace {
// One wake a minute, or a second when the user's time format shows seconds, each aimed just
// past the boundary so that the new text is already due.
constexpr int kTickSlackMs = 50;

int msecsToNextTick(const QTime& now, bool everySecond)
{
    const int toNextSecond = 1000 - now.msec();
    return (everySecond ? toNextSecond : (59 - now.second()) * 1000 + toNextSecond) + kTickSlackMs;
}

// A sunken panel that, when narrower than its text, shows as much as fits with an ellipsis
// in place of the rest; its text (and so its accessible name) stays whole.
class Panel : public QLabel {
public:
    Panel(Qt::TextElideMode elide, QWidget* parent) : QLabel(parent), elide_(elide) { }

    QString shownText() const { return fontMetrics().elidedText(text(), elide_, contentsRect().width()); }
    // The layout may narrow it down to its set minimum width.
    QSize minimumSizeHint() const override { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                              palette(), isEnabled(), shownText(), foregroundRole());
    }

private:
    Qt::TextElideMode elide_;
};

int widestText(const QFontMetrics& fm, std::initializer_list<QString> texts)
{
    int widest = 0;
    for (const QString& t : texts)
        widest = qMax(widest, fm.horizontalAdvance(t));
    return widest;
}
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    // The window keeps its designed sizes; the grip's width is better spent on panel 1.
    setSizeGripEnabled(false);

    const QFontMetrics fm(font());
    const int pad = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    const QLocale locale;
    const auto date = [&](int m, int d) { return toDisplayDate(QDate(2000, m, d)); };
    const auto time = [&](int h) { return locale.toString(QTime(h, 58, 58), QLocale::ShortFormat); };
    m_clockShowsSeconds = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('s'));

    // Panel 1 holds its longest texts, a search for a word of ten letters and a count of six
    // digits, and takes the spare width. Panel 3 gives way first, down to the end of its text
    // (the password length). The others hold their longest text.
    const int chrome = 2 + 8;  // the sunken frame and the margins below
    const int minWidth[kPanelCount] = {
        qMax(fm.horizontalAdvance(QStringLiteral("Finding Sites that = ")) + 10 * fm.averageCharWidth(),
             fm.horizontalAdvance(QStringLiteral("Number of records:  000000")))
            + chrome,
        widestText(fm, {QStringLiteral("OFF"), QStringLiteral("ON")}) + pad,
        fm.horizontalAdvance(QStringLiteral("\u2026ers x 12  ")) + chrome,
        widestText(fm, {date(12, 28), date(9, 30), date(5, 31)}) + pad,
        widestText(fm, {time(12), time(23), time(8)}) + pad,
    };

    for (int i = 0; i < kPanelCount; ++i) {
        QLabel* label = i == 0   ? new Panel(Qt::ElideRight, this)
                        : i == 2 ? new Panel(Qt::ElideLeft, this)
                                 : new QLabel(this);
        label->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(minWidth[i]);
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(4, 1, 4, 1);
        label->setMinimumHeight(fm.height() + 4);
        if (i == 0)
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        else
            label->setAlignment(Qt::AlignCenter);
        // Permanent, so that a passing showMessage() never covers the panels.
        addPermanentWidget(label, i == 0 ? 1 : 0);
        m_panels[i] = label;
    }
    // The name a screen reader reads is the panel's text: the date or the time itself.
    m_panels[kDatePanel - 1]->setAccessibleDescription(tr("Date"));
    m_panels[kTimePanel - 1]->setAccessibleDescription(tr("Time"));

    m_clock = new QTimer(this);
    m_clock->setSingleShot(true);
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &StatusPanels::refreshClock);
    refreshClock();
}

QLabel* StatusPanels::panel(int panel) const
{
    if (!hasPanel(panel))
        throw itemNotFound(QStringLiteral("StatusPanels"),
                           QStringLiteral("the status bar has no panel %1").arg(panel));
    return m_panels[panel - 1];
}

void StatusPanels::setPanelText(int panel, const QString& text)
{
    if (!hasPanel(panel) || panel == kDatePanel || panel == kTimePanel)
        return;
    QLabel* label = this->panel(panel);
    if (m_underNotice[panel - 1])
        m_underNotice[panel - 1]->text = text;
    else
        label->setText(text);
}

QString StatusPanels::shownText(int panel) const
{
    if (!hasPanel(panel))
        return {};
    const QLabel* label = this->panel(panel);
    if (const auto* eliding = dynamic_cast<const Panel*>(label))
        return eliding->shownText();
    return label->text();
}

void StatusPanels::showNotice(int panel, const QString& text, const QString& sentence)
{
    if (!hasPanel(panel) || panel == kDatePanel || panel == kTimePanel)
        return;
    QLabel* label = this->panel(panel);
    if (!m_underNotice[panel - 1])
        m_underNotice[panel - 1] = Covered {label->text(), label->toolTip()};
    label->setText(text);
    label->setToolTip(sentence);
    // The name is what a screen reader says, and its change is announced.
    label->setAccessibleName(sentence);
}

void StatusPanels::endNotice(int panel)
{
    if (!hasPanel(panel) || !m_underNotice[panel - 1])
        return;
    QLabel* label = this->panel(panel);
    label->setAccessibleName(QString());  // the text is the name again
    label->setText(m_underNotice[panel - 1]->text);
    label->setToolTip(m_underNotice[panel - 1]->toolTip);
    m_underNotice[panel - 1].reset();
}

QString StatusPanels::panelText(int panel) const
{
    return hasPanel(panel) ? this->panel(panel)->text() : QString();
}

void StatusPanels::setPanelToolTip(int panel, const QString& toolTip)
{
    if (!hasPanel(panel))
        return;
    QLabel* label = this->panel(panel);
    if (m_underNotice[panel - 1])
        m_underNotice[panel - 1]->toolTip = toolTip;
    else
        label->setToolTip(toolTip);
}

QString StatusPanels::panelToolTip(int panel) const
{
    return hasPanel(panel) ? this->panel(panel)->toolTip() : QString();
}

void StatusPanels::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    m_panels[kDatePanel - 1]->setText(toDisplayDate(now.date()));
    m_panels[kTimePanel - 1]->setText(locale.toString(now.time(), QLocale::ShortFormat));
    m_clock->start(msecsToNextTick(now.time(), m_clockShowsSeconds));
}

}  // namespace kestrine
