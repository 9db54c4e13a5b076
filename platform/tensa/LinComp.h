#pragma once
// Linear components: a line, ray or segment is an origin, a unit direction and
// an interval of the line parameter (unbounded ends at the largest finite value).
#include "platform/tensa/Vector2.h"

#include <limits>

namespace Tensa {

template <class T>
class LinComp {
public:
    void SetInterval(T min, T max)
    {
        m_min = min;
        m_max = max;
    }
    T GetMin() const { return m_min; }
    T GetMax() const { return m_max; }
    bool Contains(T t) const { return m_min <= t && t <= m_max; }

protected:
    T m_min = -std::numeric_limits<T>::max();
    T m_max = std::numeric_limits<T>::max();
};

template <class T>
class LinComp2 : public LinComp<T> {
public:
    Vector2<T> origin;
    Vector2<T> direction{1, 0};

    LinComp2() = default;
    LinComp2(const Vector2<T>& o, const Vector2<T>& d) : origin(o), direction(d) {}
    LinComp2(const Vector2<T>& o, const Vector2<T>& d, T min, T max) : origin(o), direction(d)
    {
        this->SetInterval(min, max);
    }

    Vector2<T> GetPoint(T t) const { return origin + direction * t; }
};

} // namespace Tensa
