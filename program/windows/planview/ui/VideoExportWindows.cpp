/*
 * Fills the shared video export hooks with wx windows: a file chooser, a compressor chooser, a
 * progress window, a sleep, and the drawing of tool windows into a frame. Installing assigns the
 * hooks and removing sets the same ones back to null. The view's window is looked up again at each
 * call rather than stored, so the hooks follow whichever plan view exists at that moment. The
 * progress hook does keep the frame pointer it was given, so that window must outlive the hook's
 * use.
 */
#include "program/windows/planview/ui/VideoExportWindows.h"

// The toolkit's weak references need the standard traits declared first.
#include <type_traits>

#include "kzvlib/ui/KZVProgressDlg.h"
#include "platform/fw/GlobalMemory.h"
#include "program/app/ToolWindows.h"
#include "program/windows/diagrams/DiaWindowFrame.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewVideo.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/windows/planview/ViewRunLinks.h"
#include "program/project/ImageFiles.h"
#include "program/windows/project/WindowImages.h"
#include "program/windows/view3d/VideoExport.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/VideoCompressorDlg.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <memory>

namespace {

class ProgressWindow : public VideoProgress {
public:
    ProgressWindow(wxWindow* owner, uint32_t title, uint32_t text, bool minimised)
        : m_dialog(owner, LoadAppString(title), LoadAppString(text))
    {
        m_dialog.SetRange32(0, 100);
        m_dialog.ShowWindow(minimised ? kShowMinimized : kShow);
    }
    // A position below zero becomes 0, since the cast alone would turn -1 into 4294967295, far
    // beyond the range of 0 to 100.
    void SetPos(int32_t position) override { m_dialog.SetPos(static_cast<uint32_t>(position < 0 ? 0 : position)); }
    bool Cancelled() override { return m_dialog.IsCancelled(); }

private:
    KZVLib::CKZVIProgressDlg m_dialog;
};

// A tool window's picture, stretched into the frame where the window lies
// over the view's client area.
void DrawWindowOver(CDC& frame, wxWindow* view, ToolWindow* tool)
{
    auto* window = tool ? static_cast<wxWindow*>(tool->NativeWindow()) : nullptr;
    if (!window || !view || !window->IsShown()) return;
    const fw::HGLOBAL dib = CaptureWindowDIB(window);
    if (!dib) return;
    const wxRect screen = window->GetScreenRect();
    // Screen coordinates become the view's client coordinates, which the frame is taken to share.
    // With the client area starting at screen (100, 50), a 200 by 100 window at (500, 300) lands
    // at left 400, top 250, right 600, bottom 350.
    const wxPoint topLeft = view->ScreenToClient(screen.GetTopLeft());
    const RECT rect{topLeft.x, topLeft.y, topLeft.x + screen.width, topLeft.y + screen.height};
    StretchDIBToDC(frame.GetSafeHdc(), rect, dib);
    // The captured picture is this function's to release; the returns above happen before there is
    // one.
    fw::GlobalFree(dib);
}

wxWindow* ViewWindow()
{
    CColvexView* view = ThePlanView();
    return view ? dynamic_cast<wxWindow*>(view->Window()) : nullptr;
}

} // namespace

void InstallVideoExportWindows(wxWindow* frame)
{
    VideoExportHooks& hooks = TheVideoExportHooks();
    // The 3D view's file dialog, for AVI files only, and its compressor chooser.
    hooks.selectFile = [](std::wstring& path) { return SelectAnimationFile(path, true, ViewWindow(), true); };
    hooks.chooseCompressor = [] {
        // The codec is replaced only when the chooser returns true; otherwise the earlier choice
        // stays.
        if (ChooseVideoCompressor(ViewWindow())) VideoCompressor() = WriterChoiceFor(g_VideoCompressOptions).codec;
    };
    hooks.progress = [frame](uint32_t title, uint32_t text, bool minimised) -> std::unique_ptr<VideoProgress> {
        return std::make_unique<ProgressWindow>(frame, title, text, minimised);
    };
    hooks.wait = [](uint32_t ms) { wxMilliSleep(ms); };
    hooks.drawOverlays = [](CDC& frame, double t) {
        wxWindow* view = ViewWindow();
        // The drawing order decides what lies on top: diagrams come after the values window and
        // cover it where they overlap.
        DrawWindowOver(frame, view, ToolWindows().Get(ToolSlot::ValuesWnd));
        for (ToolWindow* diagram : ToolWindows().All(ToolSlot::DiagramWnd)) {
            // Each diagram shows the frame's time as its marker while it is taken.
            auto* window = dynamic_cast<DiaWindowFrame*>(static_cast<wxWindow*>(diagram->NativeWindow()));
            if (window) window->ShowTimeMarker(true, t);
            DrawWindowOver(frame, view, diagram);
            if (window) window->ShowTimeMarker(false, t);
        }
    };
}

void RemoveVideoExportWindows()
{
    VideoExportHooks& hooks = TheVideoExportHooks();
    hooks.selectFile = nullptr;
    hooks.chooseCompressor = nullptr;
    hooks.progress = nullptr;
    hooks.wait = nullptr;
    hooks.drawOverlays = nullptr;
}
