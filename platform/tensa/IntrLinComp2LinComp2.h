#pragma once
// Intersection of two linear components in the plane.
#include "platform/tensa/LinComp.h"

namespace Tensa {

template <class T>
class IntrLinComp2LinComp2 {
public:
    enum class Kind { Empty, Point, Parallel, Collinear };

    IntrLinComp2LinComp2(const LinComp2<T>& a, const LinComp2<T>& b) : m_a(a), m_b(b) {}

    // True when the two meet in exactly one point inside both intervals.
    // Parallel and collinear components give no point.
    bool Find();

    Kind GetKind() const { return m_kind; }
    int GetQuantity() const { return m_kind == Kind::Point ? 1 : 0; }
    const Vector2<T>& GetPoint() const { return m_point; }
    // The line parameters of the point on the first and the second component.
    T GetParameter0() const { return m_t0; }
    T GetParameter1() const { return m_t1; }

private:
    LinComp2<T> m_a;
    LinComp2<T> m_b;
    Kind m_kind = Kind::Empty;
    Vector2<T> m_point;
    T m_t0 = 0;
    T m_t1 = 0;
};

extern template class IntrLinComp2LinComp2<float>;
extern template class IntrLinComp2LinComp2<double>;

} // namespace Tensa
