/*
 * Checks the arithmetic that places a photo on the film and carries it over to the window. Film
 * rectangles are in metres with y pointing up, window positions are in pixels with y pointing
 * down, and a WVT holds the scale and offset between them. The remaining tests cover the text of
 * the angle field and the frame number, file name and brush of a background video. The tests share
 * nothing but the constant film rectangle.
 */
#include "program/windows/view3d/PhotoPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The order is left, top, right, bottom, with top greater than bottom: a film of 0.036 by 0.024 m
// centred on the origin.
const Zeichna::fRect kFilm{-0.018f, 0.012f, 0.018f, -0.012f};

TEST(PhotoPlacement, FitSpansTheFilmSideThePictureReachesFirst)
{
    // 4:3 is narrower than the 3:2 film: full height, 0.032 m wide, centred.
    const Zeichna::fRect r = FitPhotoToFilm(kFilm, 800, 600);
    EXPECT_FLOAT_EQ(r.top, 0.012f);
    EXPECT_FLOAT_EQ(r.bottom, -0.012f);
    EXPECT_NEAR(r.right - r.left, 0.032, 1e-7);
    EXPECT_NEAR(r.left + r.right, 0, 1e-7);
    // 16:9 is wider: full width, 0.02025 m high, centred.
    const Zeichna::fRect w = FitPhotoToFilm(kFilm, 1920, 1080);
    EXPECT_FLOAT_EQ(w.left, -0.018f);
    EXPECT_FLOAT_EQ(w.right, 0.018f);
    EXPECT_NEAR(w.top - w.bottom, 0.02025, 1e-7);
    EXPECT_NEAR(w.top + w.bottom, 0, 1e-7);
    // A picture without size counts as 1 x 1 rather than dividing by zero.
    const Zeichna::fRect z = FitPhotoToFilm(kFilm, 0, 0);
    // A square on this film is limited by the height, so its width is 0.024 m too.
    EXPECT_NEAR(z.right - z.left, 0.024, 1e-7);
}

TEST(PhotoPlacement, AngleEditReadsACommaAndShowsOneDecimal)
{
    struct Case {
        const wchar_t* typed;
        double degrees;
        const wchar_t* shown;
    } cases[] = {
        {L"12,5", 12.5, L"12.5 \u00b0"}, {L"12.5", 12.5, L"12.5 \u00b0"}, {L"abc", 0, L"0.0 \u00b0"},
        {L"", 0, L"0.0 \u00b0"},         {L"-30", 330, L"330.0 \u00b0"},  {L"370", 10, L"10.0 \u00b0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed);
        // Text without a number reads as 0, and angles outside one turn are wrapped: -30 becomes
        // 330 and 370 becomes 10. The result is in radians, while the text shows degrees.
        const float angle = ReadPhotoAngle(c.typed);
        EXPECT_NEAR(angle, c.degrees * M_PI / 180, 1e-5); // normalised to one turn
        EXPECT_EQ(PhotoAngleText(angle, true), c.shown);
    }
    // With the flag off the text is empty, whatever the angle.
    EXPECT_EQ(PhotoAngleText(0.3f, false), L"");
}

TEST(PhotoPlacement, ZoomKeepsTheTopLeftCorner)
{
    Zeichna::fRect r{-0.016f, 0.012f, 0.016f, -0.012f};
    // The width shrinks from 0.032 to 0.016 m, which puts the right side at -0.016 + 0.016 = 0.
    // The bottom likewise moves up to 0.012 - 0.012 = 0.
    ZoomPhotoRect(r, 0.5);
    EXPECT_FLOAT_EQ(r.left, -0.016f);
    EXPECT_FLOAT_EQ(r.top, 0.012f);
    EXPECT_NEAR(r.right, 0.0, 1e-7);
    EXPECT_NEAR(r.bottom, 0.0, 1e-7);
}

TEST(PhotoPlacement, DragsInEitherDirectionGiveOneRectangle)
{
    // A pixel is offset plus scale times metres, so x = 300 gives (300 - 200) / 10000 = 0.01 m.
    // The y scale is negative because window rows count downwards: y = 250 gives -0.01 m.
    Zeichna::WVT wvt;
    wvt.sx = 10000;
    wvt.ox = 200;
    wvt.sy = -10000;
    wvt.oy = 150;
    const Zeichna::fRect a = DraggedPhotoRect(wvt, 300, 250, 100, 50);
    const Zeichna::fRect b = DraggedPhotoRect(wvt, 100, 50, 300, 250);
    for (const Zeichna::fRect& r : {a, b}) {
        EXPECT_FLOAT_EQ(r.left, -0.01f);
        EXPECT_FLOAT_EQ(r.right, 0.01f);
        EXPECT_FLOAT_EQ(r.top, 0.01f);
        EXPECT_FLOAT_EQ(r.bottom, -0.01f);
    }
    // Moving by 100 pixels right and 50 down shifts by 1 cm right, 0.5 cm down.
    Zeichna::fRect m = a;
    // A move depends on the difference of the two points alone, so the offsets drop out: 100 /
    // 10000 = 0.01 and 50 / -10000 = -0.005 m.
    MovePhotoRect(m, wvt, 10, 10, 110, 60);
    EXPECT_FLOAT_EQ(m.left, 0.0f);
    EXPECT_FLOAT_EQ(m.top, 0.005f);
    EXPECT_FLOAT_EQ(m.bottom, -0.015f);
}

TEST(PhotoPlacement, BackgroundVideoFrameAndBrush)
{
    // The video runs at 25 frames per second and the product is not cut off: 1.99 s gives 49.75
    // and therefore frame 50.
    EXPECT_EQ(BackgroundVideoFrame(1.99), 50);
    EXPECT_EQ(BackgroundVideoFrame(2.0), 50);
    EXPECT_EQ(BackgroundVideoFrame(2.03), 51);
    // The argument is a transparency in percent that goes into the alpha byte of a white brush. At
    // 50 the alpha of 127.5 rounds up to 0x80, and values above 100 count as 100.
    EXPECT_EQ(PhotoBrushColour(0), 0xFFFFFFFFu);
    EXPECT_EQ(PhotoBrushColour(100), 0x00FFFFFFu);
    EXPECT_EQ(PhotoBrushColour(50), 0x80FFFFFFu);
    EXPECT_EQ(PhotoBrushColour(150), 0x00FFFFFFu);
}

TEST(PhotoPlacement, FramePatternTakesOneIntegerConversionOnly)
{
    // The pattern is filled in with a single int, so a printf conversion that expects another
    // type, a second argument or none at all must be refused before formatting. %% is no
    // conversion and becomes a plain percent sign.
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name; // null: refused
    } cases[] = {
        {L"/v/f%d.jpg", L"/v/f51.jpg"},
        {L"/v/f%05d.jpg", L"/v/f00051.jpg"},
        {L"/v/100%% f%-4i.png", L"/v/100% f51  .png"},
        {L"/v/f.jpg", nullptr},
        {L"/v/f%d%d.jpg", nullptr},
        {L"/v/%s%d.jpg", nullptr},
        {L"/v/f%n.jpg", nullptr},
        {L"/v/f%ld.jpg", nullptr},
        {L"/v/f%", nullptr},
        {L"/v/f%99999d.jpg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern);
        const auto name = BackgroundVideoFileName(c.pattern, 51);
        if (c.name) {
            ASSERT_TRUE(name);
            EXPECT_EQ(*name, c.name);
        } else {
            EXPECT_FALSE(name);
        }
    }
}

TEST(PhotoPlacement, CornersTurnAboutTheCentreAndRound)
{
    Zeichna::WVT wvt;
    wvt.sx = 10000;
    wvt.ox = 200;
    wvt.sy = -10000;
    wvt.oy = 150;
    const Zeichna::fRect r{-0.01f, 0.005f, 0.01f, -0.005f};
    const PhotoCorners plain = PhotoCornersOnWindow(r, wvt, 0);
    // Corners run clockwise on the window from the top left: top right, bottom right, bottom left.
    const float px[4] = {100, 300, 300, 100}, py[4] = {100, 100, 200, 200};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(plain.x[i], px[i]);
        EXPECT_EQ(plain.y[i], py[i]);
    }
    // A quarter turn: the top-left corner goes to (250, 50) about (200, 150).
    const PhotoCorners turned = PhotoCornersOnWindow(r, wvt, float(M_PI / 2));
    // From the centre the corner lies at (-100, -50), and a clockwise quarter turn takes it to
    // (50, -100). Exact comparison works because the corners are rounded; the cosine of a float
    // quarter turn is not quite 0.
    EXPECT_EQ(turned.x[0], 250);
    EXPECT_EQ(turned.y[0], 50);
    EXPECT_EQ(turned.x[2], 150);
    EXPECT_EQ(turned.y[2], 250);
}

} // namespace
