#pragma once
// The world-to-view transform of a 2D view: per axis, device = world x scale
// + offset, in 32-bit floats.
#include "platform/gdi/GdiTypes.h"
#include "platform/tensa/Vector2.h"
#include "zeichna/render/fRect.h"

#include <cstdint>

namespace Zeichna {

// Floor of v + 0.5 as a device coordinate, held to the 32-bit range.
int32_t RoundToDevice(float v);
// Every point a context draws passes here: inline, and the floor taken by
// truncating (one down for negative fractions) rather than by a library call.
inline int32_t RoundToDevice(double v)
{
    const double t = v + 0.5;
    if (t >= -2147483648.0 && t < 2147483648.0) {
        const auto i = static_cast<int64_t>(t);
        return static_cast<int32_t>(i - (static_cast<double>(i) > t ? 1 : 0));
    }
    // Far-off points (and NaN) must not make the conversion undefined.
    return t >= 2147483648.0 ? INT32_MAX : INT32_MIN;
}

class WVT {
public:
    // 0 keeps the two scales apart, 1 gives both the smaller magnitude (the
    // whole world fits), 2 the larger; each axis keeps its sign.
    using ScaleMode = int32_t;

    float sx = 1;
    float ox = 0;
    float sy = 1;
    float oy = 0;

    WVT() = default;
    WVT(float devWidth, float devHeight, float devX, float devY, float worldWidth, float worldHeight, float worldX,
        float worldY, ScaleMode mode)
    {
        Setup(devWidth, devHeight, devX, devY, worldWidth, worldHeight, worldX, worldY, mode);
    }
    WVT(const fRect& world, const RECT& window, ScaleMode mode) { SetMapping(world, window, mode); }

    // Identity when a world extent is below 1e-6 or a device extent below 1.
    void Setup(float devWidth, float devHeight, float devX, float devY, float worldWidth, float worldHeight,
               float worldX, float worldY, ScaleMode mode);
    // Mode 0 pins the world's left/top to the window's; other modes the centres.
    void SetMapping(const fRect& world, const RECT& window, ScaleMode mode);
    void SetupX(float devWidth, float devX, float worldWidth, float worldX);
    void SetupY(float devHeight, float devY, float worldHeight, float worldY);

    float LogToDevX(float v) const { return v * sx + ox; }
    float LogToDevY(float v) const { return v * sy + oy; }
    float DevToLogX(float v) const { return (v - ox) / sx; }
    float DevToLogY(float v) const { return (v - oy) / sy; }
    float LogToDevDX(float d) const { return d * sx; }
    float LogToDevDY(float d) const { return d * sy; }
    float DevToLogDX(float d) const { return d / sx; }
    float DevToLogDY(float d) const { return d / sy; }

    void LogToDev(const Tensa::Vector2f& p, POINT& out) const;
    void LogToDev(const Tensa::Vector2d& p, POINT& out) const;
    void DevToLog(const POINT& p, Tensa::Vector2f& out) const;
    void DevToLog(const POINT& p, Tensa::Vector2d& out) const;
    void LogToDev(POINT* out, const Tensa::Vector2f* points, int count) const;
    void DevToLog(Tensa::Vector2f* out, const POINT* points, int count) const;

    bool operator==(const WVT&) const = default;
};

} // namespace Zeichna
