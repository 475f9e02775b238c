/*
 * Turns the page settings into plain addresses, each with its built-in page as the default. The
 * full set is a copy, so a setting changed later reaches only the windows made after it.
 */
#include "browser/BrowserPages.h"

#include "shell/CRegSettings.h"

namespace kestrine {

QString pageAddress(const CRegSettings& settings, const BrowserPageSetting& page)
{
    return settings.GetSetting(kSettings, page.key, page.builtIn);
}

BrowserPages readBrowserPages(const CRegSettings& settings, const QString& productName)
{
    BrowserPages pages;
    pages.productName = productName;
    pages.makerPage = pageAddress(settings, kMakerPage);
    pages.productPage = pageAddress(settings, kProductPage);
    pages.faqPage = pageAddress(settings, kFaqPage);
    pages.homePage = pageAddress(settings, kHomePage);
    pages.searchPage = pageAddress(settings, kSearchPage);
    return pages;
}

}  // namespace kestrine
