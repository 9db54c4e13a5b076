// The plan view's world window and the painting of the whole scene.
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewDirect3D.h"
#include "program/windows/planview/DrawActionCodes.h"

#include "platform/gdi/DC.h"
#include "program/core/AppFrameLink.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovList.h"
#include "program/windows/planview/CarDrawList.h"
#include "program/windows/planview/CarTraces.h"
#include "program/windows/planview/CollisionOverlays.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/StepPositions.h"
#include "program/model/vehicledata/SightLines.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/interchange/DxfWriter.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <string>
#include <vector>

namespace {

using Tensa::Vector2d;
using Tensa::Vector2f;
using Tensa::Vector3d;
using Tensa::Vector3f;

bool Finite(double v)
{
    return std::isfinite(v);
}

// Display bits of the plan view.
enum : uint32_t {
    // Tested before kBitTimeSteps when the scene is painted: with both set, the stored ends are
    // drawn and the time steps are not.
    kBitStoredSteps = 0x1,
    kBitTimeSteps = 0x2,
    kBitDrawing = 0x10,
    kBitRasterImages = 0x20,
    kBitPhaseMarks = 0x80,
    kBitWheelTraces = 0x400,
    kBitCogTraces = 0x800,
    kBitTyreMarks = 0x1000,
    kBitCornerTraces = 0x10000,
    kBitTargetPaths = 0x40000,
    kBitFrictionPolygons = 0x200000,
    kBitFrictionLabels = 0x400000,
    kBitSlopePolygons = 0x800000,
    kBitSlopeLabels = 0x1000000,
    kBitFollowPaths = 0x2000000,
    kBitRestTargets = 0x8000000,
    kBitIntermediateTargets = 0x10000000,
    kBitOutlinesOnly = 0x20000000,
};

// Target kinds of CCar::GetTargetPos.
constexpr int kRestTarget = 1;
constexpr int kIntermediateTarget = 2;

// Numbers in labels are written in the C locale whatever the user's.
std::wstring FormatC(const char* format, ...)
{
    // Created once and kept for the life of the program, as a new locale for each label would be
    // costly.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // uselocale switches the calling thread alone, so other threads keep their number format. The
    // former locale must be put back before returning, or later output of this thread would lose
    // the user's decimal sign.
    const locale_t previous = uselocale(cLocale);
    char buffer[128];
    va_list args;
    va_start(args, format);
    // Text beyond 127 characters is cut off, and the buffer stays terminated.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    uselocale(previous);
    // Widens byte by byte, which is right for ASCII. Other characters, such as the micro sign of
    // the friction labels, are added by the caller as wide text.
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

void DrawLabel(Zeichna::DrawContext& dc, const Vector3d& at, const std::wstring& text, uint32_t color)
{
    dc.SetVariableFont();
    dc.SetTextColor(color);
    dc.DrawTextW(Vector3f(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z)), text);
}

void SetSolidPen(Zeichna::DrawContext& dc, uint32_t color, uint32_t style = 0)
{
    Zeichna::PenStyle pen;
    pen.style = style;
    pen.width = 0;
    pen.color = color;
    dc.SetPen(pen);
}

// The first multiple of s at or above v.
float FirstMultiple(float v, float s)
{
    // For v = 7.3 and s = 5 the remainder is 2.3, so f is 5 and the next line lifts it to 10. For
    // v = -7.3 the remainder is -2.3 and f = -5 already lies above v.
    float f = v - std::fmod(v, s);
    if (v > f) f += s;
    return f;
}

// A stored step of vehicle i as a position that is not the current state.
void QueueStep(CarDrawList& list, int i, const CDataSet& step)
{
    list.Add(step.pos, step.phi, step.vel, step.steer, 0, i, step.time, static_cast<uint16_t>(step.stateValue),
             step.wheelState, step.wheelOffset, 1);
}

// Clamped to the table size, so that loops over the vehicles can't run past g_Cars whatever the
// count holds.
int CarCount()
{
    return std::clamp<int>(g_nCars, 0, kCarTableSize);
}

} // namespace

// Works out which part of the world the client area shows and gives the drawing contexts the
// matching transformation. DevToWorld, DrawGrid and the text sizes of the custom positions rely on
// the result, so it must run after a change of size, zoom or centre.
void CColvexView::SetupViewMapping(bool fixedWidth)
{
    POINT size{static_cast<int32_t>(m_ClientSize[0]), static_cast<int32_t>(m_ClientSize[1])};
    // The live window size takes precedence over the stored m_ClientSize, which serves when there
    // is no window.
    if (m_pWindow) size = m_pWindow->ClientSize();
    RECT client{0, 0, size.x, size.y};
    if (fixedWidth) {
        // Prints and exports see the same world window whatever the window size.
        const int64_t d = std::max<int64_t>(int64_t(client.right) - client.left, 1);
        client.right = 3000;
        // The height follows in proportion: 1500 x 900 becomes 3000 x 1800. The 64-bit product
        // keeps a tall client from overflowing.
        client.bottom = static_cast<int32_t>(int64_t(client.bottom) * 3000 / d);
    }
    // At least 1 in both directions, since a minimised window can report zero and the sizes are
    // used as divisors.
    const double w = std::max<int32_t>(client.right - client.left, 1);
    const double h = std::max<int32_t>(client.bottom - client.top, 1);

    // Zooms and centres come from files and the profile: one that is not a
    // number would poison every conversion, so the view starts afresh.
    CViewParams& params = Params();
    // The quotient is tested too because a zoom of 0 is itself finite but gives an infinite
    // window.
    if (!Finite(params.zoom) || !Finite(params.centre.x) || !Finite(params.centre.y) || !Finite(60.0 / params.zoom))
        params.Reset();

    // The shorter side of the client shows 60 / zoom world units and the longer one more in
    // proportion. At zoom 2 a client of 1200 x 800 shows 30 units in height and 1200 / 800 * 30 =
    // 45 in width.
    const double d = 60.0 / params.zoom;
    double W = d, H = d;
    if (w > h)
        W = w / h * d;
    else
        H = d * h / w;
    // The array holds left, width, bottom, height in that order, and DrawGrid reads it the same
    // way.
    m_WorldWindow[0] = static_cast<float>(params.centre.x - W / 2);
    m_WorldWindow[1] = static_cast<float>(W);
    m_WorldWindow[2] = static_cast<float>(params.centre.y - H / 2);
    m_WorldWindow[3] = static_cast<float>(H);

    // The top edge is bottom plus height because y grows upward in the world, while device rows
    // grow downward.
    const Zeichna::fRect world(m_WorldWindow[0], m_WorldWindow[2] + m_WorldWindow[3],
                               m_WorldWindow[0] + m_WorldWindow[1], m_WorldWindow[2]);
    m_dcGDI.SetIdentity();
    m_dcGDI.SetMapping(world, client, 1);
    // Gets the same world window as the GDI context, so that both place a point alike.
    if (m_pDirect3D) {
        DrawContextDX& dx = m_pDirect3D->Context();
        dx.SetIdentity();
        dx.SetMapping(world, client, Zeichna::WVT::ScaleMode(1));
    }
}

// Inverts the mapping last set by SetupViewMapping, so points are wrong if the view changed
// without a new setup.
Tensa::Vector2d CColvexView::DevToWorld(POINT pt)
{
    Tensa::Vector2d world;
    m_dcGDI.GetWVT().DevToLog(pt, world);
    return world;
}

// Draws dots in grid mode 0 and lines otherwise, over the world window that SetupViewMapping
// stored. Spacing and colours come from the global refresh settings, which DrawEditedCarDrawing
// alters for a moment to get its own grid.
void DrawGrid(CColvexView& view, Zeichna::DrawContext& dc)
{
    const CRefreshParams* r = g_pRefreshParams;
    if (!r) return;
    const float x0 = view.m_WorldWindow[0], W = view.m_WorldWindow[1];
    const float y0 = view.m_WorldWindow[2], H = view.m_WorldWindow[3];
    // A spacing read from a file may be anything; one that is not a number has no grid.
    if (!Finite(r->m_dGridSize)) return;
    // The lower bound rules out zero and negative spacings, which would never end the doubling
    // below. That doubling limits the columns: a width of 500 with a spacing of 1 goes to 2 and
    // then 4, where 200 * 4 covers it.
    float s = std::max(static_cast<float>(r->m_dGridSize), 0.001f);
    // Checked after the conversion to float, since a large finite double can become infinite
    // there.
    if (!std::isfinite(s) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(W) || !std::isfinite(H)) return;
    while (W > 200 * s) s *= 2;
    // However tall the client, rows stay countable.
    if (!(H / s <= 100000.0f)) return;
    // Starting on a multiple of the spacing ties the grid to the world, so it doesn't slide along
    // when the view is moved.
    const float fx = FirstMultiple(x0, s), fy = FirstMultiple(y0, s);
    const int nx = static_cast<int>(W / s) + 1, ny = static_cast<int>(H / s) + 1;

    if (r->m_nGridMode == 0) {
        CDC* cdc = dc.GetDC();
        // On a printer the dots are placed one by one as filled markers; otherwise the context
        // draws the whole dot grid in one call.
        if (cdc && cdc->IsPrinting()) {
            dc.SetBrush(Zeichna::BrushStyle{0, 0, g_GridDotColor});
            dc.SetNullPen();
            std::vector<Vector2f> dots;
            dots.reserve(static_cast<size_t>(nx) * static_cast<size_t>(std::max(ny, 0)));
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) dots.emplace_back(fx + i * s, fy + j * s);
            dc.DrawMarkers(dots.size(), dots.data(), 0.0f, sizeof(Vector2f), 4, Zeichna::DrawContext::MarkerFilled);
        } else {
            dc.SetPointSize(1.0f, false);
            dc.DrawGrid(x0, y0, W, H, s, s, g_GridDotColor);
        }
        return;
    }

    // Every fifth line, on the multiples of 5 s, is a main line.
    Zeichna::PenStyle mainPen, minorPen;
    mainPen.color = r->m_GridColor;
    minorPen.color = r->m_GridColor2;
    // Matches neither pen, so the first line selects one. After that the pen is set just when main
    // and minor lines change over.
    int current = -1;
    auto line = [&](int k, const Vector2f& a, const Vector2f& b) {
        // k counts the lines still to go until the next main line, so 0 is the main line itself.
        const int wanted = k == 0 ? 0 : 1;
        if (wanted != current) dc.SetPen(wanted == 0 ? mainPen : minorPen);
        current = wanted;
        dc.DrawLine(a, b, 0.0f);
    };
    // With s = 1 and x0 = 7.3 the first line is at 8 and the first multiple of 5 at 10, so kx
    // starts at 2: 8 and 9 are minor, 10 is main. Adding 0.5 before the floor absorbs float errors
    // in the quotient.
    int kx = static_cast<int>(std::floor((FirstMultiple(x0, 5 * s) - fx) / s + 0.5f));
    for (int i = 0; i < nx; ++i) {
        const float x = fx + i * s;
        line(kx, Vector2f(x, y0), Vector2f(x, y0 + H));
        // Four minor lines follow a main one, so the count restarts at 4 and not at 5.
        kx = kx == 0 ? 4 : kx - 1;
    }
    int ky = static_cast<int>(std::floor((FirstMultiple(y0, 5 * s) - fy) / s + 0.5f));
    for (int j = 0; j < ny; ++j) {
        const float y = fy + j * s;
        line(ky, Vector2f(x0, y), Vector2f(x0 + W, y));
        ky = ky == 0 ? 4 : ky - 1;
    }
}

Zeichna::fRect GetSceneExtents(CColvexApp&)
{
    return SceneExtents();
}

// Gathers the bounds of the main drawing, vehicle paths, pictures, polygons and the multibody
// system. While a vehicle body drawing is edited alone, that drawing and the multibody system are
// the only ones counted.
Zeichna::fRect SceneExtents()
{
    PlanViewSceneLink& link = SceneLink::Get();
    double left = 0, bottom = 0, right = 0, top = 0;
    // Tells an empty scene from one that has a point at the origin. The first valid point replaces
    // the zeros instead of being merged with them.
    bool any = false;
    auto add = [&](double x, double y) {
        // One coordinate that is not a number would otherwise spoil the whole rectangle, so such
        // points are passed over.
        if (!Finite(x) || !Finite(y)) return;
        if (!any) {
            left = right = x;
            bottom = top = y;
            any = true;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    };
    auto addRect = [&](const Zeichna::fRect& r) {
        add(r.left, r.bottom);
        add(r.right, r.top);
    };

    Zeichna::CDxfDraw* edited = link.EditedCarDrawing();
    const Zeichna::CDxfDraw& drawing = edited ? *edited : g_DxfDraw;
    if (!drawing.IsEmpty()) addRect(drawing.GetEnclosingRect());
    if (!edited) {
        for (int i = 0; i < CarCount(); ++i) {
            const CCar& car = g_Cars[i];
            if (!car.GetFirstPos()) continue;
            const Zeichna::fRect& area = car.m_SimRect;
            // m_SimRect is widened by the vehicle's length on its four sides to leave room for the
            // body. The min and max below make the order of its sides irrelevant.
            const double grow = car.m_dLength;
            add(std::min(area.left, area.right) - grow, std::min(area.bottom, area.top) - grow);
            add(std::max(area.left, area.right) + grow, std::max(area.bottom, area.top) + grow);
        }
        for (const Vector2d& corner : link.RasterImageCorners()) add(corner.x, corner.y);
        for (SlopePolygonList* list : {&g_FrictionPolygons, &g_SlopePolygons}) {
            const int n = list->GetPolygonCount(false);
            for (int k = 0; k < n; ++k)
                if (const SlopePolygon* polygon = list->GetPolygon(k, false))
                    for (const Vector2d& p : polygon->GetOutline()) add(p.x, p.y);
        }
    }
    Zeichna::fRect multibody;
    if (link.MultibodyExtents(multibody)) addRect(multibody);

    Zeichna::fRect r(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                     static_cast<float>(bottom));
    // An empty scene or a single point would have no extent, so both sides get at least 0.1.
    if (r.right - r.left < 0.1f) r.right = r.left + 0.1f;
    if (r.top - r.bottom < 0.1f) r.top = r.bottom + 0.1f;
    return r;
}

// WalkStepPositions picks the steps according to the refresh settings and hands them to the
// callback. Bit 4 of m_nWhen2Save adds the towed trailer at the same moment.
void QueuePositionsAtSteps(CarDrawList& list, const CRefreshParams& refresh)
{
    const int cars = CarCount();
    const int mask = refresh.m_nWhen2Save;
    WalkStepPositions(
        refresh, cars, [](int i) -> const CCar* { return &g_Cars[i]; },
        [&](int i, const CDataSet& step) {
            QueueStep(list, i, step);
            const CCar& car = g_Cars[i];
            const int trailer = car.m_nTowedTrailer;
            // The index is checked against the present vehicles, and a vehicle recorded as its own
            // trailer is left out.
            if ((mask & 4) && trailer >= 0 && trailer < cars && trailer != i) {
                CDataSet at;
                // Steps carry the time of their own vehicle, while GetCarDataForTime takes global
                // time, hence the offset of the towing vehicle. A trailer without data for that
                // time is skipped.
                if (g_Cars[trailer].GetCarDataForTime(step.time + car.m_dTimeOffset, nullptr, at))
                    QueueStep(list, trailer, at);
            }
        });
}

namespace {

// The drawing that the draw handler currently works on goes through the viewport, while others
// draw themselves with the same flags.
void DrawPolygonDrawing(CColvexView& view, Zeichna::DrawContext& dc, Zeichna::CDxfDraw& drawing, uint32_t flags)
{
    if (g_DrawHandler.GetDxfPointer() == &drawing)
        view.GetViewport().Draw2D(dc, flags, nullptr);
    else
        drawing.Draw2D(dc, flags);
}

// This is the middle of the bounding box and not the centre of area: (0,0), (4,0), (4,2) gives
// (2,1). For an L-shaped outline it can lie outside the polygon.
Vector3d OutlineCentre(const SlopePolygon& polygon)
{
    const std::vector<Vector2d>& outline = polygon.GetOutline();
    if (outline.empty()) return {};
    Vector2d lo = outline[0], hi = outline[0];
    for (const Vector2d& p : outline) {
        lo = Vector2d(std::min(lo.x, p.x), std::min(lo.y, p.y));
        hi = Vector2d(std::max(hi.x, p.x), std::max(hi.y, p.y));
    }
    return Vector3d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0);
}

void DrawSlopePolygons(CColvexView& view, Zeichna::DrawContext& dc, uint32_t mode)
{
    SlopePolygonList& list = g_SlopePolygons;
    DrawPolygonDrawing(view, dc, list, 0);
    const bool labels = (mode & kBitSlopeLabels) != 0;
    const int n = list.GetPolygonCount(false);
    for (int k = 0; k < n; ++k) {
        const SlopePolygon* polygon = list.GetPolygon(k, false);
        // Road groups get no mark or label here, though the call above has already drawn the list
        // as a whole. The test for an empty outline protects the access to its first corner.
        if (!polygon || polygon->GetGroupNr() >= kFirstRoadGroup || polygon->GetOutline().empty()) continue;
        const Vector2d first = polygon->GetOutline()[0];
        const Vector3d mark(first.x, first.y, polygon->HeightAt(first.x, first.y));
        SetSolidPen(dc, 0xff);
        dc.DrawMarkers(1, &mark, sizeof(mark), 4, Zeichna::DrawContext::MarkerCircle);
        // The label gives slopes in percent and not as angles: 0.05 rad is 100 * tan(0.05) = 5.0
        // %.
        if (labels)
            DrawLabel(dc, OutlineCentre(*polygon),
                      FormatC("Nx=%5.1f %% Ny=%5.1f %%", 100 * std::tan(polygon->GetSlopeAngleX()),
                              100 * std::tan(polygon->GetSlopeAngleY())),
                      0);
    }
}

void DrawFrictionPolygons(CColvexView& view, Zeichna::DrawContext& dc, uint32_t mode)
{
    SlopePolygonList& list = g_FrictionPolygons;
    DrawPolygonDrawing(view, dc, list, 1);
    if (!(mode & kBitFrictionLabels)) return;
    const int n = list.GetPolygonCount(false);
    for (int k = 0; k < n; ++k)
        if (const SlopePolygon* polygon = list.GetPolygon(k, false))
            DrawLabel(dc, OutlineCentre(*polygon), L"\u00b5=" + FormatC("%5.2f", polygon->m_dMue), 0);
}

// A target has no velocity of its own, so the direction is taken from the heading phi.z. The kind
// lets the draw list tell rest poses from intermediate ones.
void QueueTarget(CarDrawList& list, int i, const Vector3d& pos, const Vector3d& phi, uint16_t kind)
{
    const Vector3d dir(std::cos(phi.z), std::sin(phi.z), 0);
    list.Add(pos, phi, dir, nullptr, kind, i, 999.0, 0, g_Cars[i].m_WheelState, nullptr, 1);
}

void QueueOptimiserTargets(CarDrawList& list, Zeichna::DrawContext& dc, uint32_t mode, const CRefreshParams& r)
{
    for (int i = 0; i < CarCount(); ++i) {
        const CCar& car = g_Cars[i];
        if (mode & kBitTargetPaths) g_Optimizer.DrawTargetPositions(dc, i, 0);
        Vector3d pos, phi;
        // The label counts vehicles from 1: index 0 gives "1s" for its rest pose, and its third
        // intermediate target gives "1i-3".
        if ((mode & kBitRestTargets) && car.GetTargetPos(pos, phi, kRestTarget, 0)) {
            QueueTarget(list, i, pos, phi, kCarPoseRest);
            if (r.m_bDrawTimeLabels) DrawLabel(dc, pos, std::to_wstring(i + 1) + L"s", car.m_RestTargetLabelColor);
        }
        if (!(mode & kBitIntermediateTargets)) continue;
        // Goes through the ten slots and passes over unused ones, so a gap doesn't hide the
        // targets behind it.
        for (int j = 0; j < 10; ++j) {
            if (!car.GetTargetPos(pos, phi, kIntermediateTarget, j)) continue;
            QueueTarget(list, i, pos, phi, kCarPoseIntermediate);
            if (r.m_bDrawTimeLabels)
                DrawLabel(dc, pos, std::to_wstring(i + 1) + L"i-" + std::to_wstring(j + 1), car.m_TargetLabelColor);
        }
    }
}

// Phase starts, then the rows of the steering and braking time tables.
void QueuePhaseMarks(CarDrawList& list)
{
    for (int i = 0; i < CarCount(); ++i) {
        CCar& car = g_Cars[i];
        const CDataSet* first = car.GetFirstPos();
        const CDataSet* last = car.GetLastPos();
        if (!first || !last) continue;
        for (const CDataSet* s = first; s; s = s->next)
            if (s->phaseBoundary) QueueStep(list, i, *s);
        // The rows of both tables are collected first, so that steering and braking times go
        // through the same lookup below.
        std::vector<double> times;
        for (const auto& row : car.GetSimTable().m_Steering) times.push_back(row.m_dTime);
        for (const auto& row : car.GetSimTable().m_Braking) times.push_back(row.m_dTime);
        for (const double t : times) {
            // Table times are global and the history is local: with an offset of 0.5 s, a row at
            // 3.0 s is sought at 2.5 s. Rows outside the stored span are skipped, as there is no
            // state to show for them.
            const double local = t - car.m_dTimeOffset;
            if (local < first->time || local > last->time) continue;
            // Starts at the first step again for each time, because the braking times follow the
            // steering times and so needn't ascend.
            const CDataSet* hint = first;
            CDataSet at;
            if (car.GetCarDataForTime(t, &hint, at)) QueueStep(list, i, at);
        }
    }
}

// Queues the first, last and start states without repeating the start. The step that is also the
// current one is left out, since QueueCurrentStates puts the current state on top later.
void QueueStoredEnds(CarDrawList& list)
{
    for (int i = 0; i < CarCount(); ++i) {
        const CCar& car = g_Cars[i];
        const CDataSet* start = car.GetInitialPos();
        const CDataSet* current = car.GetCurrentPos();
        for (const CDataSet* end : {car.GetFirstPos(), car.GetLastPos()})
            if (end && end != start && end != current) QueueStep(list, i, *end);
        if (start && start != current) QueueStep(list, i, *start);
    }
}

// The first n + 1 stored collisions, n the last one calculated.
template <class F>
void ForCalculatedCollisions(F f)
{
    int n = 0;
    // With g_LastCalcRurovNo at -1, as ResetToStart leaves it, the condition fails on the first
    // collision and f isn't called.
    for (const CRurovData* c = g_RurovList.GetFirst(); c && n <= g_LastCalcRurovNo; c = c->next, ++n) f(*c);
}

void QueueCollisionPositions(CarDrawList& list)
{
    ForCalculatedCollisions([&](const CRurovData& c) {
        // A step the history gave away since carries another serial number.
        if (c.dataSet1 && c.dataSet1->serial.Get() == c.dataSetSerial1 && c.car1 >= 0 && c.car1 < CarCount())
            QueueStep(list, c.car1, *c.dataSet1);
        // Tested apart from the first vehicle, so a step lost on one side doesn't hide the other.
        if (c.dataSet2 && c.dataSet2->serial.Get() == c.dataSetSerial2 && c.car2 >= 0 && c.car2 < CarCount())
            QueueStep(list, c.car2, *c.dataSet2);
    });
}

void DrawVehicleNumbers(Zeichna::DrawContext& dc, const CRefreshParams& r)
{
    for (int i = 0; i < CarCount(); ++i) {
        const CCar& car = g_Cars[i];
        if (car.IsActive() || r.m_bShowInactiveCars)
            DrawLabel(dc, car.GetCOGPos(), std::to_wstring(i + 1), car.m_Colors[0]);
    }
}

void QueueCustomPositions(CarDrawList& list, Zeichna::DrawContext& dc, const std::vector<CustomVehPos>& entries)
{
    // Device units per metre. The sign is dropped because the y axis is flipped between world and
    // device.
    const float metre = std::fabs(dc.GetWVT().sy);
    for (const CustomVehPos& entry : entries) {
        // The mask has 32 bits, and a shift by 32 or more would be undefined, so later vehicles
        // can't be selected. A mask of 5 picks the vehicles with index 0 and 2.
        for (int i = 0; i < CarCount() && i < 32; ++i) {
            if (!(entry.mask & (1u << i))) continue;
            CCar& car = g_Cars[i];
            CDataSet at;
            if (!car.GetCarDataForTime(entry.time, at)) continue;
            QueueStep(list, i, at);
            const double psi = at.phi.z;
            Zeichna::FontStyle font;
            font.pitchAndFamily = 2;
            // Letters are half a metre high at the present scale: at 40 units per metre the height
            // is -20. In GDI a negative height means character height, and 0 would select a
            // default size, hence the minimum of 1.
            font.height = -std::max(1, Zeichna::RoundToDevice(0.5f * metre));
            // GDI measures text angles in tenths of a degree, so a heading of pi / 2 gives 900 and
            // the name runs along the vehicle.
            font.escapement = font.orientation = static_cast<int32_t>(std::lround(psi * 1800.0 / M_PI));
            dc.SetFont(font);
            dc.SetTextAlign(8);
            dc.SetTextColor(car.m_Colors[0]);
            // The anchor lies one metre to the left of the vehicle, at right angles to its
            // heading: for psi = 0 the shift is (0, +1).
            dc.DrawTextW(Vector3f(static_cast<float>(at.pos.x - std::sin(psi)),
                                  static_cast<float>(at.pos.y + std::cos(psi)), 0.0f),
                         entry.name);
            // Put back because labels drawn later through the same context set font and colour but
            // not the alignment.
            dc.SetTextAlign(0);
        }
    }
}

// The final 0 marks these entries as the current state, where QueueStep passes 1 for stored
// positions.
void QueueCurrentStates(CarDrawList& list)
{
    for (int i = 0; i < CarCount(); ++i) {
        CCar& car = g_Cars[i];
        list.Add(car.GetCOGPos(), car.GetOrient(), car.GetVel(), car.m_Sim.steer, 0, i, car.GetLocalTime(),
                 static_cast<uint16_t>(car.m_Sim.value16), car.m_WheelState, car.m_Sim.wheelOffset, 0);
    }
}

// The two diagonals of a square of side 1 centred on the impact point. In an export they go to the
// writer and nothing is painted.
void DrawImpactCross(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer)
{
    const Vector3d& p = g_ImpactPoint;
    const Vector3d a1(p.x - 0.5, p.y - 0.5, 0), b1(p.x + 0.5, p.y + 0.5, 0);
    const Vector3d a2(p.x + 0.5, p.y - 0.5, 0), b2(p.x - 0.5, p.y + 0.5, 0);
    if (writer) {
        for (const auto& [a, b] : {std::pair(a1, b1), std::pair(a2, b2)})
            DXFLine(writer, static_cast<float>(a.x), static_cast<float>(a.y), 0.0f, static_cast<float>(b.x),
                    static_cast<float>(b.y), 0.0f, 0);
        return;
    }
    dc.SetNullBrush();
    SetSolidPen(dc, 0);
    dc.DrawLine(a1, b1);
    dc.DrawLine(a2, b2);
}

// Contact plane, impulse and velocity triangles are given the writer for an export as well,
// whereas the momentum diagram goes to the drawing context alone.
void DrawStoredCollisions(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer)
{
    ForCalculatedCollisions([&](const CRurovData& c) {
        const Vector3d point(c.impactPoint[0], c.impactPoint[1], 0);
        DrawContactPlane(dc, writer, point, Vector2d(c.contactPlaneDir[0], c.contactPlaneDir[1]), c.contactPlanePsi,
                         c.coeffFriction);
        DrawImpulseVector(dc, writer, c.car1, c.car2, point.x, point.y, c.impulse[0], c.impulse[1]);
        DrawVelocityTriangles(dc, writer, c.car1, c.car2, point.x, point.y, c.preVel1, c.preVel2, c.postVel1,
                              c.postVel2);
        DrawMomentumDiagram(dc, c);
    });
}

// Ends the drawing on every way out.
class DrawingScope {
public:
    DrawingScope(Zeichna::DrawContext& dc, CDC* cdc) : m_dc(dc) { m_dc.BeginDraw(cdc); }
    ~DrawingScope() { m_dc.EndDraw(); }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    Zeichna::DrawContext& m_dc;
};

// A vehicle body drawing edited alone: pictures in the vehicle's frame, a
// fine grid, the vehicle's rectangle and wheels and the drawing itself.
void DrawEditedCarDrawing(CColvexView& view, Zeichna::DrawContext& dc, CDC* cdc, Zeichna::CDxfDraw& drawing, int car,
                          CRefreshParams& r)
{
    DrawingScope scope(dc, cdc);
    const bool withCar = car >= 0 && car < kCarTableSize;
    if (withCar)
        if (const CDataSet* start = g_Cars[car].GetInitialPos()) {
            // Pictures are stored in world coordinates, so the inverse of the start pose brings
            // them into the vehicle's frame, in which the body drawing is edited.
            const Tensa::AffineTransformation3d toCar = start->GetWorldToLocal();
            SceneLink::Get().DrawRasterImages(dc, &toCar);
        }
    {
        // DrawGrid reads these two settings from the shared refresh object that r refers to, so
        // they are swapped for the call and restored straight after it.
        const int32_t mode = r.m_nGridMode;
        const double size = r.m_dGridSize;
        r.m_nGridMode = 1;
        // Spacing in metres: 0.1524 is six inches, used when the unit setting is not 0.
        r.m_dGridSize = AppUnitWay() != 0 ? 0.1524 : 0.1;
        DrawGrid(view, dc);
        r.m_nGridMode = mode;
        r.m_dGridSize = size;
    }
    if (withCar) {
        SetSolidPen(dc, 0, 2);
        g_Cars[car].DrawRectOutline(dc);
        g_Cars[car].DrawWheels(dc);
    }
    if (g_DrawHandler.GetDxfPointer() == &drawing)
        view.GetViewport().Draw2D(dc, r.m_RefreshMode & kBitOutlinesOnly, nullptr);
}

} // namespace

// Paints from the bottom up: pictures, drawing, polygons, grid, paths and traces, then the queued
// vehicle positions, the current vehicles, and last the impact and simulation results. Later calls
// cover earlier ones, so moving a call changes what is visible. With a writer the main drawing is
// exported instead of painted.
void DrawScene2DOn(CColvexView& view, Zeichna::DrawContext& dc, CDC* cdc, Zeichna::DxfWriter* writer, double tMax)
{
    if (!cdc || !g_pRefreshParams) return;
    CRefreshParams& r = *g_pRefreshParams;
    const uint32_t mode = r.m_RefreshMode;
    PlanViewSceneLink& link = SceneLink::Get();
    const double t = link.PictureTime();
    // A vehicle body edited alone replaces the whole scene. It opens its own DrawingScope, so this
    // branch must return before the one below begins.
    if (Zeichna::CDxfDraw* edited = link.EditedCarDrawing()) {
        DrawEditedCarDrawing(view, dc, cdc, *edited, link.EditedCar(), r);
        return;
    }
    CarDrawList list;
    // 13 is R2_COPYPEN in GDI: pens paint their own colour whatever mix mode was left in the
    // context.
    cdc->SetROP2(13);
    DrawingScope scope(dc, cdc);

    if (mode & kBitRasterImages) link.DrawRasterImages(dc, nullptr);
    if (mode & kBitDrawing) {
        if (writer) {
            const CProgramSettings* settings = GetProgramSettings();
            writer->AddDrawing(
                &g_DxfDraw,
                settings && settings->m_bWriteUnreferencedBlocks ? uint32_t(Zeichna::DxfWriter::AllBlocks) : 0u,
                nullptr);
        } else if (!g_DxfDraw.IsEmpty()) {
            // Must come before the drawing is painted, so that its time-dependent content matches
            // the picture's time.
            DxfSetActTime(static_cast<float>(t));
            DrawPolygonDrawing(view, dc, g_DxfDraw, 0);
        }
    }
    if (mode & kBitSlopePolygons) DrawSlopePolygons(view, dc, mode);
    if ((mode & kBitFrictionPolygons) && FrameLink().HasMainFrame()) DrawFrictionPolygons(view, dc, mode);
    // Over the drawing and the polygons.
    if (r.m_bShowGrid) DrawGrid(view, dc);
    if (mode & kBitFollowPaths)
        for (int i = 0; i < CarCount(); ++i) g_Cars[i].DrawFollowPath(dc, &view.GetViewport());
    if (mode & (kBitWheelTraces | kBitCogTraces | kBitTyreMarks | kBitCornerTraces)) DrawCarTraces(dc, writer, tMax);
    if (mode & (kBitRestTargets | kBitIntermediateTargets)) QueueOptimiserTargets(list, dc, mode, r);
    if (mode & kBitPhaseMarks) QueuePhaseMarks(list);
    if (mode & kBitStoredSteps) {
        if (link.MultibodyShown()) {
            link.DrawMultibody(dc, writer, 0.0);
            link.DrawMultibody(dc, writer, link.MultibodyEndTime());
        }
        QueueStoredEnds(list);
    } else if (mode & kBitTimeSteps) {
        const double end = link.MultibodyEndTime();
        // The end time itself is excluded: with an end of 1.0 and an increment of 0.25 the times
        // 0, 0.25, 0.5 and 0.75 are drawn. The limit of 10000 keeps a tiny increment from stalling
        // the repaint, and an increment of 0 would never advance.
        if (link.MultibodyShown() && (r.m_nWhen2Save & 2) && end > 0 && r.m_dTIncr > 0)
            for (int k = 0; k < 10000 && k * r.m_dTIncr < end; ++k) link.DrawMultibody(dc, writer, k * r.m_dTIncr);
        QueuePositionsAtSteps(list, r);
    }
    // An open backward dialog shows the collision positions even when the display bit for them is
    // off.
    const bool backward = PlanViewLinkSlot<PlanViewImpactLink>::Get().IsBackwardDlgOpen();
    if ((mode & kShowAllCollisionsBit) || backward) QueueCollisionPositions(list);
    if (r.m_bDrawTimeLabels) DrawVehicleNumbers(dc, r);
    if (r.m_bShowSightLines) DrawSightLines(dc);
    if (r.m_bShowCustomVehPos) QueueCustomPositions(list, dc, link.CustomPositions());
    list.DrawAll(dc, writer);
    // Emptied so that the second DrawAll paints just the current states and impact outlines, and
    // not the older positions over again.
    list.Clear();

    // Current states last, over every other position.
    QueueCurrentStates(list);
    const bool forward = link.IsForwardDlgVisible();
    if ((forward || backward) && r.m_bDrawImpactOutlines)
        for (int i = 0; i < CarCount(); ++i) {
            // The index is shifted by kImpactOutlineIndex so that the draw list can tell an
            // outline from the vehicle itself. Vehicles without an impact pose are left out.
            ImpactPose pose;
            if (link.GetImpactPose(i, pose))
                list.Add(pose.pos, pose.phi, pose.dir, pose.steer, 0, i + kImpactOutlineIndex, pose.time, 0, nullptr,
                         nullptr, 1);
        }
    list.DrawAll(dc, writer);
    list.Clear();

    if (forward) link.DrawCurrentImpact(dc, writer, true);
    if (backward) link.DrawCurrentImpact(dc, writer, false);
    if (FrameLink().IsToolBarVisible(kKinematicsBar) && link.IsImpactPickActive()) DrawImpactCross(dc, writer);
    if (mode & kShowAllCollisionsBit) DrawStoredCollisions(dc, writer);
    link.DrawOccupantResults(dc, t);
    if (link.MultibodyShown()) link.DrawMultibody(dc, writer, t);
    if (g_DrawHandler.GetCurrDrawAction() == kCodeMoveCars) link.DrawMultibodySelection(dc);
    link.DrawFiniteElements(dc, t);
}

// Fetches the view's drawing context that belongs to this device context and paints the scene on
// it. A null device context paints nothing.
void DrawScene2D(CColvexView& view, CDC* dc, Zeichna::DxfWriter* writer, double tMax)
{
    if (!dc) return;
    DrawScene2DOn(view, view.GetDrawContext(dc), dc, writer, tMax);
}

void DrawSightLines(Zeichna::DrawContext& dc)
{
    for (const CSightLine& line : g_SightLines) {
        // A sight line can outlast one of its vehicles, so lines that point outside the present
        // table are skipped.
        if (line.car1 < 0 || line.car2 < 0 || line.car1 >= CarCount() || line.car2 >= CarCount()) continue;
        Tensa::AffineTransformation3d t1, t2;
        g_Cars[line.car1].GetCarToWorldTransform(t1);
        g_Cars[line.car2].GetCarToWorldTransform(t2);
        SetSolidPen(dc, g_Cars[line.car1].m_Colors[0]);
        // Both end points are kept in the frame of their own vehicle and brought into the world
        // here, so the line follows when either vehicle moves.
        dc.DrawLine(t1 * line.point1, t2 * line.point2);
    }
}
