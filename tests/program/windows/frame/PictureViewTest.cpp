#include "program/windows/frame/PictureView.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

PictureViewGeometry Shown(int32_t width, int32_t height, int32_t clientW = 400, int32_t clientH = 400)
{
    PictureViewGeometry view;
    view.SetClientSize(clientW, clientH);
    view.SetPicture(width, height);
    return view;
}

TEST(PictureViewGeometry, ANewPictureFitsTheWindowAndIsCentred)
{
    const PictureViewGeometry view = Shown(2000, 1000);
    // min(400 / 1000, 400 / 2000): the width decides.
    EXPECT_DOUBLE_EQ(view.GetZoom(), 0.2);
    EXPECT_EQ(view.GetView().right, 2000);
    EXPECT_EQ(view.GetView().bottom, 1000);
    EXPECT_EQ(view.OffsetX(), 0);
    // (400 - 1000 x 0.2) / 2
    EXPECT_EQ(view.OffsetY(), 100);
    // Range 0 .. 2000 x 0.2 - 1, one page of the client width.
    EXPECT_EQ(view.HorizontalBar().rangeEnd, 399);
    EXPECT_EQ(view.HorizontalBar().page, 400);
    EXPECT_EQ(view.VerticalBar().rangeEnd, 199);
}

TEST(PictureViewGeometry, AWindowWithoutClientAreaShowsThePictureAtItsOwnSize)
{
    PictureViewGeometry view = Shown(2000, 1000, 0, 0);
    EXPECT_DOUBLE_EQ(view.GetZoom(), 1.0);
    view.OnSize(400, 400);
    // right = min(0 + 400 / 1 + 2, 2000)
    EXPECT_EQ(view.GetView().right, 402);
    EXPECT_EQ(view.GetView().bottom, 402);
}

TEST(PictureViewGeometry, ZoomIsLimitedAndTakenAroundTheCentre)
{
    PictureViewGeometry view = Shown(2000, 1000);
    view.SetZoom(20);
    EXPECT_DOUBLE_EQ(view.GetZoom(), 10);
    view.SetZoom(0.05);
    EXPECT_DOUBLE_EQ(view.GetZoom(), 0.1);

    view.SetZoom(1);
    // Centre (1000, 500), 400 / 1 + 2 = 402 picture pixels each way.
    EXPECT_EQ(view.GetView().left, 799);
    EXPECT_EQ(view.GetView().top, 299);
    EXPECT_EQ(view.GetView().right, 1201);
    EXPECT_EQ(view.GetView().bottom, 701);
    EXPECT_EQ(view.HorizontalBar().position, 799);
    EXPECT_EQ(view.VerticalBar().position, 299);
}

TEST(PictureViewGeometry, ZoomingNearTheLowerRightCornerKeepsTheViewInsideThePicture)
{
    PictureViewGeometry view = Shown(2000, 1000);
    view.SetZoom(1);
    // The bars' last positions: range end minus page.
    EXPECT_EQ(view.Scroll(false, ScrollCode::ThumbTrack, 1599), 800);
    EXPECT_EQ(view.Scroll(true, ScrollCode::ThumbTrack, 599), 300);
    for (const double zoom : {1.2, 3.0, 0.5, 0.25}) {
        SCOPED_TRACE(zoom);
        view.SetZoom(zoom);
        const PictureRect& r = view.GetView();
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, 2000);
        EXPECT_LE(r.bottom, 1000);
    }
    // At 0.5 the view (802 x 802) would pass the right and bottom edges from
    // the centre it had: it is pushed back from them.
    view = Shown(2000, 1000);
    view.SetZoom(1);
    view.Scroll(false, ScrollCode::ThumbTrack, 1599);
    view.Scroll(true, ScrollCode::ThumbTrack, 599);
    view.SetZoom(0.5);
    EXPECT_EQ(view.GetView().right, 2000);
    EXPECT_EQ(view.GetView().left, 2000 - 802);
    EXPECT_EQ(view.GetView().bottom, 1000);
    EXPECT_EQ(view.GetView().top, 1000 - 802);
}

TEST(PictureViewGeometry, ScrollingMovesByLinesAndAtMostTenPixelsAPage)
{
    PictureViewGeometry view = Shown(2000, 1000);
    view.SetZoom(1);
    // Horizontal: range end 1999, page 400, position 799.
    const struct {
        ScrollCode code;
        int32_t track;
        int32_t moved;
        int32_t position;
    } steps[] = {
        {ScrollCode::PageDown, 0, 10, 809},
        {ScrollCode::PageUp, 0, -10, 799},
        {ScrollCode::LineDown, 0, 1, 800},
        {ScrollCode::LineUp, 0, -1, 799},
        {ScrollCode::ThumbTrack, 1595, 796, 1595},
        {ScrollCode::PageDown, 0, 4, 1599},
        {ScrollCode::PageDown, 0, 0, 1599},
        {ScrollCode::LineDown, 0, 0, 1599},
        {ScrollCode::ThumbTrack, 1600, 0, 1599},
        {ScrollCode::ThumbTrack, 5, -1594, 5},
        {ScrollCode::PageUp, 0, -5, 0},
        {ScrollCode::LineUp, 0, 0, 0},
        {ScrollCode::Other, 0, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << int(s.code) << " " << s.track);
        EXPECT_EQ(view.Scroll(false, s.code, s.track), s.moved);
        EXPECT_EQ(view.HorizontalBar().position, s.position);
        // The view's left edge is the position in picture pixels, its width kept.
        EXPECT_EQ(view.GetView().left, s.position);
        EXPECT_EQ(view.GetView().Width(), 402);
    }
}

TEST(PictureViewGeometry, ASmallerWindowKeepsTheViewAgainstTheEdgeItReached)
{
    PictureViewGeometry view = Shown(1000, 1000);
    EXPECT_DOUBLE_EQ(view.GetZoom(), 0.4);
    view.SetZoom(1);
    view.Scroll(false, ScrollCode::ThumbTrack, 599);
    view.OnSize(600, 300);
    // right = min(599 + 600 + 2, 1000) reached the edge: left = 1000 - 602.
    EXPECT_EQ(view.GetView().right, 1000);
    EXPECT_EQ(view.GetView().left, 398);
    EXPECT_EQ(view.HorizontalBar().page, 600);
    // bottom = min(299 + 300 + 2, 1000) did not: the top stays.
    EXPECT_EQ(view.GetView().top, 299);
    EXPECT_EQ(view.GetView().bottom, 601);
}

TEST(PictureFromDib, TakesNoMoreThanTheHeaderAndTheBufferHold)
{
    // 3 x 2 pixels of 24 bits: rows of 12 bytes (9 rounded up to 4), 24 bytes.
    BITMAPINFOHEADER h{40, 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(DibImageBytes(h), 24u);
    h.biHeight = -2;
    EXPECT_EQ(DibImageBytes(h), 24u);
    // 64-bit arithmetic: 32 bits x 0x7FFFFFFF wide x 0x7FFFFFFF high.
    const BITMAPINFOHEADER huge{40, 0x7FFFFFFF, 0x7FFFFFFF, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    EXPECT_EQ(DibImageBytes(huge), uint64_t{0x7FFFFFFF} * 4 * 0x7FFFFFFF);
    EXPECT_EQ(PictureFromDib(huge, nullptr, 0, std::vector<uint8_t>(64).data(), 64), nullptr);

    // Bottom row blue, top row red, stored bottom-up; biSizeImage claims far
    // more than there is and is not trusted.
    std::vector<uint8_t> rows = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    h.biHeight = 2;
    h.biSizeImage = 1u << 30;
    auto picture = PictureFromDib(h, nullptr, 0, rows.data(), rows.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetColor(0, 0), gdi::RGB(255, 0, 0));
    EXPECT_EQ(picture->GetColor(2, 1), gdi::RGB(0, 0, 255));

    // Top-down: the same rows upright the other way round; biSizeImage 0 is valid.
    h.biHeight = -2;
    h.biSizeImage = 0;
    picture = PictureFromDib(h, nullptr, 0, rows.data(), rows.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetColor(0, 0), gdi::RGB(0, 0, 255));

    // A buffer shorter than the rows: what is missing stays black.
    picture = PictureFromDib(h, nullptr, 0, rows.data(), 12);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetColor(1, 0), gdi::RGB(0, 0, 255));
    EXPECT_EQ(picture->GetColor(1, 1), gdi::RGB(0, 0, 0));

    // An empty width or height would make the fitting zoom divide by zero.
    for (const auto& [w, hh] : {std::pair{0, 2}, std::pair{3, 0}, std::pair{-3, 2}}) {
        BITMAPINFOHEADER bad = h;
        bad.biWidth = w;
        bad.biHeight = hh;
        EXPECT_EQ(PictureFromDib(bad, nullptr, 0, rows.data(), rows.size()), nullptr);
    }
}

} // namespace
