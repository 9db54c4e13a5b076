/*
 * Turns a Bitmap into a cairo source, with its colours adjusted when attributes are given, and
 * paints it into a parallelogram. PrepareImage hands out either a reference to the bitmap's own
 * surface or a converted copy, which PaintImage then uses as its pattern; both that copy and
 * ApplyImageAttributes get their pixels from CopyRows. The caller owns the surface in either case
 * and destroys it after painting.
 */
#include "platform/gdi/ImageSurface.h"

#include "platform/gdi/Clipping.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

void CopyRows(const Bitmap& image, const ImageAttributes* attributes, unsigned char* data, ptrdiff_t stride)
{
    for (int32_t y = 0; y < image.Height(); ++y) {
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint32_t* in = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            uint32_t p = in[x];
            if (attributes) {
                // Straight colours for the matrix and the key, premultiplied after.
                const uint32_t a = p >> 24;
                // Alpha 0 would divide by zero and 255 changes nothing, so both skip this. With
                // alpha 128 a stored 64 becomes 128, and goes back to 64 below if the alpha stays.
                if (a != 255 && a != 0) {
                    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                    p = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
                }
                p = attributes->Apply(p);
                // Apply may change the alpha, so the new one is used.
                const uint32_t na = p >> 24;
                auto pre = [na](uint32_t c) { return (c * na + 127) / 255; };
                p = (na << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
            }
            out[x] = p;
        }
    }
}

} // namespace

cairo_surface_t* PrepareImage(const Bitmap& image, const ImageAttributes* attributes, const Bitmap* target)
{
    image.Flush();
    // A large picture drawn as it is needs no copy of its own.
    if (!attributes && &image != target) return cairo_surface_reference(image.Surface());
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.Width(), image.Height());
    if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(src);
        return nullptr;
    }
    cairo_surface_flush(src);
    CopyRows(image, attributes, cairo_image_surface_get_data(src), cairo_image_surface_get_stride(src));
    cairo_surface_mark_dirty(src);
    return src;
}

void ApplyImageAttributes(const Bitmap& image, const ImageAttributes& attributes, Bitmap& out)
{
    image.Flush();
    out.Flush();
    // A single row has no second one to measure from; its stride of 0 is enough, as only row 0 is
    // written.
    const ptrdiff_t stride = out.Height() > 1 ? reinterpret_cast<const unsigned char*>(out.Row(1)) -
                                                    reinterpret_cast<const unsigned char*>(out.Row(0))
                                              : 0;
    CopyRows(image, &attributes, reinterpret_cast<unsigned char*>(out.Row(0)), stride);
    out.MarkDirty();
}

void PaintImage(cairo_t* cr, cairo_surface_t* image, int32_t width, int32_t height, const PointF dest[3],
                const RECT& clip, bool reduced)
{
    const double ax = dest[1].x - dest[0].x, ay = dest[1].y - dest[0].y;
    const double bx = dest[2].x - dest[0].x, by = dest[2].y - dest[0].y;
    // Written as a negated >= so that NaN corners are refused along with flat ones, whose matrix
    // has no inverse.
    if (!(std::abs(ax * by - ay * bx) >= 1e-9) || width <= 0 || height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_matrix_t m;
    cairo_matrix_init(&m, ax / width, ay / width, bx / height, by / height, dest[0].x, dest[0].y);
    // Cairo wants the way from the page back to the image: 100 columns drawn 200 wide scale by 2,
    // inverted to 0.5, so 200 reads column 100.
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(pattern, &m);
    // A reduced copy is within a factor of two of the screen's pixels, where
    // bilinear sampling looks the same and costs a fraction.
    cairo_pattern_set_filter(pattern, reduced ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_GOOD);
    // Repeats the border pixels, so filtering does not fade the edges into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    const PointD corners[4] = {
        {dest[0].x, dest[0].y}, {dest[1].x, dest[1].y}, {dest[1].x + bx, dest[1].y + by}, {dest[2].x, dest[2].y}};
    bool near = true;
    POINT rounded[4];
    for (int i = 0; i < 4; ++i) {
        // Cairo's fixed-point coordinates cannot hold far corners, which are cut to the clip
        // instead; the pattern matrix is unaffected, so the image does not shift.
        if (std::abs(corners[i].x) > 1e6 || std::abs(corners[i].y) > 1e6) near = false;
        rounded[i] = {static_cast<int32_t>(std::clamp(corners[i].x, -2e9, 2e9)),
                      static_cast<int32_t>(std::clamp(corners[i].y, -2e9, 2e9))};
    }
    std::vector<PointD> poly(corners, corners + 4);
    if (!near) poly = ClipPolygon(rounded, 4, Expand(clip, 2.0));
    for (size_t i = 0; i < poly.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, poly[i].x, poly[i].y);
        else
            cairo_line_to(cr, poly[i].x, poly[i].y);
    }
    if (!poly.empty()) {
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

} // namespace gdi
