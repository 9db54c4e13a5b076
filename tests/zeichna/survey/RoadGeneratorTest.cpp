/*
 * Builds street and junction parameter sets, generates them into a drawing held in memory and
 * checks the resulting entities by order, coordinates, colour and style. Most tests fill a props
 * object, call Generate and then sort the drawing's entities into line and trace lists, whose
 * positions the assertions index directly. Further tests pass parameters through float vectors and
 * through the drawing's group records, including damaged values, and the last one replaces a
 * placed road with another. The fixture installs its own profile before a test body runs, so
 * settings read during generation come from what the test wrote.
 */
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/RoadBuild.h"
#include "zeichna/survey/StreetProps.h"

#include "platform/fw/Profile.h"
#include "platform/util/CopyOp.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Zeichna;
using V3f = Tensa::Vector3f;

namespace {

// The library reads its settings from a profile held in memory.
class RoadTest : public ::testing::Test {
protected:
    // The library is handed a pointer to the fixture's own profile, so the profile has to outlive
    // its registration. GoogleTest builds a new fixture for each test, which keeps values written
    // by one test out of the next.
    void SetUp() override
    {
        fw::SetAppProfile(&m_profile);
        CLibSettings::SetHostApplication(true);
    }
    // Runs before the fixture's members are destroyed, so the profile pointer is withdrawn while
    // m_profile still exists.
    void TearDown() override
    {
        CLibSettings::SetHostApplication(false);
        fw::SetAppProfile(nullptr);
    }
    void Set(const wchar_t* section, const wchar_t* key, const wchar_t* value)
    {
        m_profile.WriteString(section, key, value);
    }

    fw::Profile m_profile;
    CDxfDraw m_draw;
};

// Filters by dynamic type and keeps drawing order, which lets tests address the surface as index 0
// and markings after it. The pointers are borrowed: they hold only as long as the drawing keeps
// those entities.
std::vector<const CDxfLine*> Lines(const CDxfDraw& draw)
{
    std::vector<const CDxfLine*> out;
    for (const auto& e : draw.GetEntities())
        if (const auto* l = dynamic_cast<const CDxfLine*>(e.get())) out.push_back(l);
    return out;
}

std::vector<const CDxfTrace*> Traces(const CDxfDraw& draw)
{
    std::vector<const CDxfTrace*> out;
    for (const auto& e : draw.GetEntities())
        if (const auto* t = dynamic_cast<const CDxfTrace*>(e.get())) out.push_back(t);
    return out;
}

// Line points are checked in x, y and z, the four trace corners in x and y only. A drawing with
// neither kind of entity counts as finite, so callers that need output check the entity count as
// well.
bool AllFinite(const CDxfDraw& draw)
{
    for (const auto* l : Lines(draw))
        for (const auto& p : l->GetPoints())
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    for (const auto* t : Traces(draw))
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(t->GetPoint(i).x) || !std::isfinite(t->GetPoint(i).y)) return false;
    return true;
}

// Measures the amount of generated work for the upper bounds in the damage tests. Trace corners
// are not counted.
size_t PointCount(const CDxfDraw& draw)
{
    size_t n = 0;
    for (const auto* l : Lines(draw)) n += l->GetPoints().Size();
    return n;
}

// Middle of a marker: where GetLocation puts it.
Tensa::Vector2f Mid(const CDxfTrace* t)
{
    return {(t->GetPoint(0).x + t->GetPoint(2).x) / 2, (t->GetPoint(0).y + t->GetPoint(2).y) / 2};
}

// Seeds the minimum from point 0, so the line must hold at least one point.
float MinX(const CDxfLine* l)
{
    float m = l->GetPoint(0).x;
    for (const auto& p : l->GetPoints()) m = std::min(m, p.x);
    return m;
}
float MaxX(const CDxfLine* l)
{
    float m = l->GetPoint(0).x;
    for (const auto& p : l->GetPoints()) m = std::max(m, p.x);
    return m;
}

} // namespace

// The expected seven entities are two markers, one surface and four dashes. Markers, surface and
// dashes each sit at their own z: -0.03, -0.015 and -0.005.
TEST_F(RoadTest, StraightSectionEmitsMarkersSurfaceAndCutDashesInOrder)
{
    StreetProps s;
    s.Generate(m_draw);
    ASSERT_EQ(m_draw.GetEntities().Size(), 7u);
    const auto traces = Traces(m_draw);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0], m_draw.GetEntities()[0].get());
    // Corners 0 and 1 coincide, so the marker is a triangle pointing along x. Corners 0 and 2 at
    // -24.5 and -25.5 average to -25, the start of the road.
    EXPECT_EQ(traces[0]->GetPoint(0), V3f(-24.5f, 0, -0.03f));
    EXPECT_EQ(traces[0]->GetPoint(1), V3f(-24.5f, 0, -0.03f));
    EXPECT_EQ(traces[0]->GetPoint(2), V3f(-25.5f, 0, -0.03f));
    EXPECT_EQ(traces[0]->GetColor(), 255u);
    EXPECT_EQ(Mid(traces[1]).x, 25.0f);

    const auto lines = Lines(m_draw);
    const CDxfLine* surface = lines[0];
    EXPECT_EQ(surface, m_draw.GetEntities()[2].get());
    EXPECT_TRUE(surface->IsClosed());
    ASSERT_EQ(surface->GetNumPoints(), 4);
    EXPECT_EQ(surface->GetPoint(0), V3f(-25, 3, -0.015f));
    EXPECT_EQ(surface->GetPoint(2), V3f(25, -3, -0.015f));
    EXPECT_EQ(surface->GetStyle(), 0x0004 | 0x0400);
    EXPECT_EQ(surface->GetColor(), 0xBABABAu);
    EXPECT_EQ(surface->GetFillColor(), 0xBABABAu);
    EXPECT_FALSE(surface->IsSelected());

    // Dashes are 6 long with gaps of 9, so they start every 15: -25, -10, 5 and 20. The last would
    // end at 26 and is cut at the road's end, 25.
    const float dashes[][2] = {{-25, -19}, {-10, -4}, {5, 11}, {20, 25}};
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        const CDxfLine* d = lines[1 + i];
        EXPECT_EQ(MinX(d), dashes[i][0]);
        EXPECT_EQ(MaxX(d), dashes[i][1]);
        EXPECT_FLOAT_EQ(d->GetPoint(0).y, 0.05f);
        EXPECT_FLOAT_EQ(d->GetPoint(2).y, -0.05f);
        EXPECT_EQ(d->GetPoint(0).z, -0.005f);
        EXPECT_EQ(d->GetColor(), 0xFFFFFFu);
    }
}

// Without fill the closed surface is replaced by two open edge lines, and the dashes stay closed
// outlines but turn black. That makes 2 + 4 = 6 lines.
TEST_F(RoadTest, StraightSectionWithoutFillDrawsBlackEdgesAndClosedDashes)
{
    StreetProps s;
    s.m_bFill = 0;
    s.Generate(m_draw);
    const auto lines = Lines(m_draw);
    ASSERT_EQ(lines.size(), 6u); // two surface edges, four dashes
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(lines[i]->IsClosed());
        EXPECT_EQ(lines[i]->GetNumPoints(), 2);
        EXPECT_EQ(lines[i]->GetColor(), 0u);
        EXPECT_EQ(lines[i]->GetStyle(), 0x0400);
    }
    for (int i = 2; i < 6; ++i) {
        EXPECT_TRUE(lines[i]->IsClosed());
        EXPECT_EQ(lines[i]->GetColor(), 0u);
    }
}

// Slot 1 of the markings is the line between the two default lanes, at y = 0. A combined marking
// is three mark widths across: with 0.25 the stripes cover 0.125 to 0.375 and -0.375 to -0.125,
// leaving one width free between them.
TEST_F(RoadTest, MarkingKindsPlaceTheirStripesBesideTheLineAxis)
{
    struct Case {
        int kind;
        float solidLo, solidHi; // y range of the solid stripe, NaN when none
        float brokenLo, brokenHi;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float mw = 0.25f; // read from a vector and used as read
    const Case cases[] = {
        {StreetProps::MarkSolid, -mw / 2, mw / 2, nan, nan},
        {StreetProps::MarkSolidRight, -3 * mw / 2, -mw / 2, mw / 2, 3 * mw / 2},
        {StreetProps::MarkBrokenRight, mw / 2, 3 * mw / 2, -3 * mw / 2, -mw / 2},
    };
    for (const auto& c : cases) {
        CDxfDraw draw;
        StreetProps s;
        s.m_fMarkWidth = mw;
        s.m_aMarkings[1] = c.kind;
        s.Generate(draw);
        const auto lines = Lines(draw);
        bool solid = false;
        int broken = 0;
        for (size_t i = 1; i < lines.size(); ++i) {
            const float lo = lines[i]->GetPoint(2).y, hi = lines[i]->GetPoint(0).y;
            // A stripe reaching both road ends is taken as solid, anything shorter as a dash. The
            // last dash also touches 25 but starts at 20, so it is not mistaken for a solid one.
            const bool full = MinX(lines[i]) == -25 && MaxX(lines[i]) == 25;
            if (full) {
                solid = true;
                EXPECT_FLOAT_EQ(lo, c.solidLo) << c.kind;
                EXPECT_FLOAT_EQ(hi, c.solidHi) << c.kind;
            } else {
                ++broken;
                EXPECT_FLOAT_EQ(lo, c.brokenLo) << c.kind;
                EXPECT_FLOAT_EQ(hi, c.brokenHi) << c.kind;
            }
        }
        EXPECT_TRUE(solid) << c.kind;
        // Where no broken stripe is expected the limits are NaN, which equals nothing, so a stray
        // dash would already fail the comparisons above.
        EXPECT_EQ(broken, std::isnan(c.brokenLo) ? 0 : 4) << c.kind;
    }
    // Double solid: two full stripes, one either side of the axis.
    StreetProps s;
    s.m_aMarkings[1] = StreetProps::MarkDouble;
    s.Generate(m_draw);
    const auto lines = Lines(m_draw);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[1]->GetPoint(2).y, 0.05f);
    EXPECT_FLOAT_EQ(lines[1]->GetPoint(0).y, 0.15f);
    EXPECT_FLOAT_EQ(lines[2]->GetPoint(2).y, -0.15f);
}

// Every marking slot is set to solid, yet one lane must yield two painted lines, so slots between
// unused lanes are ignored. The edges lie at 1.5 and -1.5; half a mark width of 0.05 puts the
// upper sides at 1.55 and -1.45.
TEST_F(RoadTest, OneLaneDrawsOnlyTheEdgeLines)
{
    StreetProps s;
    s.m_nLanes = 1;
    for (int& m : s.m_aMarkings) m = StreetProps::MarkSolid;
    s.Generate(m_draw);
    const auto lines = Lines(m_draw);
    ASSERT_EQ(lines.size(), 3u); // surface, line 6, line 0
    EXPECT_FLOAT_EQ(lines[1]->GetPoint(0).y, 1.55f);
    EXPECT_FLOAT_EQ(lines[2]->GetPoint(0).y, -1.45f);
}

// The bend is 50 long at radius 100, an angle of 0.5 rad. The right edge runs at radius 100 and
// the left at 94, so chords of about 2 give 50 / 2 = 25 and 47 / 2 = 23.5, taken as 24.
TEST_F(RoadTest, CurvedChordsFollowTheBendIncrement)
{
    struct Case {
        const wchar_t* bend;
        int right, left;
    };
    // The default case has to come first, because a BENDINCR value once written stays in the
    // profile for the following cases. Zero and unreadable text both act like a chord of 0.1 (50 /
    // 0.1 = 500), and a huge chord still leaves one per run.
    const Case cases[] = {{nullptr, 25, 24}, {L"0", 500, 470}, {L"abc", 500, 470}, {L"1000", 1, 1}};
    for (const auto& c : cases) {
        if (c.bend) Set(L"PARAMETERS", L"BENDINCR", c.bend);
        CDxfDraw draw;
        StreetProps s;
        s.m_bStraight = 0;
        s.m_aMarkings[1] = StreetProps::MarkSolid;
        s.Generate(draw);
        const auto lines = Lines(draw);
        ASSERT_EQ(lines.size(), 2u);
        // Right run: count + 1 points, then the left run back.
        EXPECT_EQ(lines[0]->GetNumPoints(), c.right + 1 + c.left + 1) << (c.bend ? c.bend : L"default");
        EXPECT_NEAR(lines[0]->GetPoint(0).x, 0.0f, 1e-4);
        EXPECT_NEAR(lines[0]->GetPoint(c.right).x, -100 + 100 * std::cos(0.5f), 1e-3);
        // A painted line shares one division on both of its runs.
        EXPECT_EQ(lines[1]->GetNumPoints() % 2, 0);
    }
}

// Each run repeats its first and last point, adding two points to the 26 of the right edge and two
// to the 25 of the left.
TEST_F(RoadTest, RoundedCornersDoubleRunEndsOnCurvedSections)
{
    StreetProps s;
    s.m_bStraight = 0;
    s.m_bRounded = 1;
    s.m_aMarkings[1] = StreetProps::MarkNone;
    s.Generate(m_draw);
    const auto lines = Lines(m_draw);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetNumPoints(), 26 + 2 + 25 + 2);
    EXPECT_EQ(lines[0]->GetPoint(0), lines[0]->GetPoint(1));
    EXPECT_EQ(lines[0]->GetStyle() & 0x0200, 0x0200);
    // The start marker points along +y at the centre line.
    const auto traces = Traces(m_draw);
    EXPECT_FLOAT_EQ(Mid(traces[0]).x, -3.0f);
    EXPECT_GT(traces[0]->GetPoint(0).y, traces[0]->GetPoint(2).y);
}

// Three lanes of 3 make 9, more than the radius of 5, so the far edge lies at 5 - 9 = -4, beyond
// the bend's centre. Stepping dashes by arc length must still terminate there and give finite
// points.
TEST_F(RoadTest, BrokenLinesOfLanesWiderThanTheRadiusEnd)
{
    StreetProps s;
    s.m_bStraight = 0;
    s.m_fRadius = 5;
    s.m_fLength = 20;
    s.m_nLanes = 3;
    for (int& m : s.m_aMarkings) m = StreetProps::MarkBrokenRight;
    s.Generate(m_draw);
    EXPECT_LT(PointCount(m_draw), 100000u);
    EXPECT_TRUE(AllFinite(m_draw));
    // Two markers and the surface make three entities, so more than three means that some marking
    // was painted.
    EXPECT_GT(m_draw.GetEntities().Size(), 3u);
}

TEST_F(RoadTest, ParameterVectorsRoundTripAndDamagedValuesAreBrought)
{
    StreetProps s;
    s.m_fMarkWidth = 0.25f;
    s.m_nLanes = 5;
    s.m_aWidths[3] = 3.3f;
    s.m_aMarkings[2] = 4;
    s.m_fLength = 123.456f;
    s.m_bStraight = 0;
    s.m_aLineColors[3] = 0x123456;
    s.m_bRounded = 1;
    float v[RoadProps::kProRecordValues];
    // Fills the buffer with non-zero bytes first, so the zeros checked below prove that
    // GetProRecord wrote those places itself, including the one just past the street's own values.
    std::memset(v, 0x7F, sizeof v);
    EXPECT_EQ(s.GetProRecord(v), 0);
    EXPECT_EQ(v[StreetProps::kValues], 0.0f);
    EXPECT_EQ(v[6 + 16], 0.0f);
    StreetProps back(v);
    float w[StreetProps::kValues];
    EXPECT_EQ(back.GetParams(w), 53);
    // A bitwise comparison, stricter than comparing floats within a tolerance: writing, reading
    // and writing again must reproduce identical values.
    EXPECT_EQ(std::memcmp(v, w, sizeof w), 0);

    CrossProps c;
    c.m_nArms = 5;
    c.m_aDirections[4] = 333.5f;
    c.m_bRoundabout = 1;
    c.m_nLanes = 3;
    c.m_crMarking = 0xABCDEF;
    EXPECT_EQ(c.GetProRecord(v), 1);
    CrossProps cback(v);
    float x[CrossProps::kValues];
    EXPECT_EQ(cback.GetParams(x), 44);
    EXPECT_EQ(std::memcmp(v, x, sizeof x), 0);

    // Values as the file hands them.
    s.GetParams(v);
    v[6 + 25] = 300.0f; // red of line 0
    StreetProps red(v);
    // The component wraps to a byte instead of being limited to 255: 300 - 256 = 44.
    EXPECT_EQ(red.m_aLineColors[0] & 0xFF, 44u);
    c.GetParams(v);
    v[6 + 34] = 0;
    v[6 + 32] = 0.05f;
    v[6 + 33] = 0.05f;
    // No lanes becomes one lane, and radii of 0.05 are replaced by 5 and 10 rather than kept.
    CrossProps radii(v);
    EXPECT_EQ(radii.m_nLanes, 1);
    EXPECT_EQ(radii.m_fInnerRadius, 5.0f);
    EXPECT_EQ(radii.m_fOuterRadius, 10.0f);
}

// The kind number selects the class that is built from the vector. An unknown kind returns null
// and adds no record, so the count stays at two.
TEST_F(RoadTest, RecordsOfKnownKindsAreKeptUnderTheirGroup)
{
    StreetProps s;
    float v[RoadProps::kProRecordValues];
    s.GetProRecord(v);
    RoadProps* street = m_draw.AppendToRoadProp(32001, 0, v);
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(m_draw.FindRoadProps(32001), street);
    EXPECT_EQ(street->GetKind(), 0);
    CrossProps c;
    c.GetProRecord(v);
    ASSERT_NE(m_draw.AppendToRoadProp(32002, 1, v), nullptr);
    EXPECT_EQ(m_draw.FindRoadProps(32002)->GetKind(), 1);
    EXPECT_EQ(m_draw.AppendToRoadProp(32003, 2, v), nullptr);
    EXPECT_EQ(m_draw.GetNumRoadProps(), 2u);

    // A clone is a copy of the same kind with its own values.
    util::ref_ptr<RoadProps> copy(static_cast<RoadProps*>(street->Clone(util::CopyOp())));
    ASSERT_NE(dynamic_cast<StreetProps*>(copy.get()), nullptr);
    float a[RoadProps::kProRecordValues], b[RoadProps::kProRecordValues];
    street->GetProRecord(a);
    copy->GetProRecord(b);
    // Both buffers start uninitialised, so comparing them whole also relies on GetProRecord
    // filling every value, not just those the kind uses.
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
}

// The first trace marks the centre, the next four the arm mouths. A mouth lies 5 out because half
// the road width, 3, and the fillet radius, 2, add up.
TEST_F(RoadTest, FourArmJunctionPutsFilletsAndMouthsFiveMetresOut)
{
    CrossProps c;
    c.Generate(m_draw);
    const auto traces = Traces(m_draw);
    ASSERT_EQ(traces.size(), 5u);
    EXPECT_EQ(Mid(traces[0]), Tensa::Vector2f(0, 0));
    const float mouths[][2] = {{0, 5}, {-5, 0}, {0, -5}, {5, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Mid(traces[1 + i]).x, mouths[i][0], 1e-5);
        EXPECT_NEAR(Mid(traces[1 + i]).y, mouths[i][1], 1e-5);
    }
    // With fill the surface is one closed area; every fillet point lies 2 m
    // from its centre at (±5, ±5) or on a mouth line.
    const auto lines = Lines(m_draw);
    ASSERT_FALSE(lines.empty());
    const CDxfLine* surface = lines[0];
    EXPECT_TRUE(surface->IsClosed());
    int onFillet = 0;
    for (const auto& p : surface->GetPoints()) {
        const float cx = p.x > 0 ? 5.0f : -5.0f, cy = p.y > 0 ? 5.0f : -5.0f;
        if (std::fabs(std::hypot(p.x - cx, p.y - cy) - 2.0f) < 1e-4f) ++onFillet;
    }
    // The mouth ends count too: (3, 5) is exactly 2 away from the fillet centre (5, 5). So every
    // surface point must pass, not just those along the arcs.
    EXPECT_EQ(onFillet, static_cast<int>(surface->GetPoints().Size()));
    // Four pavements, then per corner its arc walls and two mouth walls.
    EXPECT_TRUE(AllFinite(m_draw));
}

// Calls SetupArm for every arm before FindCorners, since a corner depends on the edges of two
// arms. The reflex corner at (-3, -3) with a fillet of 2 has its arc centre at -3 + 2 = -1, on the
// road's side, unlike the four-arm fillets centred outside it.
TEST_F(RoadTest, CornerGeometryOfReflexAndFarCorners)
{
    CrossProps two;
    two.m_nArms = 2;
    two.m_aDirections[1] = 90;
    for (int i = 0; i < 2; ++i) two.SetupArm(i);
    two.FindCorners();
    EXPECT_NEAR(two.m_aArms[1].b.x, -3, 1e-9);
    EXPECT_NEAR(two.m_aArms[1].b.y, -3, 1e-9);
    two.Generate(m_draw);
    const auto lines = Lines(m_draw);
    // The reflex corner: a counter-clockwise arc about (-1, -1) from
    // (-3, -1) to (-1, -3).
    bool found = false;
    const auto& pts = lines[0]->GetPoints();
    for (size_t i = 0; i + 1 < pts.Size(); ++i) {
        if (std::fabs(pts[i].x + 3) < 1e-5f && std::fabs(pts[i].y + 1) < 1e-5f) {
            found = true;
            const V3f& q = pts[i + 1];
            EXPECT_NEAR(std::hypot(q.x + 1, q.y + 1), 2.0, 1e-5);
            EXPECT_LT(q.y, -1.0f); // turning counter-clockwise, below the start
        }
    }
    EXPECT_TRUE(found);

    // Edges 3 to the side of axes only 10 degrees apart meet about 3 / tan(5°) = 34 from the
    // centre. The corner stored for arm 0 must nevertheless be the near one at (-3, 3).
    CrossProps far;
    far.m_aDirections[1] = 10;
    far.m_aDirections[2] = 90;
    far.m_aDirections[3] = 270;
    for (int i = 0; i < 4; ++i) far.SetupArm(i);
    far.FindCorners();
    EXPECT_NEAR(far.m_aArms[0].b.x, -3, 1e-9);
    EXPECT_NEAR(far.m_aArms[0].b.y, 3, 1e-9);
}

// Pavements of 0.05 are dropped together with their kerb walls, leaving a single line. The default
// junction serves as the counterpart, so the test would notice if pavements were missing
// everywhere.
TEST_F(RoadTest, ThinPavementsGiveNoPavementOrKerbs)
{
    CDxfDraw with;
    CrossProps c;
    c.Generate(with);
    CrossProps thin;
    for (float& p : thin.m_aPavements) p = 0.05f;
    thin.Generate(m_draw);
    // Surface only, against the surface, four pavements and their walls.
    EXPECT_EQ(Lines(m_draw).size(), 1u);
    EXPECT_GT(Lines(with).size(), 5u);
}

TEST_F(RoadTest, RoundaboutMouthsFilletsAndLaneLines)
{
    CrossProps c;
    c.m_bRoundabout = 1;
    c.Generate(m_draw);
    const auto traces = Traces(m_draw);
    ASSERT_EQ(traces.size(), 5u);
    for (int i = 1; i < 5; ++i) {
        const auto m = Mid(traces[i]);
        // The fillet of radius 2 touches the outer ring of radius 10, so its centre is 12 from the
        // middle and 3 + 2 = 5 beside the arm's axis. The mouth is level with it: sqrt(144 - 25) =
        // 10.9087.
        EXPECT_NEAR(std::hypot(m.x, m.y), 10.9087, 1e-4);
    }
    EXPECT_EQ(Lines(m_draw).size(), 1u); // one lane: the ring alone

    CDxfDraw two;
    c.m_nLanes = 2;
    c.Generate(two);
    const auto lines = Lines(two);
    // Dash 6, gap 9 over a ring 5 wide: a dash of 1.2 rad every 3 rad.
    ASSERT_EQ(lines.size(), 1u + 3u);
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i]->IsClosed());
        EXPECT_EQ(lines[i]->GetColor(), 0xFFFFFFu);
        for (const auto& p : lines[i]->GetPoints()) {
            const double r = std::hypot(p.x, p.y);
            // The lane line runs midway between radii 5 and 10, at 7.5, with half a mark width of
            // 0.05 to either side.
            EXPECT_TRUE(std::fabs(r - 7.55) < 1e-4 || std::fabs(r - 7.45) < 1e-4) << r;
        }
    }
    const V3f s = lines[1]->GetPoint(0);
    EXPECT_NEAR(std::atan2(s.y, s.x), 0.0, 1e-6);

    CDxfDraw wide;
    // Half of 30 plus the fillet's 2 is 17, more than the 12 to the fillet centre, so the root
    // used for the mouth would be taken of a negative number. The output must stay finite, with a
    // marker for each mouth.
    c.m_aWidths[0] = 30;
    c.Generate(wide);
    EXPECT_TRUE(AllFinite(wide));
    EXPECT_EQ(Traces(wide).size(), 5u);
}

TEST_F(RoadTest, DamagedVectorsAndProfilesGenerateQuicklyAndFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float fills[] = {nan, 1e30f, -1e30f, -5.0f, inf, 0.0f};
    for (float f : fills) {
        for (int kind = 0; kind < 2; ++kind) {
            for (int round = 0; round < 2; ++round) {
                float v[RoadProps::kProRecordValues];
                for (float& x : v) x = f;
                // One flag is set to 0 and then to 1 after the fill, so the damaged value does not
                // decide it and both settings are exercised.
                if (kind == 1)
                    v[6 + 31] = static_cast<float>(round);
                else
                    v[6 + 19] = static_cast<float>(round);
                CDxfDraw draw;
                RoadProps* p = draw.AppendToRoadProp(32001, static_cast<int16_t>(kind), v);
                ASSERT_NE(p, nullptr);
                p->Generate(draw);
                // The pages' widest values give tens of thousands of kerb
                // faces; bounded work, whatever the vector held.
                EXPECT_LT(PointCount(draw), 1000000u) << f << " kind " << kind << " round " << round;
                EXPECT_TRUE(AllFinite(draw)) << f << " kind " << kind;
            }
        }
    }
    // Counts, rhythm and radii one at a time.
    struct Case {
        int kind, index;
        float value;
    };
    // Each case starts from a valid default record and damages one value, so a failure points at
    // that index.
    const Case cases[] = {{0, 6, 0}, {0, 6, 7}, {0, 6, 1e9f}, {1, 6, 0},    {1, 6, 1},  {1, 6, 7},
                          {0, 4, 0}, {0, 5, 0}, {1, 38, 0},   {1, 39, nan}, {0, 24, 0}, {1, 40, 1e9f}};
    for (const auto& c : cases) {
        float v[RoadProps::kProRecordValues] = {};
        if (c.kind == 0)
            StreetProps().GetProRecord(v);
        else
            CrossProps().GetProRecord(v);
        v[c.index] = c.value;
        // Indices 38 to 40 hold the two radii and the lane count of the roundabout, so the flag is
        // switched on to bring them into use.
        if (c.kind == 1 && c.index >= 38) v[6 + 31] = 1;
        CDxfDraw draw;
        draw.AppendToRoadProp(32001, static_cast<int16_t>(c.kind), v)->Generate(draw);
        EXPECT_LT(PointCount(draw), 1000000u) << c.index;
        EXPECT_TRUE(AllFinite(draw)) << c.index;
        EXPECT_GT(draw.GetEntities().Size(), 1u) << c.index;
    }
    // Profile values the engineer may have typed.
    const wchar_t* texts[] = {L"abc", L"1e999", L"-5", L"300 20 20", L"a b c", L"7"};
    for (const wchar_t* t : texts) {
        Set(L"PARAMETERS", L"BENDINCR", t);
        Set(L"COLORS", L"ROADCOLOR", t);
        Set(L"COLORS", L"PAVEMENTCOLOR", t);
        CDxfDraw draw;
        // A curved street with a pavement is used so that the bend increment and the pavement
        // colour matter to the output.
        StreetProps s;
        s.m_bStraight = 0;
        s.m_bLeftPavement = 1;
        s.Generate(draw);
        EXPECT_LT(PointCount(draw), 1000000u) << t;
        EXPECT_TRUE(AllFinite(draw));
    }
}

TEST_F(RoadTest, AppliedRoadsKeepTheirPlaceAndTakeANewGroup)
{
    struct Case {
        // The roads are held by reference count because the drawing keeps the very object passed
        // to it, as the check on FindRoadProps shows; an object on the stack would not do here.
        const char* name;
        util::ref_ptr<RoadProps> first, second;
    };
    const auto street = [](int straight) {
        auto* s = new StreetProps;
        s->m_bStraight = straight;
        return s;
    };
    Case cases[] = {{"straight", street(1), street(1)},
                    {"curved", street(0), street(0)},
                    {"crossing", new CrossProps, new CrossProps}};
    // A different lane width sets the second straight road apart from the first, so the location
    // check does not rest on identical geometry.
    static_cast<StreetProps*>(cases[0].second.get())->m_aWidths[1] = 3.5f;
    for (auto& c : cases) {
        CDxfDraw draw;
        // Group 0 stands for a road not yet placed, so nothing is replaced and a fresh number
        // above 31999 is returned.
        const uint16_t g = ApplyRoad(draw, 0, *c.first, Tensa::Vector2f(0, 0), 0.0f);
        EXPECT_GT(g, 31999) << c.name;
        Tensa::Vector2f at;
        // Starts at a wrong value, so the expected 0 shows that GetLocation really wrote the
        // angle.
        float angle = 1;
        ASSERT_EQ(draw.GetLocation(g, at, angle), 1);
        EXPECT_NEAR(at.x, 0, 1e-5) << c.name;
        EXPECT_NEAR(at.y, 0, 1e-5) << c.name;
        EXPECT_NEAR(angle, 0, 1e-5) << c.name;
        // A neighbour keeps the numbers moving on.
        const util::ref_ptr<RoadProps> other(new CrossProps);
        const uint16_t neighbour = BuildRoad(draw, *other);
        // Clears the selection first, so that the turn and shift move this road alone and leave
        // the neighbour where it is.
        draw.SelectNone();
        draw.SelectGroup(g, 0);
        // The engineer moves and turns the road, then reopens and applies.
        draw.RotateSelected(30.0 * M_PI / 180.0, Tensa::Vector2f(0, 0));
        draw.ShiftSelected(Tensa::Vector2f(0, 0), Tensa::Vector2f(10, 5), 0.0f);
        ASSERT_EQ(draw.GetLocation(g, at, angle), 1);
        // Location and angle were read back from the moved group and are passed on, which is how
        // the new road lands at (10, 5) turned by 30 degrees. The old group then has neither
        // record nor location.
        const uint16_t g2 = ApplyRoad(draw, g, *c.second, at, angle);
        EXPECT_NE(g2, g) << c.name;
        EXPECT_EQ(draw.FindRoadProps(g), nullptr) << c.name;
        EXPECT_EQ(draw.FindRoadProps(g2), c.second.get()) << c.name;
        EXPECT_EQ(draw.GetLocation(g, at, angle), 0) << c.name;
        ASSERT_EQ(draw.GetLocation(g2, at, angle), 1);
        EXPECT_NEAR(at.x, 10, 1e-4) << c.name;
        EXPECT_NEAR(at.y, 5, 1e-4) << c.name;
        EXPECT_NEAR(angle, 30.0 * M_PI / 180.0, 1e-5) << c.name;
        // The replacement and the neighbour remain, which shows that the old record was removed
        // and not merely joined by a new one.
        EXPECT_EQ(draw.GetNumRoadProps(), 2u) << c.name;
        for (const auto& e : draw.GetEntities())
            EXPECT_EQ(e->IsSelected(), static_cast<const CDxfObject*>(e.get())->GetGroupNr() == g2) << c.name;
        EXPECT_EQ(draw.GetLocation(neighbour, at, angle), 1) << c.name;
    }
}
