#pragma once
// Stands in for the picture helpers of the file dialogs with preview, which
// own the one definition of drawing a packed bitmap fitted into a rectangle.
// Delete this header when they land and include theirs.
#include "platform/gdi/Gdi.h"
#include "program/project/ImageFiles.h"
#include "zeichna/document/PictureDib.h"

#include <cmath>

namespace standin {

// The rectangle narrowed around its centre to the bitmap's aspect ratio.
inline void FitDibRect(RECT& r, int32_t bitmapWidth, int32_t bitmapHeight)
{
    const int32_t w = r.right - r.left < 2 ? 1 : r.right - r.left;
    const int32_t h = r.bottom - r.top < 2 ? 1 : r.bottom - r.top;
    const int32_t W = bitmapWidth < 2 ? 1 : bitmapWidth;
    const int32_t H = bitmapHeight < 2 ? 1 : bitmapHeight;
    if (double(w) / h > double(W) / H) {
        const int32_t centre = (r.left + r.right) / 2;
        const auto half = static_cast<int32_t>(static_cast<float>(h) * W / H * 0.5f);
        r.left = centre - half;
        r.right = centre + half;
    } else {
        const int32_t centre = (r.top + r.bottom) / 2;
        const auto half = static_cast<int32_t>(static_cast<float>(w) * H / W * 0.5f);
        r.top = centre - half;
        r.bottom = centre + half;
    }
}

inline void DrawDibFitted(gdi::HDC dc, RECT& r, HDIB dib)
{
    if (!dc || !dib) return;
    FitDibRect(r, Zeichna::GetDibWidth(dib), Zeichna::GetDibHeight(dib));
    dc->SetStretchBltMode(3);
    StretchDIBToDC(dc, r, dib);
}

} // namespace standin
