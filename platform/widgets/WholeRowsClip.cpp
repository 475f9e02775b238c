#include "platform/widgets/WholeRowsClip.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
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
        return;
    }
    QList<QRect> shown;
    for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            shown.append(child->geometry());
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
}

}  // namespace kestrine
