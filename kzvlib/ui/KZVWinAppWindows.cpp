#include "kzvlib/KZVWinApp.h"

#include "kzvlib/CommandBarSettings.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ToolkitFrame.h"

#include <wx/app.h>

namespace KZVLib {

namespace {

// The command bars of the main window, when it is a toolkit frame with bars.
ui::ToolkitFrame* MainFrameWithBars()
{
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* frame = dynamic_cast<ui::ToolkitFrame*>(main);
    return frame && frame->GetCommandBars() ? frame : nullptr;
}

// The application object's own commands are routed with every window's.
[[maybe_unused]] const bool kCommandsRouted =
    (SetAppCommandRouting({
         [](int id, std::function<void(int)> handler, const void* owner) {
             ui::CommandRouter::Instance().Add(id, std::move(handler), owner);
         },
         [](const void* owner) { ui::CommandRouter::Instance().Remove(owner); },
     }),
     true);

} // namespace

void CKZVWinApp::LoadMainCommandBars(std::wstring path)
{
    ui::ToolkitFrame* frame = MainFrameWithBars();
    if (!frame || !ImportCommandBarSettings(*frame->GetCommandBars(), path)) return;
    frame->GetCommandBars()->RecalcLayout();
    frame->RecalcLayout();
}

void CKZVWinApp::SaveMainCommandBars(std::wstring path)
{
    if (ui::ToolkitFrame* frame = MainFrameWithBars()) ExportCommandBarSettings(*frame->GetCommandBars(), path);
}

void CKZVWinApp::SetDlgFonts(wxWindow*) {}

} // namespace KZVLib
