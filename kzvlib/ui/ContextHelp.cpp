/*
 * Turns help events from a page's controls into popups looked up by control number; events without
 * a control or from the page itself are skipped and travel on.
 */
#include "kzvlib/ui/ContextHelp.h"

#include "kzvlib/KZVHelp.h"
#include "platform/ui/ControlLookup.h"

#include <wx/cshelp.h>
#include <wx/window.h>

namespace KZVLib {

void BindContextHelp(wxWindow* page)
{
    page->Bind(wxEVT_HELP, [page](wxHelpEvent& e) {
        auto* control = dynamic_cast<wxWindow*>(e.GetEventObject());
        if (!control || control == page) {
            e.Skip();
            return;
        }
        AppWinHelp(static_cast<uint32_t>(ui::ControlId(control)), HELP_CONTEXTPOPUP);
    });
}

} // namespace KZVLib
