/*
 * Keeps a tensor-product B-spline surface as one row-by-row pole vector plus knots for each
 * direction, and evaluates, moves and archives it. Both ways of filling it, the public constructor
 * and loading in Serialize, check the knots with KnotError and then derive the flat knots. Eval
 * does the work behind D0, D1 and Value, and reads only the flat knots, degrees and poles. The
 * flat knots must therefore be rebuilt whenever knots or multiplicities change.
 */
#include "platform/tensa/Geom/BSplineSurface.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/Geom/Curve.h"
#include "platform/tensa/GeomCore/BSplineBasis.h"

#include <stdexcept>

namespace Geom {

namespace BB = Tensa::BSplineBasis;

FW_IMPLEMENT_SERIAL(BSplineSurface, fw::CObject, 1)

BSplineSurface::BSplineSurface(const math::Array2<gp::Pnt>& poles, const math::Array1<double>& uKnots,
                               const math::Array1<double>& vKnots, const math::Array1<int>& uMults,
                               const math::Array1<int>& vMults, int uDegree, int vDegree, bool uPeriodic,
                               bool vPeriodic)
{
    if (uPeriodic || vPeriodic) throw std::invalid_argument("periodic B-spline surfaces are not supported");
    const int nbU = poles.NbRows();
    const int nbV = poles.NbColumns();
    // An empty string means the knots, multiplicities, degree and pole count agree; Bounds and
    // Eval index by these numbers without checking them again.
    std::string error = BB::KnotError(uKnots.Data(), uMults.Data(), uDegree, nbU);
    if (!error.empty()) throw std::invalid_argument("B-spline surface, u: " + error);
    error = BB::KnotError(vKnots.Data(), vMults.Data(), vDegree, nbV);
    if (!error.empty()) throw std::invalid_argument("B-spline surface, v: " + error);
    m_uDegree = uDegree;
    m_vDegree = vDegree;
    m_nbU = nbU;
    m_nbV = nbV;
    m_poles.reserve(size_t(nbU) * size_t(nbV));
    // The caller's grid may start at any index. The v index runs fastest, which is the layout
    // Pole, Eval and Serialize rely on.
    for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i)
        for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j) m_poles.push_back(poles(i, j).XYZ());
    m_uKnots = uKnots.Data();
    m_vKnots = vKnots.Data();
    m_uMults = uMults.Data();
    m_vMults = vMults.Data();
    // Each knot is repeated by its multiplicity: knots 0, 1 with multiplicities 3, 3 become 0, 0,
    // 0, 1, 1, 1.
    m_uFlat = BB::FlatKnots(m_uKnots, m_uMults);
    m_vFlat = BB::FlatKnots(m_vKnots, m_vMults);
}

gp::Pnt BSplineSurface::Pole(int uIndex, int vIndex) const
{
    if (uIndex < 1 || uIndex > m_nbU || vIndex < 1 || vIndex > m_nbV)
        throw std::out_of_range("Geom::BSplineSurface::Pole");
    // With 4 poles along v, Pole(2, 3) reads element 1·4 + 2 = 6.
    return gp::Pnt(m_poles[size_t(uIndex - 1) * size_t(m_nbV) + size_t(vIndex - 1)]);
}

void BSplineSurface::Poles(math::Array2<gp::Pnt>& out) const
{
    // The caller's array is replaced, so its former size and bounds don't matter.
    out = math::Array2<gp::Pnt>(1, m_nbU, 1, m_nbV);
    for (int i = 1; i <= m_nbU; ++i)
        for (int j = 1; j <= m_nbV; ++j) out(i, j) = Pole(i, j);
}

namespace {

template <class T>
const T& At(const std::vector<T>& v, int i, const char* what)
{
    // Testing i < 1 first keeps a negative index from turning into a huge unsigned one in the
    // second test.
    if (i < 1 || size_t(i) > v.size()) throw std::out_of_range(what);
    return v[size_t(i - 1)];
}

template <class T>
void Fill(const std::vector<T>& v, math::Array1<T>& out)
{
    // Whatever bounds the array had, it comes back indexed from 1.
    out.Resize(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i) out(int(i) + 1) = v[i];
}

} // namespace

double BSplineSurface::UKnot(int i) const
{
    return At(m_uKnots, i, "Geom::BSplineSurface::UKnot");
}
double BSplineSurface::VKnot(int i) const
{
    return At(m_vKnots, i, "Geom::BSplineSurface::VKnot");
}
int BSplineSurface::UMultiplicity(int i) const
{
    return At(m_uMults, i, "Geom::BSplineSurface::UMultiplicity");
}
int BSplineSurface::VMultiplicity(int i) const
{
    return At(m_vMults, i, "Geom::BSplineSurface::VMultiplicity");
}
void BSplineSurface::UKnots(math::Array1<double>& out) const
{
    Fill(m_uKnots, out);
}
void BSplineSurface::VKnots(math::Array1<double>& out) const
{
    Fill(m_vKnots, out);
}
void BSplineSurface::UMultiplicities(math::Array1<int>& out) const
{
    Fill(m_uMults, out);
}
void BSplineSurface::VMultiplicities(math::Array1<int>& out) const
{
    Fill(m_vMults, out);
}

math::Array1<double> BSplineSurface::UKnotSequence() const
{
    math::Array1<double> out;
    Fill(m_uFlat, out);
    return out;
}

math::Array1<double> BSplineSurface::VKnotSequence() const
{
    math::Array1<double> out;
    Fill(m_vFlat, out);
    return out;
}

void BSplineSurface::Bounds(double& u1, double& u2, double& v1, double& v2) const
{
    // A surface made for the archive and not yet filled has no flat knots, so the reads below
    // would run past empty vectors.
    if (m_poles.empty()) throw std::logic_error("Geom::BSplineSurface without poles");
    // The range starts at the flat knot numbered by the degree and ends at the one numbered by the
    // pole count. Degree 2 with 3 poles and flat knots 0, 0, 0, 1, 1, 1 gives elements 2 and 3, so
    // 0 to 1.
    u1 = m_uFlat[size_t(m_uDegree)];
    u2 = m_uFlat[size_t(m_nbU)];
    v1 = m_vFlat[size_t(m_vDegree)];
    v2 = m_vFlat[size_t(m_nbV)];
}

void BSplineSurface::Eval(double u, double v, int nDer, gp::XYZ& p, gp::XYZ& du, gp::XYZ& dv) const
{
    if (m_poles.empty()) throw std::logic_error("Geom::BSplineSurface without poles");
    // Only the poles from su - degree to su, and likewise along v, influence the point, so the
    // sums below stay small however large the grid is.
    const int su = BB::FindSpan(m_uFlat, m_uDegree, m_nbU, u);
    const int sv = BB::FindSpan(m_vFlat, m_vDegree, m_nbV, v);
    BB::BasisTable nu;
    BB::BasisTable nv;
    // Row 0 of each table holds the basis values and row 1 their first derivatives; row 1 is read
    // only when nDer is above 0.
    BB::BasisDerivs(m_uFlat, su, m_uDegree, u, nDer, nu);
    BB::BasisDerivs(m_vFlat, sv, m_vDegree, v, nDer, nv);
    // With nDer 0 the two derivatives stay at this zero, and D0 discards them.
    p = du = dv = gp::XYZ();
    for (int k = 0; k <= m_uDegree; ++k) {
        // Start of the pole row in the vector: span 3, degree 2, k = 0 and 4 poles along v give (3
        // - 2 + 0)·4 = 4, the second row.
        const size_t row = size_t(su - m_uDegree + k) * size_t(m_nbV);
        gp::XYZ s0;
        gp::XYZ s1;
        // Each pole row is first summed along v, into a point s0 and a v derivative s1; the outer
        // loop then weights these sums along u. The u derivative thus pairs s0 with the derivative
        // weights of u, and the v derivative pairs s1 with the plain ones.
        for (int l = 0; l <= m_vDegree; ++l) {
            const gp::XYZ& pole = m_poles[row + size_t(sv - m_vDegree + l)];
            s0 = s0 + pole * nv[0][l];
            if (nDer > 0) s1 = s1 + pole * nv[1][l];
        }
        p = p + s0 * nu[0][k];
        if (nDer > 0) {
            du = du + s0 * nu[1][k];
            dv = dv + s1 * nu[0][k];
        }
    }
}

void BSplineSurface::D0(double u, double v, gp::Pnt& p) const
{
    gp::XYZ s, du, dv;
    Eval(u, v, 0, s, du, dv);
    p = gp::Pnt(s);
}

void BSplineSurface::D1(double u, double v, gp::Pnt& p, gp::Vec& d1u, gp::Vec& d1v) const
{
    gp::XYZ s, du, dv;
    Eval(u, v, 1, s, du, dv);
    p = gp::Pnt(s);
    d1u = gp::Vec(du);
    d1v = gp::Vec(dv);
}

gp::Pnt BSplineSurface::Value(double u, double v) const
{
    gp::Pnt p;
    D0(u, v, p);
    return p;
}

void BSplineSurface::Transform(const Tensa::AffineTransformation3d& t)
{
    // Moving the poles moves the whole surface, because the basis values sum to one; knots and
    // parameters stay valid.
    for (gp::XYZ& p : m_poles) p = ToXYZ(t.Transform(ToVector(p)));
}

// Stored form: u degree, v degree, u pole count, v pole count (int32); for u
// and then v the knot count (int32), the knots (double) and their
// multiplicities (int32); the poles row by row as three doubles each.
void BSplineSurface::Serialize(fw::CArchive& ar)
{
    if (ar.IsStoring()) {
        // The flat knots are left out, since loading derives them again.
        ar << int32_t(m_uDegree) << int32_t(m_vDegree) << int32_t(m_nbU) << int32_t(m_nbV);
        auto storeKnots = [&ar](const std::vector<double>& knots, const std::vector<int>& mults) {
            ar << int32_t(knots.size());
            for (double k : knots) ar << k;
            for (int m : mults) ar << int32_t(m);
        };
        storeKnots(m_uKnots, m_uMults);
        storeKnots(m_vKnots, m_vMults);
        for (const gp::XYZ& p : m_poles) ar << p.X() << p.Y() << p.Z();
        return;
    }

    // Everything is read into locals and checked before the surface takes it,
    // so a bad record leaves the surface as it was.
    int32_t uDegree = 0, vDegree = 0, nbU = 0, nbV = 0;
    ar >> uDegree >> vDegree >> nbU >> nbV;
    // The degree limit comes before any use of the degrees, and fewer than two poles in a
    // direction is refused.
    if (uDegree < 1 || uDegree > BB::kMaxDegree || vDegree < 1 || vDegree > BB::kMaxDegree || nbU < 2 || nbV < 2)
        ar.Fail(fw::ArchiveException::genericException);
    auto loadKnots = [&ar](std::vector<double>& knots, std::vector<int>& mults) {
        int32_t count = 0;
        ar >> count;
        if (count < 2) ar.Fail(fw::ArchiveException::genericException);
        // A knot takes 8 bytes and its multiplicity 4, so 5 knots need 60 bytes. Comparing with
        // what is left before the resize keeps a damaged count from asking for a huge allocation.
        if (uint64_t(count) * 12u > ar.BytesRemaining()) ar.Fail(fw::ArchiveException::endOfFile);
        knots.resize(size_t(count));
        mults.resize(size_t(count));
        for (double& k : knots) ar >> k;
        for (int& m : mults) {
            int32_t v = 0;
            ar >> v;
            m = v;
        }
    };
    std::vector<double> uKnots, vKnots;
    std::vector<int> uMults, vMults;
    loadKnots(uKnots, uMults);
    loadKnots(vKnots, vMults);
    if (!BB::KnotError(uKnots, uMults, uDegree, nbU).empty() || !BB::KnotError(vKnots, vMults, vDegree, nbV).empty())
        ar.Fail(fw::ArchiveException::genericException);
    // Widened before multiplying, as the product of two 32-bit counts may not fit 32 bits. A pole
    // takes 24 bytes, so a 3 by 4 grid needs 288.
    const uint64_t count = uint64_t(nbU) * uint64_t(nbV);
    if (count * 24u > ar.BytesRemaining()) ar.Fail(fw::ArchiveException::endOfFile);
    std::vector<gp::XYZ> poles(count);
    for (gp::XYZ& p : poles) {
        double x = 0, y = 0, z = 0;
        ar >> x >> y >> z;
        p.SetCoord(x, y, z);
    }
    m_uDegree = uDegree;
    m_vDegree = vDegree;
    m_nbU = nbU;
    m_nbV = nbV;
    m_poles = std::move(poles);
    m_uKnots = std::move(uKnots);
    m_vKnots = std::move(vKnots);
    m_uMults = std::move(uMults);
    m_vMults = std::move(vMults);
    // Built from the members, because the local knot vectors have been moved from by now.
    m_uFlat = BB::FlatKnots(m_uKnots, m_uMults);
    m_vFlat = BB::FlatKnots(m_vKnots, m_vMults);
}

} // namespace Geom
