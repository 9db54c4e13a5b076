#include "kzvlib/KZVWinApp.h"

#include "kzvlib/CommandBarSettings.h"
#include "platform/ui/CommandBars.h"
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
