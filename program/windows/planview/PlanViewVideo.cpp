/*
 * Writes two kinds of AVI film from the plan view: the stored motion over time, and a fade of the
 * second background picture in and out. Both ask for a file first, then draw frame after frame
 * into one memory bitmap and append it to the film. What needs the user or a window goes through
 * replaceable hooks, and a missing file hook means that no film is made. The scene is drawn with
 * the view's Direct3D flag off, and the flag and the picture's transparency return to their old
 * values at the end.
 */
#include "program/windows/planview/PlanViewVideo.h"

#include "kzvlib/AviFile.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/MemDC.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/project/ProjectSupport.h"
#include "program/model/vehicle/SimHelpers.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr uint32_t kFramesPerSecond = 25;
constexpr uint32_t kStrVideoTitle = 368;
constexpr uint32_t kStrAnimationText = 40370;
constexpr uint32_t kStrCrossFadeText = 369;
// Frames the cross-fade takes for one way.
constexpr int kCrossFadeSteps = 50;
// The scene's end time for a still picture: every trace drawn whole.
constexpr double kStillTime = 1000.0;
// Position the main frame goes to after its slider moved.
constexpr int kGotoSliderPosition = 8;

// A document "crash.dat" proposes "crash.avi"; without a document path only the extension is
// proposed.
std::wstring DefaultVideoName()
{
    if (g_strDocPath.empty()) return L".avi";
    std::filesystem::path name = std::filesystem::path(fw::ToUtf8(g_strDocPath)).filename();
    name.replace_extension(".avi");
    return fw::FromUtf8(name.string());
}

bool UserAborted(const std::unique_ptr<VideoProgress>& progress)
{
    if (progress && progress->Cancelled()) return true;
    // An installed hook replaces the general abort check instead of adding to it.
    const auto& abort = TheVideoExportHooks().userAbort;
    return abort ? abort() : CheckUserAbort();
}

// The view's Direct3D flag off for the export, back whatever happens.
class Direct3DOff {
public:
    // The member initialiser saves the flag before the body clears it; the other way round the old
    // value would be lost.
    explicit Direct3DOff(CColvexView& view) : m_view(view), m_saved(view.m_bDirectX) { view.m_bDirectX = 0; }
    ~Direct3DOff() { m_view.m_bDirectX = m_saved; }
    Direct3DOff(const Direct3DOff&) = delete;
    Direct3DOff& operator=(const Direct3DOff&) = delete;

private:
    CColvexView& m_view;
    int32_t m_saved;
};

// The view's device, given back when the export ends.
class ViewDevice {
public:
    explicit ViewDevice(PlanViewWindow& window) : m_window(window), m_dc(window.Surface().AcquireDC()) {}
    ~ViewDevice()
    {
        if (m_dc) m_window.Surface().ReleaseDC(m_dc);
    }
    ViewDevice(const ViewDevice&) = delete;
    ViewDevice& operator=(const ViewDevice&) = delete;
    CDC* Get() const { return m_dc; }

private:
    PlanViewWindow& m_window;
    CDC* m_dc;
};

struct ExportSetup {
    std::wstring path;
    std::unique_ptr<VideoProgress> progress;
};

// File, compressor and progress window; false when the user cancelled.
bool StartExport(uint32_t text, bool waitForChooser, ExportSetup& setup)
{
    const VideoExportHooks& hooks = TheVideoExportHooks();
    setup.path = DefaultVideoName();
    // The string carries the proposed name in and the chosen path out.
    if (!hooks.selectFile || !hooks.selectFile(setup.path) || setup.path.empty()) return false;
    if (hooks.chooseCompressor) hooks.chooseCompressor();
    if (waitForChooser && hooks.wait) hooks.wait(1000);
    // Created only after a file was chosen, so a cancelled export never shows it.
    if (hooks.progress)
        setup.progress = hooks.progress(kStrVideoTitle, text, ToolWindows().IsShown(ToolSlot::ValuesWnd));
    return true;
}

void SetProgress(ExportSetup& setup, int32_t position)
{
    if (setup.progress) setup.progress->SetPos(position);
}

void AppendFrame(KZVLib::CAviFile& file, CDC& frame)
{
    const gdi::HDC device = frame.GetSafeHdc();
    file.AppendNewFrame(device ? device->GetCurrentBitmap() : nullptr);
}

void FinishExport(CColvexView& view, ExportSetup& setup)
{
    // Closes the progress window before the view is redrawn and the film is played.
    setup.progress.reset();
    view.Invalidate(false);
    if (const auto& play = TheVideoExportHooks().play) play(setup.path);
}

} // namespace

VideoExportHooks& TheVideoExportHooks()
{
    static VideoExportHooks hooks;
    return hooks;
}

uint32_t& VideoCompressor()
{
    static uint32_t compressor = KZVLib::CAviFile::MakeFourCC('M', 'S', 'V', 'C');
    return compressor;
}

// From 0 to 0.1 s at 25 frames a second the times are 0, 0.04 and 0.08. The end time gets a frame
// only if the summed steps do not pass it, and an end before the start gives none.
std::vector<double> AnimationFrameTimes(double t0, double t1, uint32_t rate)
{
    std::vector<double> times;
    if (rate == 0) return times;
    const double step = 1.0 / rate;
    for (double t = t0; t <= t1; t += step) times.push_back(t);
    return times;
}

void AnimationFrameSize(int32_t& cx, int32_t& cy)
{
    // Rounds down to a multiple of 4: 1023 becomes 1020. A negative size becomes 0, for which the
    // export draws nothing.
    cx = std::max(cx, 0) / 4 * 4;
    cy = std::max(cy, 0) / 4 * 4;
}

void CrossFadeFrameSize(int32_t& cx, int32_t& cy)
{
    cx = std::max(cx, 0) / 2 * 2;
    cy = std::max(cy, 0) / 2 * 2;
}

// Rises from 0 to 1 in 51 values and falls back to 0.02 in 50, so the film has 101 frames and the
// peak appears twice.
std::vector<double> CrossFadeTransparencies()
{
    std::vector<double> values;
    for (int i = 0; i <= kCrossFadeSteps; ++i) values.push_back(double(i) / kCrossFadeSteps);
    for (int i = kCrossFadeSteps; i >= 1; --i) values.push_back(double(i) / kCrossFadeSteps);
    return values;
}

// Returns -1 when the export never began, otherwise the number of frames written, which is 0 if
// the user aborts at once.
int32_t ExportAnimationVideo(CColvexView& view)
{
    PlanViewWindow* window = view.Window();
    if (!window) return -1;
    ExportSetup setup;
    if (!StartExport(kStrAnimationText, true, setup)) return -1;
    SetProgress(setup, 0);

    KZVLib::CAviFile file(setup.path, VideoCompressor(), kFramesPerSecond);
    int32_t frames = 0;
    {
        ViewDevice device(*window);
        POINT size = window->ClientSize();
        AnimationFrameSize(size.x, size.y);
        if (device.Get() && size.x > 0 && size.y > 0) {
            const RECT rect{0, 0, size.x, size.y};
            Zeichna::CMemDC frame(device.Get(), &rect);
            view.SetupViewMapping(false);
            Direct3DOff direct3d(view);
            double t0 = 0, t1 = 0;
            GetResultTimeRange(t0, t1);
            g_DiaWindows.SetCursorAll(t0, 0, 1, nullptr);
            const VideoExportHooks& hooks = TheVideoExportHooks();
            for (const double t : AnimationFrameTimes(t0, t1, file.GetFrameRate())) {
                if (UserAborted(setup.progress)) break;
                // The frame's time is set before drawing, so that the vehicles stand where they
                // belong at t.
                FrameLink().SetTimeSlider(t);
                FrameLink().GotoTime(kGotoSliderPosition, false);
                // The same bitmap serves every frame, so the previous picture has to be wiped
                // first.
                frame.FillSolidRect(rect, frame.GetBkColor());
                DrawScene2D(view, &frame, nullptr, t);
                if (ToolWindows().IsShown(ToolSlot::ValuesWnd))
                    if (CColvexApp* app = AppIfAny()) app->UpdateValuesWnd();
                if (hooks.drawOverlays) hooks.drawOverlays(frame, t);
                AppendFrame(file, frame);
                ++frames;
                // The lower bound of 0.01 prevents a division by zero when the results span no
                // time.
                SetProgress(setup, static_cast<int32_t>((t - t0) / std::max(t1 - t0, 0.01) * 100));
            }
        }
    }
    // Closed after the last frame and before FinishExport, which may play the file.
    file.Close();
    FinishExport(view, setup);
    return frames;
}

int32_t ExportCrossFadeVideo(CColvexView& view)
{
    PlanViewWindow* window = view.Window();
    RasterImage* second = g_pRasterImages && g_pRasterImages->GetCount() >= 2 ? g_pRasterImages->GetAt(1) : nullptr;
    if (!window || !second) return -1;
    ExportSetup setup;
    if (!StartExport(kStrCrossFadeText, false, setup)) return -1;
    // The loop changes the picture itself, so the old value is kept and set again after the film
    // is closed.
    const double transparency = second->m_dTransparency;

    KZVLib::CAviFile file(setup.path, VideoCompressor(), kFramesPerSecond);
    int32_t frames = 0;
    {
        ViewDevice device(*window);
        POINT size = window->ClientSize();
        CrossFadeFrameSize(size.x, size.y);
        if (device.Get() && size.x > 0 && size.y > 0) {
            const RECT rect{0, 0, size.x, size.y};
            Zeichna::CMemDC frame(device.Get(), &rect);
            view.SetupViewMapping(false);
            Direct3DOff direct3d(view);
            for (const double value : CrossFadeTransparencies()) {
                second->SetTransparency(value);
                frame.FillSolidRect(rect, frame.GetBkColor());
                DrawScene2D(view, &frame, nullptr, kStillTime);
                AppendFrame(file, frame);
                // Frames 50 and 51 both show the peak and both report 50; from there the count
                // runs one behind and ends at 99.
                SetProgress(setup, frames <= kCrossFadeSteps ? frames : frames - 1);
                ++frames;
            }
        }
    }
    file.Close();
    second->SetTransparency(transparency);
    FinishExport(view, setup);
    return frames;
}

ViewCommandRows VideoCommandRows()
{
    ViewCommandRow animation;
    animation.first = animation.last = 7128;
    animation.run = [](CColvexView& view, int32_t) { ExportAnimationVideo(view); };
    animation.update = [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = true; };
    ViewCommandRow crossFade;
    crossFade.first = crossFade.last = 7118;
    crossFade.run = [](CColvexView& view, int32_t) { ExportCrossFadeVideo(view); };
    crossFade.update = [](CColvexView&, int32_t, ViewCmdUI& ui) {
        // The same condition that ExportCrossFadeVideo checks before it starts.
        ui.enabled = g_pRasterImages && g_pRasterImages->GetCount() >= 2;
    };
    return {animation, crossFade};
}
