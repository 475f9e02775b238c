#pragma once
// Check-mark menu items whose handlers decide the mark themselves.
#include <QAction>
#include <QObject>

namespace kestrine {

// Qt flips a checkable item before `triggered`; this puts the mark back first, so the handler
// sees the item as the user saw it when choosing it.
template <typename Handler>
void onCheckItem(QAction* item, QObject* context, Handler handler)
{
    QObject::connect(item, &QAction::triggered, context, [item, handler](bool checked) {
        item->setChecked(!checked);
        handler();
    });
}

}  // namespace kestrine
