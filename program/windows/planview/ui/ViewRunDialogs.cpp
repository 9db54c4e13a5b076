// The main frame's display time and the project save-as dialog for the plan
// view's runs and saves, installed when the program's windows are loaded.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Modal.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ui/MainFrame.h"
#include "program/windows/planview/ViewRunLinks.h"

#include <wx/app.h>

#include <filesystem>

namespace {

class FrameDisplayTime : public ViewFrameTimeLink {
public:
    bool HasFrame() override { return g_pMainFrame != nullptr; }
    double GetTimeShown() override { return g_pMainFrame ? g_pMainFrame->GetTimeEdit(false) : 0.0; }
    void SetTimeSlider(double t) override
    {
        if (g_pMainFrame) g_pMainFrame->SetTimeSlider(t);
    }
    void GotoTime() override
    {
        if (g_pMainFrame) g_pMainFrame->GotoTime(8, false);
    }
};

bool RunSaveAsDialog(void*, const FileDialogSetup& setup, std::wstring& path, int& filterIndex)
{
    // Without a running toolkit nobody can answer: cancelled.
    if (!wxTheApp) return false;
    std::wstring filter;
    for (const auto& [description, pattern] : setup.filters) {
        if (!filter.empty()) filter += L'|';
        filter += description + L'|' + pattern;
    }
    KZVLib::CKZVFileDialog dialog(0, setup.defaultExtension, path, setup.flags, filter, g_pMainFrame);
    // The message is the chooser's title: none keeps the dialog's own.
    if (!setup.title.empty()) dialog.SetMessage(setup.title);
    if (filterIndex > 1) dialog.SetFilterIndex(filterIndex - 1);
    std::error_code ec;
    if (!setup.initialFolder.empty() && std::filesystem::is_directory(std::filesystem::path(setup.initialFolder), ec))
        dialog.SetDirectory(setup.initialFolder);
    if (ui::RunModal(dialog) != wxID_OK) return false;
    path = ui::ChosenPath(dialog);
    filterIndex = dialog.GetFilterIndex() + 1; // the toolkit counts from 0
    return !path.empty();
}

FrameDisplayTime s_frameTime;

// The headless default (no frame, the common dialog) stays until the windows load.
const bool s_installed = [] {
    SetFrameTimeLink(&s_frameTime);
    SetProjectSaveDialog(RunSaveAsDialog);
    return true;
}();

} // namespace
