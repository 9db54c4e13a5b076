/*
 * Cuts polygons along lines, keeping the side the normal points to, and derives centroid and area
 * from point lists. The convex clips run the half-plane cut once per clip edge, feeding each
 * result into the next. A cut walks only the segments between neighbouring points, so a ring must
 * repeat its first point at the end, and the convex clips restore that point after each cut. The
 * PointVector2f versions reuse static buffers and compute in float; the array versions use local
 * vectors and double products.
 */
#include "program/model/vehicle/PolygonClip.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Tensa::Vector2f;

void ClipPolygonHalfPlane(Vector2f p, Vector2f n, PointVector2f& polygon)
{
    const size_t count = polygon.Size();
    if (count < 2) return;
    // Positive on the kept side. Points exactly on the line count as outside, and n need not have
    // unit length.
    auto value = [&](const Vector2f& x) { return (x.y - p.y) * n.y + (x.x - p.x) * n.x; };
    auto crossing = [&](const Vector2f& a, const Vector2f& b) {
        // With a = (0,0), b = (4,0), p = (1,0) and n = (1,0), div is 4 and t is 0.25, giving
        // (1,0). A segment almost parallel to the line yields a itself, which avoids dividing by
        // nearly zero.
        const float div = (b - a).Dot(n);
        const float t = std::fabs(div) <= 1e-6f ? 0.0f : (p - a).Dot(n) / div;
        return a * (1.0f - t) + b * t;
    };
    // Kept between calls so that the per-step contact test allocates nothing
    // once the vectors have grown; not re-entrant (user-interface thread only).
    static PointVector2f out;
    out.Clear();
    // A segment adds at most two points: the crossing and its end.
    out.Reserve(2 * count);
    for (size_t k = 1; k < count; ++k) {
        const Vector2f& a = polygon[k - 1];
        const Vector2f& b = polygon[k];
        const bool aIn = value(a) > 0;
        const bool bIn = value(b) > 0;
        if (aIn && bIn) {
            out.PushBack(b);
        } else if (aIn) {
            out.PushBack(crossing(a, b));
        } else if (bIn) {
            out.PushBack(crossing(a, b));
            out.PushBack(b);
        }
    }
    polygon = out;
}

void ClipPolygonConvex(const PointVector2f& subject, const PointVector2f& clip, PointVector2f& result)
{
    // Separate from the cut's own buffer, which is filled while this one is read. The result is
    // written last, so it may be the same object as subject or clip.
    static PointVector2f work;
    work.Clear();
    if (!subject.Empty()) {
        work = subject;
        work.PushBack(subject[0]);
        const size_t m = clip.Size();
        for (size_t i = 0; i < m; ++i) {
            const Vector2f& a = clip[i];
            const Vector2f& b = clip[(i + 1) % m];
            // A repeated clip point would give a zero normal, for which no point counts as inside,
            // and the whole result would vanish.
            if ((b - a).Length() < 1e-6f) continue;
            // The normal points to the left of a→b: for (0,0) to (1,0) it is (0,1). The clip
            // polygon must therefore run counterclockwise, with y upwards.
            ClipPolygonHalfPlane(a, Vector2f(a.y - b.y, b.x - a.x), work);
            if (work.Empty()) break;
            // The cut does not emit the start of its first segment, so the ring is open again and
            // the next cut would miss its closing edge. A non-empty result thus ends with its
            // first point.
            work.PushBack(work[0]);
        }
    }
    result = work;
}

namespace {

// The half-plane cut on a std::vector, products in double.
void HalfPlaneCut(Vector2f p, Vector2f n, std::vector<Vector2f>& polygon)
{
    if (polygon.size() < 2) return;
    auto value = [&](const Vector2f& x) {
        return (static_cast<double>(x.y) - p.y) * n.y + (static_cast<double>(x.x) - p.x) * n.x;
    };
    auto crossing = [&](const Vector2f& a, const Vector2f& b) {
        const double div = (static_cast<double>(b.x) - a.x) * n.x + (static_cast<double>(b.y) - a.y) * n.y;
        // The parallel limit is 0.001 here, against 1e-6 in the float version, so the two can
        // differ on very short or nearly parallel segments.
        const double t = std::fabs(div) <= 0.001
                             ? 0.0
                             : ((static_cast<double>(p.x) - a.x) * n.x + (static_cast<double>(p.y) - a.y) * n.y) / div;
        return Vector2f(static_cast<float>(a.x * (1 - t) + b.x * t), static_cast<float>(a.y * (1 - t) + b.y * t));
    };
    std::vector<Vector2f> out;
    out.reserve(2 * polygon.size() + 1);
    for (size_t k = 1; k < polygon.size(); ++k) {
        const Vector2f a = polygon[k - 1];
        const Vector2f b = polygon[k];
        const bool aIn = value(a) > 0;
        const bool bIn = value(b) > 0;
        if (aIn && bIn) {
            out.push_back(b);
        } else if (aIn) {
            out.push_back(crossing(a, b));
        } else if (bIn) {
            out.push_back(crossing(a, b));
            out.push_back(b);
        }
    }
    polygon.swap(out);
}

} // namespace

// Cuts in place and updates count, which becomes 0 when nothing remains. The closing edge is cut
// only if the caller repeats the first point.
void ClipPolygonHalfPlaneArr(Vector2f p, Vector2f n, Vector2f* points, int* count)
{
    if (!points || !count || *count < 2) return;
    std::vector<Vector2f> work(points, points + *count);
    HalfPlaneCut(p, n, work);
    // A cut never yields more than 2·count points, the room the caller gives.
    std::copy(work.begin(), work.end(), points);
    *count = static_cast<int>(work.size());
}

void ClipPolygonConvexArr(const Vector2f* subject, const Vector2f* clip, int subjectCount, int clipCount,
                          Vector2f* result, int* resultCount)
{
    if (!resultCount) return;
    *resultCount = 0;
    if (!subject || !result || subjectCount <= 0) return;
    // The result array needs this many places, 9 for two quadrilaterals; a longer outcome is not
    // written and the count stays 0.
    const int room = 2 * std::max(subjectCount, std::max(clipCount, 0)) + 1;
    std::vector<Vector2f> work(subject, subject + subjectCount);
    work.push_back(subject[0]);
    // Without a clip polygon the subject comes back whole, closed by its first point.
    for (int i = 0; clip && i < clipCount; ++i) {
        const Vector2f& a = clip[i];
        const Vector2f& b = clip[(i + 1) % clipCount];
        if ((b - a).Length() < 1e-6f) continue;
        HalfPlaneCut(a, Vector2f(a.y - b.y, b.x - a.x), work);
        if (work.empty()) break;
        work.push_back(work[0]);
    }
    if (static_cast<int>(work.size()) > room) return;
    std::copy(work.begin(), work.end(), result);
    *resultCount = static_cast<int>(work.size());
}

// Splits the polygon into a fan of triangles from the first point and averages their centroids,
// weighted by twice their area. The unsigned weights suit convex polygons of either orientation.
// The square (0,0), (2,0), (2,2), (0,2) gives two weights of 4 and the centroid (1,1). Fewer than
// three points or almost no area give (0,0). The result is zeroed first, so it must not be one of
// the points.
Vector2f& CalcPolygonCentroid(Vector2f& result, const Vector2f* points, int count)
{
    result = Vector2f(0, 0);
    if (!points || count < 3) return result;
    const Vector2f p0 = points[0];
    float weightSum = 0.0f;
    Vector2f sum(0, 0);
    for (int k = 1; k + 1 < count; ++k) {
        const float w = std::fabs((points[k] - p0).Cross(points[k + 1] - p0));
        sum += (p0 + points[k] + points[k + 1]) / 3.0f * w;
        weightSum += w;
    }
    if (weightSum > 1e-6f) result = sum / weightSum;
    return result;
}

// Positive for counterclockwise points with y upwards: the unit square gives 2. The last point is
// joined to the first, and a repeated first point adds nothing.
double SignedAreaTwice(const PointVector2f& points)
{
    const size_t n = points.Size();
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % n];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}
