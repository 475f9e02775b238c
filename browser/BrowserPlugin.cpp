/*
 * Makes each browser window without a parent; closing it deletes it.
 */
#include "browser/BrowserPlugin.h"

#include "browser/frmBrowser.h"

namespace kestrine {

BrowserWindow* BrowserPlugin::createBrowser(const BrowserPages& pages)
{
    return new frmBrowser(pages);
}

}  // namespace kestrine
