/*
 * Places the main window at start-up and produces the values that restore it next time. Stored
 * positions and sizes are in twips, while the screen checks work in pixels. Loading and saving
 * both pass the frame through onScreenPosition, so a position on a screen that has since gone is
 * pulled back into view.
 */
#include "app/MainWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "shell/CRegSettings.h"
#include "platform/TextConvert.h"
#include "platform/Twips.h"

namespace kestrine {

namespace {

constexpr int kGrabWidth = 100;  // pixels of the title bar that must stay on a screen

// A placement value as stored; values beyond the 16-bit range are not taken.
std::optional<double> placementValue(const QString& text)
{
    const auto value = textToNumber(text);
    // The range test is negated as a whole so that a NaN, which fails every comparison, is refused
    // as well.
    if (!value
        || !(*value >= std::numeric_limits<qint16>::min() && *value <= std::numeric_limits<qint16>::max()))
        return std::nullopt;
    return value;
}

// The distance between two rectangles; 0 when they meet.
qint64 gap(const QRect& a, const QRect& b)
{
    const qint64 dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const qint64 dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    // This is the square of the distance, enough for finding the nearest screen. The sides are
    // 64-bit because the square of 50000 already exceeds an int.
    return dx * dx + dy * dy;
}

int titleBarHeight(const QWidget* window)
{
    const int frameTop = window->geometry().top() - window->frameGeometry().top();
    return std::max(frameTop, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
}

QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

// The frame as it stands, or as it will once shown: before that the frame is not known and its
// title bar is reckoned above the window's own top.
QRect frameOf(const QWidget* window, int titleBar)
{
    QRect frame = window->frameGeometry();
    if (frame == window->geometry())
        frame.setHeight(frame.height() + titleBar);
    frame.moveTopLeft(window->pos());
    return frame;
}

}  // namespace

// Keeps the position if enough of the frame's width and height shows on one screen, otherwise
// moves it into the nearest. On a screen of 1920 by 1040 at 0,0, a frame of 800 by 600 at 1900,100
// shows only 20 pixels of width and moves to 1120,100.
QPoint onScreenPosition(const QRect& frame, const QList<QRect>& screens, int titleBarHeight)
{
    const QRect* nearest = nullptr;
    for (const QRect& screen : screens) {
        const QRect shown = frame & screen;
        if (shown.width() >= std::min(kGrabWidth, frame.width())
            && shown.height() >= std::min(titleBarHeight, frame.height()))
            return frame.topLeft();
        if (!nearest || gap(frame, screen) < gap(frame, *nearest))
            nearest = &screen;
    }
    if (!nearest)
        return frame.topLeft();
    const auto clamp = [](int at, int size, int start, int length) {
        // The start is applied last, so a frame larger than the screen keeps its top left corner
        // visible.
        return std::max(start, std::min(at, start + length - size));
    };
    return {clamp(frame.left(), frame.width(), nearest->left(), nearest->width()),
            clamp(frame.top(), frame.height(), nearest->top(), nearest->height())};
}

void placeAtLoad(QWidget* window, const CRegSettings& settings)
{
    setWindowWidth(window, kMainWidth);
    setWindowHeight(window, kMainHeight);
    const double centredLeft = (screenWidthTwips() - windowWidth(window)) / 2;
    const double centredTop = (screenHeightTwips() - windowHeight(window)) / 2;
    setWindowLeft(window, centredLeft);
    setWindowTop(window, centredTop);

    // Without a stored MainLeft the centred default stands and the other three values are not
    // read.
    if (settings.GetSetting(kSettings, QStringLiteral("MainLeft")).isEmpty())
        return;
    const auto apply = [&](const char* key, double fallback, void (*set)(QWidget*, double)) {
        const QString text = settings.GetSetting(kSettings, QString::fromLatin1(key), numberText(fallback));
        // A value that is unreadable or out of range, such as 40000, leaves the default set above.
        if (const auto value = placementValue(text))
            set(window, *value);
    };
    apply("MainLeft", centredLeft, setWindowLeft);
    apply("MainTop", centredTop, setWindowTop);
    apply("MainWidth", kMainWidth, setWindowWidth);
    apply("MainHeight", kMainHeight, setWindowHeight);
    // Comes after the stored size is applied, since the check depends on it.
    const int titleBar = titleBarHeight(window);
    window->move(onScreenPosition(frameOf(window, titleBar), screenAreas(), titleBar));
}

QList<std::pair<QString, QString>> placementSettings(const QWidget* window)
{
    const int titleBar = titleBarHeight(window);
    const QPoint at = onScreenPosition(frameOf(window, titleBar), screenAreas(), titleBar);
    return {
        {QStringLiteral("MainLeft"), numberText(pixelsToTwips(at.x()))},
        {QStringLiteral("MainTop"), numberText(pixelsToTwips(at.y()))},
        {QStringLiteral("MainWidth"), numberText(windowWidth(window))},
        {QStringLiteral("MainHeight"), numberText(windowHeight(window))},
    };
}

}  // namespace kestrine
