// The side view's drawing: ground line, grid, the scene under the view
// transform, and the queued vehicle positions far to near.
#include "program/windows/planview/SideViewWnd.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/DC.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Matrix3.h"
#include "program/core/AppFrameLink.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/SideViewBmp.h"
#include "program/model/vehicle/SimpleWheelDraw.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Tensa::Vector3d;
using Tensa::Vector3f;

// Bits of m_RefreshMode that this drawing tests. The time steps count only while the stored steps
// are off.
enum : uint32_t {
    kBitStoredSteps = 0x1,
    kBitTimeSteps = 0x2,
    kBitTimeDrawings = 0x8,
    kBitDrawing = 0x10,
    kBitPhaseStarts = 0x80,
    kBitWheelTraces = 0x400,
    kBitCogTraces = 0x800,
    kBitTyreMarks = 0x1000,
    kBitCollisions = 0x2000,
    kBitSlopePolygons = 0x800000,
    kBitOutlinesOnly = 0x20000000,
};

// Values of CCar::m_nType that are drawn differently from an ordinary vehicle.
enum CarType : uint16_t {
    kWall = 2,
    kTree = 3,
    kTurntableTrailer = 6,
    kSemitrailer = 7,
    kOccupant = 8,
    kTrailerLoad = 10,
    kPedestrian = 11,
};

// Ends the stepping loops even when the time increment is tiny or a history is very long.
constexpr int kMaxSweeps = 10000;
constexpr uint32_t kBlack = 0;

int CarCount()
{
    // Keeps every index below this count inside g_Cars.
    return std::clamp<int>(g_nCars, 0, kCarTableSize);
}

uint32_t Mode()
{
    // Without refresh parameters each optional layer is off, while the current vehicle positions
    // are still drawn.
    return g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0;
}

void Pen(Zeichna::DrawContext& dc, uint32_t style, int32_t width, uint32_t color)
{
    dc.SetPen(Zeichna::PenStyle{style, width, color});
}

Vector3f F(const Vector3d& v)
{
    return Vector3f(float(v.x), float(v.y), float(v.z));
}

// Clears a display bit for a scope and puts its old state back on every way out.
class ScopedClearedBit {
public:
    explicit ScopedClearedBit(uint32_t bit) : m_bit(bit)
    {
        if (!g_pRefreshParams) return;
        // Only this bit is remembered: a mode of 0x20000018 becomes 0x18 for the scope when bit
        // 0x20000000 is cleared.
        m_old = g_pRefreshParams->m_RefreshMode & bit;
        g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode & ~bit);
    }
    ~ScopedClearedBit()
    {
        // Changes made to other bits within the scope survive, since just the one bit is replaced.
        if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode((g_pRefreshParams->m_RefreshMode & ~m_bit) | m_old);
    }
    ScopedClearedBit(const ScopedClearedBit&) = delete;
    ScopedClearedBit& operator=(const ScopedClearedBit&) = delete;

private:
    uint32_t m_bit;
    uint32_t m_old = 0;
};

// The data set n steps after set, or null.
const CDataSet* StepsAfter(const CDataSet* set, int n)
{
    // Returns null when the history ends before n steps are done.
    for (int k = 0; k < n && set; ++k) set = set->next;
    return set;
}

} // namespace

void CSideViewWnd::QueueAt(int car, const Vector3d& pos, const Vector3d& phi, const Vector3d& dir, const double* steer,
                           double time, const CarWheelState* wheels, const Vector3d* points)
{
    // Nothing is drawn here. The list takes the position with its depth, so this is called after
    // DrawSideView has set the view matrix, and the vehicles appear when that method walks the
    // list.
    m_PosList.AddWithDepth(*m_pDC, pos, phi, dir, steer, car, time, wheels, points, m_bDepthSorting != 0);
}

void CSideViewWnd::QueueStep(int car, const CDataSet& step)
{
    QueueAt(car, step.pos, step.phi, step.vel, step.steer, step.time, step.wheelState, step.wheelOffset);
}

void CSideViewWnd::DrawGridDots(CDC* cdc)
{
    Zeichna::DrawContext& dc = *m_pDC;
    const float s = float(m_dGridSpacing);
    // Written as a negation so that NaN is turned away together with zero and negative spacings.
    if (!(s > 0.0f) || !std::isfinite(s)) return;
    const float d = s > 0.001f ? s : 0.001f;
    const Zeichna::fRect& r = m_ViewRect;
    // The first dot lies beyond the left edge and the end is exclusive: with a spacing of 0.5,
    // edges at 2.3 and 4.2 give u0 = 2.5 and u1 = 4.5, so the dots run from 2.5 to 4.0.
    const float u0 = (std::trunc(r.left / d) + 1) * s, u1 = (std::trunc(r.right / d) + 1) * s;
    const float z0 = (std::trunc(r.bottom / d) + 1) * s, z1 = (std::trunc(r.top / d) + 1) * s;
    // A spacing far below the view's size would ask for more dots than any screen shows.
    if ((double(u1) - u0) / s * ((double(z1) - z0) / s) > 4.0e6) return;
    std::vector<Tensa::Vector2f> dots;
    for (float u = u0; u < u1; u += s)
        for (float z = z0; z < z1; z += s) dots.emplace_back(u, z);
    if (dots.empty()) return;
    // A single device point would hardly be seen at a printer's resolution, so paper gets markers
    // of size 2.
    if (cdc->IsPrinting())
        dc.DrawMarkers(dots.size(), dots.data(), 0.0f, sizeof(Tensa::Vector2f), 2,
                       static_cast<Zeichna::DrawContext::MarkerStyle>(1));
    else
        dc.DrawPoints(dots.size(), dots.data(), 0.0f, sizeof(Tensa::Vector2f), nullptr, 0);
}

void CSideViewWnd::DrawSideView(CDC* cdc, const RECT& area, const Zeichna::fRect& world)
{
    if (!cdc) return;
    // DrawVehicleBody draws its wheels from this shared shape, so it must exist before the list is
    // walked.
    BuildSimpleWheelDraw();
    Zeichna::DrawContext& dc = *m_pDC;
    // DrawVehicleAt compares positions with this rectangle to skip those outside it.
    m_Drawn = world;
    m_PosList.Clear();
    // The ground line and the grid are given in the picture's own plane, horizontal and height, so
    // they are drawn before the view matrix is set.
    dc.SetIdentity();
    dc.SetMapping(world, area, 1);
    dc.BeginDraw(cdc);

    Pen(dc, 0, 0, kBlack);
    dc.DrawLine(Tensa::Vector2d(-80, 0), Tensa::Vector2d(80, 0), 0.0);
    if (m_bGrid) DrawGridDots(cdc);

    // From here on world coordinates are drawn. The quarter turn brings the world's z axis upright
    // in the picture, and the azimuth turns the scene about the vertical.
    dc.SetMatrix(float(-std::numbers::pi / 2), float(-m_dAzimuth), 0.0f, 0.0f, 0.0f, float(m_dDepthOffset));
    dc.SetMapping(world, area, 1);

    const uint32_t mode = Mode();
    if (mode & kBitDrawing) g_DxfDraw.Draw2D(dc, 0);
    if (mode & kBitSlopePolygons) g_SlopePolygons.Draw2D(dc, 0);

    // The current state of every vehicle is queued whatever the display bits say.
    for (int i = 0; i < CarCount(); ++i) {
        CCar& car = g_Cars[i];
        QueueAt(i, car.GetCOGPos(), car.GetOrient(), car.GetVel(), car.m_Sim.steer, car.GetLocalTime(),
                car.m_WheelState, car.m_Sim.wheelOffset);
    }
    if (mode & kBitCollisions) QueueStoredCollisions();
    if (mode & (kBitWheelTraces | kBitCogTraces | kBitTyreMarks)) DrawTraces();
    if (mode & kBitPhaseStarts)
        for (int i = 0; i < CarCount(); ++i)
            for (const SeqLine& line : g_Cars[i].GetSeqLines())
                if (line.set) QueueStep(i, *line.set);

    PlanViewSceneLink& scene = SceneLink::Get();
    // This choice excludes the stepped positions: with both bits set only the first, last and
    // initial positions are queued.
    if (mode & kBitStoredSteps) {
        scene.DrawMultibody(dc, nullptr, 0.0);
        scene.DrawMultibody(dc, nullptr, scene.MultibodyEndTime());
        for (int i = 0; i < CarCount(); ++i) {
            const CCar& car = g_Cars[i];
            const CDataSet* start = car.GetInitialPos();
            // A first or last step that is also the initial position is left out here, because
            // that one is queued below.
            if (car.GetFirstPos() && car.GetFirstPos() != start) QueueStep(i, *car.GetFirstPos());
            if (car.GetLastPos() && car.GetLastPos() != start) QueueStep(i, *car.GetLastPos());
            if (start) QueueStep(i, *start);
        }
    } else if (mode & kBitTimeSteps) {
        QueueSteppedPositions();
    }
    scene.DrawMultibody(dc, nullptr, FrameLink().HasMainFrame() ? FrameLink().GetTimeEdit(false) : 0.0);

    // The vehicles come last, over the scene and the traces, and in the order of the list.
    for (const CarDrawList::Node* n = m_PosList.GetHead(); n; n = n->next) DrawVehicleAt(*n);
    dc.EndDraw();
    m_PosList.Clear();
}

void CSideViewWnd::QueueSteppedPositions()
{
    const CRefreshParams* r = g_pRefreshParams;
    if (!r) return;
    // Bit 1 asks for flagged steps, bit 2 for time steps and bit 4 for distance steps; they can be
    // combined.
    const int mask = r->m_nWhen2Save;
    const double tIncr = r->m_dTIncr, sIncr = r->m_dSIncr;
    PlanViewSceneLink& scene = SceneLink::Get();
    const double end = scene.MultibodyEndTime();
    // Each time is a product rather than a running sum, so rounding errors do not build up. A zero
    // or negative increment draws nothing.
    if ((mask & 2) && end > 0 && tIncr > 0)
        for (int k = 0; k < kMaxSweeps && k * tIncr < end; ++k) scene.DrawMultibody(*m_pDC, nullptr, k * tIncr);

    // One vehicle's way through its history: the next step to look at, the time and way of its
    // current state, and the last multiples of the increments reached, counted from that state.
    struct Walk {
        const CDataSet* step = nullptr;
        double t0 = 0, s0 = 0, lastT = 0, lastS = 0;
    };
    const int cars = CarCount();
    for (const bool backward : {true, false}) {
        std::vector<Walk> walks(static_cast<size_t>(cars));
        for (int i = 0; i < cars; ++i) {
            const CCar& car = g_Cars[i];
            const CDataSet* current = car.GetCurrentPos();
            if (!current) continue;
            Walk& w = walks[size_t(i)];
            // Starts beside the current step, as DrawSideView has already queued the current
            // state.
            w.step = backward ? current->prev : current->next;
            w.t0 = car.GetLocalTime();
            w.s0 = car.GetLocalWay();
        }
        // Each sweep moves every vehicle on by one step, until all have run out or the limit is
        // met.
        for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
            bool any = false;
            for (int i = 0; i < cars; ++i) {
                Walk& w = walks[size_t(i)];
                if (!w.step) continue;
                any = true;
                const CDataSet& b = *w.step;
                const CCar& car = g_Cars[i];
                bool flag = false;
                // With t0 = 1.0 and an increment of 0.5, a step at 1.62 is taken and lastT becomes
                // 0.5, so the next one is due at 2.0. Remembering the multiple and not the step's
                // own time keeps the spacing from drifting. Going back the differences are
                // negative, and trunc works the same way towards zero.
                if ((mask & 2) && std::fabs(tIncr) > 0.001 && std::fabs(b.time - w.t0 - w.lastT) >= tIncr) {
                    w.lastT = std::trunc((b.time - w.t0) / tIncr) * tIncr;
                    flag = true;
                }
                if ((mask & 4) && std::fabs(sIncr) > 0.001 && std::fabs(b.way - w.s0 - w.lastS) >= sIncr) {
                    w.lastS = std::trunc((b.way - w.s0) / sIncr) * sIncr;
                    // A towed vehicle is not queued for its own distance; the vehicle towing it
                    // queues it below at the matching time.
                    if (car.m_nTowingVehicle < 0) flag = true;
                }
                if ((mask & 1) && b.carFlag) flag = true;
                const CDataSet* next = backward ? b.prev : b.next;
                w.step = next;
                // The last step of a history in either direction is queued even when no increment
                // is due, so the ends of the motion show.
                if (!flag && next) continue;
                QueueStep(i, b);
                const int towed = car.m_nTowedTrailer;
                // With distance steps on, each queued step of a towing vehicle also brings its
                // trailer at the same moment, so that the pair fits together.
                if ((mask & 4) && towed >= 0 && towed < cars && towed != i) {
                    const CCar& trailer = g_Cars[towed];
                    const CDataSet* current = trailer.GetCurrentPos();
                    // The search starts near the trailer's current step in the walking direction,
                    // or at its first step when there is none.
                    const CDataSet* hint = current ? (backward ? current->prev : current->next) : nullptr;
                    if (!hint) hint = trailer.GetFirstPos();
                    CDataSet at;
                    // When the trailer has no data for that time, the towing vehicle is queued
                    // alone.
                    if (trailer.GetCarDataForTime(b.time + car.m_dTimeOffset, &hint, at)) QueueStep(towed, at);
                }
            }
            if (!any) break;
        }
    }
}

void CSideViewWnd::QueueStoredCollisions()
{
    Zeichna::DrawContext& dc = *m_pDC;
    int n = 0;
    // The last number is included: 0 takes one record and -1 none. The vehicles are queued for
    // later, but the contact geometry is drawn at once.
    for (const CRurovData* c = g_RurovList.GetFirst(); c && n <= g_LastCalcRurovNo; c = c->next, ++n) {
        // A step the history gave away since carries another serial number.
        if (c->dataSet1 && c->dataSet1->serial.Get() == c->dataSetSerial1 && c->car1 >= 0 && c->car1 < CarCount())
            if (const CDataSet* s = StepsAfter(c->dataSet1, 2)) QueueStep(c->car1, *s);
        if (c->dataSet2 && c->dataSet2->serial.Get() == c->dataSetSerial2 && c->car2 >= 0 && c->car2 < CarCount())
            if (const CDataSet* s = StepsAfter(c->dataSet2, 2)) QueueStep(c->car2, *s);

        // The impact point on the terrain.
        Vector3d P(c->impactPoint[0], c->impactPoint[1], c->impactPoint[2]);
        // Without a road list the ground is level at height 0.
        Vector3d ground(P.x, P.y, 0.0), normal(0, 0, 1);
        if (g_pRoadList) g_pRoadList->GetGroundHeight(Vector3d(P.x, P.y, 0.0), &ground, &normal);
        // The stored height counts from the ground and is shortened by the slope: 0.5 m with a
        // normal z of 0.98 adds 0.49 m.
        P.z = ground.z + c->impactPoint[2] * normal.z;

        const double phiC = std::atan2(c->contactPlaneDir[1], c->contactPlaneDir[0]);
        const Vector3d along(std::cos(phiC), std::sin(phiC), 0.0);
        Pen(dc, 1, 0, kBlack);
        dc.DrawLine(P - along * 5.0, P + along * 5.0);
        Tensa::Matrix3d M;
        M.RotZYX(c->contactPlanePsi, 0.0, phiC);
        // Half the opening angle of the friction cone. A coefficient of 0.5 gives 26.6 degrees, so
        // cs is 1.34 and sn 2.68: the two crossing lines reach 3 m from P and lean by that angle
        // from the plane's normal, the local y axis. Without friction they fall together on the
        // normal.
        const double a = std::atan(c->coeffFriction);
        const double cs = 3 * std::sin(a), sn = 3 * std::cos(a);
        const Vector3d A = P + M * Vector3d(cs, sn, 0), B = P + M * Vector3d(-cs, -sn, 0);
        const Vector3d C = P + M * Vector3d(cs, -sn, 0), D = P + M * Vector3d(-cs, sn, 0);
        Pen(dc, 0, 0, 0xFF0080); // RGB(128, 0, 255)
        dc.DrawLine(A, B);
        dc.DrawLine(C, D);
        // This line and the next close the cone at its two ends.
        dc.DrawLine(A, D);
        dc.DrawLine(B, C);

        const bool ok1 = c->car1 >= 0 && c->car1 < CarCount(), ok2 = c->car2 >= 0 && c->car2 < CarCount();
        // Without a valid vehicle there is no mass to scale the impulse by, so only the contact
        // geometry is shown.
        if (!ok1 && !ok2) continue;
        const double m = ok1 && ok2 ? std::min(g_Cars[c->car1].m_dMass, g_Cars[c->car2].m_dMass)
                                    : g_Cars[ok1 ? c->car1 : c->car2].m_dMass;
        if (!(m > 0)) continue;
        // The line is 0.8 m long for each m/s that the impulse changes the lighter vehicle's
        // speed: 10000 Ns on 1000 kg give 4 m to each side of P, 8 m in all.
        const double f = 0.8 / (2 * m);
        const Vector3d J(c->impulse[0], c->impulse[1], c->impulse[2]);
        Pen(dc, 0, 2, 0xFF0000); // RGB(0, 0, 255)
        dc.DrawLine(P - J * f, P + J * f);
    }
}

void CSideViewWnd::DrawTraces()
{
    Zeichna::DrawContext& dc = *m_pDC;
    const CRefreshParams* r = g_pRefreshParams;
    if (!r) return;
    const uint32_t mode = r->m_RefreshMode;
    if ((mode & kBitCogTraces) && g_pMBSystem) g_pMBSystem->DrawTracks(dc, nullptr, 1000.0);
    Pen(dc, 0, 0, kBlack);
    // With tyre marks on, a segment depends on friction use and on the vehicle being upright. With
    // them off, both tests below see the constant 1.
    const bool marks = (mode & kBitTyreMarks) != 0;
    const bool wheelLines = (mode & (kBitWheelTraces | kBitTyreMarks)) != 0;
    for (int i = 0; i < CarCount(); ++i) {
        const CCar& car = g_Cars[i];
        if (car.m_nType == kOccupant) continue;
        const int wheels = std::clamp<int>(car.m_nWheels, 0, kMaxWheels);
        const double h = car.m_dCogHeight;
        Vector3d lastCog, lastWheel[kMaxWheels], lastTwin[kMaxWheels];
        const CDataSet* first = car.GetFirstPos();
        for (const CDataSet* step = first; step; step = step->next) {
            // The first step only supplies starting points, as there is nothing before it to join.
            const bool later = step != first;
            if ((mode & kBitCogTraces) && later) dc.DrawLine(lastCog, step->pos);
            lastCog = step->pos;
            const Tensa::AffineTransformation3d M = step->GetLocalToWorld();
            // The vertical part of the body's z axis: zero or below when the vehicle lies on its
            // side or roof, and then its wheels leave no marks.
            const double up = marks ? M.matrix(2, 2) : 1.0;
            for (int j = 0; j < wheels; ++j) {
                double u = 1.0;
                if (marks) {
                    const CarWheelState& w = step->wheelState[j];
                    const double mu = step->mu[j];
                    // The share of the available friction in use: forces of 3000 and 4000 N under
                    // a load of 10000 N with mu 0.8 give 0.625. A wheel with hardly any load or no
                    // friction gets the low value 0.1, which also avoids a division by zero.
                    u = w.fz * mu > 0 && std::fabs(w.fz) > 1 ? std::sqrt(w.fx * w.fx + w.fy * w.fy) / (w.fz * mu) : 0.1;
                }
                const double xj = car.m_dWheelX[j], yj = car.m_dWheelY[j];
                // The wheel's lowest point seen from the centre of gravity, kept 0.02 m higher. A
                // height of 0.5 and a travel of 0.03, below the static value, give -0.51.
                const double down = 0.02 - h - std::min(step->wheelState[j].travel, car.GetDxStatic(j));
                Vector3d local, axis(0, 1, 0);
                // The front axle of a turntable trailer swings as a whole about its middle, so
                // steering moves its wheels as well as turning them. At a = 0 the point is (xj,
                // yj), at 90 degrees (xj - yj, 0).
                if (car.m_nType == kTurntableTrailer && j < 2) {
                    const double a = step->steer[j];
                    local = Vector3d(xj + yj * std::cos(a + std::numbers::pi / 2),
                                     yj * std::sin(a + std::numbers::pi / 2), down);
                    axis = Vector3d(-std::sin(a), std::cos(a), 0);
                } else {
                    local = Vector3d(xj, yj, down);
                }
                local += step->wheelOffset[j];
                const Vector3d p = M.Transform(local);
                // The twin tyre lies beside the first along the axle, on the negative side for
                // even wheel numbers and on the positive side for odd ones.
                const Vector3d q = p + (M.matrix * axis) * ((j % 2 == 0 ? -1.0 : 1.0) * car.m_WheelData[j].twinSpacing);
                if (u > r->m_dTireMarkLimit && up > 0 && later && wheelLines) {
                    dc.DrawLine(lastWheel[j], p);
                    if (car.m_WheelData[j].twinTires) dc.DrawLine(lastTwin[j], q);
                }
                // Kept even when no line was drawn, so a mark that sets in again starts at the
                // previous step and does not bridge the gap.
                lastWheel[j] = p;
                lastTwin[j] = q;
            }
        }
    }
}

void CSideViewWnd::DrawVehicleAt(const CarDrawList::Node& node)
{
    const int index = node.index;
    if (index < 0 || index >= CarCount()) return;
    CCar& car = g_Cars[index];
    Zeichna::DrawContext& dc = *m_pDC;
    const uint32_t mode = Mode();
    // The first form available is used: the side picture, then the outline drawing without wheels,
    // then the drawing for this time, and last the vehicle's own 3D drawing.
    const CSideViewBmp* picture = car.m_DxfTime.GetSideViewBmp();

    // A position wholly beside the drawn rectangle leaves no mark there.
    const double reach =
        std::max({car.m_dLength, car.m_dHeight, car.m_dDrawbarLength, picture ? picture->m_dLength : 0.0, 1.0}) + 5.0;
    // The position's horizontal place in the picture: x at azimuth 0, y at 90 degrees.
    const double u = node.pos.x * std::cos(m_dAzimuth) + node.pos.y * std::sin(m_dAzimuth);
    // Ordered here because the rectangle's edges may come in either order.
    const double left = std::min(m_Drawn.left, m_Drawn.right), right = std::max(m_Drawn.left, m_Drawn.right);
    const double bottom = std::min(m_Drawn.bottom, m_Drawn.top), top = std::max(m_Drawn.bottom, m_Drawn.top);
    if (u + reach < left || u - reach > right || node.pos.z + reach < bottom || node.pos.z - reach > top) return;

    if (picture && picture->IsLoaded()) {
        // The front end of the body: the front axle plus the overhang, or the overhang alone for a
        // body without wheels.
        const double xf = (car.m_nWheels > 0 ? car.m_dWheelX[0] : 0.0) + car.m_dFrontOverhang;
        // A picture length below 0.1 m counts as not given, and the vehicle's length takes its
        // place.
        const double xr = picture->m_dLength >= 0.1 ? xf - picture->m_dLength : xf - car.m_dLength;
        // Keeps the picture's proportions: 800 by 300 pixels over 4 m become 1.5 m high. The lower
        // bound of 1 avoids a division by zero.
        const double h = picture->PixelHeight() * (xf - xr) / std::max(picture->PixelWidth(), 1);
        dc.PushMatrix();
        dc.TranslateLocal(F(node.pos));
        dc.RotateZLocal(float(node.phi.z));
        dc.RotateYLocal(float(node.phi.y));
        dc.RotateXLocal(float(node.phi.x));
        // Moves the origin from the centre of gravity down to the wheels' ground level, where the
        // picture's lower edge lies.
        dc.TranslateZLocal(float(-car.m_dCogHeight));
        // Top rear, top front, bottom front, bottom rear, all in the body's middle plane.
        const Vector3f corners[4] = {F(Vector3d(xr, 0, h)), F(Vector3d(xf, 0, h)), F(Vector3d(xf, 0, 0)),
                                     F(Vector3d(xr, 0, 0))};
        const_cast<CSideViewBmp*>(picture)->DrawCorners(dc.GetDC(), dc, corners, false);
        dc.PopMatrix();
        return;
    }
    const Zeichna::CDxfDraw* outline = car.m_DxfTime.GetOutlineDrawing();
    if (outline && outline->HasElements() && (mode & kBitTimeDrawings)) {
        DrawVehicleBody(car, node, const_cast<Zeichna::CDxfDraw*>(outline), false);
        return;
    }
    Zeichna::CDxfDraw* drawing = nullptr;
    if (mode & kBitTimeDrawings) {
        // A drawing for this time is used only when it has elements and is a 3D one; otherwise the
        // vehicle's own drawing follows.
        Zeichna::CDxfDraw* timed = car.m_DxfTime.GetDrawingAt(node.time);
        if (timed && timed->HasElements() && timed->IsDxfCar3D()) drawing = timed;
    }
    if (!drawing) drawing = car.m_pDxfCar3D.get();
    // DrawVehicleBody reads the mode anew, so clearing the bit here makes it draw more than
    // outlines. The object must live until that call has returned.
    const ScopedClearedBit noOutlines(kBitOutlinesOnly);
    DrawVehicleBody(car, node, drawing, true);
}

void CSideViewWnd::DrawVehicleBody(const CCar& car, const CarDrawList::Node& node, Zeichna::CDxfDraw* drawing,
                                   bool withWheels)
{
    Zeichna::DrawContext& dc = *m_pDC;
    const double h = car.m_dCogHeight;
    // All that follows is in the body's frame, with x to the front and z = 0 at ground level below
    // the centre of gravity. Each way out must pop this matrix.
    dc.PushMatrix();
    dc.TranslateLocal(F(node.pos));
    dc.RotateZLocal(float(node.phi.z));
    dc.RotateYLocal(float(node.phi.y));
    dc.RotateXLocal(float(node.phi.x));
    dc.TranslateZLocal(float(-h));
    Pen(dc, 5, 0, kBlack);

    const uint16_t type = car.m_nType;
    const bool noRunningGear = type == kWall || type == kTree || type == kOccupant || type == kPedestrian;
    // Device units per metre at this position: along the body's x axis for
    // the marker, along whichever axis shows largest for the wheels.
    const D3DXMATRIX& toWindow = dc.GetModelToWindowMatrix();
    const double perMetre = std::hypot(double(toWindow._11), double(toWindow._12));
    const double largest = std::max({perMetre, std::hypot(double(toWindow._21), double(toWindow._22)),
                                     std::hypot(double(toWindow._31), double(toWindow._32))});
    if (withWheels && !noRunningGear) {
        const int wheels = std::clamp<int>(car.m_nWheels, 0, kCarPoseWheels);
        for (int i = 0; i < wheels; ++i) {
            // One radius for each axle: wheels 2 and 3 both use entry 1.
            const double r = car.m_dTireRadius[i / 2];
            // A wheel smaller than half a device unit leaves no mark: its 54 faces are not worth drawing.
            if (r * largest < 0.5) continue;
            const double q = node.wheelStates ? node.wheelStates[i].travel : 0.0;
            // Height of the wheel's centre: its radius less the travel, which is capped by the
            // static value. A radius of 0.3 and a travel of 0.02 give 0.28.
            const double lift = r - std::min(q, car.GetDxStatic(i));
            const double delta = node.steer[i];
            Vector3d centre, axis(0, 1, 0);
            // Same swinging axle as in DrawTraces; the stored wheel points are not used for it.
            if (type == kTurntableTrailer && i < 2) {
                const double yi = car.m_dWheelY[i];
                centre = Vector3d(car.m_dWheelX[i] + yi * std::cos(delta + std::numbers::pi / 2),
                                  yi * std::sin(delta + std::numbers::pi / 2), lift);
                axis = Vector3d(-std::sin(delta), std::cos(delta), 0);
            } else {
                const Vector3d p = node.wheelPoints[i];
                centre = Vector3d(car.m_dWheelX[i] + p.x, car.m_dWheelY[i] + p.y, p.z + lift);
            }
            const int twins = car.m_WheelData[i].twinTires ? 2 : 1;
            for (int k = 0; k < twins; ++k) {
                const Vector3d at =
                    k == 0 ? centre : centre + axis * ((i % 2 == 0 ? -1.0 : 1.0) * car.m_WheelData[i].twinSpacing);
                dc.PushMatrix();
                dc.TranslateLocal(F(at));
                dc.RotateZLocal(float(delta));
                // The shared wheel shape is stretched by the radius in x and z and by half the
                // tyre's width in y. Scaling comes after moving and turning, so that it affects
                // the shape alone.
                dc.ScaleLocal(float(r), float(car.m_WheelData[i].tireWidth / 2), float(r));
                g_SimpleWheelDraw.Draw2D(dc, 4);
                dc.PopMatrix();
            }
        }
    }
    // The drawing may be null; the markers and the coupling are then still drawn.
    if (drawing) drawing->Draw2D(dc, 0x0Cu | ((Mode() & kBitOutlinesOnly) ? 1u : 0u));

    // The direction of travel from the centre of gravity.
    Tensa::Matrix3d R;
    R.RotZYX(node.phi.x, node.phi.y, node.phi.z);
    // The matrix was built from the body's angles, so its transpose brings the world direction
    // into the body's frame, in which the line is drawn.
    Vector3d d = R.TransposeTimes(node.dir);
    const double length = d.Length();
    // The line is 1 m long at any speed. At standstill the division is left out and the line has
    // no length.
    if (length > 0) d /= length;
    const Vector3d cog(0, 0, h);
    dc.DrawLine(cog, cog + d);

    if (type != kWall && type != kTree) {
        Pen(dc, 0, 0, car.m_Colors[0]);
        dc.SetNullBrush();
        // A tenth of a metre in device units, at least 1: a scale of 50 units per metre gives 5.
        const int size = std::max(int(std::trunc(0.1 * perMetre)), 1);
        dc.DrawMarkers(1, &cog, sizeof(cog), size, Zeichna::DrawContext::MarkerCircle);
    }
    // Walls, trees, occupants and pedestrians have no coupling to draw.
    if (noRunningGear) {
        dc.PopMatrix();
        return;
    }
    if (car.IsTrailer()) {
        // A and B lie on the front axle at 0.7 of the first wheel's offset and turn with its
        // steering angle; C is the coupling point at the drawbar's end.
        const double delta = node.steer[0], m = 0.7 * car.m_dWheelY[0], x0 = car.m_dWheelX[0];
        const double hh = car.m_dHitchHeight;
        const Vector3d A(x0 - m * std::sin(delta), m * std::cos(delta), hh);
        const Vector3d B(x0 + m * std::sin(delta), -m * std::cos(delta), hh);
        Vector3d C(x0 + car.m_dDrawbarLength, 0, hh);
        if (type == kTurntableTrailer) {
            // At right angles to the line from B to A, so the drawbar follows the steered axle:
            // with no steering and m = 0.7 it is (1.4, 0), which becomes (1, 0).
            Vector3d n(A.y - B.y, B.x - A.x, 0);
            const double nl = n.Length();
            if (nl > 0) n /= nl;
            C = (A + B) * 0.5 + n * car.m_dDrawbarLength;
        }
        Pen(dc, 0, 0, kBlack);
        dc.SetNullBrush();
        // Semitrailers and trailer loads have no drawbar triangle, only the circle at the coupling
        // point.
        if (type != kSemitrailer && type != kTrailerLoad) {
            dc.DrawLine(A, B);
            dc.DrawLine(A, C);
            dc.DrawLine(B, C);
        }
        CDC* cdc = dc.GetDC();
        const int res = cdc ? std::max(cdc->GetDeviceCaps(fw::HORZRES), cdc->GetDeviceCaps(fw::VERTRES)) : 0;
        // A hundredth of the device's larger side, at least 10: 1920 gives 19. The circle thus
        // keeps its size when the view is zoomed.
        const int size = std::max(int(std::trunc(0.01 * res)), 10);
        dc.DrawMarkers(1, &C, sizeof(C), size, Zeichna::DrawContext::MarkerCircle);
    }
    const int towed = car.m_nTowedTrailer;
    if (towed >= 0 && towed < CarCount() && &g_Cars[towed] != &car) {
        const CCar& trailer = g_Cars[towed];
        // The towing vehicle's rear end, at the side offset and height of the trailer's hitch.
        const Vector3d D(car.m_dWheelX[0] + car.m_dFrontOverhang - car.m_dLength, trailer.m_dHitchLateral,
                         trailer.m_dHitchHeight);
        const double o = trailer.m_dHitchOverhang;
        const double sign = o < 0 ? -1.0 : (o > 0 ? 1.0 : 0.0);
        Pen(dc, 0, 0, kBlack);
        dc.SetNullBrush();
        // The bar runs 0.15 m past the crossbar, to the side given by the overhang's sign: 0.2
        // gives 0.35 m to the rear with the crossbar at 0.2. A zero overhang leaves the bar
        // without length and the crossbar at D.
        dc.DrawLine(D, D - Vector3d(sign * (std::fabs(o) + 0.15), 0, 0));
        dc.DrawLine(Vector3d(D.x - o, D.y - 0.15, D.z), Vector3d(D.x - o, D.y + 0.15, D.z));
    }
    dc.PopMatrix();
}
