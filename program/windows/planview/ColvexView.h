#pragma once
// The plan view: the scene drawn at the current time, the mouse and keyboard
// of the main working surface, zoom and scroll, and the host of the forward
// run. Headless: the window is reached through PlanViewWindow, so the view's
// logic runs in tests on a window of a given client size.
#include "platform/gdi/Gdi.h"
#include "program/app/ToolWindows.h"
#include "program/windows/planview/OutsidePrograms.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/windows/planview/ViewCommands.h"
#include "program/windows/planview/ViewFileCommands.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/windows/view3d/D3DSettings.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/Viewport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CColvexApp;
class CDC;
struct CViewParams;
struct ViewPrintInfo;
namespace Zeichna {
class DxfWriter;
class DrawHandler;
} // namespace Zeichna

struct CameraMarkerPose;
class PlanViewDirect3D;

class CColvexView {
public:
    // The drawing library's viewport of this window.
    class MyViewport : public Zeichna::Viewport {
    public:
        MyViewport(CColvexView& view, Zeichna::DrawContext& dc, Zeichna::DrawHandler& handler);
        CDC* GetDC() override;
        void ReleaseDC(CDC* dc) override;

    private:
        CColvexView& m_view;
    };

    CColvexView();
    ~CColvexView();
    CColvexView(const CColvexView&) = delete;
    CColvexView& operator=(const CColvexView&) = delete;

    // ---- Window (ColvexView.cpp) ----
    // The window's creation: 0, or -1 when a tool window could not be made.
    int OnCreate(PlanViewWindow* window);
    // Registers the file drop target, once per process.
    void OnInitialUpdate();
    void OnActivateView(bool active);
    void OnDestroy();
    // Paints into dc; printing draws even while painting is switched off.
    void OnDraw(CDC* dc, bool printing);
    // True when the background is to be erased (only while sizing).
    bool OnEraseBkgnd() const;
    void OnEnterSizeMove();
    void OnExitSizeMove();
    void OnMove();
    void OnSize(int32_t type, int32_t cx, int32_t cy);
    void OnHScroll(int32_t code, int32_t thumbPos);
    void OnVScroll(int32_t code, int32_t thumbPos);
    void OnMouseWheel(int16_t delta, POINT clientPoint);
    // The status bar's zoom slider (pane 59147): its new position.
    int32_t OnZoomSlider(int32_t code, int32_t position);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomExtents();
    void OnZoomGrid();
    void ZoomToRect(const Zeichna::fRect& r);
    // Full repaint of the plan view.
    void Invalidate(bool now = false);
    Zeichna::DrawContext& GetDrawContext(CDC* dc);
    // The Direct3D painting while it is chosen and the engine is there
    // (made at the first call then); null otherwise.
    PlanViewDirect3D* Direct3D();
    bool UsesDirect3D() { return Direct3D() != nullptr; }
    // The plan drawn after the render queue's group 0 of a Direct3D frame.
    void DrawDirect3DFrame();
    // One tick of timer 1.
    void OnTimer();
    // The forward run on this view: its stop flag, its repaints, the pump.
    void SimulateForward();
    ForwardRunHost& RunHost();
    // Full paints of the scene so far (a paint suppressed while sizing does not count).
    int32_t m_nFullPaints = 0;

    CViewParams& Params();
    PlanViewWindow* Window() const { return m_pWindow; }
    MyViewport& GetViewport() { return m_viewport; }
    Zeichna::DrawContextGDI& GdiContext() { return m_dcGDI; }

    // ---- Printing (frame/ColvexViewPrint.cpp) ----
    // One printed page of a print kind (PrintKind); false only without a dc.
    bool PrintLayout(int kind, CDC* dc, int pagesAcross, int pagesDown, int page);
    // The view's context onto the world window of one page, the footer on the
    // footer page and the fold marks on wide paper.
    void SetupPrintPageMapping(CDC* dc, int pagesAcross, int pagesDown, int page);
    // left, width, bottom, height [m]
    const float* WorldWindow() const { return m_WorldWindow; }

    // ---- Print jobs (PlanViewPrinting.cpp) ----
    // What the next job prints and on how many pages (-1: counted from the values text).
    void SetPrintMode(int32_t mode, int32_t pages);
    // The page range; false without info.
    bool OnPreparePrinting(ViewPrintInfo* info);
    // The values text's lines per page and page count; whether the page is printed.
    void OnPrepareDC(CDC* dc, ViewPrintInfo* info);
    void OnBeginPrinting();
    void OnPrint(CDC* dc, ViewPrintInfo* info);
    // Shows again the windows recorded before the preview.
    void OnEndPrinting();
    // Records which of the values, side-view, 3D and diagram windows are visible.
    void SaveVisibleWindows();
    void PrintClipboardPicture(CDC* dc);
    // 57607 and 57609: the job of the current print mode.
    void OnFilePrint();
    void OnFilePrintPreview();

    // ---- Files, clipboard and drop (ColvexViewFileCommands.cpp) ----
    // Every dropped file opens by its extension, given the vehicle within
    // 1.5 m of the point; false without files.
    bool OnDrop(const std::vector<std::wstring>& files, POINT pt);
    // Link over a vehicle within 1.5 m, else copy.
    ViewDropEffect OnDragOver(POINT pt);
    // A vehicle motion text file into the vehicle its first line names.
    void ReadSimDataFile(const std::wstring& path);
    // 8110: the clipboard's bitmap as a new picture in the view's centre.
    void PastePicture();
    // 480: the scene as a vector picture, then a bitmap of the window.
    void CopyAsPicture();

    // ---- Scene (ColvexViewScene.cpp) ----
    // Maps the world window onto the client; fixedWidth for prints and exports.
    void SetupViewMapping(bool fixedWidth = false);
    // Device pixel to world metres with the current mapping.
    Tensa::Vector2d DevToWorld(POINT pt);

    // ---- Input (ColvexViewInput.cpp) ----
    void OnLButtonDown(uint32_t flags, POINT pt);
    void OnLButtonUp(uint32_t flags, POINT pt);
    void OnLButtonDblClk(uint32_t flags, POINT pt);
    // Non-zero when the view took the press (no default processing).
    int32_t OnRButtonDown(uint32_t flags, POINT pt);
    int32_t OnRButtonUp(uint32_t flags, POINT pt);
    void OnMButtonDown(uint32_t flags, POINT pt);
    void OnMButtonUp(uint32_t flags, POINT pt);
    void OnMouseMove(uint32_t flags, POINT pt);
    // True when the current tool took the key.
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    // True when the current tool took the character.
    bool OnChar(wchar_t ch);
    // The key again, once the characters it typed are known: true when the
    // current tool took it (the text tool writes them).
    bool OnTypedKey(uint32_t key);
    // True when the view chose the cursor.
    bool OnSetCursor();
    // F1: the help of the current language; always handled.
    bool OnHelp();
    // Button flags: the left button held, and a keyboard click, whose posted
    // press is followed by its release at once.
    static constexpr uint32_t kMkLButton = 0x0001;
    static constexpr uint32_t kKeyboardClick = 0x10000;

    // ---- Tool dispatcher (ColvexViewTools.cpp) ----
    int32_t ToolLButtonDown(POINT pt);
    int32_t ToolMouseMove(POINT pt);
    int32_t ToolLButtonUp(POINT pt);
    int32_t ToolLButtonDblClk(POINT pt);
    int32_t ToolRButtonDown(POINT pt);
    int32_t ToolRButtonUp();
    void Place3DCamera(const Tensa::Vector2d& world);
    // Draws, or drawn a second time erases, the 3D camera's marker.
    void DrawCameraMarker(const CameraMarkerPose& pose);

    // ---- Drawing options (ui/DrawOptionsSheet.cpp) ----
    // Commands 7328 and 7402 (the latter opens on the object-snap page).
    void OnDrawOptions(bool objectSnapPage = false);
    int32_t DrawOptionsPage() const { return m_nDrawOptionsPage; }

    // ---- Commands (ViewCommands.cpp) ----
    // True when the view has a handler for the id; it ran.
    bool OnCommand(int32_t id);
    // True when the view has an update rule for the id; ui holds its state.
    bool OnUpdateCommand(int32_t id, ViewCmdUI& ui);
    bool HasCommand(int32_t id) const;

    // ---- Runs, resets and saves (ColvexViewRuns.cpp) ----
    void ResetSimulation();
    void ResetToStart();
    // One backward step, or steps while the left button is held (32791);
    // 32792 clears the stop flag first and runs back to the start.
    void SimulateBackward();
    void RunForward();
    // Called by the forward run every step.
    void DetectFirstContact();
    void SaveProject();
    void SaveProjectAs();
    // Command 127: the last vehicle goes, then the full reset.
    void RemoveLastCar();
    // The update of 32804: the kinetic model's check mark, forced while an
    // impact calculation is open.
    void UpdateKineticModel(ViewCmdUI& ui);

    // ---- Simulation and analysis commands (ColvexViewSimCommands.cpp) ----
    void OnGotoFirstDataSets();
    void OnCalcImpactForwards();

    // ---- Models, dialogs and outside programs (ColvexViewModelCommands.cpp) ----
    // 32827: the scanner front-end, one at a time.
    void OnSelectScanner();
    // The word processor's exchange file of the first two vehicles, then its field update.
    void WriteWordExchangeFile();

    // ---- Saving and scanning pictures (ColvexViewPictures.cpp) ----
    // 7001: the selected picture (or the only one) into a file of its own.
    void SaveSelectedPicture();
    // 32826: the pages of a scanner or camera become pictures.
    void AcquireImage();
    // Before a save writes the project: each changed picture is offered for a file of its own.
    void SaveChangedPictures();

    // ---- Vehicle dragging (VehicleDrag.cpp) ----
    // 1 when a vehicle or a multibody subsystem was picked at the device point.
    int32_t PickCarForDrag(POINT pt);
    // message 0 for a move, kDragRelease for the release.
    void DragCar(POINT pt, uint32_t message);
    static constexpr uint32_t kDragRelease = 0x0202;
    // The pick distance [m], then 0.1 to move, 4.0 to turn, 5 or more for
    // nothing; 3e30 during the release.
    double m_dDragMode = 0.0;

    // State the view's commands share (names as the window's table gives them).
    int32_t m_nLastLibAction = 0; // tool code at the last press through the library
    int32_t m_nRememberedTools[3] = {51, 40, 44};
    int16_t m_nPrintPages = -1;
    int32_t m_bStop = 1; // no run, or a stop requested
    int16_t m_nMenuCarCount = -1;
    int16_t m_nMenuCount2 = 0;
    int32_t m_bMenuCarDrawingEdited = 0;
    POINT m_LastMousePoint{-1, -1};
    int32_t m_nSeconds = 0;
    int16_t m_nLinesPerPage = 0;
    int32_t m_nPrintMode = 0;
    uint32_t m_nVisibleWindows = 0;
    int32_t m_nSaveVersion = 0x13131442;
    uint8_t m_bDragStarted = 0;
    uint8_t m_bEyeMove = 0;
    uint8_t m_bLButtonDown = 0;
    int32_t m_bDirectX = 0;
    float m_ClientSize[2] = {1.0f, 1.0f};
    float m_Aspect[2] = {1.0f, 1.0f}; // width factor, height factor
    float m_WorldWindow[4] = {};      // left, width, bottom, height
    std::wstring m_strStatus;
    uint8_t m_bSizing = 0;
    uint8_t m_bInSizeMove = 0;
    uint8_t m_bScrolling = 0;
    D3DSettings m_D3DSettings;

private:
    Zeichna::DrawContextGDI m_dcGDI;
    MyViewport m_viewport;
    PlanViewWindow* m_pWindow = nullptr;

    // ---- Window (ColvexView.cpp), private ----
    class PlanQueueListener;
    class RenderLink;
    std::unique_ptr<PlanQueueListener> m_pQueueListener;
    std::unique_ptr<RenderLink> m_pRenderLink;
    std::unique_ptr<PlanViewDirect3D> m_pDirect3D;
    // The paint's dc while a Direct3D frame runs.
    CDC* m_pPaintDC = nullptr;
    class ViewRunHost;
    void OnScroll(PlanViewBar bar, int32_t code, int32_t thumbPos);
    // Zoom bounded below, then the viewport's repaint.
    void SetZoomAndRedraw(double zoom);
    void RemoveToolWindows();
    std::unique_ptr<ViewRunHost> m_pRunHost;
    std::vector<std::pair<ToolSlot, ToolWindow*>> m_ToolWindows;

    // Input (ColvexViewInput.cpp)
    // The Ctrl+Shift shortcut of a key, if it has one.
    void RunShortcut(uint32_t key);
    // Ctrl+Shift+T: a new ground-motion table from a chosen file.
    void LoadGroundMotion();

    // ---- Print jobs, private ----
    void PrintValuePage(CDC* dc, int32_t page);

    // ---- Drawing options ----
    // The page the drawing-options sheet reopens on, for the program's run.
    int32_t m_nDrawOptionsPage = 0;

    // ---- Runs, resets and saves (ColvexViewRuns.cpp), private ----
    // Nesting of ResetToStart: the reset a Yes starts enters it again.
    int32_t m_nResetDepth = 0;

    // ---- Simulation and analysis commands (ColvexViewSimCommands.cpp), private ----

    // ---- Models, dialogs and outside programs (ColvexViewModelCommands.cpp), private ----
    // Stopped when the view goes.
    ScannerFrontEnd m_ScannerFrontEnd;

    // ---- Vehicle dragging (VehicleDrag.cpp), private ----
};

// The one plan view while it lives; null in headless runs without one.
CColvexView* ThePlanView();
void SetThePlanView(CColvexView* view);

// ---- Window (ColvexView.cpp) ----
// The text font of the view and the values window, built at the view's creation.
extern gdi::LOGFONTW g_ViewTextFont;

// ---- Scene (ColvexViewScene.cpp) ----
// Paints the whole scene into dc, or also writes it into writer; traces up to tMax [s].
void DrawScene2D(CColvexView& view, CDC* dc, Zeichna::DxfWriter* writer, double tMax);
void DrawGrid(CColvexView& view, Zeichna::DrawContext& dc);
Zeichna::fRect GetSceneExtents(CColvexApp& app);
