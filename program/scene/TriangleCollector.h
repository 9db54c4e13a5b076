#pragma once
// Whoever wants an object's triangles (picking, shadows, the ground
// search): first the vertices, then the indices that make triangles of them.
#include <cstdint>

namespace dx {

class TriangleCollector {
public:
    // Positions are the first three floats of each vertex.
    virtual void AddVertices(const void* vertices, uint32_t count, uint32_t stride) = 0;
    // primitiveType 4 is a triangle list.
    virtual void AddIndices(uint32_t primitiveType, const void* indices, uint32_t count, bool wideIndices) = 0;

protected:
    ~TriangleCollector() = default;
};

} // namespace dx
