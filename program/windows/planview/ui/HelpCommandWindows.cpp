/*
 * Installs the hook that opens the image catalogue as a modeless window over the plan view. The
 * hook hands the feed's address and error text to a CatalogueWindow, which either loads the feed
 * or shows the error when it is initialised.
 */
#include "program/windows/planview/ui/HelpCommandWindows.h"

#include "kzvlib/ui/RSSDialog.h"
#include "program/windows/app/AppWindowStart.h"
#include "program/windows/planview/HelpCommands.h"
#include "program/windows/planview/ColvexView.h"

#include <wx/window.h>

#include <string>
#include <utility>

namespace {

// Without an address that may be fetched the window tells why and fetches
// nothing.
class CatalogueWindow : public KZVLib::CRSSDialog {
public:
    CatalogueWindow(wxWindow* parent, std::wstring reason) : KZVLib::CRSSDialog(parent), m_reason(std::move(reason))
    {
        SetModeless(true);
    }
    int OnInitDialog() override
    {
        // An empty reason means the feed may be loaded. Otherwise the call below goes past
        // CRSSDialog to its base, so that the feed's own start is left out.
        if (m_reason.empty()) return KZVLib::CRSSDialog::OnInitDialog();
        KZVLib::CKZVDialog::OnInitDialog();
        GetView()->SetPage(ErrorPage(m_reason));
        return 1;
    }

private:
    std::wstring m_reason;
};

// Looked up at each command, since the plan view may have changed; without a view window the frame
// becomes the parent.
wxWindow* ViewWindow(wxWindow* frame)
{
    CColvexView* view = ThePlanView();
    auto* window = view ? dynamic_cast<wxWindow*>(view->Window()) : nullptr;
    return window ? window : frame;
}

} // namespace

void InstallHelpCommandWindows(wxWindow* frame)
{
    TheHelpCommandHooks().catalogueWindow = [frame](const NewsFeed& feed) {
        // Each command opens one more; the window deletes itself when closed.
        auto* window = new CatalogueWindow(ViewWindow(frame), feed.error);
        // The address must be set before InitDialog, which leads to OnInitDialog and the loading
        // of the feed.
        window->SetFeedAddress(feed.address);
        window->InitDialog();
        window->Show();
        window->SetTitle("Pictorna");
        SetDialogIcon(window);
    };
}

void RemoveHelpCommandWindows()
{
    TheHelpCommandHooks().catalogueWindow = nullptr;
}
