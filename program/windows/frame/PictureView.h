#pragma once
// The geometry of the picture view control: which part of the picture the
// window shows at which zoom, its scroll bars, and the picture taken from a
// device-independent bitmap.
#include "platform/fw/BitmapInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gdi {
class Bitmap;
}

struct PictureRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// The bytes of the rows a header describes: (bits x width + 31) / 32 x 4 x
// |height|, in 64 bits; 0 for a width or height of 0 or below.
uint64_t DibImageBytes(const BITMAPINFOHEADER& header);

// The picture of a bitmap, upright whichever way its rows run. The header
// alone says how many bytes the rows take: no more than that and no more
// than the caller gives are read, missing rows stay black. Null for an empty
// or negative width, a height of 0, an unsupported form or a picture too
// large to hold.
std::unique_ptr<gdi::Bitmap> PictureFromDib(const BITMAPINFOHEADER& header, const RGBQUAD* colours,
                                            uint32_t colourCount, const uint8_t* bits, size_t bitsBytes);

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbTrack, Other };

struct ScrollBarState {
    int32_t rangeEnd = 0; // the range runs from 0 to here
    int32_t page = 0;
    int32_t position = 0;
};

class PictureViewGeometry {
public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 10.0;

    bool HasPicture() const { return m_width > 0 && m_height > 0; }
    int32_t PictureWidth() const { return m_width; }
    int32_t PictureHeight() const { return m_height; }
    double GetZoom() const { return m_zoom; }
    const PictureRect& GetView() const { return m_view; }
    void SetClientSize(int32_t width, int32_t height)
    {
        m_clientW = width;
        m_clientH = height;
    }

    // A new picture: the whole of it is shown at the zoom that fits it.
    void SetPicture(int32_t width, int32_t height);
    // Limited to 0.1 .. 10, around the centre of the view.
    void SetZoom(double zoom);
    // The window's client area changed.
    void OnSize(int32_t cx, int32_t cy);

    ScrollBarState HorizontalBar() const { return Bar(false); }
    ScrollBarState VerticalBar() const { return Bar(true); }
    // Moves the view as the scroll bar's code asks; the pixels the content moves.
    int32_t Scroll(bool vertical, ScrollCode code, int32_t trackPosition = 0);

    // Where the view's top-left corner is drawn: centred when the picture
    // is smaller than the window.
    int32_t OffsetX() const;
    int32_t OffsetY() const;

private:
    ScrollBarState Bar(bool vertical) const;

    double m_zoom = 1.0;
    PictureRect m_view;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_clientW = 0;
    int32_t m_clientH = 0;
    // Where the scroll bars stand, in window pixels.
    int32_t m_posX = 0;
    int32_t m_posY = 0;
};
