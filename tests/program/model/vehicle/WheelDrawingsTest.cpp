/*
 * Checks the two wheel drawings by walking the solids they hold once CreateWheelDrawings has run.
 * The drawings are globals that outlive a single test, so each test calls the builder first and
 * can run alone or after the others. Solids picks out the entities to inspect, and the tests
 * compare their counts, colours, group numbers and corner positions.
 */
#include "program/model/vehicle/SimpleWheelDraw.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The pointers still belong to the drawing. Entities of other types are dropped, so the result can
// be shorter than the entity list.
std::vector<const Zeichna::CDxfSolid*> Solids(const Zeichna::CDxfDraw& drawing)
{
    std::vector<const Zeichna::CDxfSolid*> out;
    for (const auto& e : drawing.GetEntities())
        if (auto* s = dynamic_cast<const Zeichna::CDxfSolid*>(e.get())) out.push_back(s);
    return out;
}

TEST(WheelDrawings, SimpleWheelIsGreyUnitCylinderWithNormals)
{
    CreateWheelDrawings();
    const auto solids = Solids(g_SimpleWheelDraw);
    ASSERT_EQ(solids.size(), 54u);
    // Equal counts prove that the drawing holds nothing but solids.
    EXPECT_EQ(solids.size(), g_SimpleWheelDraw.GetNumEntities());
    for (const auto* s : solids) {
        EXPECT_EQ(s->GetColor(), 0x808080u);
        EXPECT_EQ(s->GetFillColor(), 0x808080u);
        EXPECT_EQ(s->GetGroupNr(), 1);
        for (int i = 0; i < 4; ++i) {
            const auto& p = s->GetPoints()[i];
            // Each corner must lie on an end plane, y = 1 or y = -1, while the radius has only an
            // upper bound.
            EXPECT_NEAR(std::fabs(p.y), 1.0f, 1e-6f);
            EXPECT_LE(std::hypot(p.x, p.z), 1.0f + 1e-6f);
            const auto& n = s->GetNormal(i);
            // A squared length above 0.5 rules out a zero normal without demanding exact unit
            // length.
            EXPECT_GT(n.x * n.x + n.y * n.y + n.z * n.z, 0.5f);
        }
    }
}

// Rim caps take their colour from the quarter they lie in: silver in the
// first and third, black in the second and fourth; ring and tread are tyre grey.
TEST(WheelDrawings, DetailedWheelHasSilverAndBlackRimQuartersAndDarkTyre)
{
    CreateWheelDrawings();
    const auto solids = Solids(g_DetailedWheelDraw);
    ASSERT_EQ(solids.size(), 100u);
    int silver = 0, black = 0, tyre = 0;
    for (const auto* s : solids) {
        EXPECT_EQ(s->GetStyle(), 0x404);
        const auto* p = s->GetPoints();
        if (s->GetGroupNr() == 6) {
            // The axle point and two rim points, all within the rim radius.
            float x = 0, z = 0;
            for (int i = 0; i < 4; ++i) {
                EXPECT_LE(std::hypot(p[i].x, p[i].z), 0.66f + 1e-5f);
                x += p[i].x;
                z += p[i].z;
            }
            // The signs of the summed corners give the quarter: (-1, -0.4) has equal signs, lies
            // in the third and must be silver.
            const bool oddQuarter = (x > 0) == (z > 0);
            if (s->GetColor() == 0xC0C0C0u) {
                ++silver;
                EXPECT_TRUE(oddQuarter) << x << ", " << z;
            } else {
                EXPECT_EQ(s->GetColor(), 0u);
                ++black;
                EXPECT_FALSE(oddQuarter) << x << ", " << z;
            }
        } else {
            EXPECT_EQ(s->GetGroupNr(), 0);
            EXPECT_EQ(s->GetColor(), 0x404040u);
            EXPECT_EQ(s->GetFillColor(), 0x404040u);
            ++tyre;
        }
    }
    EXPECT_EQ(silver, 20);
    EXPECT_EQ(black, 20);
    EXPECT_EQ(tyre, 60);
}

// Had a repeated build appended its solids, the simple wheel would hold at least 108.
TEST(WheelDrawings, BuildingAgainstAlreadyBuiltWheelsAddsNothing)
{
    CreateWheelDrawings();
    BuildSimpleWheelDraw();
    CreateWheelDrawings();
    EXPECT_EQ(g_SimpleWheelDraw.GetNumEntities(), 54u);
    EXPECT_EQ(g_DetailedWheelDraw.GetNumEntities(), 100u);
}

} // namespace
