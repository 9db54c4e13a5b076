#pragma once
// What viewports need of a render target: its size, its list of viewports
// and the flag that makes it render on the next frame.
#include <cstdint>

namespace dx {

class Viewport;

class RenderTarget {
public:
    RenderTarget(int32_t width, int32_t height) : m_nWidth(width), m_nHeight(height) {}
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    // The target owns its viewports.
    virtual ~RenderTarget();

    // Appended at the end; the viewport's target becomes this one.
    void AddViewport(Viewport* viewport);
    // Null is ignored.
    void RemoveViewport(Viewport* viewport);

    Viewport* GetFirstViewport() const { return m_pFirstViewport; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty) { m_bDirty = dirty; }

protected:
    Viewport* m_pFirstViewport = nullptr;
    Viewport* m_pLastViewport = nullptr;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    bool m_bDirty = true;
};

} // namespace dx
