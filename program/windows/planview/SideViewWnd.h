#pragma once
// The scene seen horizontally from the side, looking the way the 3D camera
// looks: vehicles at their current and chosen stored positions, traces,
// stored collisions, the project drawing and the slope polygons over a
// ground line and an optional grid. This is the view's state and drawing;
// the window of planview/ui shows it.
#include "platform/gdi/GdiTypes.h"
#include "program/windows/planview/CarDrawList.h"
#include "program/windows/planview/IsoWindow.h"
#include "program/model/vehicledata/SideViewValues.h"

#include <cstdint>
#include <memory>
#include <string>

class CDC;
class CCar;
namespace Zeichna {
class CDxfDraw;
class DrawContext;
class DrawContextGDI;
} // namespace Zeichna

// The camera the side view follows while there is no 3D window.
struct SideViewCamera {
    double heading = 0;        // [degrees]
    double eyeX = 0, eyeY = 0; // [m]
};
SideViewCamera& OwnSideViewCamera();

// Status texts of the measuring line and the pointer.
constexpr uint32_t kStrSideMeasure = 15831;
constexpr uint32_t kStrSidePointer = 15832;

// Scroll codes of the scroll bars.
enum : int {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
};

class CSideViewWnd : public CIsoWindow, public SideViewRangeLink {
public:
    // secondary 0 makes the object g_pSideViewWnd and the owner of the
    // project's side-view rectangle.
    explicit CSideViewWnd(int secondary);
    ~CSideViewWnd() override;
    CSideViewWnd(const CSideViewWnd&) = delete;
    CSideViewWnd& operator=(const CSideViewWnd&) = delete;

    // View azimuth, depth offset and horizontal centre from the 3D camera.
    void FollowCamera();
    // Everything into dc: area in device units, world = left, top, right,
    // bottom in metres of the view plane. Nothing without a dc.
    void DrawSideView(CDC* dc, const RECT& area, const Zeichna::fRect& world);

    void ZoomIn() { Zoom(0.8); }
    void ZoomOut() { Zoom(1.2); }
    void OnMouseWheel(int delta);
    // True when the view moved; pos counts for the thumb code only.
    bool OnVScroll(int code, int pos);
    bool OnHScroll(int code, int pos);

    // The measuring line, in device points of the window.
    void BeginMeasure(POINT pt);
    void MoveMeasure(POINT pt);
    void EndMeasure();
    bool IsMeasuring() const { return m_bMeasuring != 0; }
    // Pane 0's text for the pointer at pt; area is the drawing area.
    std::wstring StatusText(POINT pt, const RECT& area) const;

    // Profile key of the window's placement (PARAMETERS).
    virtual const wchar_t* PlacementKey() const { return L"SIDEVIEW"; }
    // The rectangle of the first show: the stored one when a corner of it
    // lies in the plan view's client rectangle, else the lower half of that.
    static RECT FirstPlacement(const std::wstring& stored, const RECT& planClient);
    static std::wstring FormatPlacement(const RECT& r);

    // The picture the clipboard takes: the drawing of the whole client
    // rectangle as SVG, its frame the rectangle's size on the screen (from
    // the screen's pixels and millimetres). Empty when it cannot be made.
    std::string RenderClipboardSvg(const RECT& client);

    // No display here works through palettes: nothing to realise.
    void RealizePalette() {}

    // The values a program reset gives back.
    void ResetDisplay(double lengthFactor);

    // The context of every drawing of the view; tests lend one (not owned,
    // null gives the view's own back).
    Zeichna::DrawContext& GetDrawContext() { return *m_pDC; }
    void SetDrawContext(Zeichna::DrawContext* dc);

    void GetRange(double range[4]) const override;
    void SetRange(const double range[4]) override;

    int m_bGrid = 0;
    double m_dScaleNumber = 100.0; // N of the printed 1:N
    double m_dGridSpacing = 1.0;   // [m]
    int m_bDepthSorting = 1;
    CarDrawList m_PosList;
    int m_bMeasuring = 0;
    POINT m_ptStart{0, 0}, m_ptEnd{0, 0};
    double m_dDepthOffset = 180.0; // [m] along the depth axis
    double m_dAzimuth = 0;         // [rad] about the vertical
    int m_nSecondary = 0;

protected:
    void DrawGridDots(CDC* dc);
    void QueueAt(int car, const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir,
                 const double* steer, double time, const CarWheelState* wheels, const Tensa::Vector3d* points);
    void QueueStep(int car, const struct CDataSet& step);
    void QueueStoredCollisions();
    void QueueSteppedPositions();
    void DrawTraces();
    void DrawVehicleAt(const CarDrawList::Node& node);
    void DrawVehicleBody(const CCar& car, const CarDrawList::Node& node, Zeichna::CDxfDraw* drawing, bool wheels);

    Zeichna::fRect m_Drawn; // the world rectangle of the drawing under way
    std::unique_ptr<Zeichna::DrawContextGDI> m_pOwnDC;
    Zeichna::DrawContext* m_pDC = nullptr;
};

extern CSideViewWnd* g_pSideViewWnd;
