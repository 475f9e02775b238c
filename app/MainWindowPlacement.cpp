#include "app/MainWindowPlacement.h"

#include <QWidget>

#include "app/CRegSettings.h"
#include "platform/TextConvert.h"
#include "platform/Twips.h"

namespace kestrine {

void placeAtLoad(QWidget* window, const CRegSettings& settings)
{
    setWindowWidth(window, kMainWidth);
    setWindowHeight(window, kMainHeight);
    const double centredLeft = (screenWidthTwips() - windowWidth(window)) / 2;
    const double centredTop = (screenHeightTwips() - windowHeight(window)) / 2;

    if (settings.GetSetting(kSettings, QStringLiteral("MainLeft")).isEmpty()) {
        setWindowLeft(window, centredLeft);
        setWindowTop(window, centredTop);
        return;
    }
    const auto apply = [&](const char* key, double fallback, void (*set)(QWidget*, double)) {
        const QString text = settings.GetSetting(kSettings, QString::fromLatin1(key), numberText(fallback));
        if (const auto value = textToNumber(text))
            set(window, *value);
    };
    apply("MainLeft", centredLeft, setWindowLeft);
    apply("MainTop", centredTop, setWindowTop);
    apply("MainWidth", kMainWidth, setWindowWidth);
    apply("MainHeight", kMainHeight, setWindowHeight);
}

void savePlacement(const QWidget* window, const CRegSettings& settings)
{
    settings.SaveSetting(kSettings, QStringLiteral("MainLeft"), numberText(windowLeft(window)));
    settings.SaveSetting(kSettings, QStringLiteral("MainTop"), numberText(windowTop(window)));
    settings.SaveSetting(kSettings, QStringLiteral("MainWidth"), numberText(windowWidth(window)));
    settings.SaveSetting(kSettings, QStringLiteral("MainHeight"), numberText(windowHeight(window)));
}

}  // namespace kestrine
