#pragma once
// The finite-element model window's state and logic: its view of the model
// (world rectangle and view rotation, in model millimetres), the mouse
// modes, the measuring line, the display flags, the placement and the
// commands' effects on the document. The window of coupling/ui shows it and
// asks the dialogs; everything here runs without a display.
#include "platform/gdi/GdiTypes.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "program/model/coupling/FEData.h"
#include "program/windows/planview/IsoWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CDC;
namespace Zeichna {
class DrawContext;
class DrawContextGDI;
} // namespace Zeichna

// The display flags of a first start: everything.
constexpr int kFEDisplayDefault = 127;

enum class FEMouseMode : int { None = 0, ZoomWindow = 1, Pan = 2 };

// The scroll bars' request codes.
enum class FEScroll : int { LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, Thumb = 4 };

// The measured line in model millimetres.
struct FEMeasure {
    double x = 0, y = 0;   // the pointer
    double dx = 0, dy = 0; // from the start point
    double length = 0;
    double direction = 0; // [degrees]
};

class CFEConfigWnd : public CIsoWindow, public CFEDataListener {
public:
    enum : int {
        ID_ZOOM_IN = 303,
        ID_ZOOM_OUT = 304,
        ID_ZOOM_WINDOW = 32822,
        ID_FIT = 6901,
        ID_VIEW_FIRST = 7150,
        ID_VIEW_LAST = 7159,
        ID_SEL_PROPERTIES = 7165,
        ID_ADD_MATERIAL = 7166,
        ID_ADD_CONSTRAINT = 7167,
        ID_ADD_LOAD = 7168,
        ID_DELETE_NODES = 7169,
        ID_DELETE_ELEMENTS = 7170,
        ID_DELETE_TREE_ELEMENTS = 7171,
        ID_MULTI_THREAD = 7178,
        ID_ADD_MATERIAL2 = 7198,
        ID_ADD_CONSTRAINT2 = 7199,
        ID_MOVE = 7201,
        ID_ROTATE = 7202,
        ID_SCALE = 7204,
        ID_ADD_LOAD2 = 7211,
        ID_BATCH = 7214,
        ID_RESULTS = 7217,
        ID_GMSH = 7134,
        ID_SAVE = 6884,
        ID_SAVE_AS = 6885,
        ID_SETTINGS = 32808,
        ID_CUSTOMIZE = 35001,
        ID_PREVIEW = 40002,
        ID_PRINT = 32814,
    };
    // Texts of the status pane: measuring, and the pointer alone.
    static constexpr uint32_t kStrMeasure = 15831, kStrPointer = 15832;

    // Registers with the document (which must exist) and reads the display flags.
    CFEConfigWnd();
    ~CFEConfigWnd() override;
    CFEConfigWnd(const CFEConfigWnd&) = delete;
    CFEConfigWnd& operator=(const CFEConfigWnd&) = delete;

    // The window refills its tree and repaints.
    void OnModelChanged() override;
    std::function<void()> m_onModelChanged;

    FERotation Rotation() const;
    // Nothing without a model with nodes; true when the rectangle changed.
    bool Fit();
    // False for a number that is no standard view.
    bool SetStandardView(int command);
    void ToggleZoomWindow();
    void ZoomIn() { Zoom(0.8); }
    void ZoomOut() { Zoom(1.2); }
    // The point under pt stays where it was.
    void OnMouseWheel(int delta, POINT pt, const RECT& client);
    // True when the view moved.
    bool OnHScroll(FEScroll code, int pos);
    bool OnVScroll(FEScroll code, int pos);

    // A window pixel in model millimetres of the view; client is the drawing area.
    Tensa::Vector2d ToWorld(POINT pt, const RECT& client) const;
    // The rubber band of the zoom-window mode: the band becomes the view; the mode ends.
    void ZoomToBand(POINT a, POINT b, const RECT& client);
    // The left button without the zoom-window mode: a click without Shift
    // deselects everything, a band then adds the nodes inside it.
    void BeginSelect(bool shift);
    void SelectInBand(POINT a, POINT b, const RECT& client);

    void BeginPan(POINT pt);
    // True when the view moved.
    bool PanTo(POINT pt, const RECT& client);
    void EndPan();

    void BeginMeasure(POINT pt);
    void MoveMeasure(POINT pt) { m_ptEnd = pt; }
    void EndMeasure() { m_bMeasuring = false; }
    bool IsMeasuring() const { return m_bMeasuring; }
    FEMeasure Measure(POINT pt, const RECT& client) const;
    std::wstring StatusText(POINT pt, const RECT& client) const;

    // The tree's selected items, in the order it reports them.
    void SelectFromTree(const std::vector<uint32_t>& selected);
    void DeleteTreeElements(const std::vector<uint32_t>& selected);

    // The vector in metres; the model moves in millimetres.
    void MoveSelectedNodes(const Tensa::Vector3d& metres);
    void ScaleSelectedNodes(const Tensa::Vector3d& factors);
    void RotateSelectedNodes(const Tensa::Vector3d& angles);
    void ToggleMultiThread();
    bool IsMultiThread() const;
    // Also into the profile.
    void SetDisplayFlags(int flags);
    int GetDisplayFlags() const { return m_nDisplayFlags; }
    bool HasModel() const;

    // The model into dc over the drawing area; white without one.
    void Paint(CDC& dc, const RECT& client);
    // Tests lend a context (not owned); null gives the window's own back.
    void SetDrawContext(Zeichna::DrawContext* dc);

    // The rectangle of the first show: the stored one ("left top right
    // bottom", screen pixels) when one of its corners lies in the plan
    // view's client area, else the area's width from half its height down.
    static RECT FirstPlacement(const std::wstring& stored, const RECT& planClient);
    static std::wstring FormatPlacement(const RECT& r);

    FEMouseMode m_nMouseMode = FEMouseMode::None;
    POINT m_ptStart{0, 0}, m_ptEnd{0, 0}; // the measuring line [window pixels]
    POINT m_ptPan{0, 0};

private:
    int m_nDisplayFlags = kFEDisplayDefault;
    bool m_bMeasuring = false;
    std::unique_ptr<Zeichna::DrawContextGDI> m_pOwnDC;
    Zeichna::DrawContext* m_pDC = nullptr;
};

// The one window object while it exists.
extern CFEConfigWnd* g_pFEConfigWnd;

// A status text with its lengths in millimetres and the values put at its conversions.
std::wstring FEStatusText(std::wstring text, std::span<const double> values);
