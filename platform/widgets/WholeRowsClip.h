#pragma once
// Keeps a scroll area that is too short for its page from showing a control in part: its
// height stops at the lowest edge that no shown control crosses, and the page stays at its top.
// The controls it cuts off take no focus while they are out of sight.
// The area must be the only content of its parent (the main window's record page is).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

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
    void keepOutOfReach(const QList<QWidget*>& unseen);

    // The controls out of sight, with the focus policy each gets back once shown again.
    struct Taken {
        QPointer<QWidget> widget;
        Qt::FocusPolicy policy;
    };
    QList<Taken> taken_;
    QScrollArea* area_;
    bool scheduled_ = false;
};

}  // namespace kestrine
