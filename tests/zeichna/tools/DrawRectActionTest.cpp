/*
 * Checks the rectangle tool, which turns two corners into a solid or, with the polyline option,
 * into a closed line whose corners may be rounded or cut. Fillet radius and chamfer distances live
 * in the handler, and the tool has separate stages for entering them before it returns to the
 * corner it was waiting for. The polyline option is a static that the scene resets, so a test that
 * wants it from the start sets it after building the scene and before starting the tool.
 */
#include "tests/zeichna/tools/DrawShapeScene.h"

#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/tools/DrawRectAction.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::DrawToolScene;

namespace {

constexpr int kRect = 6;

void ExpectPoint(const Vector3f& p, float x, float y, float z = 0)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
    EXPECT_NEAR(p.z, z, 1e-5);
}

// Looks for a whole entry, so the text must match exactly, including the option's number.
bool Logged(const tool_test::Log& log, const std::string& what)
{
    return std::find(log.begin(), log.end(), what) != log.end();
}

} // namespace

TEST(DrawRectActionTest, WithoutThePolylineOptionTheRectangleIsASolidAndTheNextProposesItsCorner)
{
    DrawToolScene s;
    s.handler.SetCurrDrawAction(kRect);
    ASSERT_NE(s.Tool<DrawRectAction>(), nullptr);
    s.Click(0, 0);
    EXPECT_EQ(s.Tool<DrawRectAction>()->GetStage(), 1);
    s.Move(4, 3);
    s.Click(4, 3);

    const auto solids = s.All<CDxfSolid>();
    ASSERT_EQ(solids.size(), 1u);
    ExpectPoint(solids[0]->GetPoint(0), 0, 0);
    // The points run round the rectangle from the first corner: along x, then up, then back.
    ExpectPoint(solids[0]->GetPoint(1), 4, 0);
    ExpectPoint(solids[0]->GetPoint(2), 4, 3);
    ExpectPoint(solids[0]->GetPoint(3), 0, 3);
    // The normals face up, as the import leaves them before any file was read.
    EXPECT_NEAR(solids[0]->GetNormal(0).z, 1.0f, 1e-6);

    // Still current, and the first corner proposes the last second corner.
    ASSERT_NE(s.Tool<DrawRectAction>(), nullptr);
    EXPECT_EQ(s.Tool<DrawRectAction>()->GetStage(), 0);
    ExpectPoint(DrawAction::s_lastPoint, 4, 3);
    EXPECT_EQ(s.bar.editText, L"4;3;0");
}

TEST(DrawRectActionTest, PolylineCornersFollowTheFilletOrChamferValues)
{
    // With corner values the line has nine points: two for each corner, and the first one again at
    // the end although the line is also flagged closed. Without them it has five.
    struct Case {
        const char* name;
        float fillet, chamfer1, chamfer2;
        Vector3f p1, p2;
        std::vector<std::pair<float, float>> points;
        float bulge; // on points 1, 3, 5, 7
    };
    // A quarter circle has bulge tan(90 / 4) = 0.41421357; drawing to the left mirrors the
    // direction round the rectangle and so turns the sign. For chamfers, distance 1 lies before a
    // corner and distance 2 after it: at (10, 0) the cut runs from (9, 0) to (10, 2).
    const std::vector<Case> cases = {
        {"fillet up right",
         1,
         0,
         0,
         {0, 0, 0},
         {4, 3, 0},
         {{1, 0}, {3, 0}, {4, 1}, {4, 2}, {3, 3}, {1, 3}, {0, 2}, {0, 1}, {1, 0}},
         0.41421357f},
        {"fillet up left",
         1,
         0,
         0,
         {0, 0, 0},
         {-4, 3, 0},
         {{-1, 0}, {-3, 0}, {-4, 1}, {-4, 2}, {-3, 3}, {-1, 3}, {0, 2}, {0, 1}, {-1, 0}},
         -0.41421357f},
        {"chamfers 1 and 2",
         0,
         1,
         2,
         {0, 0, 0},
         {10, 10, 0},
         {{2, 0}, {9, 0}, {10, 2}, {10, 9}, {8, 10}, {1, 10}, {0, 8}, {0, 1}, {2, 0}},
         0},
        {"no corner values", 0, 0, 0, {0, 0, 0}, {4, 3, 0}, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so corner values from one case cannot reach the next.
        DrawToolScene s;
        DrawRectAction::s_polyline = true;
        if (c.fillet > 0) s.handler.SetFilletRadiusForRect(c.fillet);
        if (c.chamfer1 > 0) s.handler.SetChamferDist1ForRect(c.chamfer1);
        if (c.chamfer2 > 0) s.handler.SetChamferDist2ForRect(c.chamfer2);
        s.handler.SetCurrDrawAction(kRect);
        ASSERT_TRUE(s.Tool<DrawRectAction>()->IsPolyline());
        // The second corner typed relative to the first.
        s.Type(L"0;0");
        s.Type(L"@" + std::to_wstring(int(c.p2.x)) + L";" + std::to_wstring(int(c.p2.y)));

        const auto lines = s.All<CDxfLine>();
        ASSERT_EQ(lines.size(), 1u);
        const CDxfLine& l = *lines[0];
        EXPECT_TRUE(l.IsClosed());
        EXPECT_FALSE(l.IsPolyline3D());
        ASSERT_EQ(l.GetPoints().Size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectPoint(l.GetPoint(i), c.points[i].first, c.points[i].second);
            // A corner's arc starts at an odd point, while the straight sides start at even ones
            // and have bulge 0.
            const bool odd = i % 2 == 1 && i < 8;
            EXPECT_FLOAT_EQ(l.GetBulge(i), odd ? c.bulge : 0.0f);
        }
    }
}

TEST(DrawRectActionTest, DistanceStagesTakeANumberOrTwoPointsAndClearTheOtherKind)
{
    DrawToolScene s;
    DrawRectAction::s_polyline = true;
    s.handler.SetFilletRadiusForRect(3);
    s.handler.SetCurrDrawAction(kRect);
    auto* tool = s.Tool<DrawRectAction>();

    // Chamfer by letter: the first distance picked with A clicked and B typed.
    EXPECT_TRUE(tool->HandleOptionChar('c'));
    // Stage 2 waits for the first chamfer distance, and while it does, the tool refuses both
    // corner options.
    EXPECT_EQ(tool->GetStage(), 2);
    EXPECT_FALSE(tool->HandleOption(DrawRectAction::OptChamfer, false));
    EXPECT_FALSE(tool->HandleOption(DrawRectAction::OptFillet, true));
    s.Click(1, 1);
    EXPECT_EQ(tool->GetStage(), 4);
    s.Type(L"@3;4;12");
    // The distance from (1, 1) is taken in the plane: sqrt(3 * 3 + 4 * 4) = 5. Counting the typed
    // z of 12 would give 13. The last point likewise keeps z = 0.
    EXPECT_FLOAT_EQ(s.handler.GetChamferDist1ForRect(), 5.0f);
    // The radius was set to 3 at the start, so the 0 shows that entering a chamfer distance clears
    // it.
    EXPECT_FLOAT_EQ(s.handler.GetFilletRadiusForRect(), 0.0f);
    ExpectPoint(DrawAction::s_lastPoint, 4, 5, 0);
    // The second distance proposes the first; a negative one counts as 0.
    EXPECT_EQ(tool->GetStage(), 5);
    EXPECT_EQ(s.bar.editText.substr(0, 1), L"5");
    s.Type(L"-2");
    EXPECT_FLOAT_EQ(s.handler.GetChamferDist2ForRect(), 0.0f);
    // Chamfer was chosen at stage 0, so the tool goes back there to wait for the first corner.
    EXPECT_EQ(tool->GetStage(), 0);

    // A fillet radius clears both distances; the tool returns to the second corner.
    s.Click(0, 0);
    EXPECT_TRUE(tool->HandleOption(DrawRectAction::OptFillet, false));
    // Fillet is chosen at stage 1 this time, with the first corner already placed; that corner
    // must survive the entry.
    EXPECT_EQ(tool->GetStage(), 8);
    s.Type(L"2");
    EXPECT_FLOAT_EQ(s.handler.GetFilletRadiusForRect(), 2.0f);
    // Was 5 from the chamfer entry above.
    EXPECT_FLOAT_EQ(s.handler.GetChamferDist1ForRect(), 0.0f);
    EXPECT_EQ(tool->GetStage(), 1);
}

TEST(DrawRectActionTest, RightButtonConfirmsInDistanceStagesAndEndsElsewhere)
{
    DrawToolScene s;
    // Gives the first distance stage a value to propose, which the right button can then confirm.
    s.handler.SetChamferDist1ForRect(1.5f);
    s.handler.SetCurrDrawAction(kRect);
    auto* tool = s.Tool<DrawRectAction>();
    // Chamfer works by letter although its button is hidden.
    EXPECT_TRUE(tool->HandleOptionChar('c'));
    s.RightClick();
    EXPECT_EQ(tool->GetStage(), 5);
    EXPECT_FLOAT_EQ(s.handler.GetChamferDist1ForRect(), 1.5f);
    // Confirms the second distance, which ends the entry but not the tool.
    s.RightClick();
    ASSERT_EQ(s.Tool<DrawRectAction>(), tool);
    EXPECT_EQ(tool->GetStage(), 0);
    s.Click(0, 0);
    // Stage 1 is no distance stage, so here the right button ends the tool and the rectangle under
    // way is dropped.
    s.RightClick();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_TRUE(s.All<CDxfSolid>().empty());
}

TEST(DrawRectActionTest, PolylineOptionIsRememberedAndShowsTheCornerButtons)
{
    DrawToolScene s;
    s.handler.SetCurrDrawAction(kRect);
    EXPECT_TRUE(Logged(s.log, "bar.HideOption 27"));
    EXPECT_TRUE(Logged(s.log, "bar.HideOption 28"));
    // Emptied so that the entries found below must come from switching the option, not from the
    // tool's start.
    s.log.clear();
    auto* tool = s.Tool<DrawRectAction>();
    s.Click(0, 0);
    EXPECT_TRUE(tool->HandleOptionChar('P'));
    EXPECT_TRUE(DrawRectAction::s_polyline);
    EXPECT_TRUE(Logged(s.log, "bar.Check 26 on"));
    EXPECT_TRUE(Logged(s.log, "bar.ShowOption 27"));
    // Switching the option after the first corner creates the preview polyline at once, without
    // waiting for a pointer move.
    ASSERT_NE(tool->GetRectangle(), nullptr);
    s.Click(2, 2);
    EXPECT_EQ(s.All<CDxfLine>().size(), 1u);
    EXPECT_TRUE(s.All<CDxfSolid>().empty());

    // Turned off during a distance stage: back to the remembered stage.
    s.Click(0, 0);
    EXPECT_TRUE(tool->HandleOptionChar('f'));
    EXPECT_TRUE(tool->HandleOptionChar('p'));
    // Fillet was chosen at stage 1, and switching the polyline option off leaves the radius entry
    // for that stage. The preview polyline goes as well, since the rectangle will now be a solid.
    EXPECT_EQ(tool->GetStage(), 1);
    EXPECT_EQ(tool->GetRectangle(), nullptr);
    EXPECT_FALSE(DrawRectAction::s_polyline);
}
