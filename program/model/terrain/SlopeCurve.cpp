/*
 * Holds a profile as a function y of x, given by plain points and by control points that shape a
 * spline. Evaluate works linearly on the plain points until CalcBSpline has built a fit with its
 * sample table, and goes through that table from then on. Resample, SetPoints and CopyPoints
 * report to PropertyChanged, which applies the limits of the curve's type before the base class
 * hears of the change. Lookups search by x, so the points have to be in ascending order.
 */
#include "program/model/terrain/SlopeCurve.h"

#include "kzvlib/CLocaleText.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <cmath>

using Tensa::Vector2f;
using Tensa::Vector3f;

FW_IMPLEMENT_SERIAL(SlopeCurve, Zeichna::CDxfLine, fw::VERSIONABLE_SCHEMA | 0)

namespace {

constexpr double kSameX = 0.001;    // samples and evaluation ends
constexpr double kSamePoleX = 0.01; // poles, merged control points
constexpr double kDefaultTolerance = 0.01;
constexpr int kMaxSubdivision = 12;

// The radius rule: |y| < 2.5 is straight, the rest within ±10000.
float RadiusRule(float y)
{
    if (std::fabs(y) < 2.5f) return 0.0f;
    return std::clamp(y, -10000.0f, 10000.0f);
}

// Distance of m from the line through a and b; where a and b coincide there is no line, and the
// distance from a is used. With a = (0, 0), b = (10, 0) and m = (5, 1) it is 10 / 10 = 1.
double Deviation(const gp::Pnt2d& a, const gp::Pnt2d& b, const gp::Pnt2d& m)
{
    const double dx = b.X() - a.X(), dy = b.Y() - a.Y();
    const double len = std::hypot(dx, dy);
    if (!(len > 0)) return std::hypot(m.X() - a.X(), m.Y() - a.Y());
    return std::fabs((m.X() - a.X()) * dy - (m.Y() - a.Y()) * dx) / len;
}

} // namespace

SlopeCurve::SlopeCurve(int32_t type) : m_nType(type) {}

SlopeCurve::SlopeCurve(const Zeichna::CDxfLine& line, bool radius)
    : CDxfLine(line), m_nType(radius ? ProfileRadius : ProfilePlain)
{
    // Unlike RadiusRule, this takes a radius beyond 10000 as straight: 20000 becomes 0 here but
    // 10000 there.
    if (m_nType == ProfileRadius)
        for (Vector3f& p : m_points)
            if (std::fabs(p.y) < 2.5f || std::fabs(p.y) > 10000.0f) p.y = 0.0f;
}

SlopeCurve::SlopeCurve(const SlopeCurve& other)
    : CDxfLine(other), m_dTolerance(other.m_dTolerance), m_controlPoints(other.m_controlPoints),
      m_pCurve(other.m_pCurve ? new Geom2d::BSplineCurve(*other.m_pCurve) : nullptr), m_nType(other.m_nType)
{}

SlopeCurve::~SlopeCurve() = default;

// The curvature limit of 0.4 is 1 / 2.5, the tightest radius RadiusRule lets through. Plain curves
// keep their values as they are.
void SlopeCurve::ApplyTypeRule()
{
    if (m_nType == ProfileCurvature)
        for (Vector3f& p : m_points) p.y = std::clamp(p.y, -0.4f, 0.4f);
    else if (m_nType == ProfileRadius)
        for (Vector3f& p : m_points) p.y = RadiusRule(p.y);
}

float SlopeCurve::Evaluate(float xf) const
{
    const size_t n = m_points.Size();
    if (n == 0) return 0.0f;
    const double x = xf;
    if (x <= m_points[0].x + kSameX) return m_points[0].y;
    if (x >= m_points[n - 1].x - kSameX) return m_points[n - 1].y;

    if (m_samples.empty()) {
        const auto r =
            std::upper_bound(m_points.begin(), m_points.end(), x, [](double v, const Vector3f& p) { return v < p.x; });
        // Within (first, last) there is always a point before and one after.
        const Vector3f& R = *r;
        const Vector3f& L = *(r - 1);
        // Two points at practically one x form a step; dividing by their distance would blow up,
        // so the left value holds.
        if (std::fabs(R.x - L.x) <= kSameX) return L.y;
        // Blending from a bend one way to a bend the other way would pass through radii near 0, so
        // the nearer point decides: between (0, 100) and (10, -100), x = 4 gives 100 and x = 5
        // already -100. A zero radius on either side, a straight, takes this path too.
        if (m_nType == ProfileRadius && static_cast<double>(L.y) * R.y <= 0) return R.x - x > x - L.x ? L.y : R.y;
        return static_cast<float>(L.y + (x - L.x) / (R.x - L.x) * (R.y - L.y));
    }

    const auto b =
        std::upper_bound(m_samples.begin(), m_samples.end(), x, [](double v, const TableSample& s) { return v < s.x; });
    if (b == m_samples.end()) return m_points[n - 1].y;
    if (b == m_samples.begin()) return m_points[0].y;
    const TableSample& A = *(b - 1);
    const TableSample& B = *b;
    if (std::fabs(B.x - A.x) <= kSameX) return static_cast<float>(A.y);
    // The share of the way between two samples is applied to the curve parameter, not to y, so the
    // result lies on the spline itself; x is met as closely as the samples are dense.
    const double t = (x - A.x) / (B.x - A.x);
    if (m_pCurve) return static_cast<float>(m_pCurve->Value(A.u + t * (B.u - A.u)).Y());
    return static_cast<float>(A.y + t * (B.y - A.y));
}

void SlopeCurve::SetTolerance(double tolerance)
{
    if (tolerance == m_dTolerance) return;
    m_dTolerance = tolerance;
    PropertyChanged(PropTolerance, 0);
}

void SlopeCurve::Resample(float length, float step, float defaultValue)
{
    double d = std::max<double>(step, length / 50.0);
    if (!(d > 0.001)) d = 0.001;
    double a = 0.0, e = 0.0;
    util::PodVector<Vector3f> points;
    if (!m_points.Empty()) {
        a = m_points[0].x;
        e = m_points.Back().x;
        points.PushBack(Vector3f(m_points[0].x, m_points[0].y, 0.0f));
    } else {
        points.PushBack(Vector3f(0.0f, defaultValue, 0.0f));
    }
    // d is at least length / 50, so there are at most 51 steps.
    int count = 0;
    if (std::isfinite(length) && length > 0) {
        // A remainder gets a step of its own: length 25 with d = 10 gives 2 full steps and a third
        // that ends at 25.
        count = static_cast<int>(length / d);
        if (length > count * d + 0.001) ++count;
    }
    for (int i = 1; i <= count; ++i) {
        const double x = i < count ? a + i * d : length;
        // Evaluate would hold the old end value past the end, so added length takes defaultValue
        // instead. It still reads the old points, which is why the new ones gather in a local
        // list.
        const float y = x > e + 0.001 ? defaultValue : Evaluate(static_cast<float>(x));
        points.PushBack(Vector3f(static_cast<float>(x), y, 0.0f));
    }
    m_points = points;
    // Control points become plain points here, so their places survive the new spacing.
    MergeControlPoints();
    PropertyChanged(PropVertices, kAllElements);
}

void SlopeCurve::Sample(std::vector<Vector2f>& out, float step) const
{
    out.clear();
    UpdateSegments(GetLinetype());
    const util::PodSpan<Vector3f> display = SourcePoints();
    if (CurvePointsInUse() && display.Size() > 1) {
        // A step of 0 or less (or no number) would halve for ever.
        const double length = display.Back().x - display[0].x;
        double s = step > 0 ? std::max<double>(step, length / 1000.0) : length / 1000.0;
        if (!(s > 0)) s = kSameX;
        out.emplace_back(display[0].x, display[0].y);
        for (size_t k = 1; k < display.Size(); ++k) {
            const Vector3f& q0 = display[k - 1];
            const Vector3f& q = display[k];
            double d = q.x - q0.x;
            int c = 1;
            // Halving keeps the display points in the output: a gap of 10 with s = 3 shrinks to 5
            // and then 2.5, so c = 4 and three points go in between.
            while (d > s) {
                d /= 2;
                c *= 2;
            }
            for (int i = 1; i < c; ++i) {
                const double x = q0.x + i * d;
                out.emplace_back(static_cast<float>(x), Evaluate(static_cast<float>(x)));
            }
            out.emplace_back(q.x, q.y);
        }
        return;
    }
    double a = 0.0, len = 0.0;
    if (!m_points.Empty()) {
        a = m_points[0].x;
        len = m_points.Back().x - a;
    }
    const double s = step > 0 ? std::max<double>(step, len / 1000.0) : len / 1000.0;
    int count = 0;
    if (s > 0 && len > 0) {
        count = static_cast<int>(len / s);
        if (len > count * s + 0.001) ++count;
    }
    // The last point is left to the line after the loop: length 10 with s = 4 gives 0, 4, 8 and
    // then 10.
    for (int i = 0; i < count; ++i) {
        const double x = a + i * s;
        out.emplace_back(static_cast<float>(x), Evaluate(static_cast<float>(x)));
    }
    if (!m_points.Empty()) out.emplace_back(m_points.Back().x, m_points.Back().y);
}

void SlopeCurve::SetPoints(util::PodSpan<Vector3f> points, int32_t convert)
{
    if (points.Size() == m_points.Size()) {
        bool same = true;
        for (size_t i = 0; i < points.Size() && same; ++i) same = points[i] == m_points[i];
        if (same) return;
    }
    m_points.Assign(points.begin(), points.end());
    for (Vector3f& p : m_points) {
        const float y = p.y;
        // 0 stands for straight in both units, so no reciprocal is taken near zero: a curvature of
        // 0.01 becomes a radius of 100, one of 0.00005 becomes 0 and one of 0.5 is held at 2.5.
        if (convert == ConvertCurvatureToRadius)
            p.y = std::fabs(y) < 0.0001f ? 0.0f : std::fabs(y) > 0.4f ? (y < 0 ? -2.5f : 2.5f) : 1.0f / y;
        else if (convert == ConvertRadiusToCurvature)
            p.y = std::fabs(y) > 10000.0f || std::fabs(y) < 2.5f ? 0.0f : 1.0f / y;
    }
    PropertyChanged(PropVertices, kAllElements);
}

void SlopeCurve::CopyPoints(const SlopeCurve& other)
{
    m_nSplineMode = other.m_nSplineMode;
    m_points = other.m_points;
    m_controlPoints = other.m_controlPoints;
    PropertyChanged(PropVertices, kAllElements);
}

void SlopeCurve::MergeControlPoints()
{
    if (m_controlPoints.empty()) return;
    for (const Vector2f& c : m_controlPoints) m_points.PushBack(Vector3f(c.x, c.y, 0.0f));
    m_controlPoints.clear();
    // The sort is stable and the control points were appended last, so at equal x the plain point
    // comes first and is the one kept.
    std::stable_sort(m_points.begin(), m_points.end(), [](const Vector3f& a, const Vector3f& b) { return a.x < b.x; });
    size_t kept = 0;
    // Distance is measured to the last point kept, not to the neighbour: of 0, 0.006 and 0.012 the
    // middle one goes and the last stays.
    for (size_t i = 0; i < m_points.Size(); ++i)
        if (kept == 0 || std::fabs(m_points[i].x - m_points[kept - 1].x) >= kSamePoleX) m_points[kept++] = m_points[i];
    m_points.Resize(kept);
}

void SlopeCurve::PropertyChanged(int id, uint64_t index)
{
    if (id == PropVertices) {
        ApplyTypeRule();
    } else if (id == PropSplineMode) {
        // A change of mode makes control points ordinary points; with the table emptied, Evaluate
        // works linearly until CalcBSpline has run again.
        MergeControlPoints();
        m_pCurve = nullptr;
        m_samples.clear();
    } else if (id == PropTolerance) {
        ClearSegments();
    }
    CDxfLine::PropertyChanged(id, index);
}

// Builds the fit in three steps: poles from both point lists, knots from the poles' x, then the
// table by halving knot spans. With too few poles the derived members stay empty, and Evaluate
// remains linear.
void SlopeCurve::CalcBSpline() const
{
    m_pCurve = nullptr;
    m_samples.clear();
    m_curvePoints.Clear();

    // Poles: the plain points, with each control point that fits between
    // its neighbours flanked by two poles a tenth of the way towards them.
    std::vector<gp::Pnt2d> poles;
    const size_t nP = m_points.Size();
    const size_t nC = m_controlPoints.size();
    if (nP == 0) return;
    poles.emplace_back(m_points[0].x, m_points[0].y);
    // Runs on across the intervals: control points are used up in order, and one beyond pk waits
    // for a later interval.
    size_t i = 0;
    for (size_t k = 1; k < nP; ++k) {
        const Vector3f& pk1 = m_points[k - 1];
        const Vector3f& pk = m_points[k];
        while (i < nC) {
            const Vector2f& c = m_controlPoints[i];
            const Vector2f prev =
                i > 0 && m_controlPoints[i - 1].x > pk1.x ? m_controlPoints[i - 1] : Vector2f(pk1.x, pk1.y);
            const Vector2f next =
                i + 1 < nC && pk.x > m_controlPoints[i + 1].x ? m_controlPoints[i + 1] : Vector2f(pk.x, pk.y);
            if (!(c.x >= prev.x + kSamePoleX && c.x <= next.x - kSamePoleX)) break;
            // With prev = (0, 0), c = (10, 5) and next = (20, 0) the poles are (9, 4.5), (10, 5)
            // and (11, 4.5); such a cluster draws the curve close to the control point.
            poles.emplace_back(0.9 * c.x + 0.1 * prev.x, 0.9 * c.y + 0.1 * prev.y);
            poles.emplace_back(c.x, c.y);
            poles.emplace_back(0.9 * c.x + 0.1 * next.x, 0.9 * c.y + 0.1 * next.y);
            ++i;
        }
        poles.emplace_back(pk.x, pk.y);
    }
    std::vector<gp::Pnt2d> kept;
    for (const gp::Pnt2d& p : poles)
        if (kept.empty() || std::fabs(p.X() - kept.back().X()) >= kSamePoleX) kept.push_back(p);

    const int p = m_nSplineMode == 3 ? 3 : 2;
    const int n = static_cast<int>(kept.size());
    if (n < p + 1) return;

    std::vector<double> u(static_cast<size_t>(n), 0.0);
    for (int k = 1; k < n; ++k) u[k] = u[k - 1] + (kept[k].X() - kept[k - 1].X());
    const double last = u[n - 1];
    for (double& v : u) v = last > 0 ? v / last : 0.0;
    u[n - 1] = 1.0;

    // A clamped spline has n + p + 1 knots, p + 1 of them at each end: 6 poles of degree 3 give 10
    // knots, 4 of them distinct and 2 interior.
    const int distinct = n - p + 1;
    math::Array1<double> knots(1, distinct);
    math::Array1<int> mults(1, distinct, 1);
    knots(1) = 0.0;
    // Each inner knot is the mean of p neighbouring parameters: for five evenly spaced poles and p
    // = 3 the single one is (0.25 + 0.5 + 0.75) / 3 = 0.5.
    for (int j = 1; j <= n - p - 1; ++j) {
        double sum = 0.0;
        for (int k = j; k <= j + p - 1; ++k) sum += u[k];
        knots(j + 1) = sum / p;
    }
    knots(distinct) = 1.0;
    // Full multiplicity at the ends makes the curve start at the first pole and finish at the
    // last.
    mults(1) = mults(distinct) = p + 1;
    math::Array1<gp::Pnt2d> polesArray(1, n);
    for (int k = 0; k < n; ++k) polesArray(k + 1) = kept[k];
    try {
        m_pCurve = new Geom2d::BSplineCurve(polesArray, knots, mults, p);
    } catch (const std::invalid_argument&) {
        // Knots that do not rise (all poles at one x) give no fit.
        return;
    }

    // Tessellation: every knot span halved until the chord keeps within the tolerance.
    const double tol = m_dTolerance > 0 ? m_dTolerance : kDefaultTolerance;
    std::vector<TableSample> table;
    auto add = [&](double par, const gp::Pnt2d& q) { table.push_back({q.X(), q.Y(), 0.0, par}); };
    // Each finished piece adds just its right end, so neighbouring pieces put no double sample
    // into the table; the start of the curve is added once beforehand.
    auto refine = [&](auto&& self, double ua, const gp::Pnt2d& a, double ub, const gp::Pnt2d& b, int depth) -> void {
        const double um = 0.5 * (ua + ub);
        const gp::Pnt2d m = m_pCurve->Value(um);
        if (depth < kMaxSubdivision && Deviation(a, b, m) > tol) {
            self(self, ua, a, um, m, depth + 1);
            self(self, um, m, ub, b, depth + 1);
        } else {
            add(ub, b);
        }
    };
    add(0.0, m_pCurve->Value(0.0));
    for (int j = 1; j < distinct; ++j) {
        const double ua = knots(j), ub = knots(j + 1);
        if (!(ub > ua)) continue;
        refine(refine, ua, m_pCurve->Value(ua), ub, m_pCurve->Value(ub), 0);
    }
    for (const TableSample& s : table)
        if (m_samples.empty() || std::fabs(s.x - m_samples.back().x) >= kSameX) m_samples.push_back(s);
    for (const TableSample& s : m_samples)
        m_curvePoints.PushBack(Vector3f(static_cast<float>(s.x), static_cast<float>(s.y), 0.0f));
}

// The layout is a flag line, a count, a caption and then one line per point. The old points go
// first, so a null file leaves the curve without points.
void SlopeCurve::ReadText(FILE* file, float xScale, float yScale)
{
    m_controlPoints.clear();
    RemoveAllPoints();
    if (!file) return;
    // Under a locale with a decimal comma, sscanf would stop at the point in 1.5.
    const KZVLib::ScopedCLocale cLocale;
    char line[257];
    char word[257] = {};
    int flag = 0;
    FReadLine(file, line);
    if (std::sscanf(line, "%256s %d", word, &flag) < 2) flag = 0;
    // The flag counts for plain profiles only; other types drop it, so their lines are read as two
    // columns. A set flag becomes mode 3.
    if (m_nType == ProfilePlain)
        SetSplineMode(flag ? 3 : 0);
    else
        flag = 0;
    int count = 0;
    if (!FReadLine(file, line) && line[0] == '\0') return;
    if (std::sscanf(line, "%d", &count) < 1) count = 0;
    if (!FReadLine(file, line)) return; // caption
    for (int k = 0; k < count; ++k) {
        // The result is acted on only after the line is parsed, so text that arrives together with
        // the end of the file still counts; a count larger than the file ends the loop early.
        const int more = FReadLine(file, line);
        float x = 0, y = 0;
        char tag = 'P';
        const int got = flag ? std::sscanf(line, "%f %f %c", &x, &y, &tag) : std::sscanf(line, "%f %f", &x, &y);
        const float px = x * xScale, py = y * yScale;
        // A point that is not finite, read or scaled, is skipped as one that does not parse.
        if (got >= 2 && std::isfinite(px) && std::isfinite(py)) {
            if (tag == 'C')
                m_controlPoints.emplace_back(px, py);
            else
                m_points.PushBack(Vector3f(px, py, 0.0f));
        }
        if (!more) break;
    }
}

void SlopeCurve::WriteText(FILE* file, const char* caption) const
{
    if (!file) return;
    struct Entry {
        float x, y;
        char tag;
    };
    std::vector<Entry> entries;
    for (const Vector3f& p : m_points) entries.push_back({p.x, p.y, 'P'});
    for (const Vector2f& c : m_controlPoints) entries.push_back({c.x, c.y, 'C'});
    // Stable, so at equal x a plain point stays ahead of a control point, and the thinning below
    // keeps it.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
    std::vector<Entry> written;
    for (const Entry& e : entries)
        if (written.empty() || std::fabs(e.x - written.back().x) > kSameX) written.push_back(e);

    const KZVLib::ScopedCLocale cLocale;
    const bool spline = m_nSplineMode != 0;
    std::fprintf(file, "UseSpline %d\n", spline ? 1 : 0);
    std::fprintf(file, "%d\n", static_cast<int>(written.size()));
    // A null caption still needs its line, because ReadText skips one before the points.
    std::fprintf(file, "%s\n", caption ? caption : "");
    for (const Entry& e : written) {
        if (spline)
            std::fprintf(file, "%f \t%f \t%c\n", e.x, e.y, e.tag);
        else
            std::fprintf(file, "%f \t%f\n", e.x, e.y);
    }
}

// After the base part comes a list of tagged fields closed by a 0. Fields at their default are
// left out, and a plain type has no tag.
void SlopeCurve::Serialize(fw::CArchive& ar)
{
    CDxfLine::Serialize(ar);
    if (ar.IsStoring()) {
        if (!m_controlPoints.empty()) {
            ar << static_cast<uint8_t>(1) << static_cast<int32_t>(m_controlPoints.size());
            for (const Vector2f& c : m_controlPoints) fw::operator<<(ar, c);
        }
        if (m_dTolerance != kDefaultTolerance) ar << static_cast<uint8_t>(2) << m_dTolerance;
        if (m_nType == ProfileRadius)
            ar << static_cast<uint8_t>(3);
        else if (m_nType == ProfileCurvature)
            ar << static_cast<uint8_t>(4);
        ar << static_cast<uint8_t>(0);
        return;
    }
    // Read into locals: a damaged record changes nothing of the curve's own part.
    std::vector<Vector2f> controls = m_controlPoints;
    // Starting from the present values means that a tag absent from the record leaves its field
    // alone.
    double tolerance = m_dTolerance;
    int32_t type = m_nType;
    for (bool done = false; !done;) {
        uint8_t tag = 0;
        ar >> tag;
        switch (tag) {
        case 0: done = true; break;
        case 1: {
            int32_t n = 0;
            ar >> n;
            if (n < 0) ar.Fail(fw::ArchiveException::genericException);
            // Checked before the list is allocated: 1000 points need 8000 bytes, so a count beyond
            // what the archive still holds is refused. The sign is tested first, as a negative n
            // would turn huge in the cast.
            if (static_cast<uint64_t>(n) * 8 > ar.BytesRemaining()) ar.Fail(fw::ArchiveException::endOfFile);
            controls.assign(static_cast<size_t>(n), Vector2f(0.0f, 0.0f));
            for (Vector2f& c : controls) fw::operator>>(ar, c);
            break;
        }
        case 2: ar >> tolerance; break;
        case 3: type = ProfileRadius; break;
        case 4: type = ProfileCurvature; break;
        // Tags carry no length, so the bytes after an unknown one cannot be skipped.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
    m_controlPoints = std::move(controls);
    m_dTolerance = tolerance;
    m_nType = type;
}
