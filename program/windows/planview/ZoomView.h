#pragma once
// The visible part of the picture window: zooming in and out by tenths, the
// scroll ranges and the picture's place in the frame. Picture pixels.
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

class ZoomView {
public:
    void SetPicture(int32_t width, int32_t height);
    const RECT& Visible() const { return m_rect; }
    void SetVisible(const RECT& rect) { m_rect = rect; }
    int32_t PictureWidth() const { return m_width; }
    int32_t PictureHeight() const { return m_height; }

    void ZoomIn();
    void ZoomOut();
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    bool IsWhole() const;

    // A scroll request (line, page, thumb position) on one bar; true when
    // the visible part moved.
    bool Scroll(bool horizontal, uint32_t code, int32_t thumb);

    // Keeps the bars' ranges; true when a bar appeared or went.
    bool UpdateScrollBars();
    int32_t RangeMax(bool horizontal) const { return horizontal ? m_hMax : m_vMax; }
    int32_t Position(bool horizontal) const { return horizontal ? m_hPos : m_vPos; }

    // Where the picture goes in a frame of the given size (before the aspect reduction).
    RECT PictureRect(int32_t frameWidth, int32_t frameHeight) const;

private:
    int32_t m_width = 0, m_height = 0;
    RECT m_rect{};
    int32_t m_hMax = 0, m_vMax = 0, m_hPos = 0, m_vPos = 0;
};

// The rectangle reduced to the picture's aspect ratio, the reduced side
// centred when asked; empty for a picture or rectangle below 1 pixel.
RECT FitImageRect(const RECT& rect, int32_t width, int32_t height, bool centre);
