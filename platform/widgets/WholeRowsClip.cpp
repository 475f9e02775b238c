#include "platform/widgets/WholeRowsClip.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace kestrine {

WholeRowsClip::WholeRowsClip(QScrollArea* area) : QObject(area), area_(area)
{
    area->parentWidget()->installEventFilter(this);
    area->widget()->installEventFilter(this);
    // Scrolling would cut the top row instead: the page stays where it starts.
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [area](int value) {
        if (value != 0)
            area->verticalScrollBar()->setValue(0);
    });
    schedule();
}

bool WholeRowsClip::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest: schedule(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

// After the layouts have settled: the page then has its final height and its controls their
// places.
void WholeRowsClip::schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        apply();
    });
}

namespace {

// Setting an alignment always asks the layout for another pass, whose request would bring us back
// here: only a change is set, so that a settled window stays idle.
void alignIn(QLayout* holder, QWidget* area, Qt::Alignment alignment)
{
    const int at = holder->indexOf(area);
    if (at >= 0 && holder->itemAt(at)->alignment() == alignment)
        return;
    holder->setAlignment(area, alignment);
}

}  // namespace

void WholeRowsClip::apply()
{
    const QWidget* page = area_->widget();
    const int room = area_->parentWidget()->contentsRect().height();
    QLayout* holder = area_->parentWidget()->layout();
    if (!page || !holder)
        return;
    if (page->height() <= room) {
        area_->setMaximumHeight(QWIDGETSIZE_MAX);
        alignIn(holder, area_, {});
        keepOutOfReach({});
        return;
    }
    QList<QWidget*> children;
    QList<QRect> shown;
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden()) {
            children.append(child);
            shown.append(child->geometry());
        }
    const auto crossed = [&](int y) {
        return std::any_of(shown.cbegin(), shown.cend(),
                           [y](const QRect& r) { return r.top() < y && y <= r.bottom(); });
    };
    int cut = 0;
    for (const QRect& r : shown) {
        const int y = r.bottom() + 1;
        if (y > cut && y <= room && !crossed(y))
            cut = y;
    }
    area_->setMaximumHeight(cut);
    // At the top where it was, not centred in the room it leaves.
    alignIn(holder, area_, Qt::AlignTop);
    QList<QWidget*> below;
    for (QWidget* child : children)
        if (child->geometry().bottom() >= cut)
            below.append(child);
    keepOutOfReach(below);
}

// A control below the cut is out of sight: Tab passes it by, and the focus leaves it.
void WholeRowsClip::keepOutOfReach(const QList<QWidget*>& unseen)
{
    QSet<QWidget*> out;
    for (QWidget* top : unseen) {
        out.insert(top);
        for (QWidget* inner : top->findChildren<QWidget*>())
            out.insert(inner);
    }
    for (auto it = taken_.begin(); it != taken_.end();) {
        if (it->widget && !out.contains(it->widget)) {
            it->widget->setFocusPolicy(it->policy);
            it = taken_.erase(it);
        } else if (!it->widget) {
            it = taken_.erase(it);
        } else {
            ++it;
        }
    }
    QWidget* focus = area_->window()->focusWidget();
    const bool focusLost = focus && out.contains(focus);
    for (QWidget* w : std::as_const(out)) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        taken_.append({w, w->focusPolicy()});
        w->setFocusPolicy(Qt::NoFocus);
    }
    if (!focusLost)
        return;
    // On to the next control that Tab would reach.
    for (QWidget* next = focus->nextInFocusChain(); next && next != focus; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()
            && next->window() == focus->window()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    focus->clearFocus();
}

}  // namespace kestrine
