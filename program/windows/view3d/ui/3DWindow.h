#pragma once
// The 3D window: the scene of the simulation seen through the camera of the
// project's 3D record, a render window on its canvas that renders only when
// marked dirty, and a frame loop on a 10 ms timer while the animation plays.
// Closing only hides it; it lives as long as the plan view that made it.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "program/windows/planview/PlanViewHooks.h"
#include "program/scene/FrameTime.h"
#include "program/scene/Grid.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/RenderWindow.h"
#include "program/scene/SceneManager.h"
#include "program/scene/Viewport.h"
#include "platform/util/RefBase.h"
#include "program/windows/view3d/3DWindowLoop.h"
#include "program/windows/view3d/D3DSettings.h"
#include "program/windows/view3d/DrawContextDX.h"
#include "program/windows/view3d/StatusOverlay.h"
#include "program/windows/view3d/View3DRecord.h"
#include "program/model/vehicle/DXCarParams.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/render/fRect.h"

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDC;
class wxChoice;
class wxKeyEvent;
class wxTextCtrl;
struct CRurovData;
namespace Zeichna {
class CDxfDraw;
}
namespace ui {
class D3DCanvas;
}
namespace dx {
class Camera;
class Entity;
class Light;
class PlaneMeshBuilder;
class SceneNode;
} // namespace dx

class CCar;
struct CDataSet;

class C3DWindow : public KZVLib::CKZVXTPWindowBase,
                  public dx::RenderQueueListener,
                  public dx::RenderTargetListener,
                  public dx::FrameListener,
                  public Zeichna::RedrawListener {
public:
    enum : int {
        IDR_MENU = 104,
        IDR_TOOLBAR = 130,
        IDR_FE_TOOLBAR = 443,
        IDR_ACCELERATORS = 290,
        IDC_PHOTO_ANGLE = 4001,
        IDC_FE_RESULT = 4002,
        IDC_CANVAS = 1000,
        ID_PLAY = 8149,
        ID_CREATE_VIDEO = 102,
        ID_PLAY_VIDEO = 104,
        ID_PRINT = 500,
        ID_PREVIEW = 40002,
        ID_LOAD_KIN3 = 32836,
        ID_CAMERA = 200,
        ID_VIEW_FIRST = 7052,
        ID_VIEW_LAST = 7056,
        ID_LIGHTS = 321,
        ID_OPTIONS = 32823,
        ID_CUSTOMIZE = 35001,
        ID_NOTHING = 32831,
        // The photograph on the film plane.
        ID_PHOTO_LOAD = 400,
        ID_PHOTO_PLACE = 401,
        ID_PHOTO_MOVE = 402,
        ID_PHOTO_ZOOM = 403,
        ID_PHOTO_REMOVE = 404,
        ID_PHOTO_COLORS = 390,
        ID_PHOTO_CONTRAST = 391,
        kTimerId = 1,
    };
    // The finite-element result the combo starts with ("Strains (I)").
    static constexpr int kFirstFEEntry = 11;

    C3DWindow(wxWindow* parent, const PlanToolWindowSpec& request);
    ~C3DWindow() override;

    // Creation steps after the window exists; false fails the creation.
    bool OnCreate();
    ToolWindow* AsToolWindow();

    // Marks the render window dirty and repaints, at once when now is set.
    void Redraw(bool now = false);
    bool RedrawNotify(const Tensa::AxisAlignedBox3f* box, bool dropCaches) override;
    void ApplyDeviceSettings(const D3DSettings& settings);
    void ReleaseDeviceTextures();
    // The render window's device objects, made anew at the next frame.
    void ReleaseRenderWindowObjects();
    void ReloadMenu();
    void StartAnimation();
    void StopAnimation();

    // The frame loop; the engine calls the listeners from within OnTimer.
    void OnTimer();
    bool OnFrameStarted(const dx::FrameEvent& event) override;
    bool OnFrameEnded(const dx::FrameEvent&) override { return true; }
    void OnPreTargetUpdate(dx::RenderTarget* target) override;
    void OnPostTargetUpdate(dx::RenderTarget* target) override;
    bool OnRenderQueueStarted(const dx::RenderQueueEvent& event) override;
    bool OnRenderQueueEnded(const dx::RenderQueueEvent& event) override;
    // The refresh of the own render window took that many seconds.
    void TakeRefreshDuration(double seconds);

    void OnPaint();
    void OnSizeEvent(int cx, int cy);
    void OnMoveEvent();
    void OnExitSizeMove();
    // True when the size-or-move loop ended: no size event for a while.
    bool EndSizeMoveIfQuiet();
    void OnShowWindow(bool show);
    void OnKeyDown(int keyCode, bool control, bool shift);
    void OnCommand(int id);
    // The commands OnCommand carries out, playback and photograph among them.
    static const std::vector<int>& HandledCommands();
    void OnFEResultSelected();
    void OnOptions();
    void OnLightDialog();
    void OnCustomize();

    CView3DRecord& Record() { return m_Record; }
    ui::D3DCanvas* GetCanvas() const { return m_canvas; }
    wxChoice* GetFEResultCombo() const { return m_feCombo; }
    wxTextCtrl* GetPhotoAngleEdit() const { return m_photoAngle; }
    dx::RenderWindow& GetRenderWindow() { return m_RenderWindow; }
    dx::Viewport& GetViewport() { return m_Viewport; }
    dx::SceneManager* GetSceneManager() const { return m_pSceneManager.get(); }
    dx::Camera* GetEngineCamera() const { return m_pEngineCamera.get(); }
    dx::Entity* GetGround() const { return m_pGround; }
    C3DStatusOverlay& StatusOverlay() { return m_StatusOverlay; }
    dx::SceneNode* GetVehicleRoot() const { return m_pVehicleRoot; }
    dx::SceneNode* GetMBRoot() const { return m_pMBRoot; }
    bool IsSuspended() const { return m_bSuspended; }
    bool IsPlaying() const { return m_bPlaying; }
    // How many frames the render window rendered since the window was made.
    int GetFramesRendered() const { return m_nFramesRendered; }

    std::wstring m_strSkyTexture;
    Zeichna::fRect m_FilmRect;       // [m], the camera's film
    double m_tStart = 0, m_tEnd = 0; // playback range [s]
    double m_dSpeed = 1.0;           // 1 / the slow-motion ratio
    double m_tAnim = 0;              // the animation time shown [s]
    bool m_bAnimTime = false;

    // Camera navigation: the setters every camera change goes through, the
    // mouse and wheel, the standard views and the driver's view.
    void OnCameraChanged();
    void ResetCamera();
    void SetCamera(const C3DCameraValues& values);
    void SetEyePosition(float x, float y, float z);
    void SetFocalLength(float metres);
    void SetPhiX(float degrees);
    void SetPhiY(float degrees);
    // n is 1-based (vehicles, then the multibody system).
    void SetCameraRelativeTo(int n, bool forwards);
    void ViewFromTop();
    void ViewAlongPlusY();
    void ViewAlongMinusX();
    void ViewAlongMinusY();
    void ViewAlongPlusX();
    // Opens the camera dialog, or closes the open one.
    void OnCameraDialog();
    // flags: 4 Shift, 8 Ctrl held at the press.
    void OnLButtonDown(int flags, int x, int y);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();
    void OnMouseWheel(int delta);
    bool IsDragging() const { return m_bDrag; }
    void BindNavigationEvents();
    // The plan view reaches the camera through this link while the factory is installed.
    static void InstallCameraLink();
    static void RemoveCameraLink();

    static constexpr int MK_SHIFT = 4, MK_CONTROL = 8;
    bool m_bDrag = false, m_bRotate = false, m_bAlongView = false;
    int m_DragStartX = 0, m_DragStartY = 0, m_DragX = 0, m_DragY = 0;
    C3DCameraValues m_DragCamera;
    // The photograph on the film plane.
    // Lets the user pick a picture and lays it on the film, fitted and centred.
    void OnLoadPhoto();
    // Loads m_strPhotoFile as the photograph; a picture that cannot be read
    // leaves none and throws to the caller.
    void LoadTexture();
    void OnRemovePhoto();
    // Drops the photograph (window closed, program reset); the name stays.
    void ReleasePhoto();
    void UpdatePhotoControls();
    // With read, takes the angle from the edit (the given one or the bar's).
    void UpdateTextureAngle(bool read, wxTextCtrl* edit = nullptr);
    void OnPhotoAngleEdited();
    void OnPhotoAngleSpin(int step);
    // True for the photograph's commands, which are handled here.
    bool OnPhotoCommand(int id);
    bool IsPhotoCommandEnabled(int id) const;
    // The photo commands' menu items and buttons follow IsPhotoCommandEnabled.
    void UpdatePhotoCommands();
    void OnPlacePhoto();
    void OnMovePhoto();
    // The zoom dialog over the window; the photo is scaled about its top-left corner.
    void OnZoomPhoto();
    // The pictures' hue dialog (modal, the plan view disabled meanwhile) and
    // their contrast dialog (modeless, one at a time) on the photograph.
    void OnPhotoColors();
    void OnPhotoContrast();
    bool IsPhotoMode() const { return m_nPlacePhoto != 0 || m_nMovePhoto != 0; }
    // The drag of the placing and moving modes, client pixels; false when no
    // mode is on and the event belongs to the camera.
    bool OnPhotoMouseDown(int x, int y);
    bool OnPhotoMouseMove(int x, int y);
    bool OnPhotoMouseUp();
    // The canvas's mouse for the drags and the angle edit's focus loss.
    void BindPhotoEvents();
    void BindPhotoAngleEdit();
    Zeichna::CTextureEntry* GetPhoto() const { return m_pPhoto.get(); }
    // Draws the photograph over the film through the window's drawing
    // context; while an animation time is shown the background video's frame
    // of that time replaces it first.
    void DrawPhoto();
    // The background video's frame for the time shown; false keeps the photo.
    bool LoadBackgroundFrame();
    util::ref_ptr<Zeichna::CTextureEntry> m_pPhoto;
    Zeichna::fRect m_PhotoRect{-0.018f, 0.012f, 0.018f, -0.012f}; // [m] on the film, y up
    float m_fPhotoAngle = 0;                                      // [rad]
    int m_nPlacePhoto = 0, m_nMovePhoto = 0;
    bool m_bPhotoDrag = false;
    float m_PhotoPoint[2] = {}, m_PhotoPrevPoint[2] = {}, m_PhotoStartPoint[2] = {};

    // Tyre marks and paths: the multibody bodies' paths, then every vehicle's
    // marks and path up to t (10000 for the whole history).
    void DrawTracks(double t);

    // Photo colour dialogs: a refresh they ask of the window renders the photo anew.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    // Frame composition: camera, lights, fog, vehicles, grid and the immediate-mode content.
    class SceneContent;
    // The time shown: the animation time, on the occupant frames when they are loaded.
    double GetShownTime() const;
    void ApplySceneSettings(dx::Camera* camera);
    void UpdateVehicleNodes(const double* t, dx::Camera* camera);
    void DrawScene3D(const double* t, dx::Camera* camera);
    // Whether the photograph is drawn behind the scene (front false) or in front of it.
    bool PhotoDrawnAt(bool front) const;
    void AddVehiclePose(int car, const CCar& vehicle, dx::Camera& camera);
    void AddVehiclePose(int car, const CDataSet& set, dx::Camera& camera);
    // With a parent the poses become nodes below it, without one their marks are drawn.
    void PlaceVehicles(dx::SceneNode* parent);
    void PlaceVehicle(const DXCarParams& pose, dx::SceneNode* parent);
    void OnPostViewportUpdate(dx::Viewport* viewport) override;
    // The scene lights leave the scene manager before it goes.
    void ReleaseSceneLights();
    const VehiclePoseSet& GetVehiclePoses() const { return m_VehiclePoses; }
    const dx::Grid& GetGrid() const { return m_Grid; }
    VehiclePoseSet m_VehiclePoses;
    std::vector<dx::Light*> m_SceneLights;
    dx::Grid m_Grid;
    // Video recording: the export dialog over the stored results. With given
    // and a path (automation) the video goes there unasked and is not played.
    void CreateVideo(bool given, const std::wstring& path);
    void OnCreateVideo();
    // Playback, printing, the video player and the occupant kinematics file.
    // True for the commands handled here.
    bool OnPlaybackCommand(int id);
    void OnPlay();
    // The play button shows as pressed while playing.
    void OnUpdatePlay();
    // The fixed-time drawing of the video export: every vehicle's cursor at its first data set.
    void BeginAnimTime();
    void EndAnimTime();
    void OnPlayVideo();
    // The view rendered off-screen and stretched onto (0, 0, w, h) of dc.
    void Render3DViewToBitmap(CDC* dc, int w, int h);
    void OnPrint3D();
    void OnPrintPreview3D();
    void OnLoadKin3();
    // The links the plan view, its printing and the file openers reach the window and the player through.
    static void InstallPlaybackLinks();
    static void RemovePlaybackLinks();

    // Simulation scene: drawings, terrain, roads, pictures on the ground,
    // collision and light markers, drawn in world metres into the context.
    static void DrawDrawing3D(C3DWindow* window, Zeichna::CDxfDraw& drawing, const D3DXMATRIX& world, bool twoSided);
    void DrawFrictionPolygons();
    void DrawRoads();
    // The roads and slope polygons moved with the ground motion of time t.
    void DrawRoadsAt(double t);
    const DrawContextDX& GetDrawContext() const { return m_DrawContext; }
    void DrawRasterImages();
    void DrawContactPlane(const CRurovData& data);
    void DrawImpulse(const CRurovData& data);
    void DrawLightMarkers();

private:
    class Tool;
    class Wizard;

    bool CreateCommandBars();
    void ShowBars();
    void SetToolTips();
    void CreateScene();
    bool LoadSky();
    void CreateGround();
    void CreateCamera();
    // Places the camera for the time shown and builds the frame's lights, fog and nodes.
    void OnPreViewportUpdate(dx::Viewport* viewport) override;
    void RenderFrame();
    void Bind3DEvents();

    CView3DRecord& m_Record;
    C3DStatusOverlay m_StatusOverlay{m_Record.m_StatusOptions};
    ui::D3DCanvas* m_canvas = nullptr;
    wxChoice* m_feCombo = nullptr;
    wxTextCtrl* m_photoAngle = nullptr;
    wxWindow* m_barStrip = nullptr;
    int m_nToolbarId = 0, m_nFEBarId = 0;
    wxTimer m_timer;
    bool m_bFirstShow = true;
    bool m_bSuspended = false;
    bool m_bInSizeMove = false;
    long m_nLastSizeEvent = 0; // [ms], the toolkit's clock
    bool m_bPlaying = false;
    D3DSettings m_D3DSettings;
    dx::RenderWindow m_RenderWindow{1000};
    dx::Viewport m_Viewport;
    std::unique_ptr<dx::SceneManager> m_pSceneManager;
    util::ref_ptr<dx::Camera> m_pEngineCamera;
    dx::SceneNode* m_pVehicleRoot = nullptr;
    dx::SceneNode* m_pMBRoot = nullptr;
    dx::Entity* m_pGround = nullptr;
    util::ref_ptr<dx::PlaneMeshBuilder> m_pGroundBuilder;
    DrawContextDX m_DrawContext;
    double m_dRefreshStart = 0; // [s], the cycle clock
    RefreshRateMeter m_RefreshRate;
    int m_nFramesRendered = 0;
    std::unique_ptr<Tool> m_tool;
    std::unique_ptr<Wizard> m_wizard;
};

// The one 3D window, from the end of its constructor until its destructor.
extern C3DWindow* g_p3DWindow;

// The light dialog over copies of the eight light records; true on OK.
using LightDialog = std::function<bool(wxWindow* parent, LightSourceParams (&lights)[8])>;
void SetLightDialog(LightDialog dialog);

// The plan view's slot makes the window through this factory.
void InstallView3DWindow(wxWindow* mainFrame);
void RemoveView3DWindow();
