#pragma once
// The drawing surface of a window as the drawing code sees it: a device on
// the window's back buffer for drawing straight into what is shown (rubber
// bands, markers), a request to repaint, the mouse capture and the pointer.
// The window layer supplies it over a real window; the offscreen one here
// serves tests, which read its pixels.
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gdi {

class WindowSurface {
public:
    // A device on the back buffer in its initial state; null when the
    // window has no buffer now. Every device is given back with ReleaseDC.
    virtual CDC* AcquireDC() = 0;
    // Gives the device back and shows what was drawn at once.
    virtual void ReleaseDC(CDC* dc) = 0;
    // The whole window is to be repainted, without erasing.
    virtual void Invalidate() = 0;
    // The mouse goes to this window until it is released; captures are
    // counted, so that every SetCapture needs its ReleaseCapture.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual bool HasCapture() const = 0;
    // Moves the pointer to a window pixel.
    virtual void WarpPointer(POINT pt) = 0;
    // The text caret of the window, one at a time: made with a size in
    // pixels, placed at a window pixel (its top left), shown and hidden.
    // A surface without one ignores them.
    virtual void CreateCaret(int32_t /*width*/, int32_t /*height*/) {}
    virtual void SetCaretPos(POINT /*pt*/) {}
    virtual void ShowCaret() {}
    virtual void HideCaret() {}
    virtual void DestroyCaret() {}

protected:
    ~WindowSurface() = default;
};

// The pixels of a window and what of them is on the screen. Drawing goes
// into the buffer; a release reports the area that changed since the screen
// was last brought up to date, so that only that area is shown again.
class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    // A white buffer of that size (at least 1 × 1); false when it already was.
    bool Resize(int32_t width, int32_t height);
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool IsEmpty() const { return !m_dc; }

    // The device with its attributes reset (black pen, white brush, copy
    // mode, no clipping, text mapping); null before the first Resize.
    CDC* Acquire();
    // The area that differs from the screen's copy; the copy is brought up
    // to date there. Empty when nothing changed.
    RECT TakeChangedArea();
    // The whole buffer is on the screen now.
    void MarkShown();
    CDC* GetDC() const { return m_dc.get(); }
    const Bitmap* GetPixels() const;

private:
    std::unique_ptr<CDC> m_dc;
    std::vector<uint32_t> m_shown;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// A window surface without a window, for tests: a white buffer in memory,
// counts of what was asked of it, and the area each release showed.
class OffscreenSurface : public WindowSurface {
public:
    OffscreenSurface(int32_t width, int32_t height);

    CDC* AcquireDC() override;
    void ReleaseDC(CDC* dc) override;
    void Invalidate() override { ++m_invalidated; }
    void SetCapture() override { ++m_captures; }
    void ReleaseCapture() override;
    bool HasCapture() const override { return m_captures > 0; }
    void WarpPointer(POINT pt) override
    {
        m_pointer = pt;
        ++m_warps;
    }
    // Another window took the mouse, as a display reports it.
    void LoseCapture() { m_captures = 0; }
    void CreateCaret(int32_t width, int32_t height) override
    {
        m_caretSize = POINT{width, height};
        m_caretExists = true;
        m_caretShown = false;
        ++m_caretsCreated;
    }
    void SetCaretPos(POINT pt) override { m_caretPos = pt; }
    void ShowCaret() override { m_caretShown = m_caretExists; }
    void HideCaret() override { m_caretShown = false; }
    void DestroyCaret() override { m_caretExists = m_caretShown = false; }

    // The pixels row by row, 0x00RRGGBB.
    std::vector<uint32_t> Pixels() const;
    BackBuffer& Buffer() { return m_buffer; }

    int m_acquired = 0;
    int m_released = 0;
    int m_invalidated = 0;
    int m_captures = 0;
    // A release without a capture: a fault of the caller.
    int m_unbalancedReleases = 0;
    POINT m_pointer{0, 0};
    int m_warps = 0;
    RECT m_lastShown{0, 0, 0, 0};
    // The caret: its width and height, its place, and whether it exists and shows.
    POINT m_caretSize{0, 0};
    POINT m_caretPos{0, 0};
    bool m_caretExists = false;
    bool m_caretShown = false;
    int m_caretsCreated = 0;

private:
    BackBuffer m_buffer;
};

} // namespace gdi
