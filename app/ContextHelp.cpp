#include "app/ContextHelp.h"

#include <QWidget>

#include "app/ContextHelpTexts.h"
#include "app/frmWhatsThis.h"
#include "platform/WindowStacking.h"

namespace kestrine {

ContextHelp::ContextHelp(QWidget* mainWindow) : mainWindow_(mainWindow) { }

void ContextHelp::request(QWidget* control)
{
    if (!control)
        return;
    QWidget* window = control->window();
    const auto entry = contextHelpFor(window->objectName(), control->objectName());
    if (!entry)
        return;
    SetTopmost(window, HWND_NOTOPMOST);
    frmWhatsThis popup(mainWindow_, window);
    popup.Form_Load();
    popup.setCaption(entry->title);
    popup.setText(entry->text);
    popup.exec();
}

}  // namespace kestrine
