/*
 * Tests drawing through device contexts that an off-screen surface lends out, and the back buffer
 * that holds such pixels. Each drawing test acquires a context, draws and releases it, and only
 * then reads the pixels, the counters or the rectangle last shown. The remaining tests cover the
 * counting of mouse captures and when a resize replaces the buffer.
 */
#include "platform/gdi/Surface.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

using namespace gdi;

// Each device handed out starts from the initial state, whatever the last
// user left in it: copy mode, black pen, no clipping.
TEST(Surface, EveryDeviceStartsFresh)
{
    OffscreenSurface surface(40, 30);
    CDC* dc = surface.AcquireDC();
    ASSERT_NE(dc, nullptr);
    dc->SetROP2(R2_NOTXORPEN);
    dc->SelectStockObject(WHITE_PEN);
    dc->IntersectClipRect(RECT{0, 0, 5, 5});
    dc->SetViewportOrg(3, 3);
    surface.ReleaseDC(dc);

    dc = surface.AcquireDC();
    EXPECT_EQ(dc->GetROP2(), R2_COPYPEN);
    dc->MoveTo(10, 20);
    dc->LineTo(30, 20);
    surface.ReleaseDC(dc);
    const std::vector<uint32_t> px = surface.Pixels();
    // Pixels lie row by row, so (10, 20) is at 20 * 40 + 10. The line is black only if the white
    // pen selected before the release is gone, and reaches x = 10 only if the 5 by 5 clip is gone
    // too.
    EXPECT_EQ(px[20 * 40 + 10], 0u);
    EXPECT_EQ(px[20 * 40 + 29], 0u);
    EXPECT_EQ(px[20 * 40 + 30], 0xFFFFFFu) << "a line leaves out its end pixel";
    EXPECT_EQ(surface.m_acquired, 2);
    EXPECT_EQ(surface.m_released, 2);
}

TEST(Surface, ReleaseShowsExactlyTheTouchedArea)
{
    OffscreenSurface surface(40, 30);
    CDC* dc = surface.AcquireDC();
    dc->MoveTo(10, 20);
    dc->LineTo(30, 20);
    dc->SetPixelV(12, 4, RGB(255, 0, 0));
    surface.ReleaseDC(dc);
    // Right and bottom are exclusive: the line's last pixel is x = 29, giving 30, and its row 20
    // gives 21. The single pixel at row 4 sets the top.
    EXPECT_EQ(surface.m_lastShown.left, 10);
    EXPECT_EQ(surface.m_lastShown.top, 4);
    EXPECT_EQ(surface.m_lastShown.right, 30);
    EXPECT_EQ(surface.m_lastShown.bottom, 21);

    // Nothing new; and XOR drawn twice leaves nothing to show.
    dc = surface.AcquireDC();
    surface.ReleaseDC(dc);
    EXPECT_EQ(surface.m_lastShown.right - surface.m_lastShown.left, 0);
    dc = surface.AcquireDC();
    dc->SetROP2(R2_NOTXORPEN);
    // The second pass restores what the first inverted, so the area must follow changed pixels,
    // not drawing calls.
    for (int i = 0; i < 2; ++i) {
        dc->MoveTo(0, 0);
        dc->LineTo(39, 29);
    }
    surface.ReleaseDC(dc);
    EXPECT_EQ(surface.m_lastShown.bottom - surface.m_lastShown.top, 0);
}

TEST(Surface, CapturesAreCountedAndAStrayReleaseIsNoted)
{
    OffscreenSurface surface(4, 4);
    surface.SetCapture();
    surface.SetCapture();
    surface.ReleaseCapture();
    EXPECT_TRUE(surface.HasCapture());
    surface.ReleaseCapture();
    EXPECT_FALSE(surface.HasCapture());
    surface.ReleaseCapture();
    EXPECT_EQ(surface.m_unbalancedReleases, 1);
}

TEST(Surface, BufferIsMadeAgainOnlyForANewSize)
{
    BackBuffer buffer;
    EXPECT_EQ(buffer.Acquire(), nullptr);
    // Sizes below one are raised to one, so 0 by -3 still makes a 1 by 1 buffer.
    EXPECT_TRUE(buffer.Resize(0, -3));
    EXPECT_EQ(buffer.Width(), 1);
    EXPECT_EQ(buffer.Height(), 1);
    EXPECT_TRUE(buffer.Resize(8, 6));
    CDC* dc = buffer.Acquire();
    dc->SetPixelV(2, 2, 0);
    EXPECT_FALSE(buffer.Resize(8, 6));
    EXPECT_EQ(buffer.GetPixels()->Row(2)[2] & 0xFFFFFFu, 0u) << "the same size keeps the pixels";
    // A new buffer is not on the screen at all yet.
    EXPECT_TRUE(buffer.Resize(5, 5));
    const RECT all = buffer.TakeChangedArea();
    EXPECT_EQ(all.right, 5);
    EXPECT_EQ(all.bottom, 5);
}
