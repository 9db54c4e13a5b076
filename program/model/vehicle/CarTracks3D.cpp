// Tyre marks and the centre-of-gravity path of one vehicle in the 3D view.
// The marks of a whole history are made once and kept with the step each
// point came from; a frame draws them up to its time. They are made anew
// when the history, the options or the wheels that shape them change.
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kAllMarks = 0x400;
constexpr uint32_t kCogPaths = 0x800;
constexpr uint32_t kLimitMarks = 0x1000;
constexpr uint16_t kOccupant = 8;
constexpr uint16_t kTurntableTrailer = 6;
// Marks lie this far above the wheel's contact point so they do not fight the ground.
constexpr float kLift = 0.02f;

using V3f = Tensa::Vector3f;
using V3d = Tensa::Vector3d;

// Share of the available friction the wheel uses; an unloaded wheel counts as 0.1.
double Utilisation(const CDataSet& d, int i)
{
    const CarWheelState& w = d.wheelState[i];
    const double muFz = w.fz * d.mu[i];
    if (muFz > 0.0 && std::fabs(w.fz) > 1.0) return std::sqrt(w.fx * w.fx + w.fy * w.fy) / muFz;
    return 0.1;
}

struct Mark {
    std::vector<V3f> pts;
    std::vector<int32_t> steps; // the step each point was added in
    V3f prev;
};

// One step's points of a band: the cross vector follows the direction of
// travel; a mark that starts again after a break reaches back to the last
// point that did not mark.
void AddBand(Mark& m, const V3f& p, const V3f& lateral, float half, bool first, int32_t step)
{
    V3f cross;
    if (first) {
        cross = lateral * half;
    } else {
        const V3f d = p - m.prev;
        const float len = d.Length();
        if (len < 0.001f) return;
        cross = V3f(-d.y, d.x, d.z) / len * half;
        if (m.pts.empty()) {
            m.pts.push_back(m.prev + cross);
            m.pts.push_back(m.prev - cross);
            m.steps.insert(m.steps.end(), 2, step);
        }
    }
    m.pts.push_back(p + cross);
    m.pts.push_back(p - cross);
    m.steps.insert(m.steps.end(), 2, step);
}

void DrawMark(Zeichna::DrawContext& dc, const V3f* pts, size_t n, int style, uint32_t color)
{
    if (style == 0) {
        if (n < 2) return;
        dc.SetPen(Zeichna::PenStyle{0, 0, color});
        dc.DrawPolyline(n, pts, false, 0);
    } else {
        if (n < 3) return;
        dc.SetBrush(Zeichna::BrushStyle{0, 0, color});
        dc.DrawTriangleStrip(n - 2, pts, sizeof(V3f), static_cast<const V3f*>(nullptr), 0, 0);
    }
}

} // namespace

// A piece of a mark: broken off at step `end` (drawn whole from that step
// on), or still open there (drawn up to the frame's step).
struct CarTrackPiece {
    int wheel = 0;
    std::vector<V3f> pts;
    std::vector<int32_t> steps;
    int32_t end = INT32_MAX;
};

struct CarTracks3D {
    uint64_t revision = 0;
    const CDataSet* first = nullptr;
    const CDataSet* last = nullptr;
    int32_t count = 0;
    std::vector<double> shape; // options and wheels the marks depend on
    std::vector<double> times; // of each step, without the time offset
    std::vector<V3f> cog;      // one point per step
    // Broken pieces in the order they broke, then the open ones by wheel,
    // each wheel's mark before its twin's.
    std::vector<CarTrackPiece> pieces;
    size_t firstOpen = 0;
};

namespace {

// Everything but the history that gives the marks their points.
std::vector<double> TrackShape(const CCar& car, uint32_t mode, double limit, int style, int wheels)
{
    std::vector<double> k{double(mode & (kAllMarks | kLimitMarks | kCogPaths)),
                          limit,
                          double(style != 0),
                          double(wheels),
                          double(car.m_nType),
                          car.m_dCogHeight};
    for (int i = 0; i < wheels; ++i) {
        const CarWheelData& w = car.m_WheelData[i];
        k.insert(k.end(), {double(car.m_bShowTireMarks[i]), car.m_dWheelX[i], car.m_dWheelY[i], double(w.twinTires),
                           w.twinSpacing, w.tireWidth, car.GetDxStatic(i)});
    }
    return k;
}

} // namespace

void CCar::BuildTracks3D(CarTracks3D& out, uint32_t mode, double limit, int style, int wheels) const
{
    const bool marks = (mode & (kAllMarks | kLimitMarks)) != 0;
    const bool limited = (mode & kLimitMarks) != 0;
    const bool path = (mode & kCogPaths) != 0;
    // Fresh vectors: a shorter history must not keep the room of a longer one.
    out.times = {};
    out.cog = {};
    out.pieces = {};
    const size_t n = static_cast<size_t>(std::max(m_nSets, 0));
    out.times.reserve(n);
    if (path) out.cog.reserve(n);
    std::vector<Mark> mark(static_cast<size_t>(wheels)), twin(static_cast<size_t>(wheels));
    const size_t least = style == 0 ? 2 : 3;
    const auto close = [&](Mark& m, int wheel, int32_t end) {
        if (m.pts.size() >= least)
            out.pieces.push_back(CarTrackPiece{wheel, std::move(m.pts), std::move(m.steps), end});
        m.pts.clear();
        m.steps.clear();
    };
    const double h = m_dCogHeight;

    int32_t step = 0;
    for (const CDataSet* d = m_pFirstSet; d; d = d->next, ++step) {
        const bool first = d == m_pFirstSet;
        out.times.push_back(d->time);
        const Tensa::AffineTransformation3d M = d->GetLocalToWorld();
        if (path) out.cog.emplace_back(float(d->pos.x), float(d->pos.y), float(d->pos.z));
        // Lying on its side or roof the vehicle marks nothing.
        const double k = limited ? M.matrix(2, 2) : 1.0;

        for (int i = 0; i < wheels; ++i) {
            if (!m_bShowTireMarks[i]) continue;
            const double q = limited ? Utilisation(*d, i) : 1.0;
            double x = m_dWheelX[i], y = m_dWheelY[i];
            V3d axle(0, 1, 0);
            // The turntable's axle turns with the drawbar; the turn is taken
            // from the stored wheel point each step, never stacked on the last one.
            if (m_nType == kTurntableTrailer && i < 2) {
                const double a = d->steer[i];
                x = m_dWheelX[i] - std::sin(a) * m_dWheelY[i];
                y = std::cos(a) * m_dWheelY[i];
                axle = V3d(-std::sin(a), std::cos(a), 0);
            }
            const double z = float(kLift - h);
            const V3d local(x + d->wheelOffset[i].x, y + d->wheelOffset[i].y,
                            z + d->wheelOffset[i].z - std::min(d->wheelState[i].travel, GetDxStatic(i)) + kLift);
            V3f w(M.Transform(local));
            const V3f lateral(M.matrix * axle);
            const bool hasTwin = m_WheelData[i].twinTires != 0;
            const V3f tw = w;
            if (hasTwin) w += lateral * float((i % 2 == 0 ? -1.0 : 1.0) * m_WheelData[i].twinSpacing);

            if (marks) {
                if (q <= limit || k <= 0.0) {
                    close(mark[i], i, step);
                    close(twin[i], i, step);
                } else if (style == 0) {
                    mark[i].pts.push_back(w);
                    mark[i].steps.push_back(step);
                    if (hasTwin) {
                        twin[i].pts.push_back(tw);
                        twin[i].steps.push_back(step);
                    }
                } else {
                    const float half = float(m_WheelData[i].tireWidth / 2);
                    AddBand(mark[i], w, lateral, half, first, step);
                    if (hasTwin) AddBand(twin[i], tw, lateral, half, first, step);
                }
            }
            mark[i].prev = w;
            twin[i].prev = tw;
        }
    }
    out.firstOpen = out.pieces.size();
    for (int i = 0; i < wheels; ++i) {
        close(mark[i], i, INT32_MAX);
        close(twin[i], i, INT32_MAX);
    }
}

void CCar::DXDrawTracks(Zeichna::DrawContext& dc, double t, int style) const
{
    if (m_nType == kOccupant || !g_pRefreshParams) return;
    const uint32_t mode = g_pRefreshParams->m_RefreshMode;
    const double limit = g_pRefreshParams->m_dTireMarkLimit;
    const bool marks = (mode & (kAllMarks | kLimitMarks)) != 0;
    const bool path = (mode & kCogPaths) != 0;
    const int wheels = std::clamp<int>(m_nWheels, 0, kMaxWheels);

    std::vector<double> shape = TrackShape(*this, mode, limit, style, wheels);
    if (!m_pTracks3D) m_pTracks3D = std::make_shared<CarTracks3D>();
    CarTracks3D& c = *m_pTracks3D;
    if (c.revision != m_nHistoryRevision || c.first != m_pFirstSet || c.last != m_pLastSet || c.count != m_nSets ||
        c.shape != shape) {
        BuildTracks3D(c, mode, limit, style, wheels);
        c.revision = m_nHistoryRevision;
        c.first = m_pFirstSet;
        c.last = m_pLastSet;
        c.count = m_nSets;
        c.shape = std::move(shape);
    }
    if (c.times.empty()) return;

    // The last step drawn: the first one at or after t, else the last.
    int32_t end = int32_t(c.times.size()) - 1;
    for (size_t j = 0; j < c.times.size(); ++j)
        if (t <= c.times[j] + m_dTimeOffset) {
            end = int32_t(j);
            break;
        }
    const auto upTo = [end](const CarTrackPiece& p) {
        return size_t(std::upper_bound(p.steps.begin(), p.steps.end(), end) - p.steps.begin());
    };

    size_t k = 0;
    for (; k < c.firstOpen && c.pieces[k].end <= end; ++k) {
        const CarTrackPiece& p = c.pieces[k];
        DrawMark(dc, p.pts.data(), p.pts.size(), style, m_WheelColors[p.wheel]);
    }
    if (path && !c.cog.empty()) {
        dc.SetPen(Zeichna::PenStyle{0, 0, m_Colors[3]});
        dc.DrawPolyline(size_t(end) + 1, c.cog.data(), false, 0);
    }
    if (!marks) return;
    // The pieces still open at that step, wheel by wheel: the rest begin later.
    std::vector<const CarTrackPiece*> open;
    for (; k < c.pieces.size(); ++k)
        if (c.pieces[k].steps.front() <= end) open.push_back(&c.pieces[k]);
    std::stable_sort(open.begin(), open.end(),
                     [](const CarTrackPiece* a, const CarTrackPiece* b) { return a->wheel < b->wheel; });
    for (const CarTrackPiece* p : open) DrawMark(dc, p->pts.data(), upTo(*p), style, m_WheelColors[p->wheel]);
}
