/*
 * Shows a control's explanation in a modal popup, looked up by the object names of its window and
 * the control. The lookup comes before the stacking call, so a control without an entry changes
 * nothing.
 */
#include "app/ContextHelp.h"

#include <QWidget>

#include "app/ContextHelpTexts.h"
#include "app/frmWhatsThis.h"
#include "platform/MainWindowStacking.h"

namespace kestrine {

ContextHelp::ContextHelp(MainWindowStacking& stacking) : stacking_(stacking) { }

void ContextHelp::request(QWidget* control)
{
    if (!control)
        return;
    QWidget* window = control->window();
    const auto entry = contextHelpFor(window->objectName(), control->objectName());
    if (!entry)
        return;
    stacking_.explanationAsked(window);
    frmWhatsThis popup(stacking_, window);
    popup.Form_Load();
    popup.setCaption(entry->title);
    popup.setText(entry->text);
    popup.exec();
}

}  // namespace kestrine
