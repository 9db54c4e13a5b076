/*
 * Shrinks the caller's rectangle to the bitmap's proportions and stretches the bitmap into it; the
 * CDC overload only unwraps the handle, and the changed rectangle goes back to the caller through
 * rect.
 */
#include "program/project/DrawDibFitted.h"

#include "platform/gdi/DC.h"
#include "program/project/ImageFiles.h"
#include "zeichna/document/PictureDib.h"

#include <cstdlib>

void DrawDibFitted(CDC* dc, RECT& rect, HDIB dib)
{
    if (dc) DrawDibFitted(dc->GetSafeHdc(), rect, dib);
}

void DrawDibFitted(gdi::HDC dc, RECT& rect, HDIB dib)
{
    if (!dc || !dib) return;
    int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    int32_t W = Zeichna::GetDibWidth(dib), H = std::abs(Zeichna::GetDibHeight(dib));
    // Sizes below 2, negative ones included, become 1, so that neither ratio divides by zero.
    if (w < 2) w = 1;
    if (h < 2) h = 1;
    if (W < 2) W = 1;
    if (H < 2) H = 1;
    // A 200 by 100 rectangle at the origin is too wide for a square bitmap (2 > 1): half becomes
    // 50, and left and right become 50 and 150.
    if (static_cast<float>(w) / static_cast<float>(h) > static_cast<float>(W) / static_cast<float>(H)) {
        const int32_t centre = (rect.left + rect.right) / 2;
        const auto half =
            static_cast<int32_t>(static_cast<float>(h) * static_cast<float>(W) / static_cast<float>(H) * 0.5f);
        rect.left = centre - half;
        rect.right = centre + half;
    } else {
        const int32_t centre = (rect.top + rect.bottom) / 2;
        const auto half =
            static_cast<int32_t>(static_cast<float>(w) * static_cast<float>(H) / static_cast<float>(W) * 0.5f);
        rect.top = centre - half;
        rect.bottom = centre + half;
    }
    StretchDIBToDC(dc, rect, dib);
}
