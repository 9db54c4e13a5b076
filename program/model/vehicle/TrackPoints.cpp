#include "program/model/vehicle/TrackPoints.h"

#include "platform/tensa/math/NewtonFunctionRoot.h"
#include "program/model/vehicle/NormalizeArcNear.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/NurbRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

using Tensa::Vector2d;
using Point = TrackPoints::FollowPathPoint;

// How far the ends of an open follow path run on beyond the path.
constexpr double kEndExtension = 25.0;
// Squared distance below which two follow points are one.
constexpr double kSamePoint = 1e-12;
// Points re-read from an edited path are dropped when this close to the last kept [m].
constexpr float kNearPoint = 0.05f;
// Follow points in one box of the lowest level of the nearest-point search.
constexpr size_t kNearLeaf = 8;
// Boxes of that level each side of the nearest point's own that the next
// search looks at first.
constexpr size_t kNearWindow = 2;
// Relative and absolute slack for the rounding of the distances compared
// with the window's reach: far more than their rounding can be.
constexpr double kReachSlack = 1e-9;
constexpr double kReachTiny = 1e-150;

// Sets a flag for a scope; cleared on every way out, exceptions included.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

void ListenToLine(Zeichna::Entity* line, Tavlin::PropertyChangeListener* listener)
{
    for (const int id :
         {Zeichna::CDxfLine::PropVertices, Zeichna::CDxfLine::PropClosed, Zeichna::CDxfLine::PropSplineMode})
        line->Connect(id, listener, -1);
}

void StopListening(Zeichna::Entity* line, Tavlin::PropertyChangeListener* listener)
{
    for (const int id :
         {Zeichna::CDxfLine::PropSplineMode, Zeichna::CDxfLine::PropClosed, Zeichna::CDxfLine::PropVertices})
        line->Disconnect(id, listener, -1);
}

// Compared as the polyline stores them: single precision.
bool NearPoint(const Tensa::Vector3f& p, const Tensa::Vector3f& last)
{
    const float dx = p.x - last.x, dy = p.y - last.y, dz = p.z - last.z;
    return dx * dx + dy * dy + dz * dz <= kNearPoint * kNearPoint;
}

// A box around a run of consecutive follow points: a run of a path lies
// close together, so the nearest-point search passes over most of a long
// path by its boxes.
struct NearBox {
    double minX, minY, maxX, maxY;
};

// What a path keeps beside its members, whose layout libraries loaded into
// the program know as it stands: the boxes of the nearest-point search, and
// whether its mirror holds its points as they are.
struct PathState {
    // The boxes, level by level from the runs of follow points up to one
    // box, and the first box of each level; for that many follow points.
    util::PodVector<NearBox> boxes;
    util::PodVector<size_t> levels;
    bool indexed = false;
    size_t indexedPoints = 0;
    // The follow point found last, where the next search starts: a vehicle
    // moves a little between two.
    int last = 0;
    // The boxes about the last nearest point found by a search of the whole
    // path (a window of the lowest level), the point asked for then and the
    // reach: no follow point outside the window lay nearer to that point.
    // While the window's nearest point is nearer to a query than the rest
    // of the path can have come, the window alone answers it.
    bool windowSet = false;
    size_t windowFirst = 0, windowEnd = 0;
    double windowX = 0, windowY = 0;
    double reach = 0; // [m]
    // The mirror polyline was built from the points and they came back from
    // it unchanged: a point added now need only be compared with the last.
    bool mirrorHoldsPoints = false;
    // Set while the points are read back after the path's own edit.
    bool readingOwnEdit = false;
};

struct PathStates {
    std::mutex lock;
    std::unordered_map<const TrackPoints*, PathState> states;
};

// Never destroyed: paths of static lifetime drop their state as the program ends.
PathStates& States()
{
    static PathStates* const states = new PathStates;
    return *states;
}

PathState& State(const TrackPoints* path)
{
    PathStates& all = States();
    const std::lock_guard lock(all.lock);
    return all.states[path];
}

PathState* FindState(const TrackPoints* path)
{
    PathStates& all = States();
    const std::lock_guard lock(all.lock);
    const auto it = all.states.find(path);
    return it == all.states.end() ? nullptr : &it->second;
}

void DropState(const TrackPoints* path)
{
    PathStates& all = States();
    const std::lock_guard lock(all.lock);
    all.states.erase(path);
}

void BuildNearIndex(const util::PodVector<Point>& f, PathState& state)
{
    const size_t n = f.Size();
    state.boxes.Clear();
    state.levels.Clear();
    state.indexed = true;
    state.indexedPoints = n;
    state.last = 0;
    state.windowSet = false;
    // Points beyond all numbers are left to the plain scan, whose comparisons
    // decide for them.
    for (const Point& p : f)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    size_t count = (n + kNearLeaf - 1) / kNearLeaf;
    state.boxes.Reserve(2 * count + 1);
    state.levels.PushBack(0);
    for (size_t j = 0; j < count; ++j) {
        const size_t start = j * kNearLeaf, end = std::min(n, start + kNearLeaf);
        NearBox box{f[start].x, f[start].y, f[start].x, f[start].y};
        for (size_t i = start + 1; i < end; ++i) {
            box.minX = std::min(box.minX, f[i].x);
            box.minY = std::min(box.minY, f[i].y);
            box.maxX = std::max(box.maxX, f[i].x);
            box.maxY = std::max(box.maxY, f[i].y);
        }
        state.boxes.PushBack(box);
    }
    // Each box above holds two of the level below.
    while (count > 1) {
        const size_t first = state.levels.Back();
        state.levels.PushBack(state.boxes.Size());
        for (size_t j = 0; j < count; j += 2) {
            NearBox box = state.boxes[first + j];
            if (j + 1 < count) {
                const NearBox other = state.boxes[first + j + 1];
                box.minX = std::min(box.minX, other.minX);
                box.minY = std::min(box.minY, other.minY);
                box.maxX = std::max(box.maxX, other.maxX);
                box.maxY = std::max(box.maxY, other.maxY);
            }
            state.boxes.PushBack(box);
        }
        count = (count + 1) / 2;
    }
    state.levels.PushBack(state.boxes.Size());
}

// The squared distance from q to the nearest point of a box: a lower bound
// of the distances of the points in it, in floating point too, as rounding
// keeps the order of the differences it squares.
double BoxDistance(const NearBox& box, const Vector2d& q)
{
    const double dx = q.x < box.minX ? box.minX - q.x : q.x > box.maxX ? q.x - box.maxX : 0.0;
    const double dy = q.y < box.minY ? box.minY - q.y : q.y > box.maxY ? q.y - box.maxY : 0.0;
    return dx * dx + dy * dy;
}

// Sets the window about the follow point b, nearest to q, and its reach: the
// rest of the path in as few boxes as the levels allow, the nearest of them.
void SetNearWindow(PathState& state, const Vector2d& q, int b)
{
    const size_t leaves = state.levels[1] - state.levels[0];
    const size_t leaf = static_cast<size_t>(b) / kNearLeaf;
    state.windowFirst = leaf > kNearWindow ? leaf - kNearWindow : 0;
    state.windowEnd = std::min(leaves, leaf + kNearWindow + 1);
    double reach = std::numeric_limits<double>::infinity();
    const auto cover = [&](size_t lo, size_t hi) {
        for (size_t level = 0; lo < hi; ++level, lo >>= 1, hi >>= 1) {
            const size_t first = state.levels[level];
            if (lo & 1) reach = std::min(reach, BoxDistance(state.boxes[first + lo++], q));
            if (hi & 1) reach = std::min(reach, BoxDistance(state.boxes[first + --hi], q));
        }
    };
    cover(0, state.windowFirst);
    cover(state.windowEnd, leaves);
    state.reach = std::sqrt(reach);
    state.windowX = q.x;
    state.windowY = q.y;
    state.windowSet = true;
}

// The index of the follow point nearest to q, the first of equally near
// ones: what a scan of all points from the start finds.
int NearestFollowPoint(const util::PodVector<Point>& f, PathState& state, const Vector2d& q)
{
    const int n = static_cast<int>(f.Size());
    const auto distance = [&](int i) {
        const double dx = f[i].x - q.x, dy = f[i].y - q.y;
        return dx * dx + dy * dy;
    };
    if (!state.indexed || state.indexedPoints != f.Size()) BuildNearIndex(f, state);

    if (state.levels.Empty() || !std::isfinite(q.x) || !std::isfinite(q.y)) {
        int b = 0;
        double best = 0.0;
        for (int i = 0; i < n; ++i) {
            const double d = distance(i);
            if (i == 0 || d < best) {
                best = d;
                b = i;
            }
        }
        return b;
    }

    int b = -1;
    double best = 0.0;
    const auto scanLeaf = [&](size_t leaf) {
        const int end = std::min(n, static_cast<int>((leaf + 1) * kNearLeaf));
        for (int i = static_cast<int>(leaf * kNearLeaf); i < end; ++i) {
            const double d = distance(i);
            if (b < 0 || d < best || (d == best && i < b)) {
                best = d;
                b = i;
            }
        }
    };

    // A vehicle moves a little between two queries: the window of the last
    // search of the whole path mostly holds the answer, and its reach shows
    // when it does, whatever the length of the path.
    if (state.windowSet) {
        for (size_t j = state.windowFirst; j < state.windowEnd; ++j)
            if (b < 0 || BoxDistance(state.boxes[j], q) <= best) scanLeaf(j);
        const double moved = std::hypot(q.x - state.windowX, q.y - state.windowY);
        if (b >= 0 && std::sqrt(best) * (1 + kReachSlack) + kReachTiny <
                          state.reach * (1 - kReachSlack) - moved * (1 + kReachSlack)) {
            state.last = b;
            return b;
        }
    }

    // The whole path: the point found so far bounds the search, and a box
    // none of whose points can come nearer is passed over.
    if (b < 0) {
        b = std::clamp(state.last, 0, n - 1);
        best = distance(b);
    }
    struct Node {
        size_t level, index;
        double distance;
    };
    // Depth first, the nearer child first: at most two nodes a level wait.
    Node stack[2 * 64];
    size_t top = 0;
    const size_t levels = state.levels.Size() - 1;
    stack[top++] = {levels - 1, 0, 0.0};
    while (top > 0) {
        const Node node = stack[--top];
        if (node.distance > best) continue;
        if (node.level == 0) {
            scanLeaf(node.index);
            continue;
        }
        const size_t below = node.level - 1;
        const size_t first = state.levels[below];
        const size_t count = state.levels[below + 1] - first;
        const size_t c = 2 * node.index;
        const double d0 = BoxDistance(state.boxes[first + c], q);
        if (c + 1 < count) {
            const double d1 = BoxDistance(state.boxes[first + c + 1], q);
            if (d1 < d0) {
                stack[top++] = {below, c, d0};
                stack[top++] = {below, c + 1, d1};
                continue;
            }
            stack[top++] = {below, c + 1, d1};
        }
        stack[top++] = {below, c, d0};
    }
    SetNearWindow(state, q, b);
    state.last = b;
    return b;
}

Point MakePoint(const Vector2d& p, double t = 0.0)
{
    return {p.x, p.y, t};
}

double Direction(const Point& from, const Point& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

} // namespace

// The function whose root is the foot of the perpendicular from a query
// point onto the path's curve: (C(t) - q)·C'(t)/|C'(t)|.
class FuncExtPC2d : public math::FunctionWithDerivative {
public:
    FuncExtPC2d(const Zeichna::NurbCurve& curve, double qx, double qy) : m_curve(&curve), m_qx(qx), m_qy(qy) {}

    bool Value(double t, double& f) override
    {
        Zeichna::E2POINT d[2];
        m_curve->Derivs(t, 1, d);
        Store(t, d[0]);
        double tx = d[1].x, ty = d[1].y;
        if (std::hypot(tx, ty) <= 1e-10 && !SubstituteTangent(t, tx, ty)) return false;
        f = ((d[0].x - m_qx) * tx + (d[0].y - m_qy) * ty) / std::hypot(tx, ty);
        return true;
    }

    bool Derivative(double t, double& d) override
    {
        double f;
        return Values(t, f, d);
    }

    bool Values(double t, double& f, double& df) override
    {
        Zeichna::E2POINT d[3];
        m_curve->Derivs(t, 2, d);
        Store(t, d[0]);
        double tx = d[1].x, ty = d[1].y, kx = d[2].x, ky = d[2].y;
        if (std::hypot(tx, ty) <= 1e-10) {
            if (!SubstituteTangent(t, tx, ty)) return false;
            // The second derivative as the change of the first across the same interval.
            Zeichna::E2POINT a[2], b[2];
            m_curve->Derivs(t - 1e-6, 1, a);
            m_curve->Derivs(t + 1e-6, 1, b);
            kx = (b[1].x - a[1].x) / 2e-6;
            ky = (b[1].y - a[1].y) / 2e-6;
        }
        const double len = std::hypot(tx, ty);
        const double cx = d[0].x - m_qx, cy = d[0].y - m_qy;
        f = (cx * tx + cy * ty) / len;
        df = (cx * kx + cy * ky) / len + len - (tx * kx + ty * ky) * f / (len * len);
        return true;
    }

    double LastParameter() const { return m_t; }

private:
    void Store(double t, const Zeichna::E2POINT& p)
    {
        m_t = t;
        m_px = p.x;
        m_py = p.y;
    }

    bool SubstituteTangent(double t, double& tx, double& ty) const
    {
        Zeichna::E2POINT a, b;
        m_curve->Point(t - 1e-6, a);
        m_curve->Point(t + 1e-6, b);
        tx = b.x - a.x;
        ty = b.y - a.y;
        return std::hypot(tx, ty) > 1e-10;
    }

    const Zeichna::NurbCurve* m_curve;
    double m_qx, m_qy;
    double m_px = 0, m_py = 0;
    double m_t = 0;
};

TrackPoints::TrackPoints()
{
    DropState(this);
}

TrackPoints::TrackPoints(const TrackPoints& other) : Tavlin::PropertyChangeListener(other)
{
    DropState(this);
    *this = other;
}

TrackPoints& TrackPoints::operator=(const TrackPoints& other)
{
    if (this == &other) return *this;
    m_bClosed = other.m_bClosed;
    m_nSplineMode = other.m_nSplineMode;
    m_bUpdatingDxf = other.m_bUpdatingDxf;
    m_bUpdatingPoints = other.m_bUpdatingPoints;
    m_Points = other.m_Points;
    m_FollowPath = other.m_FollowPath;
    m_Curve = other.m_Curve;
    if (PathState* state = FindState(this)) state->indexed = false;
    if (other.m_pDxf) {
        {
            FlagScope guard(m_bUpdatingDxf);
            Drawing().Copy(*other.m_pDxf, false);
        }
        const PathState* from = FindState(&other);
        const bool holds = from && from->mirrorHoldsPoints;
        if (holds || FindState(this)) State(this).mirrorHoldsPoints = holds;
    } else if (m_pDxf) {
        ClearMirror();
    }
    return *this;
}

TrackPoints::~TrackPoints()
{
    DropState(this);
    if (!m_pDxf) return;
    m_bUpdatingDxf = true;
    RemoveNotify();
    if (Zeichna::CDxfLine* line = m_pDxf->GetLineObj(0, false)) StopListening(line, this);
}

Zeichna::CDxfDraw& TrackPoints::Drawing()
{
    if (!m_pDxf) m_pDxf = std::make_unique<Zeichna::CDxfDraw>();
    return *m_pDxf;
}

void TrackPoints::Reset()
{
    m_bClosed = false;
    m_nSplineMode = 1;
    m_bUpdatingDxf = m_bUpdatingPoints = false;
    m_Points.Free();
    m_FollowPath.Free();
    m_Curve.Reset();
    DropState(this);
    ClearMirror();
}

void TrackPoints::ClearMirror()
{
    m_FollowPath.Clear();
    if (PathState* state = FindState(this)) state->mirrorHoldsPoints = false;
    if (!m_pDxf || m_bUpdatingDxf) return;
    FlagScope guard(m_bUpdatingDxf);
    m_pDxf->RemoveAllEntities();
}

void TrackPoints::PointsEdited()
{
    if (m_Points.Size() < 3) {
        ClearMirror();
        return;
    }
    PathState& state = State(this);
    state.mirrorHoldsPoints = false;
    UpdateTrackDxf();
    FlagScope ownEdit(state.readingOwnEdit);
    UpdateTrackPoints();
}

void TrackPoints::UpdateTrackDxf()
{
    if (m_bUpdatingDxf || m_bUpdatingPoints) return;
    FlagScope guard(m_bUpdatingDxf);
    Zeichna::CDxfDraw& dxf = Drawing();
    dxf.RemoveAllEntities();
    if (m_Points.Size() < 2) {
        m_Points.Clear();
        return;
    }
    util::ref_ptr<Zeichna::CDxfLine> line(new Zeichna::CDxfLine());
    for (const Vector2d& p : m_Points)
        line->AddPoint(Tensa::Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f), 0.0f);
    line->SetClosed(m_bClosed);
    line->SetSplineMode(m_nSplineMode);
    dxf.AddEntityImpl(line.get(), false);
}

void TrackPoints::UpdateTrackPoints()
{
    if (m_bUpdatingDxf || m_bUpdatingPoints) return;
    // Points read from a polyline edited in the drawing may stand in 3D.
    PathState* state = FindState(this);
    const bool ownEdit = state && state->readingOwnEdit;
    if (state) state->mirrorHoldsPoints = false;
    FlagScope guard(m_bUpdatingPoints);
    m_FollowPath.Clear();
    m_Points.Clear();
    if (!m_pDxf) return;
    Zeichna::CDxfLine* line = m_pDxf->GetLineObj(0, false);
    if (!line) return;
    m_bClosed = line->IsClosed();
    m_nSplineMode = line->GetSplineMode();

    int i = 0;
    Tensa::Vector3f last;
    while (i < line->GetNumPoints()) {
        const Tensa::Vector3f p = line->GetPoint(static_cast<size_t>(i));
        if (i > 0 && NearPoint(p, last)) {
            line->RemovePoint(i);
            continue;
        }
        last = p;
        m_Points.PushBack(Vector2d(p.x, p.y));
        ++i;
    }
    if (line->GetNumPoints() < 2) {
        // A polyline of one point is no path; but the points a path's own
        // edit dropped must not take the one kept before them along.
        if (!ownEdit) m_Points.Clear();
        m_pDxf->RemoveEntity(line);
        return;
    }
    if (ownEdit) state->mirrorHoldsPoints = true;
}

Zeichna::CDxfDraw& TrackPoints::GetTrackDxf()
{
    if (Drawing().IsEmpty()) UpdateTrackDxf();
    return *m_pDxf;
}

void TrackPoints::AddNotify()
{
    Drawing().GetMainBlock()->Connect(Zeichna::BlockPropEntities, this, -1);
    // A polyline already in the mirror is edited like one that enters later.
    if (Zeichna::CDxfLine* line = m_pDxf->GetLineObj(0, false)) ListenToLine(line, this);
}

void TrackPoints::RemoveNotify()
{
    if (m_pDxf) m_pDxf->GetMainBlock()->DisconnectAll();
}

void TrackPoints::PropertyChange(const Tavlin::PropertyChangeEvent& event)
{
    if (!m_pDxf) return;
    // Sources come as the notifying base class's address.
    const Zeichna::Symbol* mainBlock = m_pDxf->GetMainBlock();
    if (event.GetSource() == static_cast<const void*>(mainBlock)) {
        if (event.GetSrcId() != Zeichna::BlockPropEntities) return;
        auto* gone = static_cast<Zeichna::Entity*>(const_cast<void*>(event.GetOldValue()));
        auto* came = static_cast<Zeichna::Entity*>(const_cast<void*>(event.GetNewValue()));
        if (gone) StopListening(gone, this);
        if (came) ListenToLine(came, this);
        UpdateTrackPoints();
        return;
    }
    const Zeichna::CDxfLine* line = m_pDxf->GetLineObj(0, false);
    const int id = event.GetSrcId();
    if (line && event.GetSource() == static_cast<const void*>(static_cast<const Zeichna::Entity*>(line)) &&
        (id == Zeichna::CDxfLine::PropVertices || id == Zeichna::CDxfLine::PropClosed ||
         id == Zeichna::CDxfLine::PropSplineMode))
        UpdateTrackPoints();
}

void TrackPoints::AddTrackPoint(const Vector2d& p)
{
    // When the mirror holds the points, the new point is appended to it and
    // compared with the last: what a rebuild and a re-read would do to it,
    // without going through a long path for each point added.
    const PathState* state = FindState(this);
    Zeichna::CDxfLine* line = nullptr;
    if (state && state->mirrorHoldsPoints && m_Points.Size() >= 3 && m_pDxf && !m_bUpdatingDxf && !m_bUpdatingPoints)
        line = m_pDxf->GetLineObj(0, false);
    if (line && line->GetNumPoints() == static_cast<int>(m_Points.Size())) {
        m_FollowPath.Clear();
        const Tensa::Vector3f v(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
        if (NearPoint(v, line->GetPoint(m_Points.Size() - 1))) return;
        {
            FlagScope guard(m_bUpdatingDxf);
            line->AddPoint(v, 0.0f);
        }
        m_Points.PushBack(Vector2d(v.x, v.y));
        return;
    }
    m_Points.PushBack(p);
    PointsEdited();
}

void TrackPoints::SetTrackPoint(size_t i, const Vector2d& p)
{
    m_Points[i] = p;
    PointsEdited();
}

void TrackPoints::MoveTrackPoint(size_t i, const Vector2d& delta)
{
    m_Points[i].x += delta.x;
    m_Points[i].y += delta.y;
    PathState& state = State(this);
    state.mirrorHoldsPoints = false;
    UpdateTrackDxf();
    FlagScope ownEdit(state.readingOwnEdit);
    UpdateTrackPoints();
}

void TrackPoints::InsertTrackPoint(size_t i, const Vector2d& p)
{
    m_Points.Insert(i, p);
    TrackPointsChanged();
}

void TrackPoints::RemoveTrackPoint(size_t i)
{
    m_Points.Erase(i);
    TrackPointsChanged();
}

void TrackPoints::RemoveAllTrackPoints()
{
    m_Points.Clear();
    TrackPointsChanged();
}

void TrackPoints::Copy(const TrackPoints& other)
{
    m_Points = other.m_Points;
    TrackPointsChanged();
}

void TrackPoints::SetClosed(bool closed)
{
    if (closed == m_bClosed) return;
    m_bClosed = closed;
    TrackPointsChanged();
}

void TrackPoints::SetSplineMode(uint8_t mode)
{
    if (mode == m_nSplineMode) return;
    m_nSplineMode = mode;
    TrackPointsChanged();
}

void TrackPoints::TrackPointsChanged()
{
    ClearMirror();
}

const util::PodVector<TrackPoints::FollowPathPoint>& TrackPoints::GetFollowPathPoints() const
{
    if (m_FollowPath.Empty()) UpdateFollowPathPoints();
    return m_FollowPath;
}

size_t TrackPoints::GetNumFollowPathPoints() const
{
    return GetFollowPathPoints().Size();
}

Vector2d TrackPoints::GetFollowPathPoint(size_t i) const
{
    const FollowPathPoint& p = GetFollowPathPoints()[i];
    return {p.x, p.y};
}

void TrackPoints::UpdateFollowPathPoints() const
{
    if (m_nSplineMode == 2)
        CalcBSpline(2);
    else if (m_nSplineMode == 3)
        CalcBSpline(3);
    else
        CalcFastBSpline();
    // The boxes of the nearest-point search come with the follow path, so
    // that the first step of a run does not pay for them.
    if (m_FollowPath.Size() >= 2)
        BuildNearIndex(m_FollowPath, State(this));
    else if (PathState* state = FindState(this))
        state->indexed = false;
}

void TrackPoints::CalcFastBSpline() const
{
    m_FollowPath.Clear();
    const size_t n = m_Points.Size();
    int s = static_cast<int>(n) - 1;
    if (s <= 0) return;

    // The points the spans run through: a closed path repeats its first two,
    // an open path of two points gets its midpoint.
    util::PodVector<Vector2d> p;
    p.Append(m_Points.Data(), n);
    if (m_bClosed) {
        p.PushBack(m_Points[0]);
        p.PushBack(m_Points[1]);
        s = static_cast<int>(n) + 1;
    } else if (n == 2) {
        p.Insert(1, Vector2d((m_Points[0].x + m_Points[1].x) / 2, (m_Points[0].y + m_Points[1].y) / 2));
        s = 2;
    }

    const int k = std::max(210 / s, 1);
    m_FollowPath.Reserve(static_cast<size_t>(s - 1) * (k + 1) + 4);
    if (!m_bClosed) {
        m_FollowPath.PushBack(MakePoint(p[0]));
        m_FollowPath.PushBack(MakePoint(p[0]));
    }
    for (int j = 1; j <= s - 1; ++j) {
        for (int i = 0; i <= k; ++i) {
            const double t = static_cast<double>(i) / k;
            const double a = 0.5 * (1 - t) * (1 - t), b = (1 - t) * t + 0.5, c = 0.5 * t * t;
            m_FollowPath.PushBack(
                {a * p[j - 1].x + b * p[j].x + c * p[j + 1].x, a * p[j - 1].y + b * p[j].y + c * p[j + 1].y, 0.0});
        }
    }
    if (!m_bClosed) {
        m_FollowPath.PushBack(MakePoint(p[s]));
        m_FollowPath.PushBack(MakePoint(p[s]));
        ExtendOpenEnds();
    }
    FinishFollowPath();
}

void TrackPoints::ExtendOpenEnds() const
{
    util::PodVector<FollowPathPoint>& f = m_FollowPath;
    const size_t n = f.Size();
    if (n < 3) return;
    f[0].x += kEndExtension * (f[1].x - f[2].x);
    f[0].y += kEndExtension * (f[1].y - f[2].y);
    f[n - 1].x += kEndExtension * (f[n - 2].x - f[n - 3].x);
    f[n - 1].y += kEndExtension * (f[n - 2].y - f[n - 3].y);
}

void TrackPoints::FinishFollowPath() const
{
    size_t kept = 0;
    for (size_t i = 0; i < m_FollowPath.Size(); ++i) {
        const FollowPathPoint& p = m_FollowPath[i];
        if (kept > 0) {
            const FollowPathPoint& last = m_FollowPath[kept - 1];
            const double dx = p.x - last.x, dy = p.y - last.y;
            if (dx * dx + dy * dy < kSamePoint) continue;
        }
        m_FollowPath[kept++] = p;
    }
    m_FollowPath.Resize(kept);
    if (kept == 1) {
        m_FollowPath.Clear();
        m_Points.Clear();
    }
}

void TrackPoints::CalcBSpline(int degree) const
{
    m_FollowPath.Clear();
    const int n = static_cast<int>(m_Points.Size());
    if (n < degree + 1) {
        for (const Vector2d& p : m_Points) m_FollowPath.PushBack(MakePoint(p));
        return;
    }
    const int m = m_bClosed ? n + degree : n;
    m_Curve.Resize(m, degree);
    const double h = 1.0 / (n - degree);
    for (int k = 0; k < m + degree + 1; ++k) {
        double knot = (k - degree) * h;
        if (!m_bClosed) knot = k <= degree ? 0.0 : k >= n ? 1.0 : knot;
        m_Curve.Knot(k) = knot;
    }
    for (int k = 0; k < m; ++k) {
        const Vector2d& p = m_Points[k < n ? k : k - n];
        m_Curve.SetControlPoint(k, Zeichna::E2POINT{p.x, p.y});
    }

    Zeichna::NurbRenderer renderer;
    renderer.SetCulling(false);
    renderer.SetSamplingMethod(Zeichna::NurbRenderer::ChordDeviation);
    renderer.SetErrorTolerance(0.005);
    renderer.SetUStep(50);
    util::PodVector<Zeichna::NurbEvaluator::CurvePoint> samples;
    renderer.EvalCurve(samples, nullptr, m_Curve.GetControlPoints().Data(), m, m_Curve.GetKnots().Data(), degree, 2,
                       false);

    if (!m_bClosed) m_FollowPath.PushBack(MakePoint(m_Points[0], 0.0));
    for (const auto& s : samples) m_FollowPath.PushBack({s.x, s.y, s.u});
    if (!m_bClosed) {
        m_FollowPath.PushBack(MakePoint(m_Points[n - 1], 1.0));
        ExtendOpenEnds();
    }
    FinishFollowPath();
}

double TrackPoints::CalcTrackCurv(int i) const
{
    const int n = static_cast<int>(m_FollowPath.Size());
    if (n < 3) return 0.0;
    i = std::clamp(i, 1, n - 2);
    const FollowPathPoint &a = m_FollowPath[i - 1], &b = m_FollowPath[i], &c = m_FollowPath[i + 1];
    const double dx1 = b.x - a.x, dx2 = c.x - b.x;
    if (dx1 * dx2 == 0.0) return 0.0;
    const double s = dx1 + dx2;
    if (s == 0.0) return 0.0;
    const double ypp = 2.0 * ((c.y - b.y) / dx2 - (b.y - a.y) / dx1) / s;
    if (ypp == 0.0) return 0.0;
    const double yp = (c.y - a.y) / s;
    const double r = std::pow(1.0 + yp * yp, 1.5) / ypp;
    return s < 0.0 ? -r : r;
}

int TrackPoints::GetNearestPoint(const Vector2d& q, Vector2d* point, double* heading, double* radius) const
{
    const util::PodVector<FollowPathPoint>& f = m_FollowPath;
    const int n = static_cast<int>(f.Size());
    if (n < 2) {
        if (point) *point = n == 1 ? Vector2d(f[0].x, f[0].y) : Vector2d();
        return 0;
    }

    int b = std::max(NearestFollowPoint(f, State(this), q), 1);

    const int method = m_nSplineMode == 2 && n >= 3 ? 2 : m_nSplineMode == 3 && n >= 4 ? 3 : 1;
    double u = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        double theta = Direction(f[b - 1], f[b]);
        double thetaP = b >= 2 ? Direction(f[b - 2], f[b - 1]) : theta;
        double thetaN = b < n - 1 ? Direction(f[b], f[b + 1]) : theta;
        theta = NormalizeArcNear(theta, thetaP);
        thetaN = NormalizeArcNear(thetaN, theta);
        const double hs = (thetaP + theta) / 2, he = (thetaN + theta) / 2;

        const FollowPathPoint& a = f[b - 1];
        const FollowPathPoint& e = method != 1 && b + 1 < n ? f[b + 1] : f[b];
        const double dx = e.x - a.x, dy = e.y - a.y;
        const double len2 = dx * dx + dy * dy;
        if (len2 <= 1e-12) break;
        u = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
        if (point) *point = Vector2d(a.x + u * dx, a.y + u * dy);
        if (heading) *heading = hs + u * (he - hs);
        if (method != 1 || pass > 0) break;
        if (u > 1 && b < n - 1)
            ++b;
        else if (u < 0 && b > 1)
            --b;
        else
            break;
    }

    if (method == 1 || m_Curve.GetNumKnots() == 0) {
        if (radius) *radius = CalcTrackCurv(b - 1);
        return b - 1;
    }

    const int e = b + 1 < n ? b + 1 : b;
    const double t0 = (1 - u) * f[b - 1].t + u * f[e].t;
    FuncExtPC2d func(m_Curve, q.x, q.y);
    const math::NewtonFunctionRoot root(func, t0, 1e-7, 1e-8, m_Curve.GetFirstParameter(), m_Curve.GetLastParameter(),
                                        100);
    if (!root.IsDone()) {
        if (radius) *radius = CalcTrackCurv(b - 1);
        return b - 1;
    }
    Zeichna::E2POINT d[3];
    m_Curve.Derivs(func.LastParameter(), 2, d);
    if (point) *point = Vector2d(d[0].x, d[0].y);
    if (heading) *heading = std::atan2(d[1].y, d[1].x);
    if (radius) {
        const Vector2d t(d[1].x, d[1].y), k(d[2].x, d[2].y);
        const double cross = t.Cross(k);
        const double k2 = k.SquaredLength(), t2 = t.SquaredLength();
        double kappa = 0.0;
        if (k2 > 1e-10 && cross * cross / (k2 * t2) > 1e-10) kappa = std::fabs(cross) / std::pow(t2, 1.5);
        if (cross < 0) kappa = -kappa;
        *radius = std::fabs(kappa) > 1e-6 ? 1.0 / kappa : 0.0;
    }
    return b - 1;
}
