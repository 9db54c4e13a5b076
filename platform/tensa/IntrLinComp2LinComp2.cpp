/*
 * Solves a.origin + t0·a.direction = b.origin + t1·b.direction by cross products, then accepts the
 * solution if both parameters lie within their closed intervals.
 */
#include "platform/tensa/IntrLinComp2LinComp2.h"

#include <cmath>

namespace Tensa {

template <class T>
bool IntrLinComp2LinComp2<T>::Find()
{
    m_kind = Kind::Empty;
    const Vector2<T> diff = m_b.origin - m_a.origin;
    const T det = m_a.direction.Cross(m_b.direction);
    if (det == 0 || !std::isfinite(det)) {
        m_kind = diff.Cross(m_a.direction) == 0 ? Kind::Collinear : Kind::Parallel;
        return false;
    }
    const T t0 = diff.Cross(m_b.direction) / det;
    const T t1 = diff.Cross(m_a.direction) / det;
    // Kind stays Empty here, while the point and parameters keep the values of an earlier success.
    if (!m_a.Contains(t0) || !m_b.Contains(t1)) return false;
    m_t0 = t0;
    m_t1 = t1;
    m_point = m_a.GetPoint(t0);
    m_kind = Kind::Point;
    return true;
}

template class IntrLinComp2LinComp2<float>;
template class IntrLinComp2LinComp2<double>;

} // namespace Tensa
