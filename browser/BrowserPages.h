#pragma once
// The browser's page addresses. Each is a setting in section "Settings" so that a packager can
// point it at a real site; while the maker has none, the defaults are pages built into the
// browser (served under the "kestrine:" scheme, no network needed).
#include <QString>

#include "browser/BrowserInterface.h"

namespace kestrine {

class CRegSettings;

struct BrowserPageSetting {
    QString key;
    QString builtIn;
};

inline const BrowserPageSetting kMakerPage {QStringLiteral("MakerWebPage"),
                                            QStringLiteral("kestrine:pellucor")};
inline const BrowserPageSetting kProductPage {QStringLiteral("ProductWebPage"),
                                              QStringLiteral("kestrine:kestrine")};
inline const BrowserPageSetting kFaqPage {QStringLiteral("FaqWebPage"), QStringLiteral("kestrine:faq")};
inline const BrowserPageSetting kHomePage {QStringLiteral("BrowserHomePage"),
                                           QStringLiteral("kestrine:kestrine")};
inline const BrowserPageSetting kSearchPage {QStringLiteral("BrowserSearchPage"),
                                             QStringLiteral("kestrine:search")};

// The stored address, or the built-in one when the setting is missing or empty.
QString pageAddress(const CRegSettings& settings, const BrowserPageSetting& page);
BrowserPages readBrowserPages(const CRegSettings& settings, const QString& productName);

}  // namespace kestrine
