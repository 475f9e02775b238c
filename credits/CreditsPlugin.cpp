/*
 * Makes a ScrollingCredits for the one class name it knows and answers any other name with null.
 */
#include "credits/CreditsPlugin.h"

#include "credits/CreditsInterface.h"
#include "credits/ScrollingCredits.h"

namespace kestrine {

EmbeddedControl* CreditsPlugin::createControl(const QString& className, ControlSite& site, QWidget* parent)
{
    if (className != credits::kClassName)
        return nullptr;
    return new ScrollingCredits(site, parent);
}

}  // namespace kestrine
