#pragma once
// The browser toolbar's buttons in their order, and its image list keyed like them.
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>

#include "platform/widgets/KeyedToolbar.h"

namespace kestrine {

// Back, Forward, Stop, Refresh, Home, Search: keys and tool tips, pictures from imlIcons().
QList<KeyedToolbar::Button> browserToolbarButtons();
QMap<QString, QIcon> imlIcons();

}  // namespace kestrine
