#include "about/Splash.h"

#include "about/frmAbout.h"
#include "platform/Hourglass.h"
#include "platform/Pause.h"
#include "platform/Registry.h"
#include "platform/Twips.h"

namespace kestrine {

void showSplash(AppState& state, qint16 seconds)
{
    Hourglass hourglass;
    frmAbout splash(state, systemRegistry());
    splash.Form_Load();
    setWindowWidth(&splash, 5775);
    splash.hideButtons();
    splash.show();
    Pause(seconds);
    splash.close();
}

}  // namespace kestrine
