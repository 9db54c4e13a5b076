/*
 * Declares an edit binding that holds up to a maximum number of coordinates and remembers whether
 * they are relative, polar or spherical. Parse fills the values and flags from the text, Format
 * writes them out, and GetPoint combines them with a base point. The flags only say how the stored
 * numbers are read, so setting one converts nothing.
 */
#pragma once
// One edit holding a point or vector of one to three numbers: Cartesian
// "x;y;z", polar "r<azimuth", spherical "r<azimuth<elevation" (angles in
// degrees), and "@..." relative to a base point.
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "tavlin/DDXEdit.h"

#include <vector>

namespace Tavlin {

template <class Base, class T>
class DDXVectorT : public Base {
public:
    DDXVectorT(int id, int minDimension, int maxDimension, DDXControl::Policy policy)
        : Base(id, policy), m_minDimension(minDimension), m_maxDimension(maxDimension)
    {}

    static const wchar_t SEPARATOR;

    void SetMinimumDimension(int n) { m_minDimension = n; }
    void SetMaximumDimension(int n) { m_maxDimension = n; }
    int GetMinimumDimension() const { return m_minDimension; }
    int GetMaximumDimension() const { return m_maxDimension; }
    // A relative or polar flag that is set lets the next Parse accept the matching mark even when
    // the edit's style does not; Parse then sets the flag anew from the text.
    void SetRelative(bool on) { m_relative = on; }
    void SetPolar(bool on) { m_polar = on; }
    void SetSpherical(bool on) { m_spherical = on; }
    bool IsRelative() const { return m_relative; }
    bool IsPolar() const { return m_polar; }
    bool IsSpherical() const { return m_spherical; }

    void SetPoint(int count, const T* values);
    void SetPoint(const Tensa::Vector2<T>& v);
    void SetPoint(const Tensa::Vector3<T>& v);
    void GetPoint(Tensa::Vector2<T>& out, const Tensa::Vector2<T>& base) const;
    void GetPoint(Tensa::Vector3<T>& out, const Tensa::Vector3<T>& base, T defaultZ = 0) const;
    const std::vector<T>& GetValues() const { return m_values; }

    std::wstring Format() override;
    void Parse(std::wstring& text) override;
    void Validate(ui::DataExchange* pDX) override;
    void ControlNotify(ControlEvent& event) override;

private:
    // The spherical flag marks the third value as an angle only together with the polar flag.
    bool IsAngle(size_t i) const { return m_polar && (i == 1 || (i == 2 && m_spherical)); }

    // Lengths are already divided by the factor, and angles are in radians.
    std::vector<T> m_values;
    bool m_relative = false;
    bool m_polar = false;
    bool m_spherical = false;
    int m_minDimension;
    int m_maxDimension;
};

class DDXDoubleVector : public DDXVectorT<DDXDouble, double> {
public:
    using DDXVectorT::DDXVectorT;
};

class DDXFloatVector : public DDXVectorT<DDXFloat, float> {
public:
    using DDXVectorT::DDXVectorT;
};

// Keeps users of this header from instantiating the members, whose definitions they cannot see.
extern template class DDXVectorT<DDXDouble, double>;
extern template class DDXVectorT<DDXFloat, float>;

} // namespace Tavlin
