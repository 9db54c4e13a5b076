/*
 * Tests a diagram that plots speed against distance: braking curves, throw curves, optional
 * splinter curves and shaded limit regions. Distance runs along negative x and speed along
 * negative y, scaled by 0.2 drawing units per km/h, before mirroring, rotation and offset place
 * the diagram in the drawing. The settings live in one value record, which the tests copy out,
 * change and hand back with SetValues before drawing or storing. The drawing tests rebuild curves
 * from recorded line calls, and the storage tests cover the tagged archive, the chunk and the
 * versioned binary record.
 */
#include "zeichna/survey/LimitMethodObject.h"

#include "platform/fw/FwException.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/zeichna/entities/CurveStorageSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <limits>
#include <vector>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeDouble;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::Store;
using V2d = Tensa::Vector2d;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

using Diagram = util::ref_ptr<CLimitMethodObject>;

// The secant rule written out once more: start 30 km/h, at most 100 steps, |f(v) - s| <= 0.01.
template <class F>
double SolveKmh(F f, double s)
{
    double v = 30;
    for (int i = 0; i < 100; ++i) {
        // The slope is a forward difference over 1 km/h, so no derivative of f is needed.
        const double step = v + (s - f(v)) / (f(v + 1) - f(v));
        // Once v is close enough, the next step is returned and not v itself, which gives one more
        // refinement. A negative speed or a hit on the last round counts as no solution.
        if (std::fabs(f(v) - s) <= 0.01) return (i == 99 || step < 0) ? -1 : step;
        v = step;
    }
    return -1;
}

// One connected run of line segments drawn with the same pen colour.
struct Curve {
    uint32_t color;
    std::vector<V3f> points;
};

// The polylines drawn point by point, split where a segment does not go on from the last.
std::vector<Curve> Curves(const RecordingDrawContext& dc)
{
    std::vector<Curve> out;
    uint32_t pen = 0;
    for (const auto& c : dc.calls) {
        // LineTo calls are matched to the colour of the latest SetPen, so the calls must be walked
        // in their recorded order.
        if (c.op == "SetPen") pen = c.pen.color;
        if (c.op != "LineTo") continue;
        const V3f a(c.model[0]), b(c.model[1]);
        // A new curve begins when the segment starts somewhere other than the last end point, or
        // when the pen changed. Two curves that touch in the same colour would be joined into one.
        if (out.empty() || out.back().points.back() != a || out.back().color != pen) out.push_back({pen, {a}});
        out.back().points.push_back(b);
    }
    return out;
}

// Ten pixels per unit with y flipped: world (0, 100) is window (0, 0).
void Plan(RecordingDrawContext& dc)
{
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 1000, 1000}, 0);
}

// Narrows the recorded double coordinates to floats for comparison.
std::vector<V3f> Points(const RecordingDrawContext::Call& c)
{
    std::vector<V3f> out;
    for (const auto& p : c.model) out.push_back(V3f(p));
    return out;
}

} // namespace

TEST(LimitMethod, DiagramFunctions)
{
    Diagram o(new CLimitMethodObject());
    // v = sqrt(2 a d) in m/s: 2 * 7 * 10 = 140. The sign of the deceleration does not matter.
    EXPECT_NEAR(CLimitMethodObject::GetVehDiagVal(10, -7), std::sqrt(140.0), 1e-5);
    EXPECT_EQ(CLimitMethodObject::GetGlasDiagVal(-1, 0), -1.0f);
    // Curve 1 is a straight line of 2 km/h per metre, converted to m/s, and it continues below
    // zero.
    EXPECT_EQ(CLimitMethodObject::GetGlasDiagVal(-5, 1), -5.0f * 2.0f / 3.6f);

    auto throw1 = [](double v) { return 1.64e-5 * v * v * v + 0.00452 * v * v + 0.071 * v + 2.5; };
    auto first = [](double v) { return 0.0018 * v * v - 0.0544 * v; };
    for (float s : {5.0f, 12.0f, 30.0f}) {
        SCOPED_TRACE(s);
        // The solution is in km/h and is divided by 3.6; the second argument, 0.5, is then added
        // in m/s.
        EXPECT_NEAR(o->GetPedDiagVal(s, 0.5f, 1), SolveKmh(throw1, s) / 3.6 + 0.5, 1e-5);
        EXPECT_NEAR(CLimitMethodObject::GetGlasDiagVal(s, 0), SolveKmh(first, s) / 3.6, 1e-5);
    }
    // Model 0 with the mean deceleration 6: s = b v + c v^2 solved for v.
    const double b = 0.0178 * 6, c = 0.0271 / 6;
    // b = 0.1068 and c = 0.004517 give about 36.7 km/h for 10 m, which is 10.19 m/s.
    EXPECT_NEAR(o->GetPedDiagVal(10, 0, 0), (std::sqrt(b * b + 4 * c * 10) - b) * 0.5 / c / 3.6, 1e-5);
    // Opposite decelerations: no linear term, 0.01 in the quadratic one.
    LimitMethodValues v = o->GetValues();
    // The other limit is 7, so the mean becomes 0. Dividing by 0.01 in its place gives 0.0271 /
    // 0.01 = 2.71, the constant used below.
    v.m_dAMin = -7;
    o->SetValues(v);
    EXPECT_NEAR(o->GetPedDiagVal(10, 0, 0), std::sqrt(10 / 2.71) / 3.6, 1e-5);
}

TEST(LimitMethod, ANewObjectDrawsGridsFrameBrakingAndThrowCurvesAndTheRestMarker)
{
    Diagram o(new CLimitMethodObject());
    RecordingDrawContext dc;
    Plan(dc);
    o->Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());

    const auto polylines = dc.Find("DrawPolyline");
    ASSERT_EQ(polylines.size(), 2u); // frame, rest marker
    EXPECT_TRUE(polylines[0]->closed);
    // 50 m wide, and 19.444 m/s = 70 km/h times 0.2 = 14 units high, reaching to the left and down
    // from the origin.
    const std::vector<V3f> frame = {V3f(0, 0, 0), V3f(-50, 0, 0), V3f(-50, -14, 0), V3f(0, -14, 0)};
    ASSERT_EQ(polylines[0]->model.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(polylines[0]->model[i].x, frame[i].x, 1e-4);
        EXPECT_NEAR(polylines[0]->model[i].y, frame[i].y, 1e-4);
    }
    const auto marker = Points(*polylines[1]);
    for (const V3f& p : marker) {
        // The points are checked by their distance from (2, 0.5), so the test does not depend on
        // how many segments the circle has.
        EXPECT_NEAR(std::hypot(p.x - 2.0f, p.y - 0.5f), 0.25, 1e-3);
    }
    EXPECT_TRUE(dc.Find("DrawPolygon").empty());

    const auto curves = Curves(dc);
    ASSERT_EQ(curves.size(), 5u);
    EXPECT_EQ(curves[0].color, 255u);
    EXPECT_EQ(curves[1].color, 255u);
    EXPECT_EQ(curves[2].color, 0x00FF00u);
    EXPECT_EQ(curves[3].color, 0x00C000u);
    EXPECT_EQ(curves[4].color, 0x00C000u);
    // The a_min curve reaches v-max at 2 a d = v^2: d = 37.8 m.
    EXPECT_NEAR(curves[0].points.back().x, -19.444444 * 19.444444 / 10, 0.11);
    EXPECT_GT(curves[0].points.back().y, -14.0f);

    // Grids and labels: major distance lines every 5 m, speed lines every 5 km/h.
    const auto texts = dc.Find("DrawTextW");
    // Distances 0 to 50 in steps of 5 give 11 labels, and speeds 0 to 70 in steps of 5 give 15.
    EXPECT_EQ(texts.size(), 11u + 15u);
    EXPECT_EQ(texts[0]->text, L"0.0 m");
    EXPECT_EQ(texts[10]->text, L"50.0 m");

    // The first-splinter curve starts where the splinters' throw becomes positive.
    LimitMethodValues v = o->GetValues();
    // The flags are replaced and not added to, so the curves chosen by the earlier flags disappear
    // apart from the two for braking.
    v.m_nFlags = 0x04;
    o->SetValues(v);
    dc.Clear();
    o->Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
    const auto splinters = Curves(dc);
    ASSERT_EQ(splinters.size(), 4u);
    EXPECT_EQ(splinters[2].color, 0x000080u);
    // The default splinter offset is -10 m, so a distance of 10 m must be used up before the throw
    // is positive.
    EXPECT_NEAR(splinters[2].points.front().x, -10.0f, 0.11);
    ASSERT_EQ(dc.Find("DrawPolygon").size(), 1u); // the splinter bar
}

TEST(LimitMethod, ADistanceLimitDrawsItsBandAndRegion)
{
    Diagram o(new CLimitMethodObject());
    LimitMethodValues v = o->GetValues();
    v.m_nFlags = 0x20 | 0x80;
    o->SetValues(v);
    RecordingDrawContext dc;
    Plan(dc);
    o->Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
    const auto polygons = dc.Find("DrawPolygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0]->model.size(), 4u);
    // The outline runs with 10 points along the curve for 7 m/s^2 from 20 m to 25 m, then back
    // with 10 points along the curve for 5 m/s^2. The four corners are therefore the points 0, 9,
    // 10 and 19.
    ASSERT_EQ(polygons[1]->model.size(), 20u);
    // Drawing units per m/s: corner 0 has sqrt(280) = 16.73 m/s and so lies at y = -12.05.
    const double k = 0.2 * 3.6;
    const struct {
        size_t index;
        double d, v;
    } corners[] = {{0, 20, std::sqrt(2 * 7 * 20.0)},
                   {9, 25, std::sqrt(2 * 7 * 25.0)},
                   {10, 25, std::sqrt(2 * 5 * 25.0)},
                   {19, 20, std::sqrt(2 * 5 * 20.0)}};
    std::vector<std::wstring> labels;
    for (const auto& c : corners) {
        EXPECT_NEAR(polygons[1]->model[c.index].x, -c.d, 1e-4);
        EXPECT_NEAR(polygons[1]->model[c.index].y, -c.v * k, 1e-4);
        wchar_t text[32];
        // Factor and unit come from the same settings the diagram uses, so the expected text
        // follows whatever speed unit is set.
        std::swprintf(text, 32, L"%.1f %ls", c.v * g_LibSettings.GetVelocityFactor(),
                      g_LibSettings.GetVelocityUnitName());
        labels.push_back(text);
    }
    std::vector<std::wstring> drawn;
    for (const auto* t : dc.Find("DrawTextW")) drawn.push_back(t->text);
    // Guards the end() - 4 below, which would otherwise point before the start of the list.
    ASSERT_GE(drawn.size(), 4u);
    // The corner labels are the last texts drawn and come in the order of the corners.
    EXPECT_EQ(std::vector<std::wstring>(drawn.end() - 4, drawn.end()), labels);
    // The four connectors end on the speed axis.
    int dotted = 0;
    for (const auto& c : dc.calls)
        if (c.op == "DrawLine" && c.model[1].x == 0.0 && (c.model[0].x == -20.0 || c.model[0].x == -25.0)) ++dotted;
    EXPECT_EQ(dotted, 4);
}

TEST(LimitMethod, MirrorsTransformsGripsAndPicking)
{
    Diagram o(new CLimitMethodObject());
    o->SetMirrorX(5);
    // A nonzero value is stored as 1.
    EXPECT_EQ(o->GetMirrorX(), 1);
    Tensa::AffineTransformation2d t;
    // With true the speed axis is scaled as well: 19.444 * 0.72 = 14. With false, further down,
    // -10 is just mirrored to 10.
    o->GetTransformation(t, true);
    EXPECT_NEAR(t.Transform(V2d(-50, -19.444444444444443)).x, 50, 1e-9);
    EXPECT_NEAR(t.Transform(V2d(-50, -19.444444444444443)).y, -14, 1e-9);
    o->SetMirrorX(0);
    o->SetMirrorY(1);
    o->GetTransformation(t, false);
    EXPECT_NEAR(t.Transform(V2d(-50, -10)).y, 10, 1e-9);

    o->SetMirrorY(0);
    o->Scale3D_(2, 2, 2, V3f(0, 0, 0));
    o->Mirror_(Tensa::Line3d(Tensa::Vector3d(0, 0, 0), Tensa::Vector3d(0, 1, 0)));
    // Scaling and mirroring the drawing leave the diagram untouched. The mirror flags had to be
    // reset first for it to equal a new object.
    EXPECT_EQ(o->GetValues(), CLimitMethodObject().GetValues());
    o->Rotate_(0.3, V2f(1, 0));
    // The offset starts at the origin and turns about (1, 0), which takes it to (1 - cos 0.3, -sin
    // 0.3).
    EXPECT_NEAR(o->GetOffsetPoint().x, 1 - std::cos(0.3), 1e-7);
    EXPECT_NEAR(o->GetOffsetPoint().y, -std::sin(0.3), 1e-7);
    EXPECT_NEAR(o->GetRotationAngle(), 0.3, 1e-12);
    // The first two angles have no effect; turning by -0.3 in the plane about the same centre
    // undoes the rotation above.
    o->Rotate3D_(1, 2, -0.3, V3f(1, 0, 0));
    EXPECT_NEAR(o->GetRotationAngle(), 0.0, 1e-12);
    EXPECT_NEAR(o->GetOffsetPoint().x, 0.0, 1e-7);

    o->SetOffsetPoint(V2d(60, 50));
    util::PodVector<Grip> grips;
    ASSERT_EQ(o->GetGrips(grips), 4u);
    for (int i = 0; i < 4; ++i) {
        // Whichever grip is dragged, the whole diagram moves. The positions were fetched once and
        // are out of date after the first round, which does no harm because just the difference
        // between the two points counts.
        o->MoveGrip(i, grips[i].position, grips[i].position + V3f(1, -2, 0), fRect(), 0);
        EXPECT_NEAR(o->GetOffsetPoint().x, 60 + (i + 1), 1e-5);
        EXPECT_NEAR(o->GetOffsetPoint().y, 50 - 2 * (i + 1), 1e-5);
    }
    o->SetOffsetPoint(V2d(60, 50));

    RecordingDrawContext dc;
    Plan(dc);
    util::PodVector<char> picks;
    const V2f at(35, 50);
    TravContext ctx(nullptr, &picks, &at, 0);
    // With its origin at (60, 50) the frame covers x 10 to 60 and y 36 to 50, so (35, 50) lies on
    // the zero speed edge. The rectangle reaches 2 px around window point (350, 500).
    dc.BeginSelect(RECT{348, 498, 352, 502}); // (35, 50): the lower edge
    EXPECT_TRUE(o->Pick(dc, ctx, TravState()));
    dc.EndSelect();
    dc.BeginSelect(RECT{348, 568, 352, 572}); // (35, 43): inside
    // (35, 43) is the point for 25 m and 35 km/h, where two major grid lines cross, so this also
    // shows that grid lines do not respond to picking.
    EXPECT_FALSE(o->Pick(dc, ctx, TravState()));
    dc.EndSelect();
}

TEST(LimitMethodStorage, ArchiveTagsAndRoundTrips)
{
    Diagram o(new CLimitMethodObject());
    const std::string common = Store([&](fw::CArchive& ar) { o->CDxfObject::Serialize(ar); });
    const std::string bytes = Store([&](fw::CArchive& ar) { o->Serialize(ar); });
    std::vector<int> tags;
    size_t at = common.size();
    // Bytes that follow each tag, indexed by the tag. The zeros at 9 and 29 mark tags that are
    // refused on reading.
    const size_t sizes[35] = {0, 16, 8, 16, 8, 8, 8, 8, 8, 0, 8, 8, 4, 4, 4, 4, 4, 4,
                              4, 4,  8, 8,  8, 8, 8, 8, 8, 8, 8, 0, 4, 4, 4, 4, 4};
    while (at < bytes.size()) {
        const int tag = static_cast<unsigned char>(bytes[at]);
        tags.push_back(tag);
        if (tag == 0 || tag > 34) break;
        // A wrong size would make the walk land inside a value and read that as a tag, so the list
        // of tags checks the sizes too.
        at += 1 + sizes[tag];
    }
    // Tags 1, 2 and 30 to 34 do not appear for an object that still has its default values.
    std::vector<int> expected = {3, 4, 5, 6, 7, 8};
    for (int t = 10; t <= 28; ++t) expected.push_back(t);
    expected.push_back(0);
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(at + 1, bytes.size());

    // Values away from their defaults, so that tags left out above are written and read as well.
    LimitMethodValues v = o->GetValues();
    v.m_Origin = V2d(0, 5);
    v.m_fTextHeight = 0.5f;
    v.m_nFlags = 0x7F;
    v.m_bMirrorY = 1;
    v.m_crCurve = 0x123456;
    v.m_dFirstSplinters = -3;
    Diagram changed(new CLimitMethodObject());
    changed->SetValues(v);
    const std::string stored = Store([&](fw::CArchive& ar) { changed->Serialize(ar); });
    // An origin that differs from the default puts tag 1 at the front: one byte and two doubles
    // make 17 bytes.
    EXPECT_EQ(stored.substr(common.size(), 17), Bytes({1}) + LeDouble(0) + LeDouble(5));
    Diagram back(new CLimitMethodObject());
    Load(stored, [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetValues(), v);

    // An unknown tag: the archive's error with the file's name.
    for (int tag : {9, 29, 35}) {
        SCOPED_TRACE(tag);
        Diagram bad(new CLimitMethodObject());
        EXPECT_THROW(Load(common + Bytes({tag}) + LeDouble(1), [&](fw::CArchive& ar) { bad->Serialize(ar); }),
                     fw::ArchiveException);
    }
    // Cut anywhere: the archive's end-of-file error.
    for (size_t k = common.size(); k < stored.size(); ++k) {
        Diagram cut(new CLimitMethodObject());
        EXPECT_THROW(Load(stored.substr(0, k), [&](fw::CArchive& ar) { cut->Serialize(ar); }), fw::ArchiveException)
            << k;
    }

    // Chunk: text height in centimetres, colour in three bytes.
    const std::string chunk = curve_test::Written([&](CBinOutputFile& out) { changed->SaveChunk(out, nullptr); });
    // The text height follows 12 + 32 + 96 + 24 = 164 bytes; 0.5 is stored as 50.
    const size_t heightAt = 12 + 32 + 12 * 8 + 6 * 4;
    EXPECT_EQ(chunk.substr(heightAt, 4), LeFloat(50.0f));
    // The colour 0x123456 is stored low byte first. The 0 and 1 before it are the values the two
    // mirror flags have here.
    EXPECT_EQ(chunk.substr(chunk.size() - 5), Bytes({0, 1, 0x56, 0x34, 0x12}));
    Diagram fromChunk(new CLimitMethodObject());
    EXPECT_EQ(curve_test::ReadChunkFrom(chunk, *fromChunk), 1);
    EXPECT_EQ(fromChunk->GetValues(), v);
}

TEST(LimitMethodStorage, TypedRecordsByVersion)
{
    LimitMethodValues v;
    v.m_nFlags = 3;
    v.m_dFirstSplinters = -4;
    v.m_crCurve = 0x00FF00;
    v.m_fTextHeight = 0.3f;
    Diagram o(new CLimitMethodObject());
    o->SetValues(v);
    struct Case {
        uint32_t version;
        size_t size;
        bool flags, colour;
    } cases[] = {
        {103, 2 + 8 + 12 * 8 + 4 * 4 + 3 * 4, false, false},
        {0x13131409, 2 + 8 + 12 * 8 + 7 * 4 + (4 + 8 + 16) + 32 + 16 + (8 + 2), true, false},
        {0x13131410, 2 + 8 + 12 * 8 + 7 * 4 + (4 + 8 + 16) + 32 + 16 + (8 + 2), true, false},
        {0x13131411, 2 + 8 + 12 * 8 + 7 * 4 + (4 + 8 + 16) + 32 + 16 + (8 + 2) + 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string bytes =
            curve_test::Written([&](CBinOutputFile& out) { o->SaveObject(out, nullptr, c.version, 0); });
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes.substr(0, 2), Bytes({2, 0}));
        Diagram back(new CLimitMethodObject());
        // SaveObject begins with a two-byte type number that ReadObject does not expect, so it is
        // cut off first.
        curve_test::ReadFrom(bytes.substr(2), [&](CBinInputFile& in) { return back->ReadObject(in, c.version); });
        EXPECT_FLOAT_EQ(back->GetValues().m_fTextHeight, 0.3f);
        // A field that the version does not store comes back as its default and not as the value
        // saved: flags 129, first splinters -10, colour 255.
        EXPECT_EQ(back->GetValues().m_nFlags, c.flags ? 3u : 129u);
        EXPECT_EQ(back->GetValues().m_dFirstSplinters, c.version > 106 ? -4.0 : -10.0);
        EXPECT_EQ(back->GetValues().m_dLastSplinters, 0.0);
        EXPECT_EQ(back->GetValues().m_crCurve, c.colour ? 0x00FF00u : 255u);
    }
}

TEST(LimitMethod, SpacingsAndScalingsADialogWouldRefuseDrawInTimeAndAreKept)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        float spacing;
        double scaling;
    } cases[] = {
        {"spacing 0", 0.0f, 0.2},     {"spacing -1", -1.0f, 0.2}, {"spacing NaN", float(nan), 0.2},
        {"tiny spacing", 1e-6f, 0.2}, {"scaling 0", 1.0f, 0.0},   {"scaling NaN", 1.0f, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LimitMethodValues v;
        // The four spacings get the same value, so neither the minor nor the major grid can rely
        // on a usable partner.
        v.m_fDistGridMinor = v.m_fDistGridMajor = v.m_fVelGridMinor = v.m_fVelGridMajor = c.spacing;
        v.m_dVScaling = c.scaling;
        Diagram o(new CLimitMethodObject());
        o->SetValues(v);
        RecordingDrawContext dc;
        Plan(dc);
        o->Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
        // A grid that never coarsens would draw without end.
        EXPECT_LT(dc.calls.size(), 10000u);
        // Written as a negated comparison so that a NaN scaling takes this branch along with 0.
        if (!(c.scaling >= 0.1)) {
            EXPECT_EQ(dc.Find("DrawPolyline").size(), 1u); // the rest marker alone
        }
        const std::string stored = Store([&](fw::CArchive& ar) { o->Serialize(ar); });
        Diagram back(new CLimitMethodObject());
        Load(stored, [&](fw::CArchive& ar) { back->Serialize(ar); });
        // The bytes are compared because NaN is not equal to itself; the stored value must come
        // back unchanged and not be replaced by a usable one.
        EXPECT_EQ(std::memcmp(&back->GetValues().m_fDistGridMinor, &v.m_fDistGridMinor, 4), 0);
        EXPECT_EQ(std::memcmp(&back->GetValues().m_dVScaling, &v.m_dVScaling, 8), 0);
    }
}
