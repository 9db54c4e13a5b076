/*
 * Edits SlopeCurve objects point by point and checks the stored points, the change events, and
 * what is drawn and picked. A curve keeps plain points and control points in two lists, each
 * ordered by x, and its profile type decides how a y value is limited. Inserting, moving, removing
 * and translating all go through such limits, so most cases state the value after correction. The
 * drawing tests replace the screen with a recording context and read back the calls it received.
 */
#include "program/model/terrain/SlopeCurve.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "tavlin/Event.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/Grip.h"
#include "zeichna/entities/PickRecords.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/render/fRect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using Tensa::Vector2f;
using Tensa::Vector3f;
using namespace Zeichna;

namespace {

util::PodVector<Vector3f> Points(std::initializer_list<std::pair<float, float>> xy)
{
    util::PodVector<Vector3f> list;
    for (const auto& [x, y] : xy) list.PushBack(Vector3f(x, y, 0.0f));
    return list;
}

// Control points are left out, so a comparison with this result covers the plain points alone.
std::vector<std::pair<float, float>> Plain(const SlopeCurve& c)
{
    std::vector<std::pair<float, float>> out;
    for (const Vector3f& p : c.GetPoints()) out.emplace_back(p.x, p.y);
    return out;
}

// Counts the point changes a curve announces.
struct ChangeCounter : Tavlin::PropertyChangeListener {
    int changes = 0;
    void PropertyChange(const Tavlin::PropertyChangeEvent& e) override
    {
        // Other properties may be announced too; only changes to the points are counted.
        if (e.GetSrcId() == SlopeCurve::PropVertices) ++changes;
    }
};

// Eleven plain points 0, 10, ..., 100.
std::unique_ptr<SlopeCurve> Profile(int32_t type, float y = 0.0f)
{
    auto c = std::make_unique<SlopeCurve>(type);
    util::PodVector<Vector3f> pts;
    for (int i = 0; i <= 10; ++i) pts.PushBack(Vector3f(10.0f * i, y, 0.0f));
    c->SetPoints(pts, SlopeCurve::ConvertNone);
    return c;
}

// The visible part of a diagram from -100 to 100.
const fRect kView(0, 100, 100, -100);

} // namespace

TEST(SlopeCurveEdit, InsertionKeepsGapsAndRangeAndSendsOnlyWhenTaken)
{
    // A new point must lie strictly inside the range of the existing ones and keep its distance
    // from its neighbours: a gap of 0.01 is refused on either side, 0.02 is taken. A refused point
    // must not send an event.
    struct Case {
        const char* name;
        float x;
        bool taken;
    } cases[] = {
        {"0.01 from a point", 10.01f, false},
        {"0.02 from a point", 10.02f, true},
        {"0.01 before the point", 19.99f, false},
        {"before the first", -1.0f, false},
        {"at the first", 0.0f, false},
        {"beyond the last", 100.5f, false},
        {"between", 55.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = Profile(SlopeCurve::ProfilePlain);
        ChangeCounter counter;
        c->Connect(SlopeCurve::PropVertices, &counter, 0);
        c->InsertPoint(Vector2f(k.x, 3.0f), false);
        EXPECT_EQ(c->GetPoints().Size(), k.taken ? 12u : 11u);
        EXPECT_EQ(counter.changes, k.taken ? 1 : 0);
        if (k.taken) {
            const auto pts = Plain(*c);
            // The exact comparison works because a plain profile stores the value unchanged.
            const auto at = std::find(pts.begin(), pts.end(), std::make_pair(k.x, 3.0f));
            ASSERT_NE(at, pts.end());
            EXPECT_TRUE(std::is_sorted(pts.begin(), pts.end()));
        }
        // The counter is destroyed before the curve, since it was declared later, so it has to be
        // disconnected first.
        c->Disconnect(&counter);
    }
}

TEST(SlopeCurveEdit, InsertedValuesFollowTheProfileType)
{
    // Curvature is limited to ±0.4, and tiny values become 0. A radius close to 0 becomes 0 too,
    // but -1.0 is pushed out to -2.5, the tightest bend allowed, and 2e5 is cut to 10000. A plain
    // profile keeps what it is given.
    struct Case {
        int32_t type;
        float y;
        float stored;
    } cases[] = {
        {SlopeCurve::ProfileCurvature, 0.00005f, 0.0f}, {SlopeCurve::ProfileCurvature, -0.9f, -0.4f},
        {SlopeCurve::ProfileCurvature, 0.1f, 0.1f},     {SlopeCurve::ProfileRadius, 0.3f, 0.0f},
        {SlopeCurve::ProfileRadius, -1.0f, -2.5f},      {SlopeCurve::ProfileRadius, 2e5f, 10000.0f},
        {SlopeCurve::ProfilePlain, -0.9f, -0.9f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " y " << k.y);
        auto c = Profile(k.type);
        // The control flag is ignored for curvature and radius.
        c->InsertPoint(Vector2f(45.0f, k.y), k.type != SlopeCurve::ProfilePlain);
        ASSERT_EQ(c->GetPoints().Size(), 12u);
        // x = 45 falls between the points at 40 and 50, so the new point takes index 5.
        EXPECT_FLOAT_EQ(c->GetPoint(5).y, k.stored);
        EXPECT_EQ(c->GetControlPoints().size(), 0u);
    }

    // Control points of a plain profile keep their own gaps and order.
    auto c = Profile(SlopeCurve::ProfilePlain);
    // The points are added out of order to show that the list sorts them by x. The third one is
    // only 0.005 from the control point at 45 and is refused.
    c->InsertPoint(Vector2f(45.0f, 1.0f), true);
    c->InsertPoint(Vector2f(25.0f, 2.0f), true);
    c->InsertPoint(Vector2f(45.005f, 2.0f), true);
    ASSERT_EQ(c->GetControlPoints().size(), 2u);
    EXPECT_EQ(c->GetControlPoints()[0].x, 25.0f);
    EXPECT_EQ(c->GetControlPoints()[1].x, 45.0f);
    // A plain point is refused next to a control point as well.
    c->InsertPoint(Vector2f(45.005f, 2.0f), false);
    EXPECT_EQ(c->GetPoints().Size(), 11u);
}

TEST(SlopeCurveEdit, NearestPointAndGripsUseOneNumbering)
{
    SlopeCurve c(SlopeCurve::ProfilePlain);
    c.SetPoints(Points({{0, 0}, {10, 0}, {20, 0}}), SlopeCurve::ConvertNone);
    c.AddControlPoint(Vector2f(5, 1));
    c.AddControlPoint(Vector2f(15, 2));
    // Control point i has the number of plain points + i, so with three plain points the first
    // control point is 3.
    EXPECT_EQ(c.FindNearestPoint(Vector2f(5.2f, 1)), 3); // control points follow the plain ones
    EXPECT_EQ(c.FindNearestPoint(Vector2f(19, 0)), 2);
    EXPECT_EQ(c.FindNearestPoint(Vector2f(5, 0.5f)), 3); // a tie: plain (10, 0) is farther
    // An empty curve has no nearest point and answers -1.
    EXPECT_EQ(SlopeCurve(SlopeCurve::ProfilePlain).FindNearestPoint(Vector2f(0, 0)), -1);

    util::PodVector<Grip> grips;
    ASSERT_EQ(c.GetGrips(grips), 5u);
    // Grips run by x through both kinds of point. The control point at x = 5 is therefore grip 1,
    // although FindNearestPoint calls it 3; the two numbers must not be exchanged.
    const float xs[5] = {0, 5, 10, 15, 20};
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(grips[g].position.x, xs[g]);
        EXPECT_EQ(grips[g].index, g);
        EXPECT_EQ(grips[g].entity, &c);
    }
    // Grip 3 is the second control point.
    c.MoveGrip(3, grips[3].position, Vector3f(16, 4, 0), kView, 3);
    EXPECT_EQ(c.GetControlPoints()[1], Vector2f(16, 4));

    // GetBoundsNoUpdate does not recompute anything, so the bounds have to be refreshed after the
    // move. The top of 4 comes from the moved control point, which shows that control points count
    // towards the bounds.
    c.UpdateBounds();
    EXPECT_EQ(c.GetBoundsNoUpdate().maximum.y, 4.0f);
    EXPECT_EQ(c.GetBoundsNoUpdate().maximum.x, 20.0f);
    EXPECT_EQ(c.GetBoundsNoUpdate().maximum.z, 0.0f);
}

TEST(SlopeCurveEdit, MovingGrips)
{
    // In axes, 1 frees x, 2 frees y and 3 both. The end grips keep their x even with 3, so the
    // range of the curve stays fixed. For a radius, a narrow band along the top and bottom of the
    // view means straight: in kView, which runs from -100 to 100, 97 and -97 become 0 while 95 is
    // kept.
    struct Case {
        const char* name;
        int32_t type;
        int grip;
        Vector3f to;
        uint16_t axes;
        // A point dragged onto or past a neighbour is the one that disappears. Grip 5 dropped at x
        // = 60 leaves 10 points, and index 5 then holds the old neighbour (60, 0), not the dragged
        // y of 3.
        size_t count; // plain points afterwards
        int at;       // the point to look at
        Vector2f expected;
    } cases[] = {
        {"radius to 1.0", SlopeCurve::ProfileRadius, 5, {50, 1.0f, 0}, 3, 11, 5, {50, 2.5f}},
        {"radius to -0.3", SlopeCurve::ProfileRadius, 5, {50, -0.3f, 0}, 3, 11, 5, {50, 0}},
        {"radius into the top band", SlopeCurve::ProfileRadius, 5, {50, 97.0f, 0}, 3, 11, 5, {50, 0}},
        {"radius into the bottom band", SlopeCurve::ProfileRadius, 5, {50, -97.0f, 0}, 3, 11, 5, {50, 0}},
        {"radius below the band", SlopeCurve::ProfileRadius, 5, {50, 95.0f, 0}, 3, 11, 5, {50, 95.0f}},
        {"curvature clamped", SlopeCurve::ProfileCurvature, 5, {50, 0.9f, 0}, 3, 11, 5, {50, 0.4f}},
        {"first grip only in y", SlopeCurve::ProfilePlain, 0, {5, 3, 0}, 3, 11, 0, {0, 3}},
        {"last grip only in y", SlopeCurve::ProfilePlain, 10, {95, 3, 0}, 3, 11, 10, {100, 3}},
        {"x only", SlopeCurve::ProfilePlain, 5, {52, 3, 0}, 1, 11, 5, {52, 0}},
        {"y only", SlopeCurve::ProfilePlain, 5, {52, 3, 0}, 2, 11, 5, {50, 3}},
        {"onto the right neighbour", SlopeCurve::ProfilePlain, 5, {60, 3, 0}, 3, 10, 5, {60, 0}},
        {"past the left neighbour", SlopeCurve::ProfilePlain, 5, {30, 3, 0}, 3, 10, 4, {40, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = Profile(k.type);
        util::PodVector<Grip> grips;
        // MoveGrip also takes the position the drag started from, which comes from the grip list.
        // Without control points, grip numbers and point numbers are the same.
        c->GetGrips(grips);
        ChangeCounter counter;
        c->Connect(SlopeCurve::PropVertices, &counter, 0);
        c->MoveGrip(k.grip, grips[k.grip].position, k.to, kView, k.axes);
        // A single move may announce more than one change, so only the lower limit is checked.
        EXPECT_GE(counter.changes, 1);
        ASSERT_EQ(c->GetPoints().Size(), k.count);
        EXPECT_EQ(c->GetPoint(k.at).x, k.expected.x);
        EXPECT_FLOAT_EQ(c->GetPoint(k.at).y, k.expected.y);
        // No removal may stay pending after the move, even when the point was dropped.
        EXPECT_EQ(c->GetPendingRemoval(), -1);
        c->Disconnect(&counter);
    }
}

TEST(SlopeCurveEdit, RemovingPoints)
{
    // A four-point spline loses the spline and keeps its control points as plain ones.
    SlopeCurve spline(SlopeCurve::ProfilePlain);
    spline.SetPoints(Points({{0, 0}, {10, 1}, {20, 2}, {30, 3}}), SlopeCurve::ConvertNone);
    // The spline is switched on before the control point is added, because SetSplineMode merges
    // existing control points into the plain ones.
    spline.SetSplineMode(3);
    spline.AddControlPoint(Vector2f(15, 5));
    // Three plain points would remain, too few for the cubic spline. The mode falls back to 0 and
    // the control point (15, 5) moves into the plain list at its place by x.
    spline.RemovePoint(1);
    EXPECT_EQ(spline.GetSplineMode(), 0);
    EXPECT_TRUE(spline.GetControlPoints().empty());
    EXPECT_EQ(Plain(spline), (std::vector<std::pair<float, float>>{{0, 0}, {15, 5}, {20, 2}, {30, 3}}));

    // A longer spline keeps it.
    SlopeCurve longer(SlopeCurve::ProfilePlain);
    longer.SetPoints(Points({{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}}), SlopeCurve::ConvertNone);
    longer.SetSplineMode(3);
    // Four plain points remain, which is still enough for mode 3.
    longer.RemovePoint(2);
    EXPECT_EQ(longer.GetSplineMode(), 3);
    EXPECT_EQ(longer.GetPoints().Size(), 4u);

    // The end points cannot be removed, yet the attempt still announces one change. With three
    // plain points, index 3 means the first control point; as there is none, nothing changes and
    // nothing is sent.
    struct Case {
        const char* name;
        std::initializer_list<std::pair<float, float>> points;
        int index;
        size_t left;
        int changes;
    } cases[] = {
        {"first point", {{0, 0}, {10, 0}, {20, 0}}, 0, 3, 1},
        {"last point", {{0, 0}, {10, 0}, {20, 0}}, 2, 3, 1},
        {"one of two", {{0, 0}, {10, 0}}, 1, 2, 1},
        {"interior point", {{0, 0}, {10, 0}, {20, 0}}, 1, 2, 1},
        {"missing control point", {{0, 0}, {10, 0}, {20, 0}}, 3, 3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SlopeCurve c(SlopeCurve::ProfilePlain);
        c.SetPoints(Points(k.points), SlopeCurve::ConvertNone);
        ChangeCounter counter;
        c.Connect(SlopeCurve::PropVertices, &counter, 0);
        c.RemovePoint(k.index);
        EXPECT_EQ(c.GetPoints().Size(), k.left);
        EXPECT_EQ(counter.changes, k.changes);
        c.Disconnect(&counter);
    }

    SlopeCurve withControl(SlopeCurve::ProfilePlain);
    withControl.SetPoints(Points({{0, 0}, {10, 0}, {20, 0}}), SlopeCurve::ConvertNone);
    withControl.AddControlPoint(Vector2f(5, 1));
    // The same index 3 now finds the control point, and removes it.
    withControl.RemovePoint(3);
    EXPECT_TRUE(withControl.GetControlPoints().empty());
}

TEST(SlopeCurveEdit, TranslationByProfileType)
{
    SlopeCurve radius(SlopeCurve::ProfileRadius);
    radius.SetPoints(Points({{0, 0}, {10, 100}, {20, -100}, {30, 0}}), SlopeCurve::ConvertNone);
    // Straight parts, stored as 0, stay straight: the shift by 10 moves 100 to 110 and -100 to -90
    // but leaves both zeros alone.
    radius.Translate(Vector3f(0, 10, 0));
    EXPECT_EQ(Plain(radius), (std::vector<std::pair<float, float>>{{0, 0}, {10, 110}, {20, -90}, {30, 0}}));
    // A bend pushed towards straight stops at 2.5.
    radius.SetPoints(Points({{0, 0}, {10, 5}}), SlopeCurve::ConvertNone);
    // 5 - 4 = 1 would be tighter than the smallest radius, so the result is held at 2.5 and does
    // not turn into a straight.
    radius.Translate(Vector3f(0, -4, 0));
    EXPECT_EQ(radius.GetPoint(1).y, 2.5f);

    SlopeCurve curvature(SlopeCurve::ProfileCurvature);
    curvature.SetPoints(Points({{0, 0}, {10, 0.3f}}), SlopeCurve::ConvertNone);
    curvature.AddControlPoint(Vector2f(5, 1));
    curvature.Translate(Vector3f(1, 0.2f, 0));
    // 0.3 + 0.2 is cut to the limit of 0.4, whereas the control point below goes to 1.2, because
    // the limit does not apply to control points.
    EXPECT_EQ(Plain(curvature), (std::vector<std::pair<float, float>>{{1, 0.2f}, {11, 0.4f}}));
    EXPECT_EQ(curvature.GetControlPoints()[0], Vector2f(6, 1.2f));
}

TEST(SlopeCurveEdit, LocalMenuFollowsTheSpline)
{
    // The curve has no points, so the menu depends on the spline mode alone and not on whether a
    // spline could be fitted.
    SlopeCurve c(SlopeCurve::ProfilePlain);
    EXPECT_EQ(c.GetLocalMenuID(), 243u);
    c.SetSplineMode(3);
    EXPECT_EQ(c.GetLocalMenuID(), 244u);
}

namespace {

// World x 0..100, y -100..100 at one unit per pixel.
void Map(RecordingDrawContext& dc)
{
    dc.SetMapping(fRect(0, 100, 100, -100), RECT{0, 0, 100, 200}, 0);
}

} // namespace

TEST(SlopeCurveDraw, RadiusStepsAtTheMiddleWithoutVerticals)
{
    SlopeCurve c(SlopeCurve::ProfileRadius);
    // Neighbours with different values change over halfway between them, here at x = 5 and x = 25.
    // The two points at 50 have equal values and give one undivided line from 10 to 20.
    c.SetPoints(Points({{0, 0}, {10, 50}, {20, 50}, {30, -100}}), SlopeCurve::ConvertNone);
    RecordingDrawContext dc;
    Map(dc);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    c.Draw2D(dc, ctx, TravState());
    std::vector<std::pair<Vector2f, Vector2f>> lines;
    for (const auto* call : dc.Find("DrawLine"))
        lines.emplace_back(Vector2f(float(call->model[0].x), float(call->model[0].y)),
                           Vector2f(float(call->model[1].x), float(call->model[1].y)));
    const std::vector<std::pair<Vector2f, Vector2f>> expected = {
        {{0, 0}, {5, 0}}, {{5, 50}, {10, 50}}, {{10, 50}, {20, 50}}, {{20, 50}, {25, 50}}, {{25, -100}, {30, -100}}};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(dc.Find("DrawMarkers").empty());

    // Aperture of one pixel: the missing vertical at x = 5 is not hit.
    const auto pickAt = [&](float x, float y, float& distance) {
        // A pick needs its own context, with a buffer for the records and the point in model
        // coordinates. The aperture is set in pixels, so the point is mapped first.
        util::PodVector<char> picks;
        const Vector2f p(x, y);
        TravContext pick(nullptr, &picks, &p, 0);
        POINT w;
        dc.MapPoint(p, w);
        dc.BeginSelect(RECT{w.x - 1, w.y - 1, w.x + 1, w.y + 1});
        const bool hit = c.Pick(dc, pick, TravState());
        dc.EndSelect();
        // -1 marks that no distance record was found, which keeps it apart from a real distance of
        // 0.
        distance = -1;
        ForEachPickRecord(picks, [&](const PickRecordHeader& h, const char* bytes) {
            if (h.kind != 1) return;
            PickRecordDistance r;
            // The records lie packed in a char buffer, so the bytes are copied out instead of
            // being read through a cast pointer that might be misaligned.
            std::memcpy(&r, bytes, sizeof(r));
            distance = r.distance;
        });
        return hit;
    };
    float d = 0;
    // At (5, 25) the nearest lines are 25 units above and below. Only a vertical joining the step
    // could be hit there.
    EXPECT_FALSE(pickAt(5, 25, d));
    EXPECT_TRUE(pickAt(7, 50, d));
    EXPECT_EQ(d, 0.0f);
}

TEST(SlopeCurveDraw, ControlPointMarkersOnlyWithTheCopyOperation)
{
    SlopeCurve c(SlopeCurve::ProfilePlain);
    c.SetPoints(Points({{0, 0}, {10, 1}, {20, 2}}), SlopeCurve::ConvertNone);
    c.AddControlPoint(Vector2f(5, 3));
    c.AddControlPoint(Vector2f(15, 4));
    for (const int rop : {gdi::R2_COPYPEN, gdi::R2_NOTXORPEN}) {
        SCOPED_TRACE(rop);
        RecordingDrawContext dc;
        Map(dc);
        CDC cdc(std::make_unique<gdi::RecordingDevice>());
        // The raster operation has to be set on the device context before drawing, since it
        // decides whether markers appear.
        cdc.SetROP2(rop);
        dc.BeginDraw(&cdc);
        TravContext ctx(nullptr, 0, nullptr, nullptr);
        c.Draw2D(dc, ctx, TravState());
        dc.EndDraw();
        // The curve itself is drawn with either operation, as a polyline or as single lines; only
        // the markers depend on it.
        EXPECT_FALSE(dc.Find("DrawPolyline").empty() && dc.Find("DrawLine").empty());
        const auto markers = dc.Find("DrawMarkers");
        if (rop != gdi::R2_COPYPEN) {
            EXPECT_TRUE(markers.empty());
            continue;
        }
        // Both control points go out in one call, with the points in list order.
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0]->count, 2u);
        EXPECT_EQ(markers[0]->size, 10);
        EXPECT_EQ(markers[0]->style, 2);
        EXPECT_EQ(markers[0]->model[1], Tensa::Vector3d(15, 4, 0));
        const auto pens = dc.Find("SetPen");
        ASSERT_FALSE(pens.empty());
        // Only the last pen set is compared, as the curve may have set pens of its own before the
        // markers.
        EXPECT_EQ(pens.back()->pen, (PenStyle{0, 0, gdi::RGB(34, 139, 34)}));
    }
}
