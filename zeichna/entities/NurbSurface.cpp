/*
 * Evaluates a B-spline surface as a weighted sum over its grid of homogeneous control points and
 * moves it to and from an archive. The point, derivative and iso-curve methods first have
 * CheckLayout compare the arrays with the counts, then get a knot span and basis values from each
 * knot vector and blend the points that span selects. The sums keep the weight as a fourth
 * coordinate; RPoint and RDerivs turn them into rational results, while the plain variants do not
 * divide. Write and Read share a tagged record in which the degrees come before the counts,
 * because the counts are checked and sized with them.
 */
#include "zeichna/entities/NurbSurface.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "zeichna/entities/Binomial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zeichna {

namespace {

constexpr int kMaxRationalOrder = 25;
// A degree p has p + 1 basis functions on a span, so this sizes the stack buffers of the
// evaluators.
constexpr int kMaxOrder = kMaxNurbDegree + 1;

// Sums w along with x, y and z, so a blend stays homogeneous and the division can wait until the
// whole sum is known.
inline void AddScaled(H3POINT& acc, double f, const H3POINT& p)
{
    acc.x += f * p.x;
    acc.y += f * p.y;
    acc.z += f * p.z;
    acc.w += f * p.w;
}

inline void Put(const H3POINT& h, H3POINT& p)
{
    p = h;
}
// Drops w without dividing by it, which makes Derivs return derivatives of the numerators and not
// of the rational surface.
inline void Put(const H3POINT& h, E3POINT& p)
{
    p = {h.x, h.y, h.z};
}

// The vector must already have its final size; the loop fills it in place. Equal neighbours are
// accepted, as repeated knots are legal.
void ReadKnots(fw::CArchive& ar, KnotVector& k)
{
    for (size_t i = 0; i < k.Size(); ++i) {
        ar >> k[i];
        // The finite test is needed besides the order test: a NaN compares false with everything
        // and would pass as not decreasing.
        if (!std::isfinite(k[i]) || (i > 0 && k[i] < k[i - 1])) ar.Fail(fw::ArchiveException::genericException);
    }
}

void WriteKnots(fw::CArchive& ar, const KnotVector& k, long long count)
{
    // A surface after Reset holds fewer knots than its counts say: zeros
    // stand in for the missing ones so the record stays readable.
    for (long long i = 0; i < count; ++i) ar << (i < k.GetCount() ? k[static_cast<size_t>(i)] : 0.0);
}

} // namespace

// Each direction needs count + degree + 1 knots, so 4 points of degree 3 take 8. With a count of
// zero or less the point grid stays empty.
NurbSurface::NurbSurface(int nU, int nV, int p, int q)
    : m_nDegreeU(p), m_nDegreeV(q), m_nNumU(nU), m_nNumV(nV), m_KnotsU(nU + p + 1), m_KnotsV(nV + q + 1)
{
    if (nU > 0 && nV > 0) m_ControlPoints.Resize(static_cast<size_t>(nU) * nV);
}

// Shared by the three array constructors; ToH3 brings each point type to homogeneous form. The
// strides are in bytes, so the points may sit inside larger records.
template <class P>
void NurbSurface::Assign(const P* points, int nU, int nV, unsigned rowStride, unsigned pointStride,
                         const double* knotsU, const double* knotsV, int p, int q)
{
    m_nDegreeU = p;
    m_nDegreeV = q;
    m_nNumU = nU;
    m_nNumV = nV;
    if (nU > 0 && nV > 0) {
        m_ControlPoints.Resize(static_cast<size_t>(nU) * nV);
        const auto* bytes = reinterpret_cast<const unsigned char*>(points);
        for (int i = 0; i < nU; ++i)
            for (int j = 0; j < nV; ++j) {
                P pt;
                // Copies bytes, so the source needs no particular alignment. With a row stride of
                // 96 and a point stride of 24, point (1, 2) is read at byte 96 + 48 = 144.
                std::memcpy(&pt, bytes + static_cast<size_t>(i) * rowStride + static_cast<size_t>(j) * pointStride,
                            sizeof(P));
                m_ControlPoints[Index(i, j)] = ToH3(pt);
            }
    }
    if (nU + p + 1 > 0) m_KnotsU = KnotVector(knotsU, nU + p + 1);
    if (nV + q + 1 > 0) m_KnotsV = KnotVector(knotsV, nV + q + 1);
}

NurbSurface::NurbSurface(const E3POINT* points, int nU, int nV, unsigned rowStride, unsigned pointStride,
                         const double* knotsU, const double* knotsV, int p, int q)
{
    Assign(points, nU, nV, rowStride, pointStride, knotsU, knotsV, p, q);
}
NurbSurface::NurbSurface(const R3POINT* points, int nU, int nV, unsigned rowStride, unsigned pointStride,
                         const double* knotsU, const double* knotsV, int p, int q)
{
    Assign(points, nU, nV, rowStride, pointStride, knotsU, knotsV, p, q);
}
NurbSurface::NurbSurface(const H3POINT* points, int nU, int nV, unsigned rowStride, unsigned pointStride,
                         const double* knotsU, const double* knotsV, int p, int q)
{
    Assign(points, nU, nV, rowStride, pointStride, knotsU, knotsV, p, q);
}

// Since the counts stay, CheckLayout rejects the surface afterwards: with 4 points along u and
// degree 0 it expects 5 knots and finds none.
void NurbSurface::Reset()
{
    m_nDegreeU = m_nDegreeV = 0;
    m_ControlPoints.Free();
    m_KnotsU.Free();
    m_KnotsV.Free();
}

// The old knots are replaced, and points are not moved to suit a new nV although it decides where
// (i, j) lies. Callers have to fill in both knots and points afterwards.
void NurbSurface::Resize(int nU, int nV, int p, int q)
{
    const size_t count = nU > 0 && nV > 0 ? static_cast<size_t>(nU) * nV : 0;
    m_ControlPoints.Resize(count);
    m_KnotsU = KnotVector(nU + p + 1);
    m_KnotsV = KnotVector(nV + q + 1);
    m_nDegreeU = p;
    m_nDegreeV = q;
    m_nNumU = nU;
    m_nNumV = nV;
}

// The evaluators index the arrays without further checks and rely on this. It is repeated on each
// evaluation because the accessors hand out writable knot and point arrays, whose sizes can drift
// from the counts.
void NurbSurface::CheckLayout() const
{
    if (!IsValidNurbLayout(m_nDegreeU, m_KnotsU.GetCount()) || !IsValidNurbLayout(m_nDegreeV, m_KnotsV.GetCount()) ||
        m_KnotsU.GetCount() != GetNumKnotsU() || m_KnotsV.GetCount() != GetNumKnotsV() ||
        m_ControlPoints.Size() != static_cast<size_t>(m_nNumU) * static_cast<size_t>(m_nNumV))
        throw fw::InvalidArgException();
}

// On span iu only the control rows iu - p to iu have nonzero basis values, and likewise for v. For
// p = 2 and iu = 4 these are rows 2, 3 and 4. Each row is blended along v first, then the row
// results along u.
void NurbSurface::HPoint(const double& u, const double& v, H3POINT& out) const
{
    CheckLayout();
    const int p = m_nDegreeU, q = m_nDegreeV;
    double Nu[kMaxOrder];
    double Nv[kMaxOrder];
    const int iu = m_KnotsU.BasisFuns(p, u, Nu);
    const int iv = m_KnotsV.BasisFuns(q, v, Nv);
    H3POINT s{0, 0, 0, 0};
    for (int a = 0; a <= p; ++a) {
        H3POINT t{0, 0, 0, 0};
        // The v index runs fastest in the grid, so the q + 1 points needed from this row are
        // adjacent and one pointer reaches them.
        const H3POINT* row = &m_ControlPoints[Index(iu - p + a, iv - q)];
        for (int b = 0; b <= q; ++b) AddScaled(t, Nv[b], row[b]);
        AddScaled(s, Nu[a], t);
    }
    out = s;
}

// Returns the numerators as they are: a homogeneous result (2, 4, 6, 2) gives (2, 4, 6).
void NurbSurface::Point(const double& u, const double& v, E3POINT& out) const
{
    H3POINT h;
    HPoint(u, v, h);
    out = {h.x, h.y, h.z};
}

void NurbSurface::RPoint(const double& u, const double& v, E3POINT& out) const
{
    H3POINT h;
    HPoint(u, v, h);
    FromH3(h, out);
}

// Differentiates the homogeneous sum by swapping basis values for their derivatives, with the same
// row and column blend as HPoint. Put decides per output type whether w is kept.
template <class P>
void NurbSurface::PlainDerivs(const double& u, const double& v, int d, P* out) const
{
    CheckLayout();
    if (d < 0) throw fw::InvalidArgException();
    const int p = m_nDegreeU, q = m_nDegreeV;
    // Derivatives above the degree vanish, so the basis is asked for no more than p or q orders.
    // That also keeps the tables within their buffers however large d is.
    const int du = std::min(d, p);
    const int dv = std::min(d, q);
    double Du[kMaxOrder * kMaxOrder];
    double Dv[kMaxOrder * kMaxOrder];
    const int iu = m_KnotsU.DersBasisFuns(p, u, du, Du);
    const int iv = m_KnotsV.DersBasisFuns(q, v, dv, Dv);
    const size_t w = static_cast<size_t>(d) + 1;
    for (int k = 0; k <= d; ++k) {
        // With d = 2 the rows are 3 entries wide: (1, 1) goes to index 4, while 5, 7 and 8 are
        // left untouched.
        for (int l = 0; l <= d - k; ++l) {
            H3POINT s{0, 0, 0, 0};
            // Orders above the degree have no row in Du or Dv; s then stays zero, which is the
            // true derivative.
            if (k <= p && l <= q) {
                for (int a = 0; a <= p; ++a) {
                    H3POINT t{0, 0, 0, 0};
                    const H3POINT* row = &m_ControlPoints[Index(iu - p + a, iv - q)];
                    for (int b = 0; b <= q; ++b) AddScaled(t, Dv[l * (q + 1) + b], row[b]);
                    AddScaled(s, Du[k * (p + 1) + a], t);
                }
            }
            Put(s, out[k * w + l]);
        }
    }
}

void NurbSurface::HDerivs(const double& u, const double& v, int d, H3POINT* out) const
{
    PlainDerivs(u, v, d, out);
}

void NurbSurface::Derivs(const double& u, const double& v, int d, E3POINT* out) const
{
    PlainDerivs(u, v, d, out);
}

// Applies the quotient rule to the homogeneous derivatives. Each entry is its numerator derivative
// less the products of weight derivatives with lower surface derivatives, divided by the weight at
// (u, v), which must not be zero. For x with A00 = 4, w = 2, A10 = 6 and a u derivative of w of 1,
// the point is 2 and the first u derivative (6 - 1 * 2) / 2 = 2.
void NurbSurface::RDerivs(const double& u, const double& v, int d, E3POINT* out) const
{
    if (d < 0 || d > kMaxRationalOrder) throw fw::InvalidArgException();
    // Sized for the largest d, 26 x 26 entries, so the range test has to come first.
    H3POINT A[(kMaxRationalOrder + 1) * (kMaxRationalOrder + 1)];
    HDerivs(u, v, d, A);
    const int w = d + 1;
    const double rw = 1.0 / A[0].w;
    auto S = [&](int k, int l) -> E3POINT& { return out[k * w + l]; };
    // The ascending order matters: each entry reads back from out the ones with smaller k or l,
    // which must be finished by then.
    for (int k = 0; k <= d; ++k) {
        for (int l = 0; l <= d - k; ++l) {
            const H3POINT& a = A[k * w + l];
            E3POINT acc{a.x, a.y, a.z};
            // Terms in which only v derivatives of the weight occur; they sit in row 0 of A.
            for (int j = 1; j <= l; ++j) {
                const double f = Bin[l][j] * A[j].w;
                const E3POINT& s = S(k, l - j);
                acc.x -= f * s.x;
                acc.y -= f * s.y;
                acc.z -= f * s.z;
            }
            for (int i = 1; i <= k; ++i) {
                const double f = Bin[k][i] * A[i * w].w;
                const E3POINT& s = S(k - i, l);
                acc.x -= f * s.x;
                acc.y -= f * s.y;
                acc.z -= f * s.z;
                // Collects the mixed weight derivatives for this i, so that the factor Bin[k][i]
                // is applied once to their sum.
                E3POINT v2{0, 0, 0};
                for (int j = 1; j <= l; ++j) {
                    const double g = Bin[l][j] * A[i * w + j].w;
                    const E3POINT& t = S(k - i, l - j);
                    v2.x += g * t.x;
                    v2.y += g * t.y;
                    v2.z += g * t.z;
                }
                acc.x -= Bin[k][i] * v2.x;
                acc.y -= Bin[k][i] * v2.y;
                acc.z -= Bin[k][i] * v2.z;
            }
            S(k, l) = {acc.x * rw, acc.y * rw, acc.z * rw};
        }
    }
}

// Fixing u collapses each column of the grid to one homogeneous control point, so the curve keeps
// the degree and knots of v, and its weights come along. It is built aside and moved at the end,
// so a failed layout check leaves the caller's curve alone.
void NurbSurface::IsoCurveU(const double& u, NurbCurve& curve) const
{
    CheckLayout();
    const int p = m_nDegreeU;
    double Nu[kMaxOrder];
    const int iu = m_KnotsU.BasisFuns(p, u, Nu);
    NurbCurve result(m_nNumV, m_nDegreeV);
    result.Knots() = m_KnotsV;
    for (int j = 0; j < m_nNumV; ++j) {
        H3POINT s{0, 0, 0, 0};
        for (int a = 0; a <= p; ++a) AddScaled(s, Nu[a], m_ControlPoints[Index(iu - p + a, j)]);
        result.ControlPoint(j) = s;
    }
    curve = std::move(result);
}

// The counterpart of IsoCurveU: each grid row is blended along v into one point, and the curve
// takes over the degree and knots of u.
void NurbSurface::IsoCurveV(const double& v, NurbCurve& curve) const
{
    CheckLayout();
    const int q = m_nDegreeV;
    double Nv[kMaxOrder];
    const int iv = m_KnotsV.BasisFuns(q, v, Nv);
    NurbCurve result(m_nNumU, m_nDegreeU);
    result.Knots() = m_KnotsU;
    for (int i = 0; i < m_nNumU; ++i) {
        H3POINT s{0, 0, 0, 0};
        const H3POINT* row = &m_ControlPoints[Index(i, iv - q)];
        for (int b = 0; b <= q; ++b) AddScaled(s, Nv[b], row[b]);
        result.ControlPoint(i) = s;
    }
    curve = std::move(result);
}

void NurbSurface::Write(fw::CArchive& ar) const
{
    if (ar.IsLoading()) ar.Fail(fw::ArchiveException::readOnly);
    // Read uses the degrees to work out how many knots follow the counts, so this tag has to come
    // before tag 2.
    ar << static_cast<unsigned char>(1) << m_nDegreeU << m_nDegreeV;
    ar << static_cast<unsigned char>(2) << m_nNumU << m_nNumV;
    WriteKnots(ar, m_KnotsU, static_cast<long long>(m_nNumU) + m_nDegreeU + 1);
    WriteKnots(ar, m_KnotsV, static_cast<long long>(m_nNumV) + m_nDegreeV + 1);
    // Multiplied in 64 bits, as the product of two int32 counts can exceed 32.
    const long long count = m_nNumU > 0 && m_nNumV > 0 ? static_cast<long long>(m_nNumU) * m_nNumV : 0;
    for (long long i = 0; i < count; ++i) {
        // Fills up with zero points when the array is shorter than the counts say, so that Read
        // finds the number it expects.
        const H3POINT h = i < static_cast<long long>(m_ControlPoints.Size()) ? m_ControlPoints[static_cast<size_t>(i)]
                                                                             : H3POINT{0, 0, 0, 0};
        ar << h.x << h.y << h.z << h.w;
    }
    ar << static_cast<unsigned char>(0);
}

// Works on copies that start with the present values, so a tag absent from the record keeps what
// the surface has. The final check then judges the combination.
void NurbSurface::Read(fw::CArchive& ar)
{
    if (!ar.IsLoading()) ar.Fail(fw::ArchiveException::writeOnly);
    auto fail = [&ar] { ar.Fail(fw::ArchiveException::genericException); };
    int32_t p = m_nDegreeU, q = m_nDegreeV, nU = m_nNumU, nV = m_nNumV;
    KnotVector knotsU = m_KnotsU;
    KnotVector knotsV = m_KnotsV;
    PointVector points = m_ControlPoints;
    for (;;) {
        unsigned char tag = 0;
        ar >> tag;
        if (tag == 0) break;
        if (tag == 1) {
            ar >> p >> q;
            if (p < 0 || p > kMaxNurbDegree || q < 0 || q > kMaxNurbDegree) fail();
        } else if (tag == 2) {
            ar >> nU >> nV;
            // A direction that has points needs at least degree + 1 of them; a count of zero is
            // accepted as an empty surface.
            if (nU < 0 || nV < 0 || (nU > 0 && nU < p + 1) || (nV > 0 && nV < q + 1)) fail();
            const uint64_t ku = static_cast<uint64_t>(nU) + p + 1;
            const uint64_t kv = static_cast<uint64_t>(nV) + q + 1;
            const uint64_t count = static_cast<uint64_t>(nU) * static_cast<uint64_t>(nV);
            const uint64_t left = ar.BytesRemaining() / 8;
            // Compares the sizes with the archive's remaining 8-byte values before anything is
            // allocated. A 4 x 4 bicubic grid needs 8 + 8 knots and 16 * 4 coordinates, 80 values
            // or 640 bytes. Testing ku + kv first keeps the subtraction from wrapping, and
            // dividing by 4 avoids multiplying count.
            if (ku > INT32_MAX || kv > INT32_MAX || ku + kv > left || count > (left - ku - kv) / 4)
                ar.Fail(fw::ArchiveException::endOfFile);
            KnotVector u(static_cast<int>(ku));
            KnotVector v(static_cast<int>(kv));
            ReadKnots(ar, u);
            ReadKnots(ar, v);
            PointVector pts;
            pts.Resize(static_cast<size_t>(count));
            for (H3POINT& h : pts) ar >> h.x >> h.y >> h.z >> h.w;
            knotsU.Swap(u);
            knotsV.Swap(v);
            points.Swap(pts);
        } else {
            fail();
        }
    }
    // Degrees given after the points must still fit them.
    if (knotsU.Size() != static_cast<size_t>(nU) + p + 1 || knotsV.Size() != static_cast<size_t>(nV) + q + 1 ||
        points.Size() != static_cast<size_t>(nU) * static_cast<size_t>(nV))
        fail();
    // Members change only from here on, after the record has been read to its end and checked.
    m_nDegreeU = p;
    m_nDegreeV = q;
    m_nNumU = nU;
    m_nNumV = nV;
    m_KnotsU.Swap(knotsU);
    m_KnotsV.Swap(knotsV);
    m_ControlPoints.Swap(points);
}

} // namespace Zeichna
