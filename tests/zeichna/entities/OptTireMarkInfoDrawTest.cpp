/*
 * Checks how a COptTireMarkInfo labels and draws itself, answers picks, and reacts to grips and
 * transformations. Drawing goes into a RecordingDrawContext, whose recorded calls are compared
 * with coordinates worked out by hand, and a TravContext supplies the stroke colour or collects
 * the picks. Each test makes its own targets through a small helper.
 */
#include "zeichna/entities/OptTireMarkInfo.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Zeichna;
using V3f = Tensa::Vector3f;

namespace {

// Direction is in radians from the x axis towards y: 0 points along +x and pi / 2 along +y.
util::ref_ptr<COptTireMarkInfo> Target(float x, float y, double direction = 0)
{
    util::ref_ptr<COptTireMarkInfo> t(new COptTireMarkInfo(V3f(x, y, 0)));
    t->SetDirection(direction);
    return t;
}

} // namespace

TEST(OptTireMarkDraw, CrossStrokeAndLabelOnlyUnderTheCopyOperation)
{
    struct Case {
        int vehicle, wheel;
        const wchar_t* label;
    };
    // Both indices count from zero, but the label shows the vehicle from one, so vehicle 2 reads
    // "3". Wheel indices outside the known range, on either side, give XX.
    const Case cases[] = {{0, 1, L"1-RF"}, {2, 3, L"3-RR"}, {2, 7, L"3-XX"}, {0, 0, L"1-LF"}, {1, -1, L"2-XX"}};
    for (const Case& c : cases) {
        auto t = Target(1, 2);
        t->SetVehicleIndex(c.vehicle);
        t->SetWheelIndex(c.wheel);
        EXPECT_EQ(t->GetLabel(), c.label);
    }

    auto t = Target(1, 2, std::numbers::pi / 2);
    t->SetColor(0x00123456);
    RecordingDrawContext dc;
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    // This colour differs from the target's own, which shows that the strokes use the context's
    // colour and the label the target's.
    ctx.m_crColor = 0x0000FF;
    t->Draw2D(dc, ctx, TravState());
    const auto lines = dc.Find("DrawLines");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0]->count, 3u);
    // Points come in pairs, one pair per line: two arms reaching 0.25 to each side of (1, 2), then
    // a stroke of length 0.5 along the direction, here straight up.
    const double expect[6][2] = {{0.75, 2}, {1.25, 2}, {1, 1.75}, {1, 2.25}, {1, 2}, {1, 2.5}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(lines[0]->model[size_t(i)].x, expect[i][0], 1e-6);
        EXPECT_NEAR(lines[0]->model[size_t(i)].y, expect[i][1], 1e-6);
    }
    EXPECT_EQ(dc.Find("SetPen").back()->pen.color, 0x0000FFu);
    const auto texts = dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, L"1-LF");
    // The label's colour arrives with its top byte set to FF, although the target was given 00
    // there.
    EXPECT_EQ(dc.GetTextColor(), 0xFF123456u);

    CDC cdc(std::make_unique<gdi::RecordingDevice>());
    RecordingDrawContext xorDc;
    xorDc.BeginDraw(&cdc);
    // Under an XOR raster operation the strokes are still drawn but the label is left out.
    cdc.SetROP2(gdi::R2_XORPEN);
    t->Draw2D(xorDc, ctx, TravState());
    EXPECT_EQ(xorDc.Find("DrawLines").size(), 1u);
    EXPECT_TRUE(xorDc.Find("DrawTextW").empty());
}

TEST(OptTireMarkDraw, PickedNearTheArmsOnly)
{
    // World (0,0)-(100,100) on 200 x 200 pixels; picks reach 4 pixels.
    auto t = Target(50, 50);
    struct Case {
        float y;
        bool hit;
    };
    for (const Case c : {Case{51.5f, true}, Case{53.0f, false}}) {
        SCOPED_TRACE(c.y);
        RecordingDrawContext dc;
        dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1);
        // Two pixels per unit with y flipped put the horizontal arm on row 100. For y = 51.5 the
        // window covers rows 93 to 101 and meets it; for y = 53 it covers 90 to 98 and misses.
        const int px = 100, py = int(200 - 2 * c.y);
        dc.BeginSelect(RECT{px - 4, py - 4, px + 4, py + 4});
        util::PodVector<char> picks;
        const Tensa::Vector2f at(50, c.y);
        const TravContext ctx(nullptr, &picks, &at, 0);
        EXPECT_EQ(t->Pick(dc, ctx, TravState()), c.hit);
        dc.EndSelect();
        EXPECT_EQ(picks.Size() > 0, c.hit);
    }
}

TEST(OptTireMarkDraw, GripsMoveThePositionOrTurnTheDirection)
{
    auto t = Target(1, 1, 0);
    util::PodVector<Grip> grips;
    ASSERT_EQ(t->GetGrips(grips), 2u);
    EXPECT_EQ(grips[1].position, V3f(1.5f, 1, 0));
    // Only the bearing from the position to the new grip point counts, not the distance: (1, 1) to
    // (1, -3) points straight down, so the direction becomes -pi / 2.
    t->MoveGrip(1, grips[1].position, V3f(1, -3, 0), fRect(), 0);
    EXPECT_NEAR(t->GetDirection(), -std::numbers::pi / 2, 1e-6);
    // The third argument is the new place itself, not an offset, and z is taken over too.
    t->MoveGrip(0, grips[0].position, V3f(4, 5, 6), fRect(), 0);
    EXPECT_EQ(t->GetPosition(), V3f(4, 5, 6));

    // A quarter turn about the origin moves the target and keeps its direction.
    auto r = Target(1, 0, 0.3);
    Tensa::AffineTransformation3d turn;
    // The matrix maps (x, y) to (-y, x), so (1, 0) lands on (0, 1).
    turn.matrix(0, 0) = 0, turn.matrix(0, 1) = -1, turn.matrix(1, 0) = 1, turn.matrix(1, 1) = 0, turn.matrix(2, 2) = 1;
    r->Transform3D(turn, Entity::TransformRotates);
    EXPECT_NEAR(r->GetPosition().x, 0, 1e-6);
    EXPECT_NEAR(r->GetPosition().y, 1, 1e-6);
    EXPECT_EQ(r->GetDirection(), 0.3);
    r->Translate(V3f(1, 1, 1));
    EXPECT_NEAR(r->GetPosition().x, 1, 1e-6);

    util::PodVector<V3f> snaps;
    // The target offers no snap point in any of these modes, so the list shared by all the calls
    // must stay empty.
    for (int mode = 0; mode <= 10; ++mode) r->GetSnaps(Entity::SnapMode(mode), snaps);
    EXPECT_EQ(snaps.Size(), 0u);
    EXPECT_EQ(r->DxfOut(), nullptr);
    EXPECT_EQ(r->GetSegmentCount(), 0);
    EXPECT_EQ(r->GetLocalMenuID(), 0u);
}
