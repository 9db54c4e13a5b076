/*
 * Turns the parameters of a road crossing into outlines, kerb walls and end markers. SetParams
 * brings raw floats into range, and Generate then takes one of two paths. A junction has its arms
 * set up, trimmed against their neighbours and then drawn, in that order; a roundabout is worked
 * out from the parameters alone. Both share one pending outline, m_outline, which AppendPoint and
 * AddArcPoints extend and StartOutline or EmitOutline passes to AddRoadEntity. Filled road
 * surfaces run as one closed outline, unfilled ones as separate open pieces.
 */
#include "zeichna/survey/CrossProps.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/NormalizeArc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Optimised, GCC 12 follows the working outline's release into the record's
// own destructor and warns of a delete at an offset; the release goes through
// the line's virtual destructor, so the warning is false.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#endif

namespace Zeichna {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Keeps the quotient in StepCount within int range before the cast.
constexpr int kMaxSteps = 10000000;

using Point = CrossProps::Point;

Point operator+(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b)
{
    return {a.x - b.x, a.y - b.y};
}
Point operator*(double f, Point a)
{
    return {f * a.x, f * a.y};
}
bool operator!=(Point a, Point b)
{
    return a.x != b.x || a.y != b.y;
}
// A quarter turn counter-clockwise: (1, 0) gives (0, 1). Looking out along an arm, positive
// multiples lead towards its left edge.
Point LeftOf(Point u)
{
    return {-u.y, u.x};
}
double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}
Point Polar(Point c, double r, double a)
{
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Expects sweep and step to have the same sign. Rounds to the nearest number of steps, at least
// one; the negated test sends NaN there too. A sweep of 1.5708 at step 0.1 gives 15.7, so 16.
int StepCount(double sweep, double step)
{
    const double q = sweep / step;
    if (!(q >= 1.0)) return 1;
    return static_cast<int>(std::min(std::floor(q + 0.5), static_cast<double>(kMaxSteps)));
}

} // namespace

// m_aArms is left out because Generate refills it through SetupArm before the junction code reads
// it. The arrays are copied at full length, so settings of arms beyond m_nArms survive.
CrossProps::CrossProps(const CrossProps& other)
    : RoadProps(other), m_nArms(other.m_nArms), m_bRoundabout(other.m_bRoundabout),
      m_fInnerRadius(other.m_fInnerRadius), m_fOuterRadius(other.m_fOuterRadius), m_nLanes(other.m_nLanes),
      m_nMarking(other.m_nMarking), m_crMarking(other.m_crMarking), m_bRounded(other.m_bRounded)
{
    std::copy_n(other.m_aWidths, kMaxArms, m_aWidths);
    std::copy_n(other.m_aRadii, kMaxArms, m_aRadii);
    std::copy_n(other.m_aPavements, kMaxArms, m_aPavements);
    std::copy_n(other.m_aOffsets, kMaxArms, m_aOffsets);
    std::copy_n(other.m_aDirections, kMaxArms, m_aDirections);
}

CrossProps::CrossProps(const float* values)
{
    SetParams(values);
}

CrossProps::~CrossProps() = default;

// Clamped again at the point of use, because the result bounds the indexing of arrays of kMaxArms
// and is the divisor in the neighbour arithmetic.
int CrossProps::Arms() const
{
    return std::clamp(m_nArms, 2, kMaxArms);
}

int CrossProps::GetParams(float* values) const
{
    RoadProps::GetParams(values);
    // SetParams reads the same layout: arm count, five blocks of six, then seven single values
    // from 31 on. The spacing of six is written out, so a change of kMaxArms means new offsets in
    // both methods.
    float* v = values + kBaseValues;
    v[0] = static_cast<float>(m_nArms);
    for (int i = 0; i < kMaxArms; ++i) {
        v[1 + i] = m_aWidths[i];
        v[7 + i] = m_aRadii[i];
        v[13 + i] = m_aPavements[i];
        v[19 + i] = m_aOffsets[i];
        v[25 + i] = m_aDirections[i];
    }
    v[31] = static_cast<float>(m_bRoundabout);
    v[32] = m_fInnerRadius;
    v[33] = m_fOuterRadius;
    v[34] = static_cast<float>(m_nLanes);
    v[35] = static_cast<float>(m_nMarking);
    // Whole numbers up to 16777215 fit a float exactly, so a colour in that range survives the
    // round trip.
    v[36] = static_cast<float>(m_crMarking);
    v[37] = static_cast<float>(m_bRounded);
    return kValues;
}

int CrossProps::SetParams(const float* values)
{
    static constexpr float kDirections[kMaxArms] = {0, 90, 180, 270, 285, 300};
    RoadProps::SetParams(values);
    const float* v = values + kBaseValues;
    m_nArms = LimitedInt(v[0], 2, kMaxArms, 4);
    for (int i = 0; i < kMaxArms; ++i) {
        m_aWidths[i] = Limited(v[1 + i], 0.1f, 100.0f, 6.0f);
        m_aRadii[i] = Limited(v[7 + i], 0.1f, 10000.0f, 2.0f);
        m_aPavements[i] = Limited(v[13 + i], 0.0f, 100.0f, 1.0f);
        m_aOffsets[i] = Limited(v[19 + i], -100.0f, 100.0f, 0.0f);
        float d = v[25 + i];
        if (std::isnan(d)) {
            d = kDirections[i];
        } else if (d < 0.0f || d > 360.0f) {
            // Wraps into one turn: -90 becomes 270 and 450 becomes 90, while exactly 360 does not
            // come here and stays. An infinity turns to NaN in fmod and takes the default
            // direction.
            d = std::fmod(d, 360.0f);
            if (d < 0.0f) d += 360.0f;
            if (!std::isfinite(d)) d = kDirections[i];
        }
        m_aDirections[i] = d;
    }
    m_bRoundabout = Flag(v[31]);
    float inner = v[32], outer = v[33];
    // The radii are replaced as a pair: an inner radius of 0 with an outer one of 30 gives 5 and
    // 10, not 5 and 30. The negated tests catch NaN as well.
    if (!(std::fabs(inner) >= 0.1f) || !(std::fabs(outer) >= 0.1f)) {
        inner = 5.0f;
        outer = 10.0f;
    }
    m_fInnerRadius = Limited(inner, 0.1f, 10000.0f, 5.0f);
    m_fOuterRadius = Limited(outer, 0.1f, 10000.0f, 10.0f);
    m_nLanes = LimitedInt(v[34], 1, 6, 1);
    m_nMarking = LimitedInt(v[35], 0, 5, 2);
    m_crMarking = std::isnan(v[36]) ? 0xFFFFFFu : static_cast<COLORREF>(Limited(v[36], 0.0f, 16777215.0f, 0.0f));
    m_bRounded = Flag(v[37]);
    return kValues;
}

void CrossProps::Generate(CDxfDraw& draw)
{
    m_pDraw = &draw;
    m_fOriginX = 0.0f;
    m_fOriginY = 0.0f;
    if (m_bRoundabout) {
        GenerateRoundabout();
    } else {
        // A pass of its own, since FindCorners cuts an arm against both neighbours and needs their
        // edges ready.
        for (int i = 0; i < Arms(); ++i) SetupArm(i);
        FindCorners();
        GenerateJunction();
    }
    m_outline = nullptr;
}

// Lays out the arm as two parallel edges, a to d on the right and b to c on the left, from half a
// width behind the origin to 20 units out. Width 6, direction 0 and offset 0 give a = (-3, -3), d
// = (20, -3), b = (-3, 3), c = (20, 3); offset 1 shifts both edges one unit to the left.
void CrossProps::SetupArm(int i)
{
    const double theta = Radians(m_aDirections[i]);
    Point u{20.0 * std::cos(theta), 20.0 * std::sin(theta)};
    const double len = std::hypot(u.x, u.y);
    u = (1.0 / len) * u;
    const Point nL = LeftOf(u);
    const double h = m_aWidths[i] / 2.0, o = m_aOffsets[i];
    Arm& arm = m_aArms[i];
    arm.u = u;
    arm.a = (-h) * u - (h - o) * nL;
    arm.d = 20.0 * u - (h - o) * nL;
    arm.b = (-h) * u + (h + o) * nL;
    arm.c = 20.0 * u + (h + o) * nL;
}

bool CrossProps::IntersectSegments(const Point& p1, const Point& p2, const Point& p3, const Point& p4, Point& out)
{
    // The nudges matter only for components at or very near zero, where they keep parallel
    // axis-aligned segments from producing an exact zero divisor.
    const Point d1 = p2 - p1 + Point{1e-21, 2e-21};
    const Point d2 = p4 - p3 + Point{3e-21, 4e-21};
    const double den = d2.y * d1.x - d2.x * d1.y;
    if (den == 0.0) return false;
    const Point e = p1 - p3;
    double t1 = (d2.x * e.y - d2.y * e.x) / den;
    double t2 = (d1.x * e.y - d1.y * e.x) / den;
    // Capping at 5 with the sign kept leaves a parameter well outside the accepted range, so the
    // huge values of nearly parallel lines are still rejected. NaN passes through and fails the
    // range test.
    t1 = std::copysign(std::min(std::fabs(t1), 5.0), t1);
    t2 = std::copysign(std::min(std::fabs(t2), 5.0), t2);
    // The slack lets edges that just touch at an end count as meeting.
    const auto inside = [](double t) { return t >= -1e-5 && t <= 1.000001; };
    if (!inside(t1) || !inside(t2)) return false;
    out = p1 + t1 * d1;
    return true;
}

// Moves the start of an arm's left edge and of a neighbour's right edge to the point where they
// cross; GenerateJunction later takes b as the corner. For arms of width 6 at 0 and 90 degrees,
// the lines y = 3 and x = 3 meet at (3, 3). The previous arm is tried only if the next one is
// missed; with no hit the edges keep their starts from SetupArm.
void CrossProps::FindCorners()
{
    const int n = Arms();
    for (int i = 0; i < n; ++i) {
        Arm& arm = m_aArms[i];
        Arm& next = m_aArms[(i + 1) % n];
        Arm& prev = m_aArms[(i + n - 1) % n];
        Point x;
        if (IntersectSegments(arm.b, arm.c, next.a, next.d, x)) {
            arm.b = x;
            next.a = x;
        } else if (IntersectSegments(arm.b, arm.c, prev.a, prev.d, x)) {
            arm.b = x;
            prev.a = x;
        }
    }
}

// A pending outline with points is handed on before a new one begins; an empty one is reused, so
// repeated calls add no empty entities. m_nCurFlags is reset here, so extra style bits must be set
// after this call.
void CrossProps::StartOutline()
{
    m_nCurFlags = m_bFill ? CDxfObject::StyleFilled : 0;
    if (m_outline && m_outline->GetNumPoints() == 0) return;
    if (m_outline) AddRoadEntity(m_outline.get());
    m_outline = new CDxfLine;
}

void CrossProps::AppendPoint(const Point& p, float z)
{
    if (!m_outline) StartOutline();
    m_outline->AddPoint(Tensa::Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), z), 0.0f);
}

// An outline without points is dropped rather than added. The pointer is cleared either way, so
// the next AppendPoint begins a new outline.
void CrossProps::EmitOutline(bool close)
{
    if (m_outline && m_outline->GetNumPoints() > 0) {
        if (close) m_outline->SetClosed(true);
        AddRoadEntity(m_outline.get());
    }
    m_outline = nullptr;
}

// Picks an angle step whose arc length is a tenth of the radius, held between 0.1 and 2 units:
// radius 5 gives 0.1 rad, radius 50 gives 0.04. The step carries the sign of sense, and a1 is
// moved by one turn in place if needed so that going from a0 to a1 follows that sense; the caller
// must use the changed a1.
double CrossProps::ArcStep(double r, double& a1, int sense, double a0) const
{
    double step = std::clamp(0.1 * r, 0.1, 2.0) / r;
    if (sense > 0) {
        if (a0 > a1) a1 += kTwoPi;
    } else {
        step = -step;
        if (a1 > a0) a1 -= kTwoPi;
    }
    return step;
}

// Adds an arc from a0 to a1, both ends included. Radius 5 over a quarter turn takes 16 steps and
// so 17 points. A sweep under 1e-5 adds nothing and starts no outline.
void CrossProps::AddArcPoints(double cx, double cy, double r, double a0, double a1, float z, int sense, bool reuse,
                              double* memory)
{
    if (!(r >= 0.1)) r = 0.1;
    double step = ArcStep(r, a1, sense, a0);
    // The second edge of a marking takes over the step size the first edge stored, so both edges
    // get the same number of points although their radii differ.
    if (reuse && memory) step = sense > 0 ? std::fabs(*memory) : -std::fabs(*memory);
    // One turn at most: a dash longer than its ring draws the ring once.
    a1 = std::clamp(a1, a0 - kTwoPi, a0 + kTwoPi);
    const double sweep = a1 - a0;
    if (std::fabs(sweep) < 1e-5) return;
    const int count = StepCount(sweep, step);
    if (!reuse) {
        step = sweep / count;
        if (memory) *memory = step;
    }
    // Unfilled arcs become outlines of their own; filled ones, and the return edge of a marking,
    // continue the pending outline.
    if (!m_outline || (!m_bFill && !reuse)) StartOutline();
    // Has to follow StartOutline, which would clear the bit again.
    if (m_bRounded) m_nCurFlags |= 0x0200;
    const Point c{cx, cy};
    // With m_bRounded both end points go in twice, so the 17 points of a 16-step arc become 19.
    const int twice = m_bRounded ? 2 : 1;
    for (int k = 0; k < twice; ++k) AppendPoint(Polar(c, r, a0), z);
    for (int k = 1; k < count; ++k) AppendPoint(Polar(c, r, a0 + k * step), z);
    for (int k = 0; k < twice; ++k) AppendPoint(Polar(c, r, a1), z);
}

// Divides the arc by the same rule as AddArcPoints, so the faces stand on the vertices of an
// outline drawn with the same radius and angles. Points come from their index instead of a running
// sum, and the last is taken at a1 itself, so the wall ends exactly where the arc does.
void CrossProps::AddArcWall(double cx, double cy, double r, double a0, double a1, float zA, float zB, COLORREF color,
                            int sense)
{
    if (!(r >= 0.1)) r = 0.1;
    const double step = ArcStep(r, a1, sense, a0);
    const double sweep = a1 - a0;
    if (std::fabs(sweep) < 1e-5) return;
    const int count = StepCount(sweep, step);
    const Point c{cx, cy};
    for (int k = 1; k <= count; ++k) {
        const Point p = Polar(c, r, a0 + (k - 1) * sweep / count);
        const Point q = k == count ? Polar(c, r, a1) : Polar(c, r, a0 + k * sweep / count);
        AddWall(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(q.x), static_cast<float>(q.y), zA,
                zB, color);
    }
}

void CrossProps::GenerateJunction()
{
    const int n = Arms();
    AddEndMarker(0.5f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, -0.5f, 0.0f);
    const COLORREF road = g_LibSettings.GetColor(1);
    m_crCurrent = m_bFill ? road : 0;

    struct Corner {
        Point c, ps, pe, pso, peo;
        double alpha = 0, beta = 0, rho = 0, rhoOut = 0;
        int sense = -1;
        Point r, ro, l, lo; // mouth points on the end side (r) and the start side (l)
    };
    Corner corners[kMaxArms];
    // Corner i joins the left edge of arm i to the right edge of the next arm with a fillet. For
    // the corner (3, 3) between arms at 0 and 90 degrees, radius 2 gives f = 2.83 and centre (5,
    // 5); the arc runs from ps = (5, 3) to pe = (3, 5). Pavement 1 makes rhoOut 1, with pso = (5,
    // 4) and peo = (4, 5).
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Corner& k = corners[i];
        const double delta = static_cast<double>(m_aDirections[j]) - m_aDirections[i];
        double g = Radians(delta);
        if (g < 0.0) g += kTwoPi;
        const double gamma = Radians(m_aDirections[i] + delta / 2.0);
        k.rho = m_aRadii[i];
        // From the last arm back to the first delta is usually negative. For 270 to 0 degrees it
        // is -270, so gamma is 135 and f comes out negative; the two cancel and the centre still
        // lies towards 315 degrees, between the arms.
        const double f = k.rho / std::sin(Radians(delta / 2.0));
        const Point bis{std::cos(gamma), std::sin(gamma)};
        // Below 180 degrees the fillet centre lies between the arms and the arc runs clockwise.
        // From 180 on, the arc bends round the other side of the corner, runs counter-clockwise,
        // and the pavement adds to the radius instead of reducing it.
        if (g < kPi) {
            k.alpha = Radians(m_aDirections[i] - 90.0);
            k.beta = Radians(m_aDirections[j] + 90.0);
            k.c = m_aArms[i].b + f * bis;
            k.sense = -1;
        } else {
            k.alpha = Radians(m_aDirections[i] + 90.0);
            k.beta = Radians(m_aDirections[j] - 90.0);
            k.c = m_aArms[i].b - f * bis;
            k.sense = 1;
        }
        k.rhoOut = k.rho + k.sense * m_aPavements[i];
        k.ps = Polar(k.c, k.rho, k.alpha);
        k.pe = Polar(k.c, k.rho, k.beta);
        k.pso = Polar(k.c, k.rhoOut, k.alpha);
        k.peo = Polar(k.c, k.rhoOut, k.beta);
    }

    // Surface and mouths.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        Corner& k = corners[i];
        Corner& next = corners[j];
        AddArcPoints(k.c.x, k.c.y, k.rho, k.alpha, k.beta, kSurfaceZ, k.sense, false, nullptr);
        const Point u = m_aArms[j].u, nL = LeftOf(u);
        const double w = m_aWidths[j];
        const Point v = next.c - k.c;
        Point r, ro, l, lo;
        // The fillets on the two sides of arm j may end at different distances out. The mouth is
        // cut square at the farther end, and a straight piece extends the nearer side to it. If
        // the right fillet ends at (3, 5) and the left one at (-3, 7), the mouth runs from (3, 7)
        // to (-3, 7).
        if (v.x * u.x + v.y * u.y < 0.0) {
            r = k.pe;
            l = k.pe + w * nL;
            ro = k.peo;
            lo = l + static_cast<double>(m_aPavements[j]) * nL;
            if (next.ps != l) {
                // Unfilled, the straight piece needs both ends in an outline of its own. Filled, l
                // alone is enough, since the next arc begins at next.ps.
                if (!m_bFill) {
                    StartOutline();
                    AppendPoint(next.ps, kSurfaceZ);
                }
                AppendPoint(l, kSurfaceZ);
            }
        } else {
            l = next.ps;
            r = next.ps - w * nL;
            lo = next.pso;
            ro = r - static_cast<double>(m_aPavements[i]) * nL;
            if (k.pe != r) {
                if (!m_bFill) {
                    StartOutline();
                    AppendPoint(k.pe, kSurfaceZ);
                }
                AppendPoint(r, kSurfaceZ);
            }
        }
        // Kept for the pavement and kerb loops, which must wait until this loop has gone right
        // round: the first corner gets its l and lo only from the last pass.
        k.r = r;
        k.ro = ro;
        next.l = l;
        next.lo = lo;
        const Point m = r + (w / 2.0) * nL;
        const Point m0 = m - 0.5 * u, m1 = m + 0.5 * u;
        AddEndMarker(static_cast<float>(m0.x), static_cast<float>(m0.y), static_cast<float>(m0.x),
                     static_cast<float>(m0.y), static_cast<float>(m1.x), static_cast<float>(m1.y),
                     static_cast<float>(m1.x), static_cast<float>(m1.y));
    }
    EmitOutline(m_bFill != 0);

    // Pavements round each corner, mouth to mouth.
    const COLORREF pavement = g_LibSettings.GetColor(3);
    // Filled, the outline goes along the kerb arc to r, across to ro, back along the outer arc and
    // over lo to l, where closing returns it to the start. The outer arc therefore swaps its
    // angles and its sense.
    for (int i = 0; i < n; ++i) {
        const Corner& k = corners[i];
        if (std::fabs(m_aPavements[i]) < 0.1f) continue;
        m_crCurrent = m_bFill ? pavement : 0;
        AddArcPoints(k.c.x, k.c.y, k.rho, k.alpha, k.beta, kKerbZ, k.sense, false, nullptr);
        if (!m_outline) StartOutline();
        const auto piece = [&](const Point& from, const Point& to) {
            if (from != to) {
                if (!m_bFill) {
                    StartOutline();
                    AppendPoint(from, kKerbZ);
                }
                AppendPoint(to, kKerbZ);
            }
        };
        piece(k.pe, k.r);
        piece(k.peo, k.ro);
        AddArcPoints(k.c.x, k.c.y, k.rhoOut, k.beta, k.alpha, kKerbZ, -k.sense, false, nullptr);
        piece(k.pso, k.lo);
        piece(k.ps, k.l);
        EmitOutline(m_bFill != 0);
    }

    // Kerb faces.
    const COLORREF kerb = m_bFill ? pavement : 0;
    // Vertical faces from kerb height down to the surface, along the arc and the straight pieces
    // that lead from its ends to the mouths.
    for (int i = 0; i < n; ++i) {
        const Corner& k = corners[i];
        if (std::fabs(m_aPavements[i]) < 0.1f) continue;
        AddArcWall(k.c.x, k.c.y, k.rho, k.alpha, k.beta, kKerbZ, kSurfaceZ, kerb, k.sense);
        AddWall(static_cast<float>(k.pe.x), static_cast<float>(k.pe.y), static_cast<float>(k.r.x),
                static_cast<float>(k.r.y), kKerbZ, kSurfaceZ, kerb);
        AddWall(static_cast<float>(k.ps.x), static_cast<float>(k.ps.y), static_cast<float>(k.l.x),
                static_cast<float>(k.l.y), kKerbZ, kSurfaceZ, kerb);
    }
}

void CrossProps::GenerateRoundabout()
{
    const int n = Arms();
    const double ro = m_fOuterRadius, ri = m_fInnerRadius;
    AddEndMarker(0.5f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, -0.5f, 0.0f);

    double mouth[kMaxArms] = {};
    Point us[kMaxArms];
    for (int i = 0; i < n; ++i) {
        const float theta = m_aDirections[i] * 3.1415927f / 180.0f;
        us[i] = {std::cos(theta), std::sin(theta)};
        const double h = m_aWidths[i] / 2.0, rho = m_aRadii[i];
        double d = ro + rho;
        if (!(d > 0.001)) d = 0.001;
        // An arm wider than the ring's diameter meets the ring side on: the
        // fillet touches at the ring's widest point and the mouth falls to
        // the centre rather than past any real point.
        const double s = std::clamp((h + rho) / d, -1.0, 1.0);
        // Finds how far out the arm's fillets touch its edges. The fillet centre lies d from the
        // middle and h + rho beside the axis, so the mouth is at the root of d squared minus (h +
        // rho) squared: outer radius 10, fillet 2 and width 6 give d = 12 and a mouth at about
        // 10.91.
        const double k = (1.0 - std::cos(std::asin(s))) * d;
        mouth[i] = ro + rho - k;
        const Point p0 = (mouth[i] - 0.5) * us[i], p1 = (mouth[i] + 0.5) * us[i];
        AddEndMarker(static_cast<float>(p0.x), static_cast<float>(p0.y), static_cast<float>(p0.x),
                     static_cast<float>(p0.y), static_cast<float>(p1.x), static_cast<float>(p1.y),
                     static_cast<float>(p1.x), static_cast<float>(p1.y));
    }

    m_crCurrent = m_bFill ? g_LibSettings.GetColor(1) : 0;
    Point first;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const Point nLi = LeftOf(us[i]), nLj = LeftOf(us[j]);
        const double hi = m_aWidths[i] / 2.0, hj = m_aWidths[j] / 2.0;
        const double rhoI = m_aRadii[i], rhoJ = m_aRadii[j];
        const Point ai = mouth[i] * us[i];
        // fi is the fillet centre on the left of arm i, gj the one on the right of arm j. The line
        // from the origin to such a centre passes through the point where fillet and ring touch,
        // so phiF and phiG bound the ring arc between the arms.
        const Point fi = ai + (hi + rhoI) * nLi;
        const Point aj = mouth[j] * us[j];
        const Point gj = aj - (hj + rhoJ) * nLj;
        const double phiF = std::atan2(fi.y, fi.x), phiG = std::atan2(gj.y, gj.x);
        // Filled, this happens only for the first arm and the later arms extend the same outline;
        // unfilled, a new outline begins for each arm.
        if (!m_outline || !m_bFill) {
            StartOutline();
            first = ai;
            if (m_bFill) AppendPoint(ai, 0.0f);
        }
        AppendPoint(ai + hi * nLi, 0.0f);
        const double thetaI = Radians(m_aDirections[i]), thetaJ = Radians(m_aDirections[j]);
        AddArcPoints(fi.x, fi.y, rhoI, NormalizeArc(static_cast<float>(thetaI - kPi / 2), 0),
                     NormalizeArc(static_cast<float>(phiF - kPi), 0), kSurfaceZ, -1, false, nullptr);
        AddArcPoints(0.0, 0.0, ro, phiF, phiG, kSurfaceZ, 1, false, nullptr);
        AddArcPoints(gj.x, gj.y, rhoJ, NormalizeArc(static_cast<float>(phiG - kPi), 0),
                     NormalizeArc(static_cast<float>(thetaJ + kPi / 2), 0), kSurfaceZ, -1, false, nullptr);
        AppendPoint(aj - hj * nLj, 0.0f);
    }
    const double phi0 = std::atan2(first.y, first.x);
    if (m_bFill) AppendPoint(first, 0.0f);
    // The inner ring runs clockwise, against the outer boundary. Filled, it belongs to the same
    // outline: the path returns to first, goes in to the ring at the same angle, once round, and
    // closing leads back out, which leaves the middle open.
    AddArcPoints(0.0, 0.0, ri, phi0 + kTwoPi, phi0, kSurfaceZ, -1, false, nullptr);
    EmitOutline(m_bFill != 0);

    const int lanes = std::clamp(m_nLanes, 1, 6);
    // A single lane has no line between lanes to mark.
    if (lanes < 2) return;
    const double w = (ro - ri) / lanes;
    double ring = ro - ri;
    if (!(ring > 0.01)) ring = 0.01;
    // Dash and gap become angles by dividing by the ring's width, and the lane lines share them,
    // so outer lines get longer dashes. With radii 5 and 10 and a dash of 1, dashA is 0.2 rad; the
    // line of a two-lane ring lies at radius 7.5, where that is 1.5 units long.
    const double dashA = m_fDash / ring;
    const double period = (static_cast<double>(m_fGap) + m_fDash) / ring;
    // Without a forward step there are no dashes.
    if (!(period > 0.0) || !std::isfinite(period)) return;
    const double mw = m_fMarkWidth;
    double memory = 0.0;
    for (double f = 0.0; f < kTwoPi; f += period) {
        for (int k = 1; k < lanes; ++k) {
            m_crCurrent = m_crMarking;
            const double rk = ro - k * w;
            // Draws one dash as a closed strip: the outer edge forwards, then the inner edge
            // backwards in the same outline. The order matters, as the first call stores the step
            // in memory that the second one reads.
            AddArcPoints(0.0, 0.0, rk + mw / 2, f, f + dashA, kMarkingZ, 1, false, &memory);
            AddArcPoints(0.0, 0.0, rk - mw / 2, f + dashA, f, kMarkingZ, -1, true, &memory);
            EmitOutline(true);
        }
    }
}

} // namespace Zeichna
