#include "platform/fw/ProgressService.h"
#include "platform/gdi/BitmapPng.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace gdi;

namespace {

// A bitmap whose pixels (premultiplied ARGB) come from the function of x and y.
template <class F>
std::unique_ptr<Bitmap> Painted(int32_t w, int32_t h, F pixel)
{
    auto b = std::make_unique<Bitmap>(w, h, 32);
    b->Flush();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b->Row(y)[x] = pixel(x, y);
    b->MarkDirty();
    return b;
}

// The file's pixels as cairo reads them back (premultiplied ARGB), or none.
std::vector<uint32_t> ReadBack(const std::filesystem::path& file)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    std::vector<uint32_t> pixels;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
                pixels.push_back(opaque ? p | 0xFF000000u : p);
            }
    }
    cairo_surface_destroy(s);
    return pixels;
}

std::vector<uint32_t> PixelsOf(const Bitmap& b)
{
    std::vector<uint32_t> pixels;
    b.Flush();
    for (int32_t y = 0; y < b.Height(); ++y) pixels.insert(pixels.end(), b.Row(y), b.Row(y) + b.Width());
    return pixels;
}

} // namespace

// A long save shows its progress rising to the end; Cancel part-way leaves
// no file and an existing one as it was.
TEST(BitmapPng, ALongWriteShowsItsProgressAndCancelLeavesTheTargetAsItWas)
{
    const test_support::TempFolder dir;
    const auto picture = Painted(40, 600, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y % 256) << 8 | uint32_t((x + y) % 256);
    });
    auto clock = std::make_unique<test_support::ScopedSteppingClock>();
    dir.Write("a.png", "the picture before");
    {
        fw::ScopedRecordingProgress progress;
        progress.service.cancelAt = 1;
        bool cancelled = false;
        EXPECT_FALSE(WritePngFile(*picture, dir / "a.png", &cancelled));
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(WritePngFile(*picture, dir / "new.png", &cancelled));
        EXPECT_TRUE(cancelled);
        ASSERT_EQ(progress.service.windows.size(), 2u);
        EXPECT_EQ(progress.service.windows[0].captions[0], L"a.png");
        EXPECT_LT(progress.service.windows[0].positions.back(), 100);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
    }
    EXPECT_EQ(dir.Read("a.png"), "the picture before");
    EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    {
        fw::ScopedRecordingProgress progress;
        bool cancelled = true;
        EXPECT_TRUE(WritePngFile(*picture, dir / "a.png", &cancelled));
        EXPECT_FALSE(cancelled);
        ASSERT_EQ(progress.service.windows.size(), 1u);
        const std::vector<int>& positions = progress.service.windows[0].positions;
        EXPECT_GE(positions.size(), 4u); // a few updates, not one for each stretch
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_GE(positions.back(), 90);
        EXPECT_TRUE(progress.service.windows[0].destroyed);
    }
    clock.reset();
    EXPECT_EQ(ReadBack(dir / "a.png"), PixelsOf(*picture));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // A short save shows no window at all.
    fw::ScopedRecordingProgress progress;
    EXPECT_TRUE(Painted(4, 4, [](int32_t, int32_t) { return 0xFF102030u; })->WritePng(dir / "b.png"));
    EXPECT_TRUE(progress.service.windows.empty());
    EXPECT_FALSE(picture->WritePng(dir / "no-folder" / "c.png"));
}

// An opaque picture is stored as RGB, one with any see-through pixel as RGBA
// with straight colours; both read back as they were drawn.
TEST(BitmapPng, OpaqueAndTranslucentPicturesReadBackAsTheyWere)
{
    const test_support::TempFolder dir;
    struct Case {
        const char* name;
        uint32_t pixel;  // the second pixel; the first is opaque
        char colourType; // byte 25 of the file
    };
    const Case cases[] = {
        {"opaque", 0xFF80FF01u, 2},
        {"half covered", 0x80402000u, 6},
        {"clear", 0x00000000u, 6},
        {"faint", 0x01010101u, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = Painted(2, 1, [&c](int32_t x, int32_t) { return x ? c.pixel : 0xFF336699u; });
        ASSERT_TRUE(picture->WritePng(dir / "p.png"));
        EXPECT_EQ(dir.Read("p.png")[25], c.colourType);
        EXPECT_EQ(ReadBack(dir / "p.png"), PixelsOf(*picture));
    }
}
