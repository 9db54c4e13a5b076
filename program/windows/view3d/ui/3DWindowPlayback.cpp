// Playback of the stored results, printing of the view, the video player and
// the occupant kinematics file.
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Notify.h"
#include "program/app/AppDocuments.h"
#include "program/app/RecoverFile.h"
#include "platform/gdi/DC.h"
#include "program/core/FileDialog.h"
#include "program/windows/frame/PrintLayout.h"
#include "program/windows/planview/PlanViewPrinting.h"
#include "program/windows/planview/PlanViewVideo.h"
#include "program/project/ImageFiles.h"
#include "program/project/ProjectSupport.h"
#include "program/scene/AdapterList.h"
#include "program/scene/DxError.h"
#include "program/scene/Root.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/coupling/Kin3Link.h"
#include "program/windows/view3d/VideoExport.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/3DWindowExport.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/VideoPlayerWnd.h"
#include "zeichna/document/FileHelpers.h"

#include <wx/clipbrd.h>
#include <wx/tglbtn.h>

namespace {

// The frame time is averaged over this many frames while playing.
constexpr uint32_t kPlaybackAveraging = 50;

// Sets the state on each control with this id and goes down into nested controls too, so an item
// inside a submenu follows as well. A match does not end the search, since the same command may
// appear more than once.
void CheckControls(std::vector<ui::CommandBarControl>& controls, int id, bool checked)
{
    for (ui::CommandBarControl& c : controls) {
        if (c.id == id) c.checked = checked;
        CheckControls(c.controls, id, checked);
    }
}

// Goes through the car list by index and skips entries that yield no car, so f gets a reference it
// need not test.
template <class F>
void ForEachCar(F f)
{
    for (int i = 0; i < ListedCarCount(); ++i)
        if (CCar* car = ListedCar(i)) f(*car);
}

// Hands the plan view's print of the 3D view to the window; the diagrams'
// and the recorder's pictures stay with the link installed before.
class View3DPrintPicture : public PrintPictureLink {
public:
    // A repeated call has to return early: otherwise m_previous would become this very object and
    // DrawDiagram would call itself without end.
    void Install()
    {
        if (&ThePrintPictureLink() == this) return;
        m_previous = &ThePrintPictureLink();
        SetPrintPictureLink(this);
    }
    // Puts the earlier link back only while this one is still in force, so a link that was set
    // later is left alone.
    void Remove()
    {
        if (&ThePrintPictureLink() == this) SetPrintPictureLink(m_previous == this ? nullptr : m_previous);
    }
    int DiagramCount() override { return m_previous ? m_previous->DiagramCount() : 0; }
    void DrawDiagram(int index, CDC* dc, const RECT& area) override
    {
        if (m_previous) m_previous->DrawDiagram(index, dc, area);
    }
    void DrawRecorder(CDC* dc, const RECT& area) override
    {
        if (m_previous) m_previous->DrawRecorder(dc, area);
    }
    // Only the page's width and height are passed on; the window draws its picture from the origin
    // of the DC.
    void Render3DView(CDC* dc, const RECT& page) override
    {
        if (g_p3DWindow) g_p3DWindow->Render3DViewToBitmap(dc, page.right - page.left, page.bottom - page.top);
    }

private:
    // The link that was in force at Install, not owned. It is null before that, and then the
    // diagram count is 0 and the forwarding calls draw nothing.
    PrintPictureLink* m_previous = nullptr;
};
View3DPrintPicture s_printPicture;

// The plan view's print goes to the 3D window while that has the focus.
class View3DPrintRoute : public View3DPrintLink {
public:
    // Climbs from the focused window through its parents, so the focus in a child control of the
    // 3D window counts too.
    bool IsVisibleAndFocused() override
    {
        if (!g_p3DWindow || !g_p3DWindow->IsShown()) return false;
        for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
            if (w == g_p3DWindow) return true;
        return false;
    }
    // The command is queued and not run here; the handler gets it later from the event loop, which
    // then owns the event object.
    void PostCommand(int32_t id) override
    {
        if (g_p3DWindow) wxQueueEvent(g_p3DWindow, new wxCommandEvent(wxEVT_MENU, ui::ToWindowId(id)));
    }
};
View3DPrintRoute s_printRoute;

} // namespace

// The result tells the caller whether the id was taken; false leaves it free for other handlers.
bool C3DWindow::OnPlaybackCommand(int id)
{
    switch (id) {
    case ID_PLAY: OnPlay(); return true;
    case ID_PLAY_VIDEO: OnPlayVideo(); return true;
    case ID_PRINT: OnPrint3D(); return true;
    case ID_PREVIEW: OnPrintPreview3D(); return true;
    case ID_LOAD_KIN3: OnLoadKin3(); return true;
    default: return false;
    }
}

// The steps that can fail come first: the cars and the playing flags change only once the timer
// runs, so a failed start has just the frame listener to take back.
void C3DWindow::StartAnimation()
{
    if (m_bPlaying) return;
    double t0 = 0, t1 = 0;
    GetResultTimeRange(t0, t1);
    const COpenGLOptions& options = m_Record.m_Options;
    // The playback limits come from the range of the stored results together with the minimum and
    // maximum time in the options.
    PlaybackRange(t0, t1, options.m_dAnimTMin, options.m_dAnimTMax, m_tStart, m_tEnd);
    m_tAnim = m_tStart;
    if (g_pRoot) {
        g_pRoot->ResetFrameStatistics();
        g_pRoot->m_nAveragingWindow = kPlaybackAveraging;
        g_pRoot->AddFrameListener(this);
    }
    if (!m_timer.Start(10)) {
        // m_bPlaying is still false here, so StopAnimation would return at once and never remove
        // the listener.
        if (g_pRoot) g_pRoot->RemoveFrameListener(this);
        fw::ShowMessage(L"Not enough timers available for this window.", fw::MB_ICONEXCLAMATION, L"3DWindow", this);
        return;
    }
    ForEachCar([](CCar& car) { car.BeginAnim(); });
    // From here on the scene is drawn for m_tAnim; while this is false, the render functions get a
    // null time and show the current state.
    m_bAnimTime = true;
    m_RenderWindow.m_bAutoUpdate = true;
    m_bPlaying = true;
    OnUpdatePlay();
    Redraw(false);
}

// Undoes StartAnimation and does nothing when no playback runs, so each BeginAnim is matched by
// one EndAnim. m_tAnim keeps its last value.
void C3DWindow::StopAnimation()
{
    if (!m_bPlaying) return;
    m_bPlaying = false;
    ForEachCar([](CCar& car) { car.EndAnim(); });
    m_bAnimTime = false;
    m_RenderWindow.m_bAutoUpdate = false;
    if (g_pRoot) g_pRoot->RemoveFrameListener(this);
    m_timer.Stop();
    OnUpdatePlay();
    Redraw(false);
}

void C3DWindow::OnPlay()
{
    if (m_bPlaying)
        StopAnimation();
    else
        StartAnimation();
}

void C3DWindow::OnUpdatePlay()
{
    ui::CommandBars* bars = GetCommandBars();
    if (!bars) return;
    // The menu's item and the tool bar's button alike.
    for (ui::CommandBar& bar : bars->Bars()) CheckControls(bar.controls, ID_PLAY, m_bPlaying);
    // The cast gives null when the tool bar has no such toggle button. SetValue sends no toggle
    // event, so this does not lead back into OnPlay.
    if (auto* button = dynamic_cast<wxToggleButton*>(bars->GetControlWindow(ID_PLAY))) button->SetValue(m_bPlaying);
}

// Switches the cars and the scene to animation time without timer, listener or m_bPlaying. m_tAnim
// is not set here, and each call needs its EndAnimTime.
void C3DWindow::BeginAnimTime()
{
    ForEachCar([](CCar& car) { car.BeginAnim(); });
    m_bAnimTime = true;
}

void C3DWindow::EndAnimTime()
{
    ForEachCar([](CCar& car) { car.EndAnim(); });
    m_bAnimTime = false;
}

void C3DWindow::OnPlayVideo()
{
    // Written ahead of the dialog and the player, so the recover file is there whatever happens in
    // them.
    WriteRecoverFile();
    if (!SelectAnimationFile(g_VideoFileName, false, this, false)) return;
    PlayVideoFile(g_VideoFileName);
}

namespace {

// The plan view prints or previews its page of the 3D view; the clipboard is
// emptied first, so that its picture is not taken for the page.
void PostPrintToFrame(wxWindow* window, int command)
{
    // When the clipboard cannot be opened the command is still posted, with the old content left
    // in place.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    // The command goes to the parent window as a queued menu event, so printing starts only after
    // this function has returned.
    wxWindow* frame = window->GetParent();
    if (!frame) return;
    wxQueueEvent(frame, new wxCommandEvent(wxEVT_MENU, ui::ToWindowId(command)));
}

} // namespace

void C3DWindow::OnPrint3D()
{
    PostPrintToFrame(this, 32778);
}

void C3DWindow::OnPrintPreview3D()
{
    PostPrintToFrame(this, 32779);
}

// Renders the view off screen at a size the device can hold and stretches the result over w by h,
// so the output may be larger than the largest texture.
void C3DWindow::Render3DViewToBitmap(CDC* dc, int w, int h)
{
    if (!dc || w < 1 || h < 1 || !m_pSceneManager) return;
    // Without a device record the largest side the picture may have holds.
    const uint32_t maxWidth = g_pDeviceInfo ? uint32_t(g_pDeviceInfo->m_Caps.MaxTextureWidth) : 2048;
    const uint32_t maxHeight = g_pDeviceInfo ? uint32_t(g_pDeviceInfo->m_Caps.MaxTextureHeight) : 2048;
    int pw = 0, ph = 0;
    PrintPictureSize(w, h, maxWidth, maxHeight, pw, ph);
    if (pw < 1 || ph < 1) return;
    FitWVTToRect(g_FilmRect, pw, ph, g_FilmWVT);
    try {
        // The renderer is built on the scene object, hence this order: it is destroyed first, and
        // both are gone before a message is shown or the window is redrawn.
        C3DWindowExportScene scene(*this);
        VideoFrameRenderer renderer(scene, pw, ph, scene.GetDisplayFormat(), scene.GetDepthStencilFormat());
        renderer.Capture();
        if (HDIB picture = renderer.GetDIB()) StretchDIBToDC(dc->GetSafeHdc(), RECT{0, 0, w, h}, picture);
    } catch (const dx::DxError& error) {
        // The device refused a picture of that size: the page stays empty.
        fw::ShowMessage(error.GetMessage(), fw::MB_ICONEXCLAMATION);
    }
    // The window's own picture is fitted again at its next paint.
    Redraw(false);
}

void C3DWindow::OnLoadKin3()
{
    fw::Profile& profile = fw::AppProfile();
    FileDialogSetup setup;
    setup.open = true;
    // Folder and pattern are joined without a separator, so the stored folder has to end with one.
    setup.fileName = profile.GetString(L"MADYMO", L"KIN3PATH", L"") + L"*.kn3";
    setup.defaultExtension = L"kn3";
    setup.flags = 0x800006;
    setup.filters = {{L"Madymo kin3 Files (*.kn3)", L"*.kn3"}};
    std::wstring path;
    if (!ShowFileDialog(this, setup, path) || path.empty()) return;
    TheKin3Reader().Load(path);
    // The folder is remembered once Load has returned; a cancelled dialog keeps the earlier entry.
    profile.WriteString(L"MADYMO", L"KIN3PATH", DxfGetDrivePath(path));
    Redraw(false);
}

// Hooks this window's functions into links that other parts of the program call;
// RemovePlaybackLinks is the counterpart.
void C3DWindow::InstallPlaybackLinks()
{
    SetVideoPlayer([](const std::wstring& path) { PlayVideoFile(path); });
    s_printPicture.Install();
    SetView3DPrintLink(&s_printRoute);
    TheVideoExportHooks().play = [](const std::wstring& path) { PlayVideoFile(path); };
}

void C3DWindow::RemovePlaybackLinks()
{
    CloseVideoPlayer();
    SetVideoPlayer(nullptr);
    TheVideoExportHooks().play = nullptr;
    s_printPicture.Remove();
    // Cleared only while it is still this route, so a link set by someone else survives.
    if (&TheView3DPrintLink() == &s_printRoute) SetView3DPrintLink(nullptr);
}
