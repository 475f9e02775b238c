#include "platform/widgets/StatusPanels.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <initializer_list>

namespace kestrine {

namespace {
// One wake a minute, or a second when the user's time format shows seconds, each aimed just
// past the boundary so that the new text is already due.
constexpr int kTickSlackMs = 50;

int msecsToNextTick(const QTime& now, bool everySecond) {
    const int toNextSecond = 1000 - now.msec();
    return (everySecond ? toNextSecond : (59 - now.second()) * 1000 + toNextSecond) + kTickSlackMs;
}

int widestText(const QFontMetrics& fm, std::initializer_list<QString> texts) {
    int widest = 0;
    for (const QString& t : texts)
        widest = qMax(widest, fm.horizontalAdvance(t));
    return widest;
}
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    // The window keeps its designed sizes; the grip's width is better spent on panel 1.
    setSizeGripEnabled(false);

    const QFontMetrics fm(font());
    const int pad = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    const QLocale locale;
    const auto date = [&](int m, int d) { return locale.toString(QDate(2000, m, d), QLocale::ShortFormat); };
    const auto time = [&](int h) { return locale.toString(QTime(h, 58, 58), QLocale::ShortFormat); };
    m_clockShowsSeconds = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1Char('s'));

    // Panel 1 takes the spare width, yielding it to panel 3, which is as wide as its text so
    // that the password length at its end always shows. The others hold their longest text.
    const int minWidth[kPanelCount] = {
        4 * pad,
        widestText(fm, {QStringLiteral("OFF"), QStringLiteral("ON")}) + pad,
        0,
        widestText(fm, {date(12, 28), date(9, 30), date(5, 31)}) + pad,
        widestText(fm, {time(12), time(23), time(8)}) + pad,
    };

    for (int i = 0; i < kPanelCount; ++i) {
        auto* label = new QLabel(this);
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
    m_panels[kDatePanel - 1]->setAccessibleName(tr("Date"));
    m_panels[kTimePanel - 1]->setAccessibleName(tr("Time"));

    m_clock = new QTimer(this);
    m_clock->setSingleShot(true);
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &StatusPanels::refreshClock);
    refreshClock();
}

QLabel* StatusPanels::panel(int panel) const {
    return panel >= 1 && panel <= kPanelCount ? m_panels[panel - 1] : nullptr;
}

void StatusPanels::setPanelText(int panel, const QString& text) {
    if (panel == kDatePanel || panel == kTimePanel)
        return;
    if (QLabel* label = this->panel(panel))
        label->setText(text);
}

QString StatusPanels::panelText(int panel) const {
    const QLabel* label = this->panel(panel);
    return label ? label->text() : QString();
}

void StatusPanels::setPanelToolTip(int panel, const QString& toolTip) {
    if (QLabel* label = this->panel(panel))
        label->setToolTip(toolTip);
}

QString StatusPanels::panelToolTip(int panel) const {
    const QLabel* label = this->panel(panel);
    return label ? label->toolTip() : QString();
}

void StatusPanels::refreshClock() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    m_panels[kDatePanel - 1]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_panels[kTimePanel - 1]->setText(locale.toString(now.time(), QLocale::ShortFormat));
    m_clock->start(msecsToNextTick(now.time(), m_clockShowsSeconds));
}

}  // namespace kestrine
