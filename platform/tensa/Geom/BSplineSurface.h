#pragma once
// A non-rational B-spline surface from a grid of poles (rows along u,
// columns along v, 1-based), the distinct knots and multiplicities of both
// directions and both degrees. With end multiplicities degree + 1 it is the
// clamped surface through its corner poles. Held by counted references and
// stored in archives as an object.
#include "platform/fw/Object.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/gp/Vec.h"
#include "platform/tensa/math/Array1.h"
#include "platform/tensa/math/Array2.h"
#include "platform/util/RefBase.h"

#include <vector>

namespace Geom {

class BSplineSurface : public fw::CObject, public util::RefBase {
    FW_DECLARE_SERIAL(BSplineSurface)
public:
    // Throws std::invalid_argument when the knots of a direction do not fit
    // its pole count and degree, and for periodic directions, which the
    // library does not build.
    BSplineSurface(const math::Array2<gp::Pnt>& poles, const math::Array1<double>& uKnots,
                   const math::Array1<double>& vKnots, const math::Array1<int>& uMults, const math::Array1<int>& vMults,
                   int uDegree, int vDegree, bool uPeriodic = false, bool vPeriodic = false);
    BSplineSurface(const BSplineSurface&) = default;

    int UDegree() const { return m_uDegree; }
    int VDegree() const { return m_vDegree; }
    int NbUPoles() const { return m_nbU; }
    int NbVPoles() const { return m_nbV; }
    gp::Pnt Pole(int uIndex, int vIndex) const;
    void Poles(math::Array2<gp::Pnt>& out) const;
    int NbUKnots() const { return static_cast<int>(m_uKnots.size()); }
    int NbVKnots() const { return static_cast<int>(m_vKnots.size()); }
    double UKnot(int i) const;
    double VKnot(int i) const;
    int UMultiplicity(int i) const;
    int VMultiplicity(int i) const;
    void UKnots(math::Array1<double>& out) const;
    void VKnots(math::Array1<double>& out) const;
    void UMultiplicities(math::Array1<int>& out) const;
    void VMultiplicities(math::Array1<int>& out) const;
    // The knots repeated by their multiplicities, from 1.
    math::Array1<double> UKnotSequence() const;
    math::Array1<double> VKnotSequence() const;
    bool IsURational() const { return false; }
    bool IsVRational() const { return false; }

    void Bounds(double& u1, double& u2, double& v1, double& v2) const;
    void D0(double u, double v, gp::Pnt& p) const;
    // The point with its first partial derivatives along u and along v.
    void D1(double u, double v, gp::Pnt& p, gp::Vec& d1u, gp::Vec& d1v) const;
    gp::Pnt Value(double u, double v) const;

    // Moves every pole by the transform.
    void Transform(const Tensa::AffineTransformation3d& t);

    // Poles of span (i, j) of the flat knots: the pole rows i - uDegree .. i.
    const std::vector<gp::XYZ>& PoleData() const { return m_poles; }
    const std::vector<double>& UFlatKnots() const { return m_uFlat; }
    const std::vector<double>& VFlatKnots() const { return m_vFlat; }

    void Serialize(fw::CArchive& ar) override;
    void ArchiveAddRef() override { AddRef(); }
    void ArchiveRelease() override { Release(); }

private:
    // An empty surface for the archive to fill.
    BSplineSurface() = default;
    void Eval(double u, double v, int nDer, gp::XYZ& p, gp::XYZ& du, gp::XYZ& dv) const;

    int m_uDegree = 0;
    int m_vDegree = 0;
    int m_nbU = 0;
    int m_nbV = 0;
    std::vector<gp::XYZ> m_poles; // row by row: (i, j) at (i - 1)·NbVPoles + j - 1
    std::vector<double> m_uKnots;
    std::vector<double> m_vKnots;
    std::vector<int> m_uMults;
    std::vector<int> m_vMults;
    std::vector<double> m_uFlat;
    std::vector<double> m_vFlat;
};

} // namespace Geom
