/*
 * Moves the 3D camera by mouse, wheel, standard view, driver's place or the link the plan view
 * uses. A change of position, angle or focal length keeps a fixed order: UpdateCameraMarker while
 * the record still holds the old camera, then the new values, then OnCameraChanged, which handles
 * the marker again, updates the dialog and the other windows and asks for a redraw. Without the
 * first step the old marker would stay in the plan view. The camera lives in the window's record,
 * so the link, the setters and the drags work on the same values.
 */
#include "platform/fw/Profile.h"
#include "program/app/ToolWindows.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/CameraNavigation.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/KameraDlg.h"
#include "program/windows/view3d/ui/3DWindowPhoto.h"
#include "platform/ui/D3DCanvas.h"

#include <wx/event.h>

#include <cmath>

namespace {

// The plan view's tools and the side view move the camera through this.
class CameraLink : public PlanViewCameraLink {
public:
    // The link holds no state and looks the window up at every call, so it may stay installed
    // while no window exists. The getters then give zeros and the setters do nothing.
    bool HasCamera() override { return g_p3DWindow != nullptr; }
    Tensa::Vector3d GetEyePosition() override
    {
        return g_p3DWindow ? Tensa::Vector3d(g_p3DWindow->Record().m_Camera.m_Eye) : Tensa::Vector3d();
    }
    void SetEyePosition(double x, double y, double z) override
    {
        if (g_p3DWindow) g_p3DWindow->SetEyePosition(float(x), float(y), float(z));
    }
    void SetPhiY(double degrees) override
    {
        if (g_p3DWindow) g_p3DWindow->SetPhiY(float(degrees));
    }
    // The view's azimuth is -PHI_X.
    double GetHeading() override { return g_p3DWindow ? -double(g_p3DWindow->Record().m_Camera.m_fPhiX) : 0.0; }
    void DrawCameraMarker() override { UpdateCameraMarker(); }
    void MoveCameraSideways(double distance) override
    {
        if (!g_p3DWindow) return;
        C3DCameraParams& camera = g_p3DWindow->Record().m_Camera;
        // A positive distance moves along the camera's right vector, a negative one to the left.
        // The result goes through SetEyePosition, so the marker and the redraw are taken care of
        // there.
        const Tensa::Vector3f eye = camera.m_Eye + camera.GetRight() * float(distance);
        g_p3DWindow->SetEyePosition(eye.x, eye.y, eye.z);
    }
};
CameraLink s_cameraLink;

} // namespace

void C3DWindow::InstallCameraLink()
{
    PlanViewLinkSlot<PlanViewCameraLink>::Set(&s_cameraLink);
}

void C3DWindow::RemoveCameraLink()
{
    // Clears the slot just when this link is still in it, so a link installed later by someone
    // else survives.
    if (PlanViewLinkSlot<PlanViewCameraLink>::Installed() == &s_cameraLink)
        PlanViewLinkSlot<PlanViewCameraLink>::Set(nullptr);
}

// Second half of every camera change: the record must already hold the new values, since the
// marker and the dialog are fed from it.
void C3DWindow::OnCameraChanged()
{
    UpdateCameraMarker();
    if (g_pKameraDlg) g_pKameraDlg->UpdateFromCamera(m_Record.m_Camera);
    // While the animation plays the next frame shows the change anyway.
    if (!m_bPlaying) Redraw(false);
    // A slot without an open window yields null and is passed over.
    for (ToolSlot slot : {ToolSlot::SideViewWnd, ToolSlot::AxleLoadWnd})
        if (ToolWindow* window = ToolWindows().Get(slot)) window->Update();
}

void C3DWindow::ResetCamera()
{
    UpdateCameraMarker();
    m_Record.m_Camera.Reset();
    OnCameraChanged();
}

void C3DWindow::SetCamera(const C3DCameraValues& values)
{
    const C3DCameraParams& camera = m_Record.m_Camera;
    // != holds for a NaN, so a NaN counts as a change.
    const bool differs = values.m_EyeX != camera.m_Eye.x || values.m_EyeY != camera.m_Eye.y ||
                         values.m_EyeZ != camera.m_Eye.z || values.m_PhiX != camera.m_fPhiX ||
                         values.m_PhiY != camera.m_fPhiY || values.m_FocalLength != camera.m_fFocalLength;
    // Equal values end here, before the marker is touched, so the two marker calls stay paired.
    if (!differs) return;
    UpdateCameraMarker();
    m_Record.m_Camera.SetValues(values);
    OnCameraChanged();
}

void C3DWindow::SetEyePosition(float x, float y, float z)
{
    C3DCameraParams& camera = m_Record.m_Camera;
    const Tensa::Vector3f eye(x, y, z);
    if (!(eye != camera.m_Eye)) return;
    UpdateCameraMarker();
    camera.m_Eye = eye;
    camera.m_bChanged = true;
    OnCameraChanged();
}

namespace {

// The field must belong to the given camera, whose changed flag is set with it. On true the caller
// must call OnCameraChanged to complete the change; on false nothing was touched.
bool StoreIfDifferent(C3DCameraParams& camera, float& field, float value)
{
    if (!(value != field)) return false;
    // The marker is erased at the old camera before the change.
    UpdateCameraMarker();
    field = value;
    camera.m_bChanged = true;
    return true;
}

} // namespace

void C3DWindow::SetFocalLength(float metres)
{
    if (StoreIfDifferent(m_Record.m_Camera, m_Record.m_Camera.m_fFocalLength, metres)) OnCameraChanged();
}

void C3DWindow::SetPhiX(float degrees)
{
    if (StoreIfDifferent(m_Record.m_Camera, m_Record.m_Camera.m_fPhiX, degrees)) OnCameraChanged();
}

void C3DWindow::SetPhiY(float degrees)
{
    if (StoreIfDifferent(m_Record.m_Camera, m_Record.m_Camera.m_fPhiY, degrees)) OnCameraChanged();
}

void C3DWindow::SetCameraRelativeTo(int n, bool forwards)
{
    C3DCameraParams& camera = m_Record.m_Camera;
    // The mode is stored even when the camera itself stays put. With two vehicles, n = 3 stores
    // mode 3 and then returns, because only 1 and 2 index g_Cars.
    if (n != camera.m_nRelMode) {
        camera.m_nRelMode = n;
        camera.m_bChanged = true;
    }
    // "None" and the multibody system have no driver's place.
    if (n < 1 || n > g_nCars) return;
    const CCar& car = g_Cars[n - 1];
    const CDataSet* start = car.GetInitialPos();
    // A vehicle without an initial position leaves the view as it is.
    if (!start) return;
    const fw::Profile& profile = fw::AppProfile();
    DriversPlace place;
    place.width = car.m_dWidth;
    place.forwards = forwards;
    // The profile may override both values; 5 and 35 apply when the entries are absent.
    place.inclination = profile.GetInt(L"3DANIMAT", L"INCLREL", 5);
    place.focalMm = profile.GetInt(L"3DANIMAT", L"CAMRELMM", 35);
    UpdateCameraMarker();
    camera.SetValues(DriversView(*start, place));
    OnCameraChanged();
}

namespace {

void ShowStandardView(C3DWindow& window, int command)
{
    C3DCameraValues view;
    // The current focal length goes into the computation. When StandardView returns false, view is
    // not used and the camera keeps its place.
    if (StandardView(command, SceneExtents(), window.Record().m_Camera.m_fFocalLength, view)) window.SetCamera(view);
}

} // namespace

void C3DWindow::ViewFromTop()
{
    // The numbers passed by these five methods lie in the command range ID_VIEW_FIRST to
    // ID_VIEW_LAST.
    ShowStandardView(*this, 7054);
}
void C3DWindow::ViewAlongPlusY()
{
    ShowStandardView(*this, 7052);
}
void C3DWindow::ViewAlongMinusX()
{
    ShowStandardView(*this, 7053);
}
void C3DWindow::ViewAlongMinusY()
{
    ShowStandardView(*this, 7055);
}
void C3DWindow::ViewAlongPlusX()
{
    ShowStandardView(*this, 7056);
}

void C3DWindow::OnCameraDialog()
{
    if (g_pKameraDlg) {
        g_pKameraDlg->Close();
        return;
    }
    auto* dialog = new CKameraDlg(this, m_Record.m_Camera);
    if (!dialog->Create()) dialog->Close();
}

void C3DWindow::OnLButtonDown(int flags, int x, int y)
{
    m_DragStartX = m_DragX = x;
    m_DragStartY = m_DragY = y;
    // OnMouseMove hands this snapshot and the start point to DragCamera at every move, so the
    // state at the press remains the reference for the whole drag.
    m_Record.m_Camera.GetValues(m_DragCamera);
    m_bDrag = true;
    m_bRotate = (flags & MK_SHIFT) != 0;
    // Shift wins over Ctrl: with both held, flags is 12 and the drag rotates. With neither, both
    // members are false and the drag pans.
    m_bAlongView = !m_bRotate && (flags & MK_CONTROL) != 0;
    if (!m_canvas->HasCapture()) m_canvas->CaptureMouse();
}

void C3DWindow::OnMouseMove(int x, int y)
{
    if (!m_bDrag) return;
    m_DragX = x;
    m_DragY = y;
    const CameraDragMode mode = m_bRotate      ? CameraDragMode::Rotate
                                : m_bAlongView ? CameraDragMode::AlongView
                                               : CameraDragMode::Pan;
    UpdateCameraMarker();
    DragCamera(m_Record.m_Camera, m_DragCamera, m_DragStartX, m_DragStartY, x, y, mode);
    OnCameraChanged();
}

void C3DWindow::OnLButtonUp()
{
    m_bDrag = false;
    // The toolkit asserts when a window releases a mouse it has not captured, hence the test.
    if (m_canvas->HasCapture()) m_canvas->ReleaseMouse();
}

void C3DWindow::OnMouseWheel(int delta)
{
    UpdateCameraMarker();
    WheelCamera(m_Record.m_Camera, delta);
    OnCameraChanged();
}

void C3DWindow::BindNavigationEvents()
{
    // Bound after the photograph's handlers, so these run first: while a photo
    // mode is on the drag is the photograph's.
    m_canvas->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        // Skipping passes the press on to the photograph's handler, which was bound earlier.
        if (IsPhotoMode()) return event.Skip();
        OnLButtonDown((event.ShiftDown() ? MK_SHIFT : 0) | (event.ControlDown() ? MK_CONTROL : 0), event.GetX(),
                      event.GetY());
        event.Skip();
    });
    m_canvas->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        // A camera drag that began before a photo mode was switched on still gets its moves until
        // the button is released.
        if (IsPhotoMode() && !m_bDrag) return event.Skip();
        OnMouseMove(event.GetX(), event.GetY());
        event.Skip();
    });
    m_canvas->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
        if (m_bDrag) OnLButtonUp();
        event.Skip();
    });
    // The capture is already gone here, so the flag is dropped without a release. Skipping lets
    // the photograph's handler end its own drag too.
    m_canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent& event) {
        m_bDrag = false;
        event.Skip();
    });
    m_canvas->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        OnMouseWheel(event.GetWheelRotation());
        event.Skip();
    });
}
