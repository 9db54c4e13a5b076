#pragma once
// Tensa vectors in archives: 2 or 3 little-endian floats or doubles, x first.
#include "platform/fw/Archive.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

namespace fw {

template <class T>
CArchive& operator<<(CArchive& ar, const Tensa::Vector2<T>& v)
{
    return ar << v.x << v.y;
}

template <class T>
CArchive& operator>>(CArchive& ar, Tensa::Vector2<T>& v)
{
    return ar >> v.x >> v.y;
}

template <class T>
CArchive& operator<<(CArchive& ar, const Tensa::Vector3<T>& v)
{
    return ar << v.x << v.y << v.z;
}

template <class T>
CArchive& operator>>(CArchive& ar, Tensa::Vector3<T>& v)
{
    return ar >> v.x >> v.y >> v.z;
}

} // namespace fw
