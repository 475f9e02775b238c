#pragma once
// The main window's pictures: the toolbar's image list, keyed like the buttons, and the
// buttons themselves in their designed order and tool tips.
#include <QIcon>
#include <QList>
#include <QMap>
#include <QString>

namespace kestrine {

// Registers the picture resource. The form's own pictures (window icon, cmdBOF, cmdEOF and
// the triangle buttons) come from it too. Linking this file registers it at start-up; the
// call is for code that needs the pictures before then, or without this file. Safe to repeat.
void initIconResources();

struct ToolbarButtonInfo {
    QString key;
    QString toolTip;  // empty for the spacers
};

// The 24 toolbar positions, left to right, with the tool tips of the design. The pictures
// come from toolbarImageList().
QList<ToolbarButtonInfo> toolbarButtons();

// One image under every toolbar key, the spacers' keys included (transparent).
QMap<QString, QIcon> toolbarImageList();

// The program's own icon.
QIcon windowIcon();

}  // namespace kestrine
