/*
 * Builds the icon map from the button list itself, so a button's key also names its picture.
 */
#include "browser/BrowserImages.h"

#include "platform/SvgIcon.h"

// The pictures live in a static library; the reference keeps the linker from dropping them.
static void registerPictures()
{
    // The macro declares an external function, so it must stay outside any namespace or linking
    // fails.
    Q_INIT_RESOURCE(browser);
}

namespace kestrine {

QList<KeyedToolbar::Button> browserToolbarButtons()
{
    return {
        {QStringLiteral("Back"), QStringLiteral("Back"), {}},
        {QStringLiteral("Forward"), QStringLiteral("Forward"), {}},
        {QStringLiteral("Stop"), QStringLiteral("Stop"), {}},
        {QStringLiteral("Refresh"), QStringLiteral("Refresh"), {}},
        {QStringLiteral("Home"), QStringLiteral("Home"), {}},
        {QStringLiteral("Search"), QStringLiteral("Search the Internet"), {}},
    };
}

QMap<QString, QIcon> imlIcons()
{
    // Comes first because the paths below resolve only once the resources are registered.
    registerPictures();
    QMap<QString, QIcon> images;
    // Key "Back" gives :/browser/icons/Back.svg, so renaming a key means renaming its picture too.
    for (const KeyedToolbar::Button& b : browserToolbarButtons())
        images.insert(b.key, svgIcon(QStringLiteral(":/browser/icons/%1.svg").arg(b.key)));
    return images;
}

}  // namespace kestrine
