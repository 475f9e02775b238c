#include "browser/BrowserPlugin.h"

#include "browser/frmBrowser.h"

namespace kestrine {

BrowserWindow* BrowserPlugin::createBrowser(const BrowserPages& pages, BrowserHost& host)
{
    return new frmBrowser(pages, host);
}

}  // namespace kestrine
