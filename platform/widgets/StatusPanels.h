#pragma once
// The main window's status bar: five sunken panels, left to right
//   1 mode and record count (takes the spare width), 2 auto-password on/off (narrow),
//   3 auto-password type and length (the widest; grows with its text), 4 today's date,
//   5 the time.
// Panels 4 and 5 keep themselves current; their text cannot be set from outside.
#include <QStatusBar>
#include <QString>

class QLabel;
class QTimer;

namespace kestrine {

class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 5;
    static constexpr int kDatePanel = 4;
    static constexpr int kTimePanel = 5;

    explicit StatusPanels(QWidget* parent = nullptr);

    // Panels are numbered from 1; other numbers are ignored or give the empty text.
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    void setPanelToolTip(int panel, const QString& toolTip);
    QString panelToolTip(int panel) const;

    QLabel* panel(int panel) const;

    // Rewrites the date and time panels now and re-aims the timer at the next change of the
    // shown time: the next minute, or the next second when the time shows seconds.
    void refreshClock();

private:
    QLabel* m_panels[kPanelCount] = {};
    QTimer* m_clock = nullptr;
    bool m_clockShowsSeconds = false;
};

}  // namespace kestrine
