/*
 * Builds vertex-element lists that close with an end element, and gives them a hash and a byte
 * comparison. SetFVF drops the stored hash, so ComputeHash must run again before GetHash is of
 * use.
 */
#include "program/scene/VertexDeclaration.h"

#include "platform/d3d/D3DX9Tex.h"
#include "program/scene/DxError.h"

#include <cstring>

namespace dx {

VertexDeclaration::VertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : m_elements(std::move(elements))
{
    if (m_elements.empty() || m_elements.back().Stream != 0xFF) m_elements.push_back(D3DDECL_END);
}

void VertexDeclaration::SetFVF(DWORD fvf)
{
    D3DVERTEXELEMENT9 buffer[MAX_FVF_DECL_SIZE];
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, buffer);
    if (hr != 0) DxError::_Raise(hr);
    // Stopping one short of the buffer's size keeps count + 1, which takes in the end element,
    // within bounds.
    int count = 0;
    while (count < MAX_FVF_DECL_SIZE - 1 && buffer[count].Stream != 0xFF) ++count;
    m_elements.assign(buffer, buffer + count + 1);
    m_hash = kNoHash;
}

int32_t VertexDeclaration::ComputeHash()
{
    uint32_t h = 0;
    for (const D3DVERTEXELEMENT9& e : m_elements) {
        if (e.Stream == 0xFF) break;
        // Method is left out, so unequal lists can share a hash and operator== must decide.
        const uint32_t v =
            (((((uint32_t(e.Stream) << 8) | e.Offset) << 8 | e.Type) << 4 | e.Usage) << 4) | e.UsageIndex;
        h = (h << 4) + v;
        const uint32_t g = h & 0xF0000000u;
        // Folding clears the top four bits, so the result is never negative and cannot equal
        // kNoHash.
        if (g) h = h ^ g ^ (g >> 24);
    }
    m_hash = static_cast<int32_t>(h);
    return m_hash;
}

bool VertexDeclaration::operator==(const VertexDeclaration& other) const
{
    return m_elements.size() == other.m_elements.size() &&
           (m_elements.empty() || std::memcmp(m_elements.data(), other.m_elements.data(),
                                              m_elements.size() * sizeof(D3DVERTEXELEMENT9)) == 0);
}

} // namespace dx
