/*
 * Evaluates a B-spline curve, plain or rational, edits its knots and moves it through an archive,
 * with the control points held in homogeneous form throughout. Evaluation runs from CheckLayout
 * through the span and its basis functions to a blend of degree + 1 control points; the rational
 * calls then divide the weight out. KnotInsert and RefineKnotVector fill new arrays and swap them
 * in at the end, while RemoveKnot works in place. These paths depend on the knot count being
 * control points + degree + 1, so code that changes one array must bring the other into line
 * before evaluating.
 */
#include "zeichna/entities/NurbCurve.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "zeichna/entities/Binomial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zeichna {

namespace {

inline void AddScaled(H3POINT& acc, double f, const H3POINT& p)
{
    acc.x += f * p.x;
    acc.y += f * p.y;
    acc.z += f * p.z;
    acc.w += f * p.w;
}

// Blends all four stored coordinates, weight included, which is what keeps a rational curve's
// shape when knots are inserted.
inline H3POINT Mix(double a, const H3POINT& p, double b, const H3POINT& q)
{
    return {a * p.x + b * q.x, a * p.y + b * q.y, a * p.z + b * q.z, a * p.w + b * q.w};
}

// (p - a q) / b, the inverse of one blending step.
inline H3POINT Unblend(const H3POINT& p, double a, const H3POINT& q, double b)
{
    // b must not be zero. Per coordinate, p = 3, a = 0.5, q = 2 and b = 0.5 give (3 - 1) / 0.5 =
    // 4, and Mix turns that back into 0.5 * 2 + 0.5 * 4 = 3.
    return {(p.x - a * q.x) / b, (p.y - a * q.y) / b, (p.z - a * q.z) / b, (p.w - a * q.w) / b};
}

// Copies the leading coordinates without dividing by the weight. The overloads let the templates
// below write to either point type.
inline void Put(const H3POINT& h, E2POINT& p)
{
    p = {h.x, h.y};
}
inline void Put(const H3POINT& h, E3POINT& p)
{
    p = {h.x, h.y, h.z};
}
inline void Put(const E3POINT& e, E2POINT& p)
{
    p = {e.x, e.y};
}
inline void Put(const E3POINT& e, E3POINT& p)
{
    p = e;
}

// Sizes the stack arrays of RationalDerivs, so the order is tested against it before they are
// filled.
constexpr int kMaxRationalOrder = 25;

} // namespace

NurbCurve::NurbCurve(int count, int degree) : m_nDegree(degree), m_Knots(count + degree + 1)
{
    if (count > 0) m_ControlPoints.Resize(static_cast<size_t>(count));
}

// stride is the distance in bytes from one point to the next, so points may lie inside larger
// records; memcpy reads them whatever their alignment. knots must hold count + degree + 1 values.
template <class P>
void NurbCurve::Assign(const P* points, int count, unsigned stride, const double* knots, int degree)
{
    m_nDegree = degree;
    if (count > 0) {
        m_ControlPoints.Resize(static_cast<size_t>(count));
        const auto* bytes = reinterpret_cast<const unsigned char*>(points);
        for (int i = 0; i < count; ++i) {
            P p;
            std::memcpy(&p, bytes + static_cast<size_t>(i) * stride, sizeof(P));
            m_ControlPoints[i] = ToH3(p);
        }
    }
    const int knotCount = std::max(count, 0) + degree + 1;
    if (knotCount > 0) m_Knots = KnotVector(knots, knotCount);
}

NurbCurve::NurbCurve(const E2POINT* pts, int count, unsigned stride, const double* knots, int degree)
{
    Assign(pts, count, stride, knots, degree);
}
NurbCurve::NurbCurve(const R2POINT* pts, int count, unsigned stride, const double* knots, int degree)
{
    Assign(pts, count, stride, knots, degree);
}
NurbCurve::NurbCurve(const H2POINT* pts, int count, unsigned stride, const double* knots, int degree)
{
    Assign(pts, count, stride, knots, degree);
}
NurbCurve::NurbCurve(const E3POINT* pts, int count, unsigned stride, const double* knots, int degree)
{
    Assign(pts, count, stride, knots, degree);
}
NurbCurve::NurbCurve(const R3POINT* pts, int count, unsigned stride, const double* knots, int degree)
{
    Assign(pts, count, stride, knots, degree);
}
NurbCurve::NurbCurve(const H3POINT* pts, int count, unsigned stride, const double* knots, int degree)
{
    Assign(pts, count, stride, knots, degree);
}

void NurbCurve::Reset()
{
    m_nDegree = 0;
    m_ControlPoints.Free();
    m_Knots.Free();
}

void NurbCurve::Resize(int count, int degree)
{
    m_ControlPoints.Resize(static_cast<size_t>(std::max(count, 0)));
    // A negative count is taken as 0, which still leaves degree + 1 knots.
    m_Knots = KnotVector(std::max(count, 0) + degree + 1);
    m_nDegree = degree;
}

void NurbCurve::CheckLayout() const
{
    const int c = GetNumControlPoints();
    // Together the two tests imply c >= p + 1, so a span within p..c - 1 has all its p + 1 points.
    // For p = 3 the smallest curve has 4 points and 8 knots.
    if (!IsValidNurbLayout(m_nDegree, GetNumKnots()) || GetNumKnots() != c + m_nDegree + 1)
        throw fw::InvalidArgException();
}

void NurbCurve::HPoint(const double& u, H3POINT& out) const
{
    CheckLayout();
    double N[kMaxNurbDegree + 1];
    const int span = m_Knots.BasisFuns(m_nDegree, u, N);
    // At u no basis functions outside span - p..span contribute. The span lies within p..c - 1
    // even for a parameter outside the domain, so these indices stay inside the array.
    const H3POINT* P = m_ControlPoints.Data() + (span - m_nDegree);
    H3POINT acc{0, 0, 0, 0};
    for (int j = 0; j <= m_nDegree; ++j) AddScaled(acc, N[j], P[j]);
    out = acc;
}

template <class P>
void NurbCurve::PlainPoint(const double& u, P& out) const
{
    H3POINT h;
    HPoint(u, h);
    Put(h, out);
}

void NurbCurve::Point(const double& u, E2POINT& out) const
{
    PlainPoint(u, out);
}
void NurbCurve::Point(const double& u, E3POINT& out) const
{
    PlainPoint(u, out);
}

void NurbCurve::RPoint(const double& u, E2POINT& out) const
{
    H3POINT h;
    HPoint(u, h);
    FromH3(h, out);
}

void NurbCurve::RPoint(const double& u, E3POINT& out) const
{
    H3POINT h;
    HPoint(u, h);
    FromH3(h, out);
}

void NurbCurve::HDerivs(const double& u, int d, H3POINT* out) const
{
    PlainDerivs(u, d, out);
}

template <class P>
void NurbCurve::PlainDerivs(const double& u, int d, P* out) const
{
    CheckLayout();
    if (d < 0) throw fw::InvalidArgException();
    const int p = m_nDegree;
    // Derivatives above the degree vanish, so at most p + 1 rows are requested and ders is large
    // enough whatever d is. The loop still writes zeros up to out[d].
    const int du = std::min(p, d);
    double ders[(kMaxNurbDegree + 1) * (kMaxNurbDegree + 1)];
    const int span = m_Knots.DersBasisFuns(p, u, du, ders);
    const H3POINT* Pw = m_ControlPoints.Data() + (span - p);
    for (int k = 0; k <= d; ++k) {
        H3POINT acc{0, 0, 0, 0};
        if (k <= du)
            for (int j = 0; j <= p; ++j) AddScaled(acc, ders[k * (p + 1) + j], Pw[j]);
        if constexpr (std::is_same_v<P, H3POINT>)
            out[k] = acc;
        else
            Put(acc, out[k]);
    }
}

void NurbCurve::Derivs(const double& u, int d, E2POINT* out) const
{
    PlainDerivs(u, d, out);
}
void NurbCurve::Derivs(const double& u, int d, E3POINT* out) const
{
    PlainDerivs(u, d, out);
}

// Applies the quotient rule to the homogeneous derivatives A: the terms with lower derivatives of
// the position and the derivatives of the weight are subtracted, then the weight is divided out.
// For k = 1 this is C' = (A' - w' C) / w. The weight at u must not be zero.
template <class P>
void NurbCurve::RationalDerivs(const double& u, int d, P* out) const
{
    if (d < 0 || d > kMaxRationalOrder) throw fw::InvalidArgException();
    H3POINT A[kMaxRationalOrder + 1];
    HDerivs(u, d, A);
    E3POINT CK[kMaxRationalOrder + 1];
    const double rw = 1.0 / A[0].w;
    for (int k = 0; k <= d; ++k) {
        E3POINT v{A[k].x, A[k].y, A[k].z};
        for (int i = 1; i <= k; ++i) {
            const double f = Bin[k][i] * A[i].w;
            v.x -= f * CK[k - i].x;
            v.y -= f * CK[k - i].y;
            v.z -= f * CK[k - i].z;
        }
        CK[k] = {v.x * rw, v.y * rw, v.z * rw};
        Put(CK[k], out[k]);
    }
}

void NurbCurve::RDerivs(const double& u, int d, E2POINT* out) const
{
    RationalDerivs(u, d, out);
}
void NurbCurve::RDerivs(const double& u, int d, E3POINT* out) const
{
    RationalDerivs(u, d, out);
}

int NurbCurve::KnotInsert(const double& u, int r)
{
    CheckLayout();
    const int p = m_nDegree;
    const int c = GetNumControlPoints();
    const int m = GetNumKnots();
    const double* U = m_Knots.Data();
    const H3POINT* P = m_ControlPoints.Data();

    int first = 0;
    while (first < m && !(U[first] > u)) ++first;
    // k is the last knot not above u. NaN makes the search run to m, so nothing is inserted for
    // it.
    const int k = first - 1;
    // Only a parameter inside the domain has a span to insert into.
    if (first == m || k < p || k > c - 1) return 0;

    // s counts the copies of u already present, looking no lower than index p.
    int s = 0;
    if (!(U[k] < u)) {
        s = 1;
        for (int j = k - 1; j >= p && U[j] == U[k]; --j) ++s;
    }
    // Compared this way round so that a very large count cannot overflow.
    if (r > p + 1 - s) r = p + 1 - s;
    if (r < 1) return 0;

    KnotVector UQ(m + r);
    PointVector Q;
    Q.Resize(static_cast<size_t>(c + r));
    for (int i = 0; i <= k; ++i) UQ[i] = U[i];
    for (int i = 1; i <= r; ++i) UQ[k + i] = u;
    for (int i = k + 1; i < m; ++i) UQ[i + r] = U[i];
    // Points up to k - p keep their place and those from k - s on move up by r; the blending below
    // supplies the ones between.
    for (int i = 0; i <= k - p; ++i) Q[i] = P[i];
    for (int i = k - s; i < c; ++i) Q[i + r] = P[i];

    H3POINT R[kMaxNurbDegree + 1];
    for (int i = 0; i <= p - s; ++i) R[i] = P[k - p + i];
    int L = k - p;
    // Each round blends neighbours in R and leaves one point fewer, of which the outer two are
    // final. With p = 2, knots 0 0 0 1 1 1, u = 0.5 and r = 1, k is 2 and both alphas are 0.5, so
    // P0 P1 P2 becomes P0, the midpoint of P0 and P1, the midpoint of P1 and P2, P2.
    for (int j = 1; j <= r; ++j) {
        L = k - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            // U[L + i] <= u < U[i + k + 1] holds here, so the divisor is positive.
            const double alpha = (u - U[L + i]) / (U[i + k + 1] - U[L + i]);
            R[i] = Mix(alpha, R[i + 1], 1.0 - alpha, R[i]);
        }
        // When r is p + 1 - s, the last round blends nothing and stores R[0], the curve point, a
        // second time.
        Q[L] = R[0];
        if (p - j - s > 0) Q[k + r - j - s] = R[p - j - s];
    }
    // Points still in R after the last round fill the gap between the two final ends.
    for (int i = L + 1; i < k - s; ++i) Q[i] = R[i - L];

    // U, P and possibly u refer to the old arrays, so the swap must follow their last use.
    m_Knots.Swap(UQ);
    m_ControlPoints.Swap(Q);
    return r;
}

// Reverses knot insertion by solving its blending equations from both ends towards the middle,
// once per removed copy. The factors need r to be the last copy of the knot and s its full
// multiplicity; the checks below look at indices, not at knot values.
void NurbCurve::RemoveKnot(int r, int s, int num)
{
    CheckLayout();
    const int p = m_nDegree;
    const int c = GetNumControlPoints();
    const int m = GetNumKnots();
    // Interior knot whose neighbourhood of control points the removal touches.
    if (num < 1 || s < 1 || num > s || s > p || r <= p || r >= c || r - p - num < 0 || r - s + num > c - 1)
        throw fw::InvalidArgException();

    double* U = m_Knots.Data();
    H3POINT* P = m_ControlPoints.Data();
    const double u = U[r];
    const int order = p + 1;
    int first = r - p;
    int last = r - s;
    // The highest index used is last + 1 - off = p - s + 2t + 2, at most p + s and so at most 2p.
    H3POINT T[2 * kMaxNurbDegree + 1];
    for (int t = 0; t < num; ++t) {
        const int off = first - 1;
        T[0] = P[off];
        T[last + 1 - off] = P[last + 1];
        int i = first, j = last, ii = 1, jj = last - off;
        while (j - i > t) {
            const double ai = (u - U[i]) / (U[i + order + t] - U[i]);
            const double aj = (u - U[j - t]) / (U[j + order] - U[j - t]);
            T[ii] = Unblend(P[i], 1.0 - ai, T[ii - 1], ai);
            T[jj] = Unblend(P[j], aj, T[jj + 1], 1.0 - aj);
            ++i;
            ++ii;
            --j;
            --jj;
        }
        // The solved points go back into P because the next round, one point wider on each side,
        // starts from them.
        i = first;
        j = last;
        while (j - i > t) {
            P[i] = T[i - off];
            P[j] = T[j - off];
            ++i;
            --j;
        }
        --first;
        ++last;
    }
    for (int k = r + 1; k < m; ++k) U[k - num] = U[k];
    // Picks the num points to drop, starting at fout and widening alternately right and left. For
    // p = 2, r = 3, s = 1 and num = 1, fout is (6 - 1 - 2) / 2 = 1, so P[1] goes and the later
    // points close up.
    const int fout = (2 * r - s - p) / 2;
    int i = fout, j = fout;
    for (int k = 1; k < num; ++k) {
        if (k % 2 == 1)
            ++i;
        else
            --j;
    }
    for (int k = i + 1; k < c; ++k) P[j++] = P[k];
    m_Knots.Resize(static_cast<size_t>(m - num));
    m_ControlPoints.Resize(static_cast<size_t>(c - num));
}

void NurbCurve::RefineKnotVector(const util::PodVector<double>& X)
{
    CheckLayout();
    const int p = m_nDegree;
    const int c = GetNumControlPoints();
    const int m = GetNumKnots();
    const double* U = m_Knots.Data();
    const H3POINT* P = m_ControlPoints.Data();
    const int nx = static_cast<int>(X.Size());
    if (nx < 1) throw fw::InvalidArgException();
    for (int j = 0; j < nx; ++j) {
        // The negated form also rejects NaN. The domain end U[c] is accepted here, unlike in
        // KnotInsert.
        if (!(X[j] >= U[p] && X[j] <= U[c])) throw fw::InvalidArgException();
        if (j > 0 && !(X[j] >= X[j - 1])) throw fw::InvalidArgException();
    }
    const int rx = nx - 1;
    const int n = c - 1;
    // Only knots and points between these two spans are recomputed; the loops below copy the rest,
    // shifted by nx on the right side.
    const int a = FindSpan(X[0]);
    const int b = FindSpan(X[rx]) + 1;

    KnotVector Ub(m + nx);
    PointVector Q;
    Q.Resize(static_cast<size_t>(c + nx));
    for (int j = 0; j <= a - p; ++j) Q[j] = P[j];
    for (int j = b - 1; j <= n; ++j) Q[j + rx + 1] = P[j];
    for (int j = 0; j <= a; ++j) Ub[j] = U[j];
    for (int j = b + p; j < m; ++j) Ub[j + rx + 1] = U[j];

    int i = b + p - 1;
    int k = b + p + rx;
    // Inserts from the largest value down, so the right part of Ub and Q is already final when a
    // step reads it.
    for (int j = rx; j >= 0; --j) {
        while (X[j] <= U[i] && i > a) {
            Q[k - p - 1] = P[i - p - 1];
            Ub[k] = U[i];
            --k;
            --i;
        }
        Q[k - p - 1] = Q[k - p];
        for (int l = 1; l <= p; ++l) {
            const int ind = k - p + l;
            double alpha = Ub[k + l] - X[j];
            // The knot to the right equals X[j], so the point is copied; dividing could give 0 / 0
            // when the whole knot interval is empty.
            if (std::fabs(alpha) == 0.0) {
                Q[ind - 1] = Q[ind];
            } else {
                alpha = alpha / (Ub[k + l] - U[i - p + l]);
                Q[ind - 1] = Mix(alpha, Q[ind - 1], 1.0 - alpha, Q[ind]);
            }
        }
        Ub[k] = X[j];
        --k;
    }
    m_Knots.Swap(Ub);
    m_ControlPoints.Swap(Q);
}

void NurbCurve::Write(fw::CArchive& ar) const
{
    if (ar.IsLoading()) ar.Fail(fw::ArchiveException::readOnly);
    const int32_t c = GetNumControlPoints();
    // The degree precedes the points because Read checks the count against the degree it holds at
    // that moment.
    ar << static_cast<unsigned char>(1) << m_nDegree;
    ar << static_cast<unsigned char>(2) << c;
    // The record always carries c + p + 1 knots; a curve that holds fewer (an
    // empty one) writes zeros for the missing ones.
    const long long count = static_cast<long long>(c) + m_nDegree + 1;
    for (long long i = 0; i < count; ++i) ar << (i < GetNumKnots() ? m_Knots[static_cast<size_t>(i)] : 0.0);
    for (const H3POINT& q : m_ControlPoints) ar << q.x << q.y << q.z << q.w;
    ar << static_cast<unsigned char>(0);
}

void NurbCurve::Read(fw::CArchive& ar)
{
    if (!ar.IsLoading()) ar.Fail(fw::ArchiveException::writeOnly);
    // Tags are applied to copies, and the members change after the whole record has passed, which
    // keeps the curve intact on failure.
    int32_t degree = m_nDegree;
    KnotVector knots = m_Knots;
    PointVector points = m_ControlPoints;
    for (;;) {
        unsigned char tag = 0;
        ar >> tag;
        if (tag == 0) break;
        if (tag == 1) {
            ar >> degree;
            if (degree < 0 || degree > kMaxNurbDegree) ar.Fail(fw::ArchiveException::genericException);
        } else if (tag == 2) {
            int32_t c = 0;
            ar >> c;
            if (c < 0 || (c > 0 && c < degree + 1)) ar.Fail(fw::ArchiveException::genericException);
            // Computed in 64 bits and compared with the remaining data before anything is
            // allocated. Degree 3 with 4 points needs 8 + 16 doubles, 192 bytes.
            const uint64_t knotCount = static_cast<uint64_t>(c) + degree + 1;
            if (knotCount > INT32_MAX || (knotCount + 4ull * static_cast<uint64_t>(c)) * 8ull > ar.BytesRemaining())
                ar.Fail(fw::ArchiveException::endOfFile);
            KnotVector k(static_cast<int>(knotCount));
            for (double& v : k) {
                ar >> v;
                // The first knot has no predecessor, so the order test skips it.
                if (!std::isfinite(v) || (&v != k.Data() && v < (&v)[-1]))
                    ar.Fail(fw::ArchiveException::genericException);
            }
            PointVector q;
            q.Resize(static_cast<size_t>(c));
            for (H3POINT& h : q) ar >> h.x >> h.y >> h.z >> h.w;
            knots.Swap(k);
            points.Swap(q);
        } else {
            ar.Fail(fw::ArchiveException::genericException);
        }
    }
    // A degree given after the points must still fit them.
    const long long c = static_cast<long long>(points.Size());
    if (c > 0 && static_cast<long long>(knots.Size()) != c + degree + 1)
        ar.Fail(fw::ArchiveException::genericException);
    m_nDegree = degree;
    m_Knots.Swap(knots);
    m_ControlPoints.Swap(points);
}

} // namespace Zeichna
