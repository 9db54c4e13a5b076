// Tyre marks and the centre-of-gravity path of one vehicle in the 3D view,
// rebuilt each frame from the stored history.
#include "program/core/RefreshParams.h"
#include "program/vehicle/Car.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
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
    V3f prev;
};

void DrawMark(Zeichna::DrawContext& dc, const std::vector<V3f>& pts, int style, uint32_t color)
{
    if (style == 0) {
        if (pts.size() < 2) return;
        dc.SetPen(Zeichna::PenStyle{0, 0, color});
        dc.DrawPolyline(pts.size(), pts.data(), false, 0);
    } else {
        if (pts.size() < 3) return;
        dc.SetBrush(Zeichna::BrushStyle{0, 0, color});
        dc.DrawTriangleStrip(pts.size() - 2, pts.data(), sizeof(V3f), static_cast<const V3f*>(nullptr), 0, 0);
    }
}

// One band step: the cross vector follows the direction of travel; a mark
// that starts again after a break reaches back to the last point that did not mark.
void AddBand(Mark& m, const V3f& p, const V3f& lateral, float half, bool first)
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
        }
    }
    m.pts.push_back(p + cross);
    m.pts.push_back(p - cross);
}

} // namespace

void CCar::DXDrawTracks(Zeichna::DrawContext& dc, double t, int style) const
{
    if (m_nType == kOccupant || !g_pRefreshParams) return;
    const uint32_t mode = g_pRefreshParams->m_RefreshMode;
    const double limit = g_pRefreshParams->m_dTireMarkLimit;
    const bool marks = (mode & (kAllMarks | kLimitMarks)) != 0;
    const bool limited = (mode & kLimitMarks) != 0;
    const bool path = (mode & kCogPaths) != 0;
    const int wheels = std::clamp<int>(m_nWheels, 0, kMaxWheels);

    std::vector<V3f> cog;
    if (path) cog.reserve(static_cast<size_t>(std::max(m_nSets, 0)));
    std::vector<Mark> mark(static_cast<size_t>(wheels)), twin(static_cast<size_t>(wheels));
    const double h = m_dCogHeight;

    for (const CDataSet* d = m_pFirstSet; d; d = d->next) {
        const bool first = d == m_pFirstSet;
        const Tensa::AffineTransformation3d M = d->GetLocalToWorld();
        if (path) cog.emplace_back(float(d->pos.x), float(d->pos.y), float(d->pos.z));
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
                    DrawMark(dc, mark[i].pts, style, m_WheelColors[i]);
                    DrawMark(dc, twin[i].pts, style, m_WheelColors[i]);
                    mark[i].pts.clear();
                    twin[i].pts.clear();
                } else if (style == 0) {
                    mark[i].pts.push_back(w);
                    if (hasTwin) twin[i].pts.push_back(tw);
                } else {
                    const float half = float(m_WheelData[i].tireWidth / 2);
                    AddBand(mark[i], w, lateral, half, first);
                    if (hasTwin) AddBand(twin[i], tw, lateral, half, first);
                }
            }
            mark[i].prev = w;
            twin[i].prev = tw;
        }
        if (t <= d->time + m_dTimeOffset) break;
    }

    if (path && !cog.empty()) {
        dc.SetPen(Zeichna::PenStyle{0, 0, m_Colors[3]});
        dc.DrawPolyline(cog.size(), cog.data(), false, 0);
    }
    if (marks)
        for (int i = 0; i < wheels; ++i) {
            DrawMark(dc, mark[i].pts, style, m_WheelColors[i]);
            DrawMark(dc, twin[i].pts, style, m_WheelColors[i]);
        }
}
