#pragma once
// The engine's handles on buffers the 3D device owns, and the registry that
// takes the default-pool ones through a device reset: their device objects
// are released before the reset and made again after it, and whoever filled
// a buffer is told to fill it again.
#include "platform/d3d/D3D9.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <vector>

namespace dx {

class HardwareBuffer;

class HardwareBufferListener {
public:
    // The buffer has a new, empty device object and must be filled again.
    virtual void OnRestored(HardwareBuffer* buffer) = 0;

protected:
    ~HardwareBufferListener() = default;
};

class HardwareBufferManager;

class HardwareBuffer : public util::RefBase {
public:
    enum Kind { KIND_VERTEX = 0, KIND_INDEX = 1, KIND_PIXEL = 2 };

    DWORD GetUsage() const { return m_usage; }
    D3DPOOL GetPool() const { return m_pool; }
    // Bytes of the device object; 0 while there is none.
    UINT GetSize() const { return m_size; }

    // Appended in order; duplicates are not looked for, none is ever removed.
    void AddListener(HardwareBufferListener* listener) { m_listeners.push_back(listener); }
    void NotifyRestored();

    virtual void CreateDeviceObject() = 0;
    virtual void ReleaseDeviceObject() = 0;

protected:
    HardwareBuffer(DWORD usage, D3DPOOL pool) : m_usage(usage), m_pool(pool) {}
    ~HardwareBuffer() override;
    // Enters the buffer at the head of its registry list (the newest first).
    void Register(Kind kind);

    DWORD m_usage;
    D3DPOOL m_pool;
    UINT m_size = 0;

private:
    friend class HardwareBufferManager;
    std::vector<HardwareBufferListener*> m_listeners;
    HardwareBuffer* m_next = nullptr;
    HardwareBuffer* m_prev = nullptr;
    HardwareBufferManager* m_manager = nullptr;
    Kind m_kind = KIND_VERTEX;
};

class VertexBuffer : public HardwareBuffer {
public:
    // Makes the device object at once; a failure throws and leaves nothing registered.
    VertexBuffer(UINT vertexSize, UINT vertexCount, DWORD usage, D3DPOOL pool);
    ~VertexBuffer() override;

    void CreateDeviceObject() override;
    void ReleaseDeviceObject() override;
    // The byte range's first byte; throws on failure, and on a buffer without device object.
    void* Lock(UINT offset, UINT size, DWORD flags);
    // The device's result, not raised.
    HRESULT Unlock();
    // Reuses the bytes for vertices of another size: the count follows.
    void SetVertexSize(UINT vertexSize);

    UINT GetVertexSize() const { return m_vertexSize; }
    UINT GetVertexCount() const { return m_vertexCount; }
    IDirect3DVertexBuffer9* GetDeviceObject() const { return m_buffer; }

private:
    UINT m_vertexSize;
    UINT m_vertexCount;
    IDirect3DVertexBuffer9* m_buffer = nullptr;
};

class IndexBuffer : public HardwareBuffer {
public:
    IndexBuffer(UINT indexSize, UINT indexCount, DWORD usage, D3DPOOL pool);
    ~IndexBuffer() override;

    void CreateDeviceObject() override;
    void ReleaseDeviceObject() override;
    void* Lock(UINT offset, UINT size, DWORD flags);
    HRESULT Unlock();

    // D3DFMT_INDEX16 for 2-byte indices, D3DFMT_INDEX32 otherwise; 0 without device object.
    D3DFORMAT GetIndexFormat() const { return m_format; }
    IDirect3DIndexBuffer9* GetDeviceObject() const { return m_buffer; }

private:
    UINT m_indexSize;
    UINT m_indexCount;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    IDirect3DIndexBuffer9* m_buffer = nullptr;
};

// Three lists, each from its newest buffer: vertex, index and pixel buffers.
class HardwareBufferManager {
public:
    HardwareBufferManager();
    ~HardwareBufferManager();
    HardwareBufferManager(const HardwareBufferManager&) = delete;
    HardwareBufferManager& operator=(const HardwareBufferManager&) = delete;

    // Default-pool buffers only, vertex then index then pixel buffers.
    void ReleaseDeviceObjects();
    // Each default-pool buffer makes its object again, then tells its
    // listeners. A creation that throws stops the walk.
    void RestoreDeviceObjects();

    HardwareBuffer* GetHead(HardwareBuffer::Kind kind) const { return m_heads[kind]; }
    static HardwareBuffer* GetNext(const HardwareBuffer* buffer) { return buffer->m_next; }

private:
    friend class HardwareBuffer;
    void Link(HardwareBuffer* buffer, HardwareBuffer::Kind kind);
    void Unlink(HardwareBuffer* buffer);

    HardwareBuffer* m_heads[3] = {nullptr, nullptr, nullptr};
};

// The program's registry; null while there is none.
extern HardwareBufferManager* g_pHardwareBuffers;

} // namespace dx
