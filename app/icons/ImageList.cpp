/*
 * Builds the toolbar's button list, its icons and the window icon from SVG pictures in a
 * compiled-in resource. Both functions that return pictures register that resource first, so
 * callers need no set-up order. The image list is made by walking the button list, which keeps the
 * two on the same keys.
 */
#include "app/icons/ImageList.h"

#include <QPixmap>

#include "platform/SvgIcon.h"

// The resource lives in a static library; without this reference the linker would drop it.
static void registerIcons()
{
    // The macro declares a function at global scope, so it must be expanded outside a namespace;
    // hence this helper stands before kestrine opens.
    Q_INIT_RESOURCE(icons);
}

namespace kestrine {

void initIconResources()
{
    registerIcons();
}

QList<ToolbarButtonInfo> toolbarButtons()
{
    // Keys must stay unique and, for real buttons, match the picture's file name: "save" loads
    // :/icons/save.svg. The prefix "sep" marks a spacer, so no real button's key may begin with
    // it.
    return {
        {QStringLiteral("close"), QStringLiteral("Exit Program")},
        {QStringLiteral("sep1"), {}},
        {QStringLiteral("adduser"), QStringLiteral("Add Users")},
        {QStringLiteral("sep2"), {}},
        {QStringLiteral("newrecord"), QStringLiteral("Add New Record")},
        {QStringLiteral("editrecord"), QStringLiteral("Edit Current Record")},
        {QStringLiteral("sep3a"), {}},
        {QStringLiteral("sep4a"), {}},
        {QStringLiteral("deleterecord"), QStringLiteral("Delete Current Record")},
        {QStringLiteral("sep4"), {}},
        {QStringLiteral("cancel"), QStringLiteral("Cancel the Change")},
        {QStringLiteral("save"), QStringLiteral("Save Database Changes")},
        {QStringLiteral("sep3"), {}},
        {QStringLiteral("help"), QStringLiteral("Open Help")},
        {QStringLiteral("sep5"), {}},
        {QStringLiteral("sep6"), {}},
        {QStringLiteral("Min"), QStringLiteral("Reduce Window")},
        {QStringLiteral("Max"), QStringLiteral("Normal Size Window")},
        {QStringLiteral("sep7"), {}},
        {QStringLiteral("sep8"), {}},
        {QStringLiteral("BOF"), QStringLiteral("Beginning of Records")},
        {QStringLiteral("Previous"), QStringLiteral("Previous Record")},
        {QStringLiteral("Next"), QStringLiteral("Next Record")},
        {QStringLiteral("EOF"), QStringLiteral("Last Record")},
    };
}

QMap<QString, QIcon> toolbarImageList()
{
    initIconResources();
    // A spacer's image shows nothing: one transparent picture serves them all, with no file to
    // read and draw for each.
    QPixmap blank(16, 16);
    // A new pixmap's contents are undefined until filled.
    blank.fill(Qt::transparent);
    const QIcon spacer(blank);
    QMap<QString, QIcon> images;
    for (const ToolbarButtonInfo& b : toolbarButtons())
        images.insert(b.key, b.key.startsWith(QLatin1String("sep")) ? spacer
                                                                   : svgIcon(QStringLiteral(":/icons/%1.svg").arg(b.key)));
    return images;
}

QIcon windowIcon()
{
    initIconResources();
    return svgIcon(QStringLiteral(":/icons/kestrine.svg"));
}

}  // namespace kestrine
