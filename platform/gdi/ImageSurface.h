#pragma once
// A bitmap as a cairo image source, its colours adjusted on the way.
#include "platform/gdi/Device.h"

typedef struct _cairo cairo_t;

namespace gdi {

// A surface the caller destroys; null when memory is short. Without
// attributes it is the image's own, unless the image is the target drawn on.
cairo_surface_t* PrepareImage(const Bitmap& image, const ImageAttributes* attributes, const Bitmap* target = nullptr);

// The image's pixels with the attributes applied, premultiplied as drawn,
// into out of the same size.
void ApplyImageAttributes(const Bitmap& image, const ImageAttributes& attributes, Bitmap& out);

// Fills the parallelogram dest (three corners, device units of cr) with the
// image; the corners are cut to the clip rectangle first when far outside.
// reduced: the image is a reduced copy, drawn at most twice its size smaller.
void PaintImage(cairo_t* cr, cairo_surface_t* image, int32_t width, int32_t height, const PointF dest[3],
                const RECT& clip, bool reduced = false);

} // namespace gdi
