#pragma once
// A vertex-element list with the hash and equality by which the render
// system caches the device's declaration objects.
#include "platform/d3d/D3D9.h"

#include <cstdint>
#include <vector>

namespace dx {

class VertexDeclaration {
public:
    static constexpr int32_t kNoHash = -1;

    VertexDeclaration() = default;
    explicit VertexDeclaration(DWORD fvf) { SetFVF(fvf); }
    // Ends with the end element, which is added when missing.
    explicit VertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements);

    // The elements of a vertex format code; a failure throws.
    void SetFVF(DWORD fvf);
    // Over every element but the end element; stored and returned.
    int32_t ComputeHash();
    int32_t GetHash() const { return m_hash; }
    const std::vector<D3DVERTEXELEMENT9>& GetElements() const { return m_elements; }

    // The same bytes, end element included; the hash is not compared.
    bool operator==(const VertexDeclaration& other) const;

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;
    int32_t m_hash = kNoHash;
};

} // namespace dx
