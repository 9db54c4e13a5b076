#pragma once
// What the library draws through; the program gives it one on its own drawing context.
#include "platform/elastra/FEObjects.h"

#include <cstdint>
#include <string>

namespace run {

class FEDrawTarget {
public:
    virtual ~FEDrawTarget() = default;
    virtual void Line(const Vec3& a, const Vec3& b, uint32_t rgb) = 0;
    // One colour per vertex.
    virtual void Polygon(const Vec3* points, const uint32_t* rgb, int count) = 0;
    // One 0..1 coordinate into the false-colour texture per vertex.
    virtual void FalseColorPolygon(const Vec3* points, const float* coords, int count, const void* texture) = 0;
    virtual void Marker(const Vec3& p, uint32_t rgb) = 0;
    virtual void Text(const Vec3& p, const std::string& text, uint32_t rgb) = 0;
};

} // namespace run
