#pragma once
// What the plan view's runs, resets and saves reach in the main frame and
// in the dialogs of other parts of the program. The window layer installs
// each; without one there is no main frame and a dialog counts as cancelled.
#include "program/core/FileDialog.h"

#include <functional>
#include <string>

// The main frame's display time: its time edit and slider.
class ViewFrameTimeLink {
public:
    virtual ~ViewFrameTimeLink() = default;
    virtual bool HasFrame() { return false; }
    // The time the frame shows [s], as last set.
    virtual double GetTimeShown() { return 0.0; }
    // The slider and edit to t, limited to the stored results.
    virtual void SetTimeSlider(double t) { (void)t; }
    // Every vehicle to the time shown.
    virtual void GotoTime() {}
};
ViewFrameTimeLink& FrameTimeLink();
// Not owned; null restores the one without a frame.
void SetFrameTimeLink(ViewFrameTimeLink* link);

// The save-as dialog of project files: true with the chosen path and the
// filter index counted from 1; false when cancelled. Without one the common
// file dialog runs and the first filter counts as chosen.
using ProjectSaveDialog =
    std::function<bool(void* owner, const FileDialogSetup& setup, std::wstring& path, int& filterIndex)>;
void SetProjectSaveDialog(ProjectSaveDialog dialog);
// That dialog for any file to save, the path and filter index preset; the
// common dialog without one.
bool RunSaveFileDialog(void* owner, const FileDialogSetup& setup, std::wstring& path, int& filterIndex);

// The project-file version that filter index of the save-as dialog writes.
int32_t SaveVersionForFilter(int filterIndex);
