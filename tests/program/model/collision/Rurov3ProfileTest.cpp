#include "program/model/collision/Rurov3Profile.h"

#include "program/model/collision/Rurov3DamageDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/TextTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<uint32_t> Pixels(const gdi::RasterDevice& dc)
{
    const gdi::Bitmap* b = dc.Target();
    b->Flush();
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
    return out;
}

TEST(Rurov3Profile, LoadingRaisesPositionsThatDoNotRise)
{
    CRurov3Data data;
    data.count = 3;
    data.L[5] = 7; // beyond the count: as stored
    Rurov3Profile p = LoadRurov3Profile(data);
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.L[0], 0.0);
    EXPECT_DOUBLE_EQ(p.L[1], 0.1);
    EXPECT_DOUBLE_EQ(p.L[2], 0.2);
    EXPECT_EQ(p.L[5], 7.0);

    // Counts below 2 (and above the capacity) load as the nearest the page can show.
    for (int32_t count : {0, 1, 13}) {
        data.count = count;
        EXPECT_EQ(LoadRurov3Profile(data).count, count < 2 ? 2 : 12) << count;
    }

    // A typed position below its predecessor stays until the count changes.
    p.count = 2;
    p.L[0] = 0.5;
    p.L[1] = 0.3;
    CRurov3Data stored;
    StoreRurov3Profile(p, stored);
    EXPECT_EQ(stored.L[1], 0.3);
    EXPECT_EQ(stored.count, 2);
}

TEST(Rurov3Profile, RaisingTheCountSpreadsThePointsInUseOnly)
{
    Rurov3Profile p;
    p.L[6] = 3.0;
    p.count = 5;
    SpreadRurov3Positions(p);
    const double expected[5] = {0, 0.1, 0.2, 0.3, 0.4};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(p.L[i], expected[i], 1e-12) << i;
    EXPECT_EQ(p.L[5], 0.0);
    EXPECT_EQ(p.L[6], 3.0);
}

TEST(Rurov3Profile, ContourIsHalfAnEllipseOverTheWidth)
{
    const double w = 2.0, b = 0.3;
    EXPECT_DOUBLE_EQ(Rurov3Contour(w / 2, w, b), b);
    EXPECT_EQ(Rurov3Contour(w, w, b), 0.0);
    EXPECT_EQ(Rurov3Contour(3 * w, w, b), 0.0);
    EXPECT_NEAR(Rurov3Contour(0.0, w, b), 0.0, 1e-12);
    // (x - a)² / a² + y² / b² = 1 at x = 0.4: y = b · sqrt(1 - 0.36).
    EXPECT_NEAR(Rurov3Contour(0.4, w, b), b * 0.8, 1e-12);
    EXPECT_EQ(Rurov3Contour(1.0, 0.0, b), 0.0);
}

TEST(Rurov3Profile, DraggedPointsKeepTheirPlace)
{
    const double w = 2.0, b = 0.3;
    Rurov3Profile p;
    p.count = 3;
    p.L[1] = 1.0;
    p.L[2] = 2.0;
    const struct {
        const char* name;
        int point;
        double x, y;
        double L, C; // C: the front over L (0 at both ends, b in the middle) less y
    } cases[] = {
        {"first point stays at 0", 0, 0.7, -0.1, 0.0, 0.1},
        {"middle point stops at the next", 1, 2.5, -0.1, 2.0, 0.1},
        {"middle point stops at the one before", 1, -1.0, -0.1, 0.0, 0.1},
        {"no point above the front", 1, 1.0, 0.9, 1.0, 0.0},
        {"rounded to mm", 1, 1.00049, 0.12345, 1.0, 0.3 - 0.123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rurov3Profile q = p;
        DragRurov3Point(q, c.point, c.x, c.y, w, b);
        EXPECT_NEAR(q.L[c.point], c.L, 1e-12);
        EXPECT_NEAR(q.C[c.point], c.C, 1e-9);
    }
}

TEST(Rurov3Profile, ViewPutsTheFrontLine125PixelsAboveThePictureBottom)
{
    // The picture fits: the front line lies w above the bottom edge.
    const Rurov3DamageView view(RECT{0, 0, 250, 300}, 2.0, 206);
    EXPECT_DOUBLE_EQ(view.d, 2.0);
    EXPECT_DOUBLE_EQ(view.b, double(0.152f) * 2.0);
    EXPECT_EQ(view.ToScreen(0, 0).y, 300 - 125);
    // Width centred: x 0 at (250 - 125) / 2 = 62.5.
    EXPECT_EQ(view.ToScreen(0, 0).x, 63);
    EXPECT_EQ(view.ToScreen(2.0, 0).x, 188);
    double x = 0, y = 0;
    view.ToWorld(POINT{188, 175}, x, y);
    EXPECT_NEAR(x, 2.0, 0.01); // within the half pixel the rounding moved it
    EXPECT_NEAR(y, 0.0, 1e-12);
    // Too low for the picture: it is centred and d grows with the space below.
    const Rurov3DamageView low(RECT{0, 0, 250, 106}, 2.0, 206);
    EXPECT_EQ(low.PictureTop(), -50);
    EXPECT_DOUBLE_EQ(low.d, (106 - (156 - 125)) * 2.0 / 125);
}

TEST(Rurov3Profile, DragFeedbackDrawnTwiceLeavesTheBufferUnchanged)
{
    gdi::RasterDevice dc(250, 300);
    Rurov3Profile p;
    p.count = 3;
    p.L[1] = 1.0;
    p.L[2] = 2.0;
    p.C[1] = 0.2;
    const Rurov3DamageView view(RECT{0, 0, 250, 300}, 2.0, 206);
    DrawRurov3Damage(dc, view, p, false, nullptr);
    const std::vector<uint32_t> before = Pixels(dc);
    DrawRurov3DragFeedback(dc, view, p, 1);
    EXPECT_NE(Pixels(dc), before);
    DrawRurov3DragFeedback(dc, view, p, 1);
    EXPECT_EQ(Pixels(dc), before);
    EXPECT_EQ(PickRurov3Point(view, p, Rurov3ProfilePoint(view, p, 1)), 1);
    EXPECT_EQ(PickRurov3Point(view, p, POINT{0, 0}), -1);
}

} // namespace
