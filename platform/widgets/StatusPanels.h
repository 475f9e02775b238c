#pragma once
// The main window's status bar: five sunken panels, left to right
//   1 mode and record count (room for its longest texts, and the spare width),
//   2 auto-password on/off (narrow), 3 auto-password type and length (as wide as its text when
//   there is room; the first to give way, showing the end of its text), 4 today's date
//   (mm/dd/yyyy), 5 the time.
// Panels 4 and 5 keep themselves current; their text cannot be set from outside. A panel's
// accessible name is its whole text, even where the panel shows only a part.
#include <QStatusBar>
#include <QString>
#include <optional>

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
    QString panelText(int panel) const;  // what the panel shows, a notice while one is up
    // What the panel shows of its text in the width it has.
    QString shownText(int panel) const;
    void setPanelToolTip(int panel, const QString& toolTip);
    QString panelToolTip(int panel) const;

    // The panel's label; another number raises "Item not found in this collection" (3265).
    QLabel* panel(int panel) const;

    // A passing notice over a panel (the clipboard's countdown): a short text, and a sentence
    // for its tool tip and for screen readers. Texts set for the panel while it shows are kept,
    // and the newest comes back, with the panel's own tip, when the notice ends. Not for
    // panels 4 and 5.
    void showNotice(int panel, const QString& text, const QString& sentence);
    void endNotice(int panel);

    // Rewrites the date and time panels now and re-aims the timer at the next change of the
    // shown time: the next minute, or the next second when the time shows seconds.
    void refreshClock();

private:
    static bool hasPanel(int panel) { return panel >= 1 && panel <= kPanelCount; }

    QLabel* m_panels[kPanelCount] = {};
    struct Covered {
        QString text;
        QString toolTip;
    };
    std::optional<Covered> m_underNotice[kPanelCount];  // the panel's own during a notice
    QTimer* m_clock = nullptr;
    bool m_clockShowsSeconds = false;
};

}  // namespace kestrine
