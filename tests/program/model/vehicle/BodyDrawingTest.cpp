/*
 * Checks how a car uses the drawings attached to it: who owns them, how contact outline and crush
 * profile are read from their layers, and what the car draws itself. Polylines are put on named
 * layers, the car evaluates the drawing, and the resulting points are compared with known
 * dimensions. Drawing output goes to a recording context whose calls are then inspected by name.
 * Contact shapes are taken from a drawing while the car has at least one time drawing, so most
 * shape tests add one first.
 */
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/PolygonClip.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <cmath>
#include <vector>

namespace {

using BodyDrawing = CarTest;
using Points = std::vector<Tensa::Vector2f>;

// Wheelbase 2.7 m, front axle 1.215 m ahead of the centre of gravity, front
// overhang 0.9 m, 4.5 m long and 1.8 m wide: front at 2.115, rear at -2.385.
void Prepare(CCar& car)
{
    // The front is at 1.215 + 0.9 = 2.115 and the rear at 2.115 - 4.5 = -2.385. The rear axle lies
    // at 1.215 - 2.7 = -1.485, which the wheel test relies on.
    CarTest::MakeCar(car);
    car.UserToModel();
}

// The layer name decides what the car makes of the line, for example 255 for the outline or
// DeformLine for the crushed front.
void AddPolyline(Zeichna::CDxfDraw& drawing, const wchar_t* layer, const Points& points)
{
    const util::ref_ptr<Zeichna::CDxfLine> line(
        new Zeichna::CDxfLine(points.data(), points.size(), 0.0f, false, Tensa::Vector3f(0, 0, 1), 0.0f));
    line->SetLayer(drawing.GetOrCreateLayer(std::wstring(layer)));
    drawing.AddEntityImpl(line.get(), false);
}

// Both directions begin at x = -half, so the first x tells which square was taken, while the
// direction shows in the sign of the area.
Points Square(float half, bool counterClockwise)
{
    Points p = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    if (!counterClockwise) std::reverse(p.begin(), p.end());
    return p;
}

TEST_F(BodyDrawing, DrawingsAreOwnedClearedAndNotCopied)
{
    CCar& source = g_Cars[0];
    CCar& target = g_Cars[1];
    ASSERT_TRUE(source.m_pDxfCar && source.m_pDxfCar3D);
    EXPECT_NE(source.m_pDxfCar.get(), target.m_pDxfCar.get());
    EXPECT_TRUE(source.m_pDxfCar->IsEmpty());

    AddPolyline(*source.m_pDxfCar, L"255", Square(1, true));
    AddPolyline(*source.m_pDxfCar3D, L"0", Square(1, true));
    // The target gets a layer of its own, so the checks can tell a drawing that was cleared from
    // one that was left alone.
    AddPolyline(*target.m_pDxfCar, L"256", Square(2, true));
    target = source;
    // The target's own drawing is cleared and nothing of the source's comes over.
    EXPECT_TRUE(target.m_pDxfCar->IsEmpty());
    EXPECT_EQ(target.m_pDxfCar->GetLayer(std::wstring(L"256")), nullptr);
    EXPECT_EQ(target.m_pDxfCar->GetLayer(std::wstring(L"255")), nullptr);
    EXPECT_TRUE(target.m_pDxfCar3D->IsEmpty());
    EXPECT_FALSE(source.m_pDxfCar->IsEmpty());

    source.FreeAll();
    EXPECT_TRUE(source.m_pDxfCar->IsEmpty());
    EXPECT_TRUE(source.m_pDxfCar3D->IsEmpty());
    EXPECT_EQ(source.m_pDxfCar->GetLayer(std::wstring(L"255")), nullptr);
    // Layer 0 is still there after FreeAll, unlike the layers added by name.
    EXPECT_NE(source.m_pDxfCar->GetLayer(std::wstring(L"0")), nullptr);

    // The exchange buffer is made fresh, drawings included.
    AddPolyline(*g_Cars[kExchangeSlot].m_pDxfCar, L"255", Square(1, true));
    g_nCars = 2;
    ASSERT_TRUE(ExchangeCars(0, 1));
    ASSERT_TRUE(g_Cars[kExchangeSlot].m_pDxfCar);
    EXPECT_TRUE(g_Cars[kExchangeSlot].m_pDxfCar->IsEmpty());
}

TEST_F(BodyDrawing, ContactOutlineFromTheDrawing)
{
    // Layer 255 wins over 256 even when it was added later, and of two lines on 255 the first
    // counts. An empty line on 255 gives way to 256, and layer 0 supplies no outline.
    const struct {
        const char* what;
        std::vector<std::pair<const wchar_t*, Points>> lines;
        bool timeDrawings;
        size_t expected;
        float firstX; // of the outline, after the drawn points were reversed
    } cases[] = {
        {"layer 255", {{L"256", Square(2, false)}, {L"255", Square(1, false)}}, true, 4, -1},
        {"first of two", {{L"255", Square(1, false)}, {L"255", Square(3, false)}}, true, 4, -1},
        {"layer 256", {{L"256", Square(2, false)}, {L"0", Square(3, false)}}, true, 4, -2},
        {"empty 255", {{L"255", {}}, {L"256", Square(2, false)}}, true, 4, -2},
        {"no outline", {{L"0", Square(1, false)}}, true, 0, 0},
        {"no time drawings", {{L"255", Square(1, false)}}, false, 0, 0},
    };
    for (const auto& c : cases) {
        CCar& car = g_Cars[0];
        Prepare(car);
        // Each case reuses the same car, so time drawings left by the case before are released
        // first.
        car.m_DxfTime.Release();
        if (c.timeDrawings) car.m_DxfTime.AddDrawing();
        // A stale point shows whether the outline is really replaced, or emptied where none is
        // expected.
        car.m_ContactOutline.PushBack({9, 9});
        Zeichna::CDxfDraw drawing;
        for (const auto& [layer, points] : c.lines) AddPolyline(drawing, layer, points);
        car.UpdateCarContactShape(&drawing);
        ASSERT_EQ(car.m_ContactOutline.Size(), c.expected) << c.what;
        if (c.expected) {
            EXPECT_FLOAT_EQ(car.m_ContactOutline[0].x, c.firstX) << c.what;
            // A positive area means counter-clockwise. The square of half width 1 has area 4, so
            // the doubled value is 8, although it was drawn clockwise.
            EXPECT_GT(SignedAreaTwice(car.m_ContactOutline), 0.0) << c.what;
        }
    }

    // Without a drawing nothing changes; an empty drawing empties the outline.
    CCar& car = g_Cars[0];
    // The last case ran without time drawings, and without one the empty outline below would prove
    // nothing about the drawing.
    car.m_DxfTime.AddDrawing();
    car.m_ContactOutline.Clear();
    car.m_ContactOutline.PushBack({9, 9});
    car.UpdateCarContactShape(nullptr);
    EXPECT_EQ(car.m_ContactOutline.Size(), 1u);
    Zeichna::CDxfDraw empty;
    car.UpdateCarContactShape(&empty);
    EXPECT_TRUE(car.m_ContactOutline.Empty());
}

TEST_F(BodyDrawing, CounterClockwiseDrawnOutlineStillClips)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    car.m_DxfTime.AddDrawing();
    AddPolyline(*car.m_pDxfCar, L"255", Square(1, true));
    car.UpdateCarContactShape(car.m_pDxfCar.get());
    util::PodVector<Tensa::Vector2f> mine, other, overlap;
    car.MyCalcCarBody(mine);
    // The four-cornered outline comes back as five points.
    ASSERT_EQ(mine.Size(), 5u);
    // This square covers x from 0.5 to 1.5 and the car's outline ends at x = 1, so they share the
    // strip between 0.5 and 1. Convex clipping depends on the winding, and a body turned the wrong
    // way could leave nothing of it.
    for (const auto& p : Square(0.5, true)) other.PushBack({p.x + 1, p.y});
    ClipPolygonConvex(other, mine, overlap);
    EXPECT_FALSE(overlap.Empty());
}

TEST_F(BodyDrawing, CrushProfileFromTheDeformLine)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    car.m_DxfTime.AddDrawing();
    Zeichna::CDxfDraw& drawing = *car.m_pDxfCar;
    // The undeformed front at x = 2.115 is what the depth is measured from: 2.115 - 1.815 = 0.3.
    AddPolyline(drawing, L"255", {{2.115f, -0.9f}, {2.115f, 0.9f}, {-2.385f, 0.9f}, {-2.385f, -0.9f}});
    // The front pushed in by 0.3 m over 1.85 m, in ten steps of 0.185 m.
    AddPolyline(drawing, L"DeformLine", {{1.815f, -0.9f}, {1.815f, 0.05f}, {1.815f, 0.95f}});
    car.UpdateCarContactShape(&drawing);
    ASSERT_EQ(car.m_CrushProfile.Size(), 10u);
    // Ten steps are bounded by eleven measuring points.
    ASSERT_EQ(car.m_Rurov3.count, 11);
    // The two end points are left out. The line ends at y = 0.95, beyond the body's side at 0.9,
    // while point 9 lies at -0.9 + 1.665 = 0.765, well within it.
    for (int i = 1; i < 10; ++i) {
        EXPECT_NEAR(car.m_Rurov3.L[i], 0.185 * i, 1e-5);
        EXPECT_NEAR(car.m_Rurov3.C[i], 0.3, 1e-5) << i;
    }

    // A drawing whose deformation line has two points leaves the measuring
    // points as they are; without a drawing the deformed outline is emptied.
    car.m_Rurov3.count = 7;
    Zeichna::CDxfDraw shortLine;
    AddPolyline(shortLine, L"DeformLine", {{1.8f, 0}, {1.8f, 0.5f}});
    car.CalcDeformationProfile(&shortLine);
    EXPECT_EQ(car.m_Rurov3.count, 7);
    EXPECT_TRUE(car.m_DeformedOutline.Empty());
    car.CalcDeformationProfile(&drawing);
    EXPECT_FALSE(car.m_DeformedOutline.Empty());
    // The cast gives the null pointer the type of a drawing pointer.
    car.CalcDeformationProfile(static_cast<const Zeichna::CDxfDraw*>(nullptr));
    EXPECT_TRUE(car.m_DeformedOutline.Empty());
}

TEST_F(BodyDrawing, WheelRectanglesAndCrosses)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    ASSERT_EQ(car.m_nWheels, 4);
    // Radii are kept per axle, not per wheel, so wheel 3 on axle 1 uses 0.35.
    car.m_dTireRadius[0] = 0.3;
    car.m_dTireRadius[1] = 0.35;
    for (auto& w : car.m_WheelData) w.tireWidth = 0.2;

    // The program's display options, or ours while there are none.
    CRefreshParams own;
    ASSERT_NE(g_pRefreshParams, nullptr);
    CRefreshParams& refresh = *g_pRefreshParams;
    // The options may be the program's shared ones, so the old setting is remembered and put back
    // after the loop.
    const int32_t saved = refresh.m_bDrawWheelCross;
    for (const int cross : {0, 1}) {
        refresh.m_bDrawWheelCross = cross;
        Zeichna::RecordingDrawContext dc;
        car.DrawWheels(dc);
        const auto boxes = dc.Find("DrawPolyline");
        ASSERT_EQ(boxes.size(), 4u);
        // A cross is two diagonals, which makes eight lines for four wheels.
        EXPECT_EQ(dc.Find("DrawLine").size(), cross ? 8u : 0u);
        // Left front wheel at (1.215, 0.75); right rear at (-1.485, -0.75) on axle 1.
        const struct {
            int wheel;
            double x, y, r;
        } wheels[] = {{0, 1.215, 0.75, 0.3}, {3, -1.485, -0.75, 0.35}};
        for (const auto& w : wheels) {
            const auto& box = *boxes[static_cast<size_t>(w.wheel)];
            EXPECT_TRUE(box.closed);
            ASSERT_EQ(box.model.size(), 4u);
            // The box reaches one radius ahead and behind and half the tyre width to each side.
            // For wheel 0 that is x from 0.915 to 1.515 and y from 0.65 to 0.85.
            EXPECT_NEAR(box.model[0].x, w.x - w.r, 1e-6);
            EXPECT_NEAR(box.model[0].y, w.y - 0.1, 1e-6);
            EXPECT_NEAR(box.model[2].x, w.x + w.r, 1e-6);
            EXPECT_NEAR(box.model[2].y, w.y + 0.1, 1e-6);
        }
        if (cross) {
            const auto diagonal = dc.Find("DrawLine")[0];
            EXPECT_NEAR(diagonal->model[0].x, 1.215 - 0.3, 1e-6);
            EXPECT_NEAR(diagonal->model[1].y, 0.85, 1e-6);
        }
    }

    refresh.m_bDrawWheelCross = saved;

    // A wheel count beyond the arrays draws the forty wheels there are.
    car.m_nWheels = 200;
    Zeichna::RecordingDrawContext dc;
    car.DrawWheels(dc);
    EXPECT_EQ(dc.Find("DrawPolyline").size(), 40u);
}

TEST_F(BodyDrawing, DashedRectangleAndCentreLine)
{
    CCar& car = g_Cars[0];
    Prepare(car);
    Zeichna::RecordingDrawContext dc;
    car.DrawRectOutline(dc);

    std::vector<std::pair<Tensa::Vector2d, Tensa::Vector2d>> dashes;
    // Each recorded call holds points in pairs, and each pair is one dash.
    for (const auto* call : dc.Find("DrawLines"))
        for (size_t k = 0; k + 1 < call->model.size(); k += 2)
            dashes.push_back({{call->model[k].x, call->model[k].y}, {call->model[k + 1].x, call->model[k + 1].y}});

    // Four edges and the centre line 0.1 m beyond the body at either end.
    const struct {
        Tensa::Vector2d from, to;
    } lines[] = {
        {{2.115, -0.9}, {2.115, 0.9}},   {{2.115, 0.9}, {-2.385, 0.9}}, {{-2.385, 0.9}, {-2.385, -0.9}},
        {{-2.385, -0.9}, {2.115, -0.9}}, {{2.215, 0}, {-2.485, 0}},
    };
    size_t used = 0;
    for (const auto& line : lines) {
        const Tensa::Vector2d d = line.to - line.from;
        const double length = d.Length();
        const Tensa::Vector2d u = d / length;
        double drawn = 0, first = 1e9, last = -1e9;
        for (const auto& [a, b] : dashes) {
            // Along is the distance from the line's start in its direction, off the distance to
            // either side of it.
            const auto along = [&](const Tensa::Vector2d& p) { return (p - line.from).Dot(u); };
            const auto off = [&](const Tensa::Vector2d& p) { return std::fabs((p - line.from).Dot({-u.y, u.x})); };
            // A dash belongs to a line when both its ends lie on it. One that merely touches a
            // corner has its other end off the neighbouring edge and is not counted twice.
            if (off(a) > 1e-5 || off(b) > 1e-5) continue;
            ++used;
            EXPECT_LE((b - a).Length(), 0.1 + 1e-6);
            drawn += (b - a).Length();
            // The start of a dash is used for first and its end for last, so the dashes must run
            // in the direction of the line.
            first = std::min(first, along(a));
            last = std::max(last, along(b));
        }
        // Dashes of 5 cm with gaps of 5 cm, centred: dashes at both ends.
        EXPECT_NEAR(first, 0.0, 1e-5);
        EXPECT_NEAR(last, length, 1e-5);
        // With dashes at both ends there is one gap fewer than dashes, so the drawn share can lie
        // a little above one half.
        EXPECT_NEAR(drawn / length, 0.5, 0.05) << length;
    }
    // Each dash has to match one of the five lines, so a stray one would show here.
    EXPECT_EQ(used, dashes.size());
}

} // namespace
