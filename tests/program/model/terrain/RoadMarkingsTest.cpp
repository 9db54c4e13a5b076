#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"

#include "platform/fw/Profile.h"
#include "zeichna/entities/DxfLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Tensa::Vector3d;

namespace {

struct Piece {
    double x0, x1;     // along the road
    double yMin, yMax; // across
    double z;
    uint32_t colour;
};

class RoadMarkings : public ::testing::Test {
protected:
    RoadMarkings()
    {
        fw::SetAppProfile(&m_profile);
        m_road = new CRoadParams;
        m_road->m_nRoadId = 32000;
    }
    ~RoadMarkings() override { fw::SetAppProfile(nullptr); }

    // A straight road along +x, 4 m wide, built in segments of the given length.
    std::vector<Piece> Build(double length, double segment)
    {
        Zeichna::CDxfDraw drawing;
        for (double x = segment; x <= length + 1e-9; x += segment) {
            const double a = x - segment;
            m_road->AddSegmentMarkings(drawing, m_state, {a, 2, 0}, {a, 0, 0}, {a, -2, 0}, {x, 2, 0}, {x, 0, 0},
                                       {x, -2, 0});
        }
        std::vector<Piece> pieces;
        for (const auto& e : drawing.GetEntities()) {
            const auto* line = static_cast<const Zeichna::CDxfLine*>(e.get());
            EXPECT_TRUE(line->IsClosed());
            EXPECT_EQ(line->GetGroupNr(), 32000);
            EXPECT_EQ(line->GetStyle(), 0x1004);
            Piece p{1e9, -1e9, 1e9, -1e9, line->GetPoint(0).z, line->GetColor()};
            for (int i = 0; i < 4; ++i) {
                const Tensa::Vector3f& q = line->GetPoint(static_cast<size_t>(i));
                p.x0 = std::min(p.x0, double(q.x));
                p.x1 = std::max(p.x1, double(q.x));
                p.yMin = std::min(p.yMin, double(q.y));
                p.yMax = std::max(p.yMax, double(q.y));
            }
            pieces.push_back(p);
        }
        return pieces;
    }

    fw::Profile m_profile;
    RoadList m_roads;
    util::ref_ptr<CRoadParams> m_road;
    CRoadParams::MarkingState m_state;
};

} // namespace

TEST_F(RoadMarkings, DefaultDividerDashes)
{
    // Divider 2.1 m from the left edge: right half, 0.1 m from the axis.
    const std::vector<Piece> pieces = Build(40, 1);
    ASSERT_EQ(pieces.size(), 18u);
    double covered[3] = {};
    for (const Piece& p : pieces) {
        EXPECT_LE(p.x1 - p.x0, 1.0 + 1e-6);
        EXPECT_NEAR(p.yMin, -0.15, 1e-6);
        EXPECT_NEAR(p.yMax, -0.05, 1e-6);
        EXPECT_NEAR(p.z, 0.025, 1e-6);
        const int dash = p.x0 < 6 + 1e-6                          ? 0
                         : p.x0 >= 15 - 1e-6 && p.x1 <= 21 + 1e-6 ? 1
                         : p.x0 >= 30 - 1e-6 && p.x1 <= 36 + 1e-6 ? 2
                                                                  : -1;
        ASSERT_GE(dash, 0) << p.x0 << " " << p.x1;
        covered[dash] += p.x1 - p.x0;
    }
    for (double c : covered) EXPECT_NEAR(c, 6.0, 1e-5);
    EXPECT_EQ(m_state.colour, 0xFFFFFFu);
    EXPECT_NEAR(m_state.divider[0], 40.0, 1e-9);
}

TEST_F(RoadMarkings, DoubleSolidEdgeLine)
{
    m_road->m_nLeftEdgeMarking = 3;
    m_road->m_nLaneMarking[0] = 0;
    m_road->m_crMarkingColour[0] = 0x00FFFF;
    const std::vector<Piece> pieces = Build(2.5, 2.5);
    // Two lines centred 0.1 m either side of the line 0.1 m inside the edge.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0].yMin, 1.95, 1e-6);
    EXPECT_NEAR(pieces[0].yMax, 2.05, 1e-6);
    EXPECT_NEAR(pieces[1].yMin, 1.75, 1e-6);
    EXPECT_NEAR(pieces[1].yMax, 1.85, 1e-6);
    // Solid on a 2.5 m segment: the whole segment.
    EXPECT_NEAR(pieces[0].x0, 0.0, 1e-6);
    EXPECT_NEAR(pieces[0].x1, 2.5, 1e-6);
    EXPECT_EQ(pieces[0].colour, 0x00FFFFu);
    // The divider's colour is taken even though it draws nothing.
    EXPECT_EQ(m_state.colour, 0xFFFFFFu);
}

TEST_F(RoadMarkings, LayoutCases)
{
    // One lane and no edge lines: nothing, and the colour stays.
    m_road->m_nLaneCount = 1;
    m_road->m_crMarkingColour[1] = 0x123456;
    EXPECT_TRUE(Build(10, 1).empty());
    EXPECT_EQ(m_state.colour, 0xFFFFFFu);

    // A divider beyond the left half width is measured from the axis: 3.1 − 2 = 1.1 m right of it.
    m_road->m_nLaneCount = 2;
    m_road->m_fLaneWidth[0] = 3.0f;
    m_state = {};
    std::vector<Piece> pieces = Build(1, 1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].yMin, -1.15, 1e-6);
    EXPECT_EQ(pieces[0].colour, 0x123456u);

    // A period below 0.1 m is 0.1 m: dash 0.02 at the start of each 0.1 m.
    m_road->m_fDashLength = 0.02f;
    m_road->m_fDashGap = 0.0f;
    m_state = {};
    m_state.divider[0] = 0.35;
    pieces = Build(1, 1);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].x0, 0.05, 1e-6);
    EXPECT_NEAR(pieces[0].x1, 0.07, 1e-6);
}
