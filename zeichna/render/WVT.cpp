/*
 * Maps between world and device coordinates with one scale and one offset per axis. Setup and
 * SetMapping derive the four numbers together, SetupX and SetupY set a single axis, and the
 * conversion methods then only read them. Forward results are rounded to whole device units; the
 * way back divides by the scales, which must therefore not be zero.
 */
#include "zeichna/render/WVT.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

int32_t RoundToDevice(float v)
{
    // The negated test also catches NaN, which fails the comparison and becomes INT32_MIN; the
    // cast below would be undefined for it. 2.5 gives 3 and -2.5 gives -2.
    const float r = std::floor(v + 0.5f);
    if (!(r >= -2147483648.0f)) return INT32_MIN;
    if (r >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(r);
}

void WVT::Setup(float devWidth, float devHeight, float devX, float devY, float worldWidth, float worldHeight,
                float worldX, float worldY, ScaleMode mode)
{
    if (std::fabs(worldWidth) < 1e-6f || std::fabs(worldHeight) < 1e-6f || std::fabs(devWidth) < 1.0f ||
        std::fabs(devHeight) < 1.0f) {
        *this = WVT();
        return;
    }
    sx = devWidth / worldWidth;
    sy = devHeight / worldHeight;
    // Magnitudes are compared without sign, so a flipped axis stays flipped: scales 2 and -3
    // become 2 and -2 in mode 1, 3 and -3 in mode 2.
    if (mode != 0) {
        const float ax = std::fabs(sx);
        const float ay = std::fabs(sy);
        const float m = mode == 1 ? std::min(ax, ay) : std::max(ax, ay);
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    ox = devX - worldX * sx;
    oy = devY - worldY * sy;
}

void WVT::SetMapping(const fRect& world, const RECT& window, ScaleMode mode)
{
    float wx = world.left;
    float wy = world.top;
    float dx = static_cast<float>(window.left);
    float dy = static_cast<float>(window.top);
    if (mode != 0) {
        wx = (world.left + world.right) * 0.5f;
        wy = (world.top + world.bottom) * 0.5f;
        dx = static_cast<float>(window.left + window.right) * 0.5f;
        dy = static_cast<float>(window.top + window.bottom) * 0.5f;
    }
    // The window height goes in as top minus bottom, normally negative, which flips y. In mode 0,
    // world 50 down to 0 on window rows 0 to 100 gives sy = -2 and oy = 100, so world 0 lands on
    // row 100.
    Setup(static_cast<float>(window.right - window.left), static_cast<float>(window.top - window.bottom), dx, dy,
          world.right - world.left, world.top - world.bottom, wx, wy, mode);
}

void WVT::SetupX(float devWidth, float devX, float worldWidth, float worldX)
{
    sx = std::max(devWidth, 1.0f) / worldWidth;
    ox = devX - sx * worldX;
}

void WVT::SetupY(float devHeight, float devY, float worldHeight, float worldY)
{
    sy = std::max(devHeight, 1.0f) / worldHeight;
    oy = devY - sy * worldY;
}

void WVT::LogToDev(const Tensa::Vector2f& p, POINT& out) const
{
    out.x = RoundToDevice(p.x * sx + ox);
    out.y = RoundToDevice(p.y * sy + oy);
}

void WVT::LogToDev(const Tensa::Vector2d& p, POINT& out) const
{
    LogToDev(Tensa::Vector2f(p), out);
}

void WVT::DevToLog(const POINT& p, Tensa::Vector2f& out) const
{
    out.x = (static_cast<float>(p.x) - ox) / sx;
    out.y = (static_cast<float>(p.y) - oy) / sy;
}

void WVT::DevToLog(const POINT& p, Tensa::Vector2d& out) const
{
    Tensa::Vector2f f;
    DevToLog(p, f);
    out = Tensa::Vector2d(f);
}

void WVT::LogToDev(POINT* out, const Tensa::Vector2f* points, int count) const
{
    for (int i = 0; i < count; ++i) LogToDev(points[i], out[i]);
}

void WVT::DevToLog(Tensa::Vector2f* out, const POINT* points, int count) const
{
    // Reciprocals are taken once for the batch, so results may differ in the last bit from the
    // single-point version.
    const float rx = 1.0f / sx;
    const float ry = 1.0f / sy;
    for (int i = 0; i < count; ++i) {
        out[i].x = (static_cast<float>(points[i].x) - ox) * rx;
        out[i].y = (static_cast<float>(points[i].y) - oy) * ry;
    }
}

} // namespace Zeichna
