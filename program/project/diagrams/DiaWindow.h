#pragma once
// A diagram window: the curves of one quantity over time or travelled way for
// every vehicle, or curves from the multibody system, imported result files
// or the optimiser's results. Headless; the window layer draws it.
#include "program/project/diagrams/DiaCurve.h"
#include "program/project/diagrams/MadymoTimeHistory.h"
#include "platform/gdi/GdiTypes.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {
class CDxfDraw;
}

struct DiaTransform;
// Where the last sampling of a curve stopped, so rising x need not walk again.
struct DiaSampleCursor {
    size_t k = 0;
    double target = -1e308;
};
// Curve value at shown x, as GetValuesAtX finds it; false when x lies outside
// the curve (modes 1 and 2).
bool SampleCurve(const std::vector<double>& xv, const std::vector<double>& yv, size_t n, const DiaTransform& t,
                 double x, int mode, DiaSampleCursor& cursor, double& value);

class CDiaWindowList;
class CDiaWindow;

// The diagram types that are not plain vehicle quantities.
enum DiaType : int32_t {
    kDiaSpeed = 0,
    kDiaWay = 1,
    kDiaWayAndSpeed = 2,
    kDiaFirstMultibody = 21,
    kDiaLastMultibody = 29,
    kDiaFirstEvaluation = 30,
    kDiaLastEvaluation = 34,
    kDiaTimeHistory = 35,
    kDiaSensorPoint = 36,
    kDiaTrackerFiles = 37,
    kDiaTypeCount = 38,
};

// The multibody system's curves for a diagram; the multibody subsystem
// installs it. Fills both arrays for the kind (1 to 9) and may set the
// title; returns the number of curves.
class DiaMultibodySource {
public:
    virtual ~DiaMultibodySource() = default;
    virtual int GetDiagramCurves(int kind, int currentCount, CDiaCurveArray& x, CDiaCurveArray& y,
                                 std::wstring& title) = 0;
    // The bodies of the multibody system; its types are offered only with one.
    virtual int BodyCount() const { return 0; }
};
// Not owned; null: no multibody curves.
void SetDiaMultibodySource(DiaMultibodySource* source);
int DiaMultibodyBodyCount();

// The window layer's window of a diagram: range, repaint, showing, the time
// cursor. Made by the factory the window layer installs; without one
// (headless) a diagram has no window and each of these does nothing.
class DiaWindowView {
public:
    virtual ~DiaWindowView() = default;
    virtual void Repaint(bool erase) {}
    // A show command: 0 hides.
    virtual void Show(int command) {}
    virtual bool IsVisible() const { return false; }
    virtual bool IsMinimised() const { return false; }
    // Told of every cursor the diagram is given; the diagram draws it.
    virtual void SetCursor(double x, int kind) {}
    // The window's own device for the cursor, and its release.
    virtual CDC* AcquireDC() { return nullptr; }
    virtual void ReleaseDC(CDC* dc) {}
    // Pane 0 of the status bar.
    virtual void ShowReadout(const std::wstring& text) {}
    // The user's annotation drawing over the diagram.
    virtual void DrawAnnotations(Zeichna::DrawContext& dc) {}
    // The annotation drawing of the axis becomes current, with no tool.
    virtual void ResetAnnotationTool() {}
    virtual void LoadMenu() {}
    virtual void CascadeOthers() {}
    // The diagram goes: the window goes with it.
    virtual void Destroy() {}
};

// The placement of a new diagram's window.
struct DiaWindowSpec {
    const wchar_t* caption; // a language placeholder
    int32_t x, y, cx, cy;
};
// Makes the window of a diagram; null when it could not be made. The
// window layer owns what it returns and outlives it no longer than the diagram.
using DiaWindowFactory = std::function<DiaWindowView*(CDiaWindow& diagram, const DiaWindowSpec& spec)>;
void SetDiaWindowFactory(DiaWindowFactory factory);
const DiaWindowFactory& GetDiaWindowFactory();

// The sensor-position dialog on every vehicle's sensor point; it stores the
// points itself when it ends with OK.
using DiaSensorDialog = std::function<void()>;
void SetDiaSensorDialog(DiaSensorDialog dialog);

// What the options dialog edits: copies, taken over on OK.
struct DiaOptions {
    int32_t xAxis = 0;
    int32_t seqLines = 0;
    int32_t fontSize = 0;
    CDiaCurveArray curves; // the filtered copies while filtering, else the y curves
    int32_t nCurves = 0;
    int32_t imported = 0, multibody = 0;
    double stepWidth = 0.5; // export step [s]
    int32_t autoX = 0, autoY = 0;
    Zeichna::fRect range;
    int32_t cfcClass = 0;
};
// True on OK.
using DiaOptionsDialog = std::function<bool(DiaOptions& options)>;
void SetDiaOptionsDialog(DiaOptionsDialog dialog);

// What the export dialog shows and gives back.
struct DiaExportRequest {
    std::wstring fileName;   // the stored folder and "*.dia"
    std::wstring filter;     // text table, drawing, motion file
    std::wstring unit;       // "s", "m" or "ft"
    int32_t timeStep = 1;    // the step is in seconds, else in metres
    double step = 0.5;       // [s] or [m]
    std::wstring path;       // chosen on OK
    int32_t filterIndex = 1; // 1 table, 2 drawing, 3 motion file
};
// True on OK with the path, the filter entry and the step.
using DiaExportDialog = std::function<bool(DiaExportRequest& request)>;
void SetDiaExportDialog(DiaExportDialog dialog);

// The menu text of a diagram command, which becomes the title; the window
// layer installs it. Without one the title is empty.
using DiaMenuTextSource = std::wstring (*)(int32_t command);
void SetDiaMenuTextSource(DiaMenuTextSource source);

// The diagram window that last asked the main frame to print or preview;
// null when it has gone.
extern CDiaWindow* g_pDiaPrintWnd;

// The diagrams' x axis: 0 time, otherwise travelled way (DIAGRAMS/XAXIS).
int32_t& DiaXAxis();
// The menu text of a command through the installed source; empty without one.
std::wstring DiaMenuText(int32_t command);

// Settings every diagram window draws with.
int32_t& DiaGrid();
int32_t& DiaSeqLines(); // DIAGRAMS/DRAWSEQLINES
int32_t& DiaFontSize(); // DIAGRAMS/FONTSIZE, text height on screen
// Curve j's colour: entry j mod 200 of the table.
uint32_t DiaCurveColor(int j);

// How a curve is shown: x' = (x + ox)·sx, y' = (y + oy)·sy. The scales are
// +1 or -1, so the stored x for a shown X is X·sx - ox.
struct DiaTransform {
    double ox = 0, sx = 1, oy = 0, sy = 1;
};

// The command that selects a diagram type; 0 for types without one.
int32_t DiaCommandOfType(int32_t type);
// The type a command selects; -1 when it selects none.
int32_t DiaTypeOfCommand(int32_t command);
// Every command that chooses a type.
std::vector<int32_t> DiaTypeCommands();

class CDiaWindow {
public:
    CDiaWindow();
    ~CDiaWindow();
    CDiaWindow(const CDiaWindow&) = delete;
    CDiaWindow& operator=(const CDiaWindow&) = delete;

    // Number of curve slots the type gives the current vehicles; 0 for the
    // types whose curves come from their source.
    int32_t CalcCurveCount() const;
    void BuildCurves();
    // Type, title and the two flags of the command; 341 for 0.
    void SetCommand(int32_t command);
    int32_t GetCommand() const { return DiaCommandOfType(m_nType); }
    void PrepareFilteredCurves();
    // Auto ranges on, a speed diagram, built and repainted.
    void Init();
    // As a project file's window: the command (341 for 0), built, ranged.
    void SetType(int32_t command);
    // A command of the window's menu: the type commands, the imports and the
    // options (350). False when the command is none of them.
    bool OnCommand(int32_t command);
    // The commands OnCommand carries out.
    static std::vector<int32_t> HandledCommands();
    void OnOptions();

    // Drawing (DiaWindowDraw.cpp). Arrays of offsets and scales are indexed by
    // curve; a null array means offset 0 or scale 1.
    void CalcDataRange(float& xMin, float& xMax, float& yMin, float& yMax) const;
    void AutoRange();
    // All four limits from the data, whatever the automatic flags, and a repaint.
    void FitRange();
    RECT GetDiagramRect() const;
    void SetupMapping();
    // One pass; the curve under the hit point or -1.
    int DrawDiagram(CDC* dc, const RECT& rect, const POINT* hit, int dragMode, int dragCurve);
    void DrawAxes(CDC* dc, int first, int last, int allCurves, const double* xOffsets, const double* yOffsets,
                  const double* xScales, const double* yScales, const POINT* hit, int dragMode);
    void DrawCurves(CDC* dc, int first, int last, const double* xOffsets, const double* yOffsets, const double* xScales,
                    const double* yScales, const POINT* hit, int secondGroup);
    int PaintTo(CDC* dc, const POINT* hit);
    // Mode 0 "n: value unit" for all curves, 1 "%lf" tab-separated, 2 one
    // curve "%.2lf". 0 when a value lies outside its curve (modes 1, 2).
    int GetValuesAtX(double x, std::wstring& out, int mode, int curve) const;
    void SetTimeMarker(int show, double x);
    // Mode 0 shows the cursor line, 1 moves it, 2 removes it.
    void DrawValueLabels(POINT windowPoint, int mode, double x, int fromOther);
    void SetCursor(double x, int kind);
    // Whether the curve's x values are on a distance axis.
    bool OnDistanceAxis() const;
    // The vehicle's diagram offsets that apply to the curve; every range,
    // drawing, value text, drag and export goes through it.
    DiaTransform GetCurveTransform(int curve) const;
    // Whether the offset table shifts this window's curves; the curve
    // building then leaves the vehicle's time and way offsets out.
    bool OffsetTableShifts() const;
    // The x shift the curve building gave the vehicle's values.
    double BuiltShift(const CCar& car) const;
    // The y curves drawn: the filtered copies while filtering.
    const CDiaCurveArray& DrawnYCurves() const { return m_nCFCClass ? m_FilteredCurves : m_YCurves; }

    // Dragging a curve shifts its vehicle's diagram offsets (DiaWindowDrag.cpp).
    // Whether a drag of this window's curves changes anything.
    bool DragApplies() const;
    // The curve under the window point, kept as the drag's curve; the point
    // becomes the drag's start. False without a hit or a device.
    bool HitTest(POINT windowPoint);
    // The curve drawn inverted with the three shifts added for the drawing.
    void DrawDragCurve(CDC* dc, int curve, double waySpeedShift, double wayTimeShift, double timeShift);
    // The drag feedback and the offsets readout at the window point.
    void DrawCursorReadout(POINT windowPoint, int firstMove);
    void ApplyOffsetDrag();

    // Exports (DiaWindowExport.cpp).
    void FormatDiaTable(std::string& out) const;
    bool WriteDiaFile(const std::wstring& path, double step) const;
    // False when the file could not be written; a failed write leaves no file.
    bool WriteCedFile(const std::wstring& path) const;
    // The diagram as lines and texts sampled every step (at least 0.001);
    // 0 when nothing was written.
    int ExportDxf(const std::wstring& path, float step) const;
    // Asks for the file, its kind and the step, then writes it.
    void OnExport();
    // The picture (SVG) and then the text table, both offered together.
    void CopyToClipboard();
    // The window's client area drawn into an SVG picture sized in 0.01 mm of
    // the screen; empty when it cannot be made.
    std::string RecordSvgPicture();
    // The import commands; nothing changes when the dialog is cancelled.
    void ImportTimeHistory();
    void ImportFEResults();

    // Not owned.
    DiaWindowView* m_pView = nullptr;

    CDiaWindowList* m_pList = nullptr;
    CDiaWindow* m_pNext = nullptr;
    CDiaWindow* m_pPrev = nullptr;
    CMadymoTimeHistory m_TimeHistory;
    std::unique_ptr<Zeichna::CDxfDraw> m_DistanceDrawing;
    std::unique_ptr<Zeichna::CDxfDraw> m_TimeDrawing;
    Zeichna::fRect m_Range; // x minimum, y maximum, x maximum, y minimum
    int32_t m_bAutoX = 1, m_bAutoY = 1;
    int32_t m_bMultibody = 0;
    int32_t m_bImported = 0;
    std::wstring m_strTitle;
    int32_t m_nCurves = 0;
    int32_t m_nCFCClass = 0; // 0: no filtering
    CDiaCurveArray m_XCurves;
    CDiaCurveArray m_YCurves;
    CDiaCurveArray m_FilteredCurves;
    int32_t m_bParamAxis = 0; // x axis shows an optimiser parameter
    int32_t m_nType = 1;

    RECT m_DevRect{};
    int32_t m_nHitCurve = -1;
    int32_t m_bMarker = 0;
    double m_dMarkerX = 0;
    Tensa::Vector2f m_CursorPos; // where the cursor line was last drawn [world]
    int32_t m_bDragging = 0;
    int32_t m_bButtonDown = 0;
    int32_t m_bOffsetMode = 0;
    int32_t m_nDragCurve = 0;
    int32_t m_bFirstDragMove = 0;
    Tensa::Vector2f m_DragPos, m_DragStart; // [world]
    // The shifts of the feedback on show: way (speed diagram), way (way over time), time.
    double m_dDragShift[3] = {0, 0, 0};
    // The window's client area and the bars above and below the diagram [pixels].
    RECT m_ClientRect{};
    int32_t m_nTopBars = 0, m_nStatusBar = 0;
    Zeichna::DrawContextGDI m_DC;
    // What draws: m_DC unless another context is put in.
    Zeichna::DrawContext* m_pDraw = &m_DC;
    std::wstring m_strReadout;

    // The command the project file stores for the window.
    int32_t m_nCommand = 341;
    // What the window's caption shows.
    std::wstring m_strCaption;

private:
    // The drag's three shifts from start to current point.
    void DragShifts(double shift[3]) const;
    void AddVehicleValues(int v, CCar& car);
    void AddEvaluationCurves(int v, CCar& car);
    void LabelSensorCurves(int v, CCar& car);
    // The multibody system's curves of the kind (1 to 9); their count.
    int32_t AskMultibodyCurves(int kind);
};
