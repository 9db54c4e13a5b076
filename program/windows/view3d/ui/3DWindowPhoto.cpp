// The photograph on the film plane: loading, removing, the angle edit and
// the placing and moving drags.
#include "program/windows/view3d/ui/3DWindowPhoto.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Angle.h"
#include "platform/tensa/Units.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/D3DCanvas.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/CameraMarker.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/view3d/PhotoPlacement.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/PhotoZoomDlg.h"
#include "program/windows/app/ValueDialogs.h"
#include "tavlin/Throwable.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/document/DXRenderDevice.h"
#include "zeichna/document/FileHelpers.h"

#include <wx/cursor.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>

// Stores just the chosen name in the 3D record; loading the picture is the caller's task. A
// cancelled dialog returns false before the record, the refresh mode or the profile is changed.
bool SelectPhotoFile(wxWindow* parent)
{
    FileDialogSetup setup;
    setup.defaultExtension = L"bmp";
    setup.flags = 0x800006;
    setup.filters = SplitFileFilter(LoadAppString(5160));
    setup.title = LoadAppString(5117);
    std::wstring path;
    if (!ShowFileDialog(parent, setup, path)) return false;
    // The bit is ORed in, so the other refresh bits stay as they were.
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | 0x20);
    fw::Profile& profile = fw::AppProfile();
    // The folder is remembered unless the profile entry is set to 0; an absent entry counts as 1.
    if (profile.GetInt(L"DIRECTORIES", L"AUTOUPDATE_BMPPATH", 1) != 0)
        profile.WriteString(L"DIRECTORIES", L"BMPPATH", DxfGetDrivePath(path));
    The3DViewRecord().m_strPhotoFile = path;
    return true;
}

void C3DWindow::OnLoadPhoto()
{
    m_PhotoRect = m_FilmRect;
    if (!SelectPhotoFile(this)) return;
    LoadTexture();
    // The fit needs the picture's pixel size and so has to follow the load. If LoadTexture throws,
    // neither the fit nor the redraw takes place.
    if (m_pPhoto) m_PhotoRect = FitPhotoToFilm(m_FilmRect, m_pPhoto->GetDibWidth(), m_pPhoto->GetDibHeight());
    Redraw(false);
}

// Replaces the photograph by the file named in the record. On success the commands are enabled and
// the record takes over the name the entry reports; on failure no photograph remains, not even the
// previous one.
void C3DWindow::LoadTexture()
{
    m_pPhoto = new Zeichna::CTextureEntry(m_Record.m_strPhotoFile, true);
    m_pPhoto->ReLoad();
    // The entry keeps a picture it cannot read as an empty one; here that is
    // a failure its caller hears of.
    if (!m_pPhoto->GetHDib()) {
        // The name is copied before the entry is dropped, because it is still needed for the error
        // below.
        const std::wstring file = m_pPhoto->GetFName();
        m_pPhoto = nullptr;
        // Done before the throw, so that the commands are already disabled when the caller gets
        // the error.
        UpdatePhotoCommands();
        std::error_code error;
        // A file that exists but gave no picture raises 13, a missing one 2. Passing an error_code
        // keeps exists from throwing an error of its own.
        Tavlin::SystemError::_Raise(std::filesystem::exists(std::filesystem::path(file), error) ? 13u : 2u);
    }
    UpdatePhotoCommands();
    m_Record.m_strPhotoFile = m_pPhoto->GetFName();
}

void C3DWindow::OnRemovePhoto()
{
    m_pPhoto = nullptr;
    UpdatePhotoCommands();
    m_Record.m_strPhotoFile.clear();
    Redraw(false);
}

void C3DWindow::ReleasePhoto()
{
    m_pPhoto = nullptr;
    // While the window is being destroyed its bars and edit may be going too, so they are left
    // alone.
    if (!IsBeingDeleted()) UpdatePhotoCommands();
}

void C3DWindow::UpdatePhotoControls()
{
    // The commands can be updated before the angle edit has been made.
    if (!m_photoAngle) return;
    const bool loaded = m_pPhoto != nullptr;
    m_photoAngle->Enable(loaded);
    m_photoAngle->SetEditable(loaded);
    UpdateTextureAngle(false, m_photoAngle);
}

// The window keeps the angle in radians, the record in degrees: 1.5708 read from the edit is
// stored as about 90 in the record. The edit's text is rewritten in both directions, so typed
// input comes back in the standard form.
void C3DWindow::UpdateTextureAngle(bool read, wxTextCtrl* edit)
{
    if (!edit) edit = m_photoAngle;
    if (!edit) return;
    if (read) {
        m_fPhotoAngle = ReadPhotoAngle(edit->GetValue().ToStdWstring());
        m_Record.m_fTextureAngle = float(m_fPhotoAngle * Tensa::kRadToDeg);
    }
    // ChangeValue, unlike SetValue, sends no text event, so writing the text does not look like an
    // edit by the user.
    edit->ChangeValue(PhotoAngleText(m_fPhotoAngle, m_pPhoto != nullptr));
}

void C3DWindow::OnPhotoAngleEdited()
{
    UpdateTextureAngle(true);
    Redraw(false);
}

void C3DWindow::OnPhotoAngleSpin(int step)
{
    // The step is in degrees: one step up from 0 gives about 0.01745 rad, which the next line
    // stores as 1 degree.
    m_fPhotoAngle = Tensa::AdjustAngle(float(step * Tensa::kDegToRad + m_fPhotoAngle));
    m_Record.m_fTextureAngle = float(m_fPhotoAngle * Tensa::kRadToDeg);
    // Passing false writes the new angle to the edit; true would read the old text back over it.
    UpdateTextureAngle(false);
    Redraw(false);
}

// Loading and ids unknown here fall to the default and count as enabled.
bool C3DWindow::IsPhotoCommandEnabled(int id) const
{
    switch (id) {
    case ID_PHOTO_COLORS:
    case ID_PHOTO_CONTRAST:
    case ID_PHOTO_PLACE:
    case ID_PHOTO_MOVE:
    case ID_PHOTO_ZOOM:
    case ID_PHOTO_REMOVE: return m_pPhoto != nullptr;
    default: return true;
    }
}

namespace {

// The photograph's commands that need a photograph.
constexpr int kPhotoCommands[] = {C3DWindow::ID_PHOTO_COLORS, C3DWindow::ID_PHOTO_CONTRAST, C3DWindow::ID_PHOTO_PLACE,
                                  C3DWindow::ID_PHOTO_MOVE,   C3DWindow::ID_PHOTO_ZOOM,     C3DWindow::ID_PHOTO_REMOVE};

bool IsPhotoCommand(int id)
{
    return std::find(std::begin(kPhotoCommands), std::end(kPhotoCommands), id) != std::end(kPhotoCommands);
}

void EnablePhotoCommands(std::vector<ui::CommandBarControl>& controls, bool enable)
{
    for (ui::CommandBarControl& c : controls) {
        if (IsPhotoCommand(c.id)) c.enabled = enable;
        // Controls can hold controls of their own, as submenus do, so the search goes down through
        // all levels. Other ids keep their state.
        EnablePhotoCommands(c.controls, enable);
    }
}

} // namespace

void C3DWindow::UpdatePhotoCommands()
{
    // Every photo command is enabled by the same rule: a photograph is there.
    const bool enable = IsPhotoCommandEnabled(ID_PHOTO_REMOVE);
    // The control records and the windows that exist for some of them are separate, so both are
    // set. A window without bars still gets its angle edit updated below.
    if (ui::CommandBars* bars = GetCommandBars()) {
        for (ui::CommandBar& bar : bars->Bars()) EnablePhotoCommands(bar.controls, enable);
        for (const int id : kPhotoCommands)
            if (wxWindow* control = bars->GetControlWindow(id)) control->Enable(enable);
    }
    UpdatePhotoControls();
}

// False tells the caller that the id is not a photograph command and is still to be handled.
bool C3DWindow::OnPhotoCommand(int id)
{
    switch (id) {
    case ID_PHOTO_LOAD: OnLoadPhoto(); return true;
    case ID_PHOTO_REMOVE: OnRemovePhoto(); return true;
    case ID_PHOTO_PLACE: OnPlacePhoto(); return true;
    case ID_PHOTO_MOVE: OnMovePhoto(); return true;
    case ID_PHOTO_ZOOM: OnZoomPhoto(); return true;
    case ID_PHOTO_COLORS: OnPhotoColors(); return true;
    case ID_PHOTO_CONTRAST: OnPhotoContrast(); return true;
    default: return false;
    }
}

void C3DWindow::OnPlacePhoto()
{
    m_nPlacePhoto = !m_nPlacePhoto;
    // The placing and moving modes toggle independently, so the cross stays while either is on.
    // wxNullCursor brings back the default cursor.
    m_canvas->SetCursor(IsPhotoMode() ? wxCursor(wxCURSOR_CROSS) : wxNullCursor);
}

void C3DWindow::OnMovePhoto()
{
    m_nMovePhoto = !m_nMovePhoto;
    m_canvas->SetCursor(IsPhotoMode() ? wxCursor(wxCURSOR_CROSS) : wxNullCursor);
}

void C3DWindow::OnZoomPhoto()
{
    RunPhotoZoomDialog(this, m_PhotoRect, [this] { Redraw(false); });
}

void C3DWindow::OnPhotoColors()
{
    if (!m_pPhoto) return;
    CColvexView* view = ThePlanView();
    // The cast gives null when the plan view's window is no wxWindow; then nothing is disabled,
    // and nothing enabled afterwards.
    wxWindow* main = view ? dynamic_cast<wxWindow*>(view->Window()) : nullptr;
    if (main) main->Disable();
    HlsColorDlg(this, m_pPhoto.get());
    if (main) main->Enable();
    Redraw(false);
}

void C3DWindow::Refresh(bool eraseBackground, const wxRect* rect)
{
    KZVLib::CKZVXTPWindowBase::Refresh(eraseBackground, rect);
    // The base refresh alone does not mark the render window dirty, so the photograph's new
    // colours would not be rendered. Before the canvas exists there is nothing to render.
    if (m_canvas) Redraw(false);
}

void C3DWindow::OnPhotoContrast()
{
    // A set handle means the contrast dialog is already open; a second one is not started.
    if (!m_pPhoto || g_hwndConBriColorDlg) return;
    ShowConBriColorDlg(this, m_pPhoto.get());
}

bool C3DWindow::OnPhotoMouseDown(int x, int y)
{
    if (!IsPhotoMode()) return false;
    m_bPhotoDrag = true;
    // The start and current points begin equal, so a release without any move yields a drag of
    // zero length.
    m_PhotoPoint[0] = m_PhotoStartPoint[0] = float(x);
    m_PhotoPoint[1] = m_PhotoStartPoint[1] = float(y);
    return true;
}

// Records the points and leaves the photograph alone; its rectangle changes on release. While a
// mode is on, moves without a pressed button are consumed as well.
bool C3DWindow::OnPhotoMouseMove(int x, int y)
{
    if (!IsPhotoMode()) return false;
    m_PhotoPrevPoint[0] = m_PhotoPoint[0];
    m_PhotoPrevPoint[1] = m_PhotoPoint[1];
    m_PhotoPoint[0] = float(x);
    m_PhotoPoint[1] = float(y);
    return true;
}

// Ends the drag and the mode it served. With both modes on, placing goes first: the first release
// sets the rectangle and clears placing, the cross stays, and the next drag moves the photograph.
// A release without a preceding press changes nothing and leaves the mode on.
bool C3DWindow::OnPhotoMouseUp()
{
    if (!IsPhotoMode()) return false;
    if (m_bPhotoDrag) {
        if (m_nPlacePhoto) {
            m_PhotoRect = DraggedPhotoRect(g_FilmWVT, m_PhotoPoint[0], m_PhotoPoint[1], m_PhotoStartPoint[0],
                                           m_PhotoStartPoint[1]);
            m_nPlacePhoto = 0;
        } else {
            MovePhotoRect(m_PhotoRect, g_FilmWVT, m_PhotoStartPoint[0], m_PhotoStartPoint[1], m_PhotoPoint[0],
                          m_PhotoPoint[1]);
            m_nMovePhoto = 0;
        }
        m_canvas->SetCursor(IsPhotoMode() ? wxCursor(wxCURSOR_CROSS) : wxNullCursor);
        Redraw(false);
    }
    m_bPhotoDrag = false;
    return true;
}

void C3DWindow::BindPhotoEvents()
{
    // While a mode is on the drag belongs to the photograph, not the camera.
    m_canvas->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        if (!OnPhotoMouseDown(event.GetX(), event.GetY())) return event.Skip();
        // The capture keeps moves and the release coming when the pointer leaves the canvas.
        if (!m_canvas->HasCapture()) m_canvas->CaptureMouse();
    });
    m_canvas->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        if (!OnPhotoMouseMove(event.GetX(), event.GetY())) event.Skip();
    });
    m_canvas->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        // OnPhotoMouseUp has to run first, since it finishes the drag; the capture is given back
        // just when this canvas holds it.
        if (OnPhotoMouseUp() && m_canvas->HasCapture()) m_canvas->ReleaseMouse();
        event.Skip();
    });
    // The mode itself stays on, so the user can start the drag again.
    m_canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_bPhotoDrag = false; });
}

void C3DWindow::BindPhotoAngleEdit()
{
    m_photoAngle->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        OnPhotoAngleEdited();
        event.Skip();
    });
    // The arrow keys step the angle by a degree, as the edit's spin would.
    m_photoAngle->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        // A handled arrow key is not skipped, so the edit does not also move its caret. Without a
        // photograph the keys keep their usual effect.
        if (m_pPhoto && event.GetKeyCode() == WXK_UP) return OnPhotoAngleSpin(1);
        if (m_pPhoto && event.GetKeyCode() == WXK_DOWN) return OnPhotoAngleSpin(-1);
        event.Skip();
    });
    // Gives the commands and the new edit their first state, which depends on whether a photograph
    // is loaded.
    UpdatePhotoCommands();
}

// Without a 3D window nothing happens, and the record's file name is not set either.
void LoadProjectPhoto(const std::wstring& file)
{
    C3DWindow* window = g_p3DWindow;
    if (!window) return;
    window->Record().m_strPhotoFile = file;
    // The angle must be set before the load, because LoadTexture updates the controls and so
    // writes this angle into the edit. The record holds degrees: 90 becomes about 1.5708.
    window->m_fPhotoAngle = Tensa::AdjustAngle(float(window->Record().m_fTextureAngle * Tensa::kDegToRad));
    try {
        window->LoadTexture();
    } catch (const Tavlin::Throwable& error) {
        // The project opens all the same; the user hears which picture is missing.
        fw::ShowMessage(file + L"\n" + error.GetMessage(), fw::MB_ICONEXCLAMATION);
    }
    window->Redraw(false);
}

// Builds the frame's file name from the video name in the profile and the frame number for
// m_tAnim. The photograph is replaced only once a picture has been read, so a missing name, device
// or file leaves the previous one in place.
bool C3DWindow::LoadBackgroundFrame()
{
    fw::Profile& profile = fw::AppProfile();
    m_PhotoRect = m_FilmRect;
    const std::optional<std::wstring> name =
        BackgroundVideoFileName(profile.GetString(L"3DANIMAT", L"VIDEOFILE", L""), BackgroundVideoFrame(m_tAnim));
    Zeichna::CDXRenderDevice* device = Zeichna::CDXRenderDevice::Get();
    if (!name || !device) return false;
    std::wstring path = *name;
    HDIB picture = device->LoadPicture(path, false);
    if (!picture) return false;
    m_pPhoto = new Zeichna::CTextureEntry(picture);
    // The frame may be the first picture loaded, in which case the commands become enabled now.
    UpdatePhotoCommands();
    return true;
}

void C3DWindow::DrawPhoto()
{
    // The result is ignored on purpose of the fallback: when no frame can be loaded, the
    // photograph already there is drawn. Loading is off unless the profile turns it on.
    if (m_bAnimTime && fw::AppProfile().GetInt(L"3DANIMAT", L"LOADVIDEO", 0) != 0) LoadBackgroundFrame();
    if (!m_pPhoto) return;
    Zeichna::CDXTexture* texture = m_pPhoto->GetDXTexture();
    if (!texture) return;
    const PhotoCorners corners = PhotoCornersOnWindow(m_PhotoRect, g_FilmWVT, m_fPhotoAngle);
    POINT pts[4];
    // The conversion cuts towards zero: 10.9 becomes 10 and -0.5 becomes 0.
    for (int i = 0; i < 4; ++i) pts[i] = {int32_t(corners.x[i]), int32_t(corners.y[i])};
    // Corners and texture coordinates are paired by index, so the order here must match that of
    // PhotoCornersOnWindow or the picture appears twisted.
    const Tensa::Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Zeichna::BrushStyle brush;
    brush.color = PhotoBrushColour(m_Record.m_Options.m_nTransparency);
    m_DrawContext.BeginDraw(nullptr);
    m_DrawContext.SetBrush(brush);
    m_DrawContext.DrawTexturedPrimitiveT(6, 4, pts, uv, texture);
    m_DrawContext.EndDraw();
}

// Reads the camera from the record at the moment of the call. Camera changes therefore call it
// twice, before and after the new values are stored. It does nothing unless the camera tool is the
// current action and a plan view exists.
void UpdateCameraMarker()
{
    constexpr int kCameraTool = 26;
    if (g_DrawHandler.GetCurrDrawAction() != kCameraTool) return;
    CColvexView* view = ThePlanView();
    if (!view) return;
    const C3DCameraParams& camera = The3DViewRecord().m_Camera;
    CameraMarkerPose pose;
    pose.eyeX = camera.m_Eye.x;
    pose.eyeY = camera.m_Eye.y;
    pose.phiX = camera.m_fPhiX;
    pose.focalLength = camera.m_fFocalLength;
    // The right edge equals half the width for a film centred on zero: from -0.018 to 0.018 m it
    // is 0.018.
    pose.halfFilmWidth = g_FilmRect.right;
    view->DrawCameraMarker(pose);
}
