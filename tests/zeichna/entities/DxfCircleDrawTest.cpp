#include "platform/fw/KeyState.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Zeichna;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

void Ortho(RecordingDrawContext& dc)
{
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
}

util::ref_ptr<CDxfCircle> Circle(float r, V3f centre = V3f(50, 50, 0), V3f normal = V3f(0, 0, 1))
{
    return util::ref_ptr<CDxfCircle>(new CDxfCircle(centre, r, normal, 0));
}

util::ref_ptr<CDxfCircle> Ellipse(float r1, float r2, V2f axis = V2f(1, 0))
{
    return util::ref_ptr<CDxfCircle>(
        new CDxfCircle(Tensa::Ellipse2f(V2f(50, 50), axis, V2f(-axis.y, axis.x), r1, r2), 0));
}

size_t Count(const RecordingDrawContext& dc, const std::string& op)
{
    return dc.Find(op).size();
}

double Radius(const Tensa::Vector3d& p)
{
    return std::hypot(p.x - 50, p.y - 50);
}

bool Picks(CDxfCircle& c, RecordingDrawContext& dc, int wx, int wy)
{
    util::PodVector<char> picks;
    TravContext ctx(nullptr, &picks, nullptr, 0);
    dc.BeginSelect(RECT{wx - 2, wy - 2, wx + 2, wy + 2});
    const bool hit = c.Pick(dc, ctx, TravState());
    dc.EndSelect();
    return hit;
}

} // namespace

TEST(DxfCircleDraw, BandsAndPlainOutlines)
{
    RecordingDrawContext dc;
    Ortho(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    auto c = Circle(10);
    c->SetLeftWidth(5);
    c->SetRightWidth(5);
    c->Draw2D(dc, ctx, TravState());
    // The outer ring, then the inner one, each of n chords.
    const auto lines = dc.Find("LineTo");
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines.size() % 2, 0u);
    EXPECT_NEAR(Radius(lines.front()->model[0]), 15, 1e-4);
    EXPECT_NEAR(Radius(lines[lines.size() / 2 - 1]->model[1]), 15, 1e-4);
    EXPECT_NEAR(Radius(lines[lines.size() / 2]->model[0]), 5, 1e-4);
    EXPECT_NEAR(Radius(lines.back()->model[1]), 5, 1e-4);
    // A plus-shaped centre mark.
    const auto marks = dc.Find("DrawMarkers");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->style, DrawContext::MarkerPlus);
    EXPECT_EQ(marks[0]->size, 2);

    // A left width not below the radius: one outline of radius + right width.
    dc.Clear();
    c->SetLeftWidth(10);
    c->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Count(dc, "LineTo"), 0u);
    ASSERT_EQ(Count(dc, "DrawPolyline"), 1u);
    EXPECT_NEAR(Radius(dc.Find("DrawPolyline")[0]->model[0]), 15, 1e-4);

    // An ellipse whose left width reaches its smaller radius has no band.
    dc.Clear();
    auto e = Ellipse(3, 1);
    e->SetLeftWidth(1);
    e->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(Count(dc, "DrawPolyline"), 1u);
    EXPECT_EQ(Count(dc, "DrawLines"), 0u);

    // With a band it is drawn as mitred chords: no caps on a closed chain.
    dc.Clear();
    e->SetLeftWidth(0.5f);
    e->Draw2D(dc, ctx, TravState());
    const auto edges = dc.Find("DrawLines");
    ASSERT_GE(edges.size(), 4u);
    // The first chord starts at the mitre with the last one: on the x axis,
    // further in than the left width alone.
    EXPECT_NEAR(edges[0]->model[0].y, 50, 1e-4);
    EXPECT_LT(edges[0]->model[0].x, 52.5);
    EXPECT_GT(edges[0]->model[0].x, 52.0);
    EXPECT_EQ(Count(dc, "DrawLine"), 0u);
}

TEST(DxfCircleDraw, ChordsFillAndTheCentreMark)
{
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    ctx.m_crColor = ctx.m_crFillColor = 0x00FF00;
    auto c = Circle(10);
    c->SetLeftWidth(1);
    c->SetFilled(1);
    RecordingDrawContext perspective;
    c->Draw2D(perspective, ctx, TravState());
    ASSERT_EQ(Count(perspective, "DrawTriangleStrip"), 1u);
    EXPECT_EQ(Count(perspective, "LineTo"), 0u);
    RecordingDrawContext ortho;
    Ortho(ortho);
    c->Draw2D(ortho, ctx, TravState());
    EXPECT_GT(Count(ortho, "LineTo"), 0u);

    // At least 4 chords (a step of 1 rad below a radius of 0.001 asks for 6)
    // and at most 720.
    RecordingDrawContext dc;
    Ortho(dc);
    auto tiny = Circle(0.0004f);
    tiny->SetRightWidth(0.0001f);
    tiny->SetFilled(1);
    tiny->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(dc.Find("DrawTriangleStrip")[0]->count, 2u * 6);
    dc.Clear();
    dc.SetViewRes(10000);
    auto huge = Circle(2000);
    huge->SetRightWidth(1);
    huge->SetFilled(1);
    huge->Draw2D(dc, ctx, TravState());
    EXPECT_EQ(dc.Find("DrawTriangleStrip")[0]->count, 2u * 720);
}

TEST(DxfCircleDraw, PickingTheCentreAndTheOutline)
{
    RecordingDrawContext dc;
    Ortho(dc);
    auto c = Circle(20);
    c->SetFilled(1);
    EXPECT_TRUE(Picks(*c, dc, 500, 500));  // the centre
    EXPECT_TRUE(Picks(*c, dc, 700, 500));  // (70, 50) on the outline
    EXPECT_FALSE(Picks(*c, dc, 600, 500)); // inside, filled or not
    c->SetLeftWidth(2);
    c->SetRightWidth(2);
    EXPECT_FALSE(Picks(*c, dc, 700, 500));
    EXPECT_TRUE(Picks(*c, dc, 720, 500));
    EXPECT_TRUE(Picks(*c, dc, 680, 500));

    auto e = Ellipse(20, 10);
    EXPECT_TRUE(Picks(*e, dc, 500, 400));  // (50, 60) the end of the second axis
    EXPECT_FALSE(Picks(*e, dc, 600, 500)); // (60, 50) inside
    e->SetLeftWidth(1);
    e->SetRightWidth(1);
    EXPECT_TRUE(Picks(*e, dc, 710, 500)); // (71, 50) the outer edge
}

TEST(DxfCircleDraw, GripsAndTheirMoves)
{
    auto e = Ellipse(2, 1, V2f(0, 1));
    util::PodVector<Grip> grips;
    ASSERT_EQ(e->GetGrips(grips), 5u);
    EXPECT_NEAR(grips[1].position.x, 50, 1e-5); // on the first axis, turned to y
    EXPECT_NEAR(grips[1].position.y, 52, 1e-5);
    EXPECT_NEAR(grips[2].position.x, 49, 1e-5); // the first axis turned by +90°
    EXPECT_EQ(grips[4].index, 4);

    // Grip 2 moved with Shift: both radii become the new second radius.
    fw::ScopedKeyState keys;
    keys.keys.Press(fw::VK_SHIFT);
    e->MoveGrip(2, grips[2].position, V3f(47, 50, 3), fRect(), 7);
    EXPECT_FLOAT_EQ(e->GetEllipse()->radius[1], 3);
    EXPECT_FLOAT_EQ(e->GetEllipse()->radius[0], 3);
    EXPECT_FLOAT_EQ(e->GetRadius(), 3);
    keys.keys.Release(fw::VK_SHIFT);
    e->MoveGrip(1, grips[1].position, V3f(50, 50, 0), fRect(), 7);
    EXPECT_FLOAT_EQ(e->GetEllipse()->radius[0], 1e-5f);
    EXPECT_FLOAT_EQ(e->GetEllipse()->radius[1], 3);

    auto c = Circle(1);
    c->MoveGrip(3, V3f(), V3f(53, 54, 0), fRect(), 7);
    EXPECT_FLOAT_EQ(c->GetRadius(), 5);
    c->MoveGrip(0, V3f(), V3f(1, 2, 3), fRect(), 7);
    EXPECT_EQ(c->GetCenter(), V3f(1, 2, 3));
    // On a vertical plane only the centre moves.
    auto upright = Circle(1, V3f(0, 0, 0), V3f(1, 0, 0));
    upright->MoveGrip(1, V3f(), V3f(0, 9, 9), fRect(), 7);
    EXPECT_EQ(upright->GetRadius(), 1.0f);
}

TEST(DxfCircleDraw, Snaps)
{
    auto c = Circle(2, V3f(0, 0, 0), V3f(1, 0, 0));
    util::PodVector<V3f> snaps;
    c->GetSnaps(Entity::SnapQuadrant, snaps);
    ASSERT_EQ(snaps.Size(), 4u);
    for (const V3f& p : snaps) {
        EXPECT_NEAR(p.x, 0, 1e-6);
        EXPECT_NEAR(std::hypot(p.y, p.z), 2, 1e-5);
    }
    snaps.Clear();
    c->GetSnaps(Entity::SnapCenter, snaps);
    c->GetSnaps(Entity::SnapEndPoint, snaps);
    EXPECT_EQ(snaps.Size(), 1u);
}

TEST(DxfCircleDraw, PatternedBandLiesWhereThePlainBandLies)
{
    RecordingDrawContext dc;
    Ortho(dc);
    Linetype dashed(L"Dashed");
    const double pattern[] = {1.0, -0.5};
    dashed.SetPattern(pattern, 2);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    ctx.m_pLinetype = &dashed;
    auto c = Circle(10);
    c->SetLeftWidth(1);
    c->SetRightWidth(3);
    c->Draw2D(dc, ctx, TravState());
    const auto lines = dc.Find("LineTo");
    ASSERT_FALSE(lines.empty());
    double inner = 1e9, outer = 0;
    for (const auto* call : lines)
        for (const auto& p : call->model) {
            inner = std::min(inner, Radius(p));
            outer = std::max(outer, Radius(p));
        }
    EXPECT_NEAR(inner, 9, 1e-3);
    EXPECT_NEAR(outer, 13, 1e-3);
}
