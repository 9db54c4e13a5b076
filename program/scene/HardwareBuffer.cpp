/*
 * Separates each buffer from the device object behind it, so that the object can be dropped and
 * built again from the stored counts, usage and pool. A buffer creates its device object first and
 * then joins the registry that exists at that moment; with none, it is left out of release and
 * restore. The registry's lists run through links inside the buffers, so it owns none of them, and
 * either side may be destroyed first because both destructors cut the connection.
 */
#include "program/scene/HardwareBuffer.h"

#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"

namespace dx {

HardwareBufferManager* g_pHardwareBuffers = nullptr;

namespace {

IDirect3DDevice9* Device()
{
    if (!g_pD3DDevice) DxError::_Raise(D3DERR_INVALIDCALL);
    return g_pD3DDevice;
}

} // namespace

HardwareBuffer::~HardwareBuffer()
{
    if (m_manager) m_manager->Unlink(this);
}

void HardwareBuffer::Register(Kind kind)
{
    if (g_pHardwareBuffers) g_pHardwareBuffers->Link(this, kind);
}

void HardwareBuffer::NotifyRestored()
{
    // A listener must not add another one to the same buffer from this call, since growing the
    // vector would invalidate the loop.
    for (HardwareBufferListener* listener : m_listeners) listener->OnRestored(this);
}

VertexBuffer::VertexBuffer(UINT vertexSize, UINT vertexCount, DWORD usage, D3DPOOL pool)
    : HardwareBuffer(usage, pool), m_vertexSize(vertexSize), m_vertexCount(vertexCount)
{
    // When this throws, only the base destructor runs, and it finds no manager to unlink from.
    CreateDeviceObject();
    Register(KIND_VERTEX);
}

VertexBuffer::~VertexBuffer()
{
    // Has to happen at this level: in the base destructor the virtual function is pure again and
    // the device pointer is gone.
    ReleaseDeviceObject();
}

void VertexBuffer::CreateDeviceObject()
{
    if (m_buffer) return;
    m_size = m_vertexCount * m_vertexSize;
    // An empty buffer is valid but has no device object, so locking it raises.
    if (m_size == 0) return;
    const HRESULT hr = Device()->CreateVertexBuffer(m_size, m_usage, 0, m_pool, &m_buffer, nullptr);
    if (FAILED(hr)) {
        m_buffer = nullptr;
        m_size = 0;
        DxError::_Raise(hr);
    }
}

void VertexBuffer::ReleaseDeviceObject()
{
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_size = 0;
}

void* VertexBuffer::Lock(UINT offset, UINT size, DWORD flags)
{
    // A buffer whose restore never ran has nothing to lock.
    if (!m_buffer) DxError::_Raise(D3DERR_INVALIDCALL);
    void* data = nullptr;
    ThrowIfFailed(m_buffer->Lock(offset, size, &data, flags));
    return data;
}

HRESULT VertexBuffer::Unlock()
{
    return m_buffer ? m_buffer->Unlock() : D3DERR_INVALIDCALL;
}

void VertexBuffer::SetVertexSize(UINT vertexSize)
{
    m_vertexSize = vertexSize;
    // Needs a live device object, because the count comes from its size: 3200 bytes at 24 per
    // vertex make 133 vertices, with 8 bytes left over.
    m_vertexCount = vertexSize ? m_size / vertexSize : 0;
}

IndexBuffer::IndexBuffer(UINT indexSize, UINT indexCount, DWORD usage, D3DPOOL pool)
    : HardwareBuffer(usage, pool), m_indexSize(indexSize), m_indexCount(indexCount)
{
    CreateDeviceObject();
    Register(KIND_INDEX);
}

IndexBuffer::~IndexBuffer()
{
    ReleaseDeviceObject();
}

void IndexBuffer::CreateDeviceObject()
{
    if (m_buffer) return;
    m_size = m_indexSize * m_indexCount;
    if (m_size == 0) return;
    m_format = m_indexSize == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    const HRESULT hr = Device()->CreateIndexBuffer(m_size, m_usage, m_format, m_pool, &m_buffer, nullptr);
    if (FAILED(hr)) {
        m_buffer = nullptr;
        m_size = 0;
        m_format = D3DFMT_UNKNOWN;
        DxError::_Raise(hr);
    }
}

void IndexBuffer::ReleaseDeviceObject()
{
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_format = D3DFMT_UNKNOWN;
    m_size = 0;
}

void* IndexBuffer::Lock(UINT offset, UINT size, DWORD flags)
{
    if (!m_buffer) DxError::_Raise(D3DERR_INVALIDCALL);
    void* data = nullptr;
    ThrowIfFailed(m_buffer->Lock(offset, size, &data, flags));
    return data;
}

HRESULT IndexBuffer::Unlock()
{
    return m_buffer ? m_buffer->Unlock() : D3DERR_INVALIDCALL;
}

HardwareBufferManager::HardwareBufferManager()
{
    g_pHardwareBuffers = this;
}

HardwareBufferManager::~HardwareBufferManager()
{
    // Buffers may outlive the registry. Without this their destructors would unlink themselves
    // from a dead object.
    for (HardwareBuffer* head : m_heads)
        for (HardwareBuffer* b = head; b; b = b->m_next) b->m_manager = nullptr;
    if (g_pHardwareBuffers == this) g_pHardwareBuffers = nullptr;
}

void HardwareBufferManager::Link(HardwareBuffer* buffer, HardwareBuffer::Kind kind)
{
    buffer->m_kind = kind;
    buffer->m_manager = this;
    buffer->m_prev = nullptr;
    buffer->m_next = m_heads[kind];
    if (m_heads[kind]) m_heads[kind]->m_prev = buffer;
    m_heads[kind] = buffer;
}

void HardwareBufferManager::Unlink(HardwareBuffer* buffer)
{
    // A buffer without a predecessor is the head of its list, and the kind stored by Link tells
    // which head to move on.
    if (buffer->m_prev)
        buffer->m_prev->m_next = buffer->m_next;
    else
        m_heads[buffer->m_kind] = buffer->m_next;
    if (buffer->m_next) buffer->m_next->m_prev = buffer->m_prev;
    buffer->m_next = buffer->m_prev = nullptr;
    buffer->m_manager = nullptr;
}

void HardwareBufferManager::ReleaseDeviceObjects()
{
    // Releasing leaves the links alone, so the walk can go on from the same buffer. Buffers in
    // other pools keep their objects, as only the default pool must be emptied for a reset.
    for (HardwareBuffer* head : m_heads)
        for (HardwareBuffer* b = head; b; b = b->m_next)
            if (b->GetPool() == D3DPOOL_DEFAULT) b->ReleaseDeviceObject();
}

void HardwareBufferManager::RestoreDeviceObjects()
{
    for (HardwareBuffer* head : m_heads)
        for (HardwareBuffer* b = head; b; b = b->m_next)
            if (b->GetPool() == D3DPOOL_DEFAULT) {
                // The object has to exist before the listeners hear of it, since they fill it. If
                // it was never released, creation returns early and the listeners are told all the
                // same.
                b->CreateDeviceObject();
                b->NotifyRestored();
            }
}

} // namespace dx
