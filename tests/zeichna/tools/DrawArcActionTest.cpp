/*
 * Plays clicks, pointer moves and typed values into the arc tools and compares the arc that ends
 * up in the drawing. Stored arcs run counter-clockwise, so one drawn clockwise comes out with its
 * ends exchanged, while IsReversed and s_lastPoint still tell how it was drawn. s_lastPoint is
 * static and thus shared by the tools, and the tangent tests set it before they start theirs. Most
 * tools are started by code and take two points, then a third point or a typed value.
 */
#include "tests/zeichna/tools/DrawToolScene.h"

#include "zeichna/entities/DxfArc.h"
#include "zeichna/tools/DrawArcAction.h"

#include <cmath>
#include <numbers>

using namespace Zeichna;
using tool_test::DrawScene;
using tool_test::ExpectPoint;

namespace {

constexpr double kPi = std::numbers::pi;

// The arc's point at a fraction of its sweep, worked out from its stored
// centre, radius and angles.
Tensa::Vector3f PointOf(const CDxfArc& arc, double t)
{
    const double a = arc.GetStartAngle() + t * arc.GetTotalAngle();
    return Tensa::Vector3f(float(arc.GetCenter().x + arc.GetRadius() * std::cos(a)),
                           float(arc.GetCenter().y + arc.GetRadius() * std::sin(a)), 0.0f);
}

// Centre, radius and sweep do not tell where an arc lies: the quarters from 0° to 90° and from
// -90° to 0° agree in all three. The middle point separates them.
void ExpectArc(const CDxfArc* arc, float cx, float cy, float r, double sweep, float midX, float midY)
{
    ASSERT_NE(arc, nullptr);
    ExpectPoint(arc->GetCenter(), cx, cy);
    EXPECT_NEAR(arc->GetRadius(), r, 1e-5f);
    EXPECT_NEAR(arc->GetTotalAngle(), sweep, 1e-6);
    ExpectPoint(PointOf(*arc, 0.5), midX, midY);
}

} // namespace

TEST(DrawArcAction, CentreStartEndSweptClockwiseRunsBackFromThePointer)
{
    DrawScene s;
    auto* tool = s.Start<DrawArcCSEAction>(51);
    s.Click(0, 0);
    s.Move(10, 0);
    s.Click(10, 0);
    // This move below the x axis makes the sweep clockwise, -45° here and -90° at the next move.
    s.Move(7, -7);
    s.Move(0, -10);
    s.Click(0, -10);
    auto* arc = s.LastAs<CDxfArc>();
    ExpectArc(arc, 0, 0, 10, kPi / 2, 7.0710678f, -7.0710678f);
    // The stored arc begins at the point clicked last and runs back to (10, 0).
    ExpectPoint(PointOf(*arc, 0), 0, -10);
    EXPECT_TRUE(tool->IsReversed());
    ExpectPoint(DrawAction::s_lastPoint, 0, -10);
    EXPECT_EQ(tool->GetStage(), 0);
    // The next arc's centre field proposes the same centre.
    s.Confirm();
    ExpectPoint(tool->GetFirstPoint(), 0, 0);
}

TEST(DrawArcAction, SweepingPastHalfATurnGivesTheLongArc)
{
    DrawScene s;
    s.Start<DrawArcCSEAction>(51);
    s.Click(0, 0);
    s.Click(10, 0);
    // Each move turns 45° further, adding up to 270°. The test above ends at the same point but
    // went the other way and got a quarter.
    for (const auto& p : {std::pair{7.f, 7.f}, {0.f, 10.f}, {-7.f, 7.f}, {-10.f, 0.f}, {-7.f, -7.f}, {0.f, -10.f}})
        s.Move(p.first, p.second);
    s.Click(0, -10);
    ExpectArc(s.LastAs<CDxfArc>(), 0, 0, 10, 1.5 * kPi, -7.0710678f, 7.0710678f);
}

TEST(DrawArcAction, TypedNegativeAngleRunsClockwiseFromTheStart)
{
    struct Case {
        int code;
        float first[2], second[2];
    };
    // Code 50 takes the centre first and code 52 the start, so the swapped clicks describe the
    // same arc. From (10, 0), -90° leads to (0, -10).
    for (const Case& c : {Case{50, {0, 0}, {10, 0}}, Case{52, {10, 0}, {0, 0}}}) {
        SCOPED_TRACE(c.code);
        DrawScene s;
        auto* tool = s.Start<DrawArcAction>(c.code);
        s.Click(c.first[0], c.first[1]);
        s.Click(c.second[0], c.second[1]);
        s.Type(L"-90");
        auto* arc = s.LastAs<CDxfArc>();
        ExpectArc(arc, 0, 0, 10, kPi / 2, 7.0710678f, -7.0710678f);
        ExpectPoint(PointOf(*arc, 0), 0, -10);
        EXPECT_TRUE(tool->IsReversed());
        ExpectPoint(DrawAction::s_lastPoint, 0, -10);
    }
}

TEST(DrawArcAction, CentreStartAngleMeasuresTheFirstSweepFromPlusX)
{
    DrawScene s;
    s.Start<DrawArcCSAAction>(50);
    s.Click(0, 0);
    s.Click(0, 10);
    // Straight above the centre: a quarter from the start direction.
    s.Move(0, 5);
    // The pointer direction is 90° from +x, and that is the sweep. The arc runs from 90° to 180°
    // with its middle at 135°. Measured from the start point, the sweep would be 0.
    s.Click(0, 5);
    ExpectArc(s.LastAs<CDxfArc>(), 0, 0, 10, kPi / 2, -7.0710678f, 7.0710678f);
    // Right of the centre: no sweep, no arc.
    s.Click(0, 0);
    s.Click(0, 10);
    s.Move(5, 0);
    s.Click(5, 0);
    EXPECT_EQ(s.Count(), 1u);
}

TEST(DrawArcAction, StartEndRadius)
{
    struct Case {
        float end, radius;
        float cx, cy, r;
        double sweep;
        float midX, midY;
        bool reversed;
    };
    // In the first case the chord is 10, so radius 2 cannot span it and grows to 5. In the second,
    // half the chord is 1 and the radius 2, which puts the centre at √(4 - 1) = 1.732. The short
    // arc would sweep 60°, the long one 300° or 5π/3, with its middle at 1.732 + 2.
    const Case cases[] = {
        // Smaller than half the chord: a half circle.
        {10, 2, 5, 0, 5, kPi, 5, -5, false},
        // Negative: the other arc of that radius, clockwise the long way.
        {2, -2, 1, 1.7320508f, 2, 5 * kPi / 3, 1, 3.7320508f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        DrawScene s;
        auto* tool = s.Start<DrawArcSERAction>(56);
        s.Click(0, 0);
        s.Click(c.end, 0);
        // The cast makes the typed text "2" or "-2"; a float would come out with decimals.
        s.Type(std::to_wstring(int(c.radius)));
        ExpectArc(s.LastAs<CDxfArc>(), c.cx, c.cy, c.r, c.sweep, c.midX, c.midY);
        EXPECT_EQ(tool->IsReversed(), c.reversed);
        ExpectPoint(DrawAction::s_lastPoint, c.end, 0);
    }
}

TEST(DrawArcAction, ThreePointsAndChordRules)
{
    {
        DrawScene s;
        auto* tool = s.Start<DrawArc3PAction>(57);
        s.Click(0, 0);
        s.Click(5, 5);
        s.Move(10, 0);
        s.Click(10, 0);
        ExpectArc(s.LastAs<CDxfArc>(), 5, 0, 5, kPi, 5, 5);
        // Going from (0, 0) over (5, 5) to (10, 0) is clockwise, hence reversed.
        EXPECT_TRUE(tool->IsReversed());
        ExpectPoint(DrawAction::s_lastPoint, 10, 0);
        // Collinear points give nothing, and the tool starts over.
        s.Click(0, 0);
        s.Click(5, 0);
        s.Click(10, 0);
        EXPECT_EQ(s.Count(), 1u);
        EXPECT_EQ(tool->GetStage(), 0);
    }
    // An included angle of 180°, or a start direction straight up: half
    // circles on either side of the chord from (0,0) to (10,0).
    struct Case {
        int code;
        const wchar_t* typed;
        float midY;
    };
    // Counter-clockwise from (0, 0) to (10, 0) passes below the chord, so the included angle gives
    // -5. A start direction of 90° leaves upwards and gives +5.
    for (const Case& c : {Case{54, L"180", -5}, Case{55, L"90", 5}}) {
        SCOPED_TRACE(c.code);
        DrawScene s;
        s.Start<DrawArcAction>(c.code);
        s.Click(0, 0);
        s.Click(10, 0);
        s.Type(c.typed);
        ExpectArc(s.LastAs<CDxfArc>(), 5, 0, 5, kPi, 5, c.midY);
    }
}

TEST(DrawArcAction, StatusTextShowsTheAnglesAtStageTwo)
{
    DrawScene s;
    auto* tool = s.Start<DrawArcCSEAction>(51);
    s.Click(0, 0);
    s.Click(10, 0);
    s.Move(7, 7);
    s.Move(0, 10);
    std::wstring base, text;
    // The viewport's own text is read and not spelled out, so the test fixes just the part the
    // tool adds: start angle, end angle and, in brackets, the sweep.
    s.view.GetDefaultStatusText(base, true);
    ASSERT_TRUE(tool->GetStatusText(text));
    EXPECT_EQ(text, base + L" | \u03B11 = 0.0\u00B0 \u03B12 = 90.0\u00B0 (90.0\u00B0) ");
}

TEST(DrawArcAction, AnArcTakesTheCurrentStyle)
{
    DrawScene s;
    s.handler.SetActStyle(0x0324);
    s.handler.SetActDimTextHeight(0.3f);
    s.Start<DrawArcSEAAction>(54);
    s.Click(0, 0);
    s.Click(10, 0);
    s.Type(L"90");
    auto* arc = s.LastAs<CDxfArc>();
    ASSERT_NE(arc, nullptr);
    // 0x0324 & 0x178 is 0x0120. The bits 0x0200 and 0x0004 lie outside the mask and are not
    // compared.
    EXPECT_EQ(arc->GetStyle() & 0x178, 0x0120);
    EXPECT_FLOAT_EQ(arc->GetDimTextHeight(), 0.3f);
}

TEST(DrawArcTanAction, LeavesTheSelectedLineAlongItsDirection)
{
    DrawScene s;
    s.AddLine(0, 0, 10, 0, true);
    s.AddLine(50, 50, 60, 60);
    DrawAction::s_lastPoint = Tensa::Vector3f(1, 0, 0);
    auto* tool = s.Start<DrawArcTanAction>(58);
    EXPECT_TRUE(s.Logged("bar.AddOption 35"));
    // The selected line is not the last entity: its end, however near
    // the last point lies to its start.
    ExpectPoint(tool->GetFirstPoint(), 10, 0);
    s.Move(10, 10);
    s.Click(10, 10);
    // Leaving (10, 0) along +x and arriving at (10, 10), the arc is a half circle about (10, 5)
    // that bulges to x = 15, counter-clockwise.
    ExpectArc(s.LastAs<CDxfArc>(), 10, 5, 5, kPi, 15, 5);
    EXPECT_FALSE(tool->IsReversed());
}

TEST(DrawArcTanAction, TheOptionStartsFromTheOtherEnd)
{
    // The option by its number and by its typed letter has to lead to the same arc.
    for (const bool byLetter : {false, true}) {
        DrawScene s;
        s.AddLine(0, 0, 10, 0, true);
        s.AddLine(50, 50, 60, 60);
        DrawAction::s_lastPoint = Tensa::Vector3f(1, 0, 0);
        auto* tool = s.Start<DrawArcTanAction>(58);
        if (byLetter) {
            s.Type(L"o");
        } else {
            ASSERT_TRUE(s.Option(DrawArcTanAction::OptionOtherEnd));
        }
        ExpectPoint(tool->GetFirstPoint(), 0, 0);
        s.Click(0, 10);
        // From the other end the arc leaves along -x, away from the line, so it bulges to x = -5
        // and runs clockwise.
        ExpectArc(s.LastAs<CDxfArc>(), 0, 5, 5, kPi, -5, 5);
        EXPECT_TRUE(tool->IsReversed());
    }
}

TEST(DrawArcTanAction, OnAnEmptyDrawingStartsAtTheLastPointAlongX)
{
    DrawScene s;
    DrawAction::s_lastPoint = Tensa::Vector3f(2, 3, 0);
    auto* tool = s.Start<DrawArcTanAction>(58);
    s.Click(2, 7);
    ExpectArc(s.LastAs<CDxfArc>(), 2, 5, 2, kPi, 4, 5);
    // The next arc leaves the new one tangentially at its end.
    ExpectPoint(tool->GetFirstPoint(), 2, 7);
    // The half circle reaches (2, 7), its top, heading to the left, so the next start direction is
    // (-1, 0).
    EXPECT_NEAR(tool->GetStartDirection().x, -1.0f, 1e-5f);
    EXPECT_NEAR(tool->GetStartDirection().y, 0.0f, 1e-5f);
}
