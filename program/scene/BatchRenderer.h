#pragma once
// Vertices gathered into one dynamic vertex buffer and drawn in as few calls
// as possible: locked a slice at a time without overwriting what the device
// may still read, and restarted from the front with a discarding lock.
#include "program/scene/HardwareBuffer.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/VertexDeclaration.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace dx {

template <class Vertex>
class BatchRenderer {
public:
    static_assert(std::is_trivially_copyable_v<Vertex>);

    BatchRenderer(uint32_t capacity, uint32_t lockSize, D3DPRIMITIVETYPE type, DWORD fvf)
        : m_nLockSize(lockSize), m_nCapacity(capacity), m_Declaration(fvf)
    {
        m_Operation.m_nPrimitiveType = type;
        m_Operation.m_nCullMode = 1;
        m_Operation.m_pVertexDeclaration = &m_Declaration;
        m_Operation.m_nLastStream = -1;
    }
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;
    virtual ~BatchRenderer()
    {
        if (m_pWrite && m_pBuffer) m_pBuffer->Unlock();
    }

    // Draws what lies between the start and the current vertex.
    virtual void Flush()
    {
        if (m_nCurrent <= m_nStart || !m_pBuffer) return;
        m_Operation.m_nStartVertex = int32_t(m_nStart);
        m_Operation.m_nVertexCount = m_nCurrent - m_nStart;
        m_Operation.m_pVertexBuffers[0] = m_pBuffer->GetDeviceObject();
        m_Operation.m_nStrides[0] = sizeof(Vertex);
        m_Operation.m_nLastStream = 0;
        g_pRenderSystem->Render(m_Operation, true);
        m_nStart = m_nCurrent;
    }

    void Add(const Vertex* vertices, uint32_t n)
    {
        if (m_nCurrent + n > m_nLockedEnd) Relock(n);
        std::memcpy(m_pWrite, vertices, n * sizeof(Vertex));
        m_pWrite += n * sizeof(Vertex);
        m_nCurrent += n;
    }

    // The next lock starts over at the front with a discarding lock.
    void Restart() { m_nCurrent = m_nLockedEnd = m_nCapacity; }

    // Unlocks and draws what is left.
    void Finish()
    {
        if (!m_pWrite) return;
        m_pBuffer->Unlock();
        m_pWrite = nullptr;
        Flush();
        m_nCurrent = m_nLockedEnd;
    }

    bool IsLocked() const { return m_pWrite != nullptr; }
    bool HasPending() const { return m_pWrite != nullptr && m_nCurrent > m_nStart; }
    VertexBuffer* GetBuffer() const { return m_pBuffer.get(); }
    RenderOperation& GetOperation() { return m_Operation; }

private:
    void Relock(uint32_t n)
    {
        if (m_pWrite) {
            m_pBuffer->Unlock();
            m_pWrite = nullptr;
            Flush();
            m_nCurrent = m_nLockedEnd;
        }
        // The buffer is made on first use, so a batch may exist before the device.
        if (!m_pBuffer) m_pBuffer = std::make_unique<VertexBuffer>(sizeof(Vertex), m_nCapacity, 0x208, D3DPOOL_DEFAULT);
        const uint32_t m = ((n + m_nLockSize - 1) / m_nLockSize) * m_nLockSize;
        DWORD flags = D3DLOCK_NOOVERWRITE;
        if (m_nCurrent + m > m_nCapacity) {
            m_nCurrent = 0;
            flags = D3DLOCK_DISCARD;
        }
        m_pWrite = static_cast<uint8_t*>(m_pBuffer->Lock(m_nCurrent * sizeof(Vertex), m * sizeof(Vertex), flags));
        m_nStart = m_nCurrent;
        m_nLockedEnd = m_nCurrent + m;
    }

    uint8_t* m_pWrite = nullptr;
    uint32_t m_nLockSize;
    uint32_t m_nStart = 0;
    uint32_t m_nCurrent = 0;
    uint32_t m_nLockedEnd = 0;
    uint32_t m_nCapacity;
    std::unique_ptr<VertexBuffer> m_pBuffer;
    VertexDeclaration m_Declaration;
    RenderOperation m_Operation;
};

template <class Vertex>
class LineRenderer : public BatchRenderer<Vertex> {
public:
    LineRenderer(uint32_t capacity, uint32_t lockSize, DWORD fvf)
        : BatchRenderer<Vertex>(capacity, lockSize, D3DPT_LINELIST, fvf)
    {}
};

template <class Vertex>
class PointRenderer : public BatchRenderer<Vertex> {
public:
    PointRenderer(uint32_t capacity, uint32_t lockSize, DWORD fvf)
        : BatchRenderer<Vertex>(capacity, lockSize, D3DPT_POINTLIST, fvf)
    {}
};

template <class Vertex>
class TriangleRenderer : public BatchRenderer<Vertex> {
public:
    TriangleRenderer(uint32_t capacity, uint32_t lockSize, DWORD fvf)
        : BatchRenderer<Vertex>(capacity, lockSize, D3DPT_TRIANGLELIST, fvf)
    {}
};

} // namespace dx
