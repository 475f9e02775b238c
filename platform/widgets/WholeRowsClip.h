#pragma once
// Keeps a scroll area that is too short for its page from showing a control in part: its
// height stops at the lowest edge that no shown control crosses, and the page stays at its top.
// The area must be the only content of its parent (the main window's record page is).
#include <QObject>

class QScrollArea;

namespace kestrine {

class WholeRowsClip : public QObject {
    Q_OBJECT
public:
    explicit WholeRowsClip(QScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void apply();

    QScrollArea* area_;
    bool scheduled_ = false;
};

}  // namespace kestrine
