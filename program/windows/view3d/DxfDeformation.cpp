/*
 * Builds a chain of dented drawings for one vehicle, starting from the first drawing of its set.
 * DeformByCollisions walks the stored collisions by number, copies the preceding drawing for each
 * one that involves the vehicle, and has DentByCollision turn the two car outlines into a
 * three-point contact line in the vehicle's own frame. DeformDxfDraw then runs the vertices of
 * lines and solids through a Dent, which shifts them towards that line. Each result is the input
 * of the next, so the order of the collisions matters.
 */
#include "program/windows/view3d/DxfDeformation.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/Profile.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DxfTime.h"
#include "program/model/vehicle/PolygonClip.h"
#include "program/model/vehicle/SimHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

struct Point {
    double x, y;
};

// A setting kept as text; read and written back so that it shows in the profile.
double ReadSetting(const wchar_t* key, const wchar_t* def)
{
    fw::Profile& profile = fw::AppProfile();
    const std::wstring text = profile.GetString(L"PARAMETERS", key, def);
    profile.WriteString(L"PARAMETERS", key, text);
    return KZVLib::LeadingDouble(text);
}

// Turns p counter-clockwise by the angle with cosine c and sine s; the same call with -s undoes
// it, which Dent::Apply uses to get back to world coordinates.
Point Rotate(Point p, double c, double s)
{
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// One point in the turned frame, moved along x when it lies beyond a segment.
class Dent {
public:
    // The line is turned once here so that Apply can compare it with turned vertices. The order of
    // the points decides which side counts as beyond.
    Dent(const float* points, int n, double turn, double factor) : m_c(std::cos(turn)), m_s(std::sin(turn)), m_f(factor)
    {
        for (int i = 0; i < n; ++i) m_line.push_back(Rotate({points[2 * i], points[2 * i + 1]}, m_c, m_s));
    }

    // The world point moved, or unchanged; heights never change.
    bool Apply(double& x, double& y) const
    {
        Point v = Rotate({x, y}, m_c, m_s);
        bool moved = false;
        for (size_t k = 0; k + 1 < m_line.size(); ++k) {
            const Point p = m_line[k], q = m_line[k + 1];
            // A segment acts only on points level with it. Moves change v.x alone, so this test
            // stays valid from one segment to the next, while the distance below starts from the x
            // already shifted.
            if (v.y < std::min(p.y, q.y) || v.y > std::max(p.y, q.y)) continue;
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            if (len == 0) continue;
            const double tx = (q.x - p.x) / len, ty = (q.y - p.y) / len;
            // Signed distance from the segment's line, negative on the right when going from p to
            // q.
            const double d = -ty * (v.x - p.x) + tx * (v.y - p.y);
            // A segment nearly parallel to the x axis is passed over, since d / ty would grow
            // without bound.
            if (d < 0 && std::fabs(ty) >= 1e-6) {
                // d / ty is the way along x to the line, so a factor of 1 lands exactly on it.
                // With p (0,0), q (0,2) and v (3,1), ty is 1 and d is -3; a factor of 0.9 takes x
                // from 3 to 0.3.
                v.x += m_f * d / ty;
                moved = true;
            }
        }
        if (!moved) return false;
        const Point back = Rotate(v, m_c, -m_s);
        x = back.x;
        y = back.y;
        return true;
    }

private:
    double m_c, m_s, m_f;
    std::vector<Point> m_line;
};

// The first two corners of the overlap that are no corner of either
// rectangle: where the outlines cross.
int CrossingPoints(const float a[10], const float b[10], Point out[2])
{
    PointVector2f first, second, overlap;
    for (int k = 0; k < 4; ++k) {
        first.PushBack(Tensa::Vector2f(a[2 * k], a[2 * k + 1]));
        second.PushBack(Tensa::Vector2f(b[2 * k], b[2 * k + 1]));
    }
    ClipPolygonConvex(first, second, overlap);
    // The clip result repeats its first corner at the end.
    const size_t count = overlap.Size() > 1 ? overlap.Size() - 1 : overlap.Size();
    int found = 0;
    for (size_t i = 0; i < count && found < 2; ++i) {
        const Tensa::Vector2f& p = overlap[i];
        bool corner = false;
        for (int k = 0; k < 4 && !corner; ++k)
            for (const float* r : {a, b}) {
                const double dx = p.x - r[2 * k], dy = p.y - r[2 * k + 1];
                // The distance is squared, so a point within 0.01 of a corner counts as that
                // corner despite rounding in the clip.
                if (dx * dx + dy * dy < 1e-4) corner = true;
            }
        if (!corner) out[found++] = {p.x, p.y};
    }
    return found;
}

// The collision's dent on the vehicle's drawing; none when the outlines did
// not cross or the stored states have gone from the history since.
void DentByCollision(Zeichna::CDxfDraw& drawing, int vehicle, const CRurovData& r)
{
    const CDataSet* s1 = LiveDataSet(g_Cars[r.car1], r.dataSet1, r.dataSetSerial1);
    const CDataSet* s2 = LiveDataSet(g_Cars[r.car2], r.dataSet2, r.dataSetSerial2);
    if (!s1 || !s2) return;
    float c1[10], c2[10];
    const double p1[2] = {s1->pos.x, s1->pos.y}, p2[2] = {s2->pos.x, s2->pos.y};
    if (!CalcCarBodyCorners(unsigned(r.car1), p1, s1->phi.z, c1) ||
        !CalcCarBodyCorners(unsigned(r.car2), p2, s2->phi.z, c2))
        return;
    Point cross[2];
    if (CrossingPoints(c1, c2, cross) < 2) return;

    // The caller passes only collisions of this vehicle, so when it is not car1 it is car2.
    const CDataSet& own = vehicle == r.car1 ? *s1 : *s2;
    const double c = std::cos(-own.phi.z), s = std::sin(-own.phi.z);
    // Shifts first and turns second, by the negative heading, which puts the vehicle's position at
    // (0,0) for the side test and the direction below.
    const auto local = [&](Point p) { return Rotate({p.x - own.pos.x, p.y - own.pos.y}, c, s); };
    Point a = local(cross[0]), b = local(cross[1]);
    const Point impact = local({r.impactPoint[0], r.impactPoint[1]});
    // The origin on the left of the line from the first crossing to the last.
    if ((b.x - a.x) * (0 - a.y) - (b.y - a.y) * (0 - a.x) < 0) std::swap(a, b);
    // Doubles the distance from the impact point so that the line reaches past the crossings:
    // impact x 2 and crossing x 3 give 4.
    const auto stretch = [&](Point p) {
        return Point{impact.x + 2 * (p.x - impact.x), impact.y + 2 * (p.y - impact.y)};
    };
    a = stretch(a);
    b = stretch(b);
    const float line[6] = {float(a.x), float(a.y), float(impact.x), float(impact.y), float(b.x), float(b.y)};
    // The direction runs from the impact point to the vehicle's origin, so vertices are pushed
    // inwards.
    DeformDxfDraw(drawing, line, 3, std::atan2(-impact.y, -impact.x));
}

} // namespace

void DeformDxfDraw(Zeichna::CDxfDraw& drawing, const float* points, int n, double direction)
{
    if (n < 2 || !points) return;
    // The limits apply only to the value used here; the profile keeps its text as read. At 0.90 a
    // tenth of the gap remains, and above 1 a vertex ends up past the line.
    const double factor = std::clamp(ReadSetting(L"FPLASTIC", L"0.90"), 0.01, 2.0);
    ReadSetting(L"NELASTIC", L"0.10");

    // Brings the direction into -pi to pi. fmod keeps the sign of its argument, hence the
    // correction for negative results; 3/2 pi becomes -1/2 pi, which then gives a turn of -1/2 pi.
    double a = std::fmod(direction + kPi, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    a -= kPi;
    // Turned so that the direction points along -x.
    const Dent dent(points, n, a < 0 ? -kPi - a : kPi - a, factor);

    for (const auto& e : drawing.GetEntities()) {
        if (auto* line = dynamic_cast<Zeichna::CDxfLine*>(e.get())) {
            util::PodVector<Tensa::Vector3f> world;
            line->GetWorldPoints(world);
            for (size_t i = 0; i < world.Size(); ++i) {
                double x = world[i].x, y = world[i].y;
                if (dent.Apply(x, y)) line->SetWorldPoint(i, Tensa::Vector3f(float(x), float(y), world[i].z));
            }
        } else if (auto* solid = dynamic_cast<Zeichna::CDxfSolid*>(e.get())) {
            Tensa::Vector3f corners[4];
            solid->GetPoints(corners);
            bool moved = false;
            for (Tensa::Vector3f& p : corners) {
                double x = p.x, y = p.y;
                if (dent.Apply(x, y)) {
                    p = Tensa::Vector3f(float(x), float(y), p.z);
                    moved = true;
                }
            }
            if (moved) solid->SetPoints(corners);
        }
    }
}

bool DeformByCollisions(CDxfTime& drawings, int vehicle)
{
    if (drawings.DrawingCount() == 0) return false;
    // Dents from an earlier run go first, so repeated calls do not add up.
    drawings.RemoveDrawingsFrom(1);
    const std::wstring name = drawings.GetDrawingName(0);
    const int last = std::max<int>(g_CurRurovNo - 1, g_LastCalcRurovNo);
    for (int no = 0; no <= last; ++no) {
        CRurovData r;
        if (!g_RurovList.GetRurov(no, &r) || (r.car1 != vehicle && r.car2 != vehicle)) continue;
        // Both numbers index g_Cars in DentByCollision, so they are checked before a drawing is
        // added.
        if (r.car1 < 0 || r.car2 < 0 || r.car1 >= kMaxCars || r.car2 >= kMaxCars) continue;
        const int i = drawings.DrawingCount();
        // Adding may give the set data of its own: the drawing before is taken afterwards.
        Zeichna::CDxfDraw& added = *drawings.AddDrawing();
        // The copy carries all earlier dents along; the state is set after it because the
        // assignment would overwrite it.
        added = *drawings.GetDrawing(i - 1);
        added.m_nState = 2;
        wchar_t label[64];
        // Numbered by the collision's place in the list, not by the drawing's: collisions 0 and 2
        // give (1) and (3).
        std::swprintf(label, 64, L" (%d)", no + 1);
        drawings.SetDrawingName(i, name + label);
        drawings.SetDrawingTime(i, r.time + 0.001);
        // The added drawing stays even when no dent can be worked out, as a plain copy of the one
        // before.
        DentByCollision(added, vehicle, r);
    }
    return true;
}
