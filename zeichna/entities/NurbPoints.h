#pragma once
// The point records through which control points go into and results come out
// of the rational B-spline code. Curves and surfaces store H3POINT: the
// coordinates already multiplied by the weight, the weight last.
#include <type_traits>

namespace Zeichna {

struct E2POINT {
    double x, y;
};
struct E3POINT {
    double x, y, z;
};
// Euclidean coordinates and a separate weight.
struct R2POINT {
    double x, y, w;
};
struct R3POINT {
    double x, y, z, w;
};
// Homogeneous: coordinates times the weight.
struct H2POINT {
    double x, y, w;
};
struct H3POINT {
    double x, y, z, w;
};

static_assert(sizeof(H3POINT) == 32 && std::is_trivially_copyable_v<H3POINT>);

inline H3POINT ToH3(const E2POINT& p)
{
    return {p.x, p.y, 0.0, 1.0};
}
inline H3POINT ToH3(const E3POINT& p)
{
    return {p.x, p.y, p.z, 1.0};
}
inline H3POINT ToH3(const R2POINT& p)
{
    return {p.x * p.w, p.y * p.w, 0.0, p.w};
}
inline H3POINT ToH3(const R3POINT& p)
{
    return {p.x * p.w, p.y * p.w, p.z * p.w, p.w};
}
inline H3POINT ToH3(const H2POINT& p)
{
    return {p.x, p.y, 0.0, p.w};
}
inline H3POINT ToH3(const H3POINT& p)
{
    return p;
}

// A weight of exactly 1 marks a non-rational point: its coordinates are
// copied untouched, so they come back bit for bit.
inline void FromH3(const H3POINT& h, E2POINT& p)
{
    if (h.w == 1.0) {
        p = {h.x, h.y};
        return;
    }
    const double r = 1.0 / h.w;
    p = {h.x * r, h.y * r};
}
inline void FromH3(const H3POINT& h, E3POINT& p)
{
    if (h.w == 1.0) {
        p = {h.x, h.y, h.z};
        return;
    }
    const double r = 1.0 / h.w;
    p = {h.x * r, h.y * r, h.z * r};
}
inline void FromH3(const H3POINT& h, R2POINT& p)
{
    if (h.w == 1.0) {
        p = {h.x, h.y, 1.0};
        return;
    }
    const double r = 1.0 / h.w;
    p = {h.x * r, h.y * r, h.w};
}
inline void FromH3(const H3POINT& h, R3POINT& p)
{
    if (h.w == 1.0) {
        p = {h.x, h.y, h.z, 1.0};
        return;
    }
    const double r = 1.0 / h.w;
    p = {h.x * r, h.y * r, h.z * r, h.w};
}

} // namespace Zeichna
