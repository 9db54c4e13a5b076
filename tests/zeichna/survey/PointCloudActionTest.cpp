/*
 * Drives the point cloud commands through the tool handler as a user would, with mouse, keys and
 * dialogs replaced by test doubles. A command code either starts a tool that stays and takes mouse
 * input, or does its work inside Start and leaves no action behind. Two selections are involved:
 * clouds selected in the drawing and points selected within a cloud. The results are read from the
 * cloud, the drawing's entities and the saved file.
 */
#include "zeichna/survey/PointCloudAction.h"

#include "platform/fw/Cursor.h"
#include "platform/fw/EventPump.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"

#include "tests/support/TempFolder.h"
#include "tests/zeichna/tools/ModifyTestSupport.h"
#include "tests/zeichna/tools/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Zeichna;
using tool_test::Scene;
using V3f = Tensa::Vector3f;

namespace {

enum : int { kSelect = 70, kAll = 71, kNone = 72, kInvert = 73, kDelete = 74, kTriangulate = 75, kSave = 82 };
constexpr uint32_t kLeft = DrawAction::ModLeftButton;

struct CloudScene : Scene {
    CloudScene() : Scene(true) {}

    // A cloud of the given points, selected in the drawing.
    PointCloud* Cloud(std::initializer_list<V3f> points)
    {
        auto* c = new PointCloud;
        for (const V3f& p : points) c->AddPoint(p, 0x0000FF);
        return Add(c, true);
    }
    // Gives null when the command has already ended, since the handler then has no action, and
    // also when the action is of another type.
    PointCloud::PointAction* Start(int code)
    {
        handler.PointCloudSelect(code);
        return dynamic_cast<PointCloud::PointAction*>(handler.GetAction());
    }
    // A press and a release some pixels apart, through the tool.
    void Band(POINT from, POINT to, uint32_t modifiers = 0)
    {
        // Needs an active tool: after a command that ends at once this pointer is null. The left
        // button stays in the modifiers for the release too.
        DrawAction* tool = handler.GetAction();
        tool->MousePressed(from, World(from), kLeft | modifiers);
        tool->MouseMoved(to, World(to), kLeft | modifiers);
        tool->MouseReleased(to, World(to), kLeft | modifiers);
    }
    // Names points by their x, which therefore has to differ between the points of a test. The set
    // makes the order in the tree irrelevant.
    static std::set<float> SelectedX(const PointCloud& c)
    {
        std::set<float> xs;
        c.ForEachPoint([&](const PointCloud::Point& p, bool selected) {
            if (selected) xs.insert(p.first.x);
        });
        return xs;
    }
};

} // namespace

TEST(PointCloudAction, ClicksAndWindowsSelectPoints)
{
    CloudScene s;
    PointCloud* c = s.Cloud({V3f(10, 10, 0), V3f(20, 10, 0), V3f(30, 10, 0), V3f(60, 60, 0)});
    auto* tool = s.Start(kSelect);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetStage(), 0);

    // 7 pixels apart is a click at the press: the point at (10, 10) only.
    s.Band(Scene::Px(10, 10), POINT{Scene::Px(10, 10).x + 7, Scene::Px(10, 10).y + 7});
    EXPECT_EQ(CloudScene::SelectedX(*c), (std::set<float>{10}));
    // 8 pixels in x is a window: (19..25, 7..13) holds (20, 10).
    s.Band(POINT{38, 174}, POINT{46, 186});
    EXPECT_EQ(CloudScene::SelectedX(*c), (std::set<float>{20}));
    // The status text ends with the number of selected points. With fewer than four characters the
    // offset would wrap round and substr would throw.
    const std::wstring status = s.bar.GetStaticText();
    EXPECT_EQ(status.substr(status.size() - 4), L" (1)");

    // Shift with pick-add off toggles; with pick-add on it deselects.
    s.Band(Scene::Px(30, 10), Scene::Px(30, 10), DrawAction::ModLeftShift);
    EXPECT_EQ(CloudScene::SelectedX(*c), (std::set<float>{20, 30}));
    s.handler.SetPickAdd(true);
    s.Band(Scene::Px(20, 10), Scene::Px(20, 10), DrawAction::ModLeftShift);
    EXPECT_EQ(CloudScene::SelectedX(*c), (std::set<float>{30}));
    s.handler.SetPickAdd(false);
    // A click on empty space deselects every point.
    s.Band(Scene::Px(80, 20), Scene::Px(80, 20));
    EXPECT_TRUE(CloudScene::SelectedX(*c).empty());
}

TEST(PointCloudAction, SelectAllNoneAndInvertEndTheTool)
{
    CloudScene s;
    PointCloud* c = s.Cloud({V3f(10, 10, 0), V3f(20, 10, 0)});
    s.Start(kAll);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(c->GetNumSelectedPoints(), 2u);
    s.Start(kInvert);
    EXPECT_EQ(c->GetNumSelectedPoints(), 0u);
    // Inverting an empty selection selects both points again, so that kNone has something to
    // clear.
    s.Start(kInvert);
    s.Start(kNone);
    EXPECT_EQ(c->GetNumSelectedPoints(), 0u);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
}

TEST(PointCloudAction, DeletingEveryPointRemovesTheCloud)
{
    CloudScene s;
    PointCloud* kept = s.Cloud({V3f(10, 10, 0), V3f(20, 10, 0), V3f(70, 70, 0)});
    // The drawing drops its reference when the cloud loses its last point; this one keeps the
    // object alive for the GetParent check.
    const util::ref_ptr<PointCloud> emptied(s.Cloud({V3f(50, 50, 0)}));
    s.Start(kSelect);
    s.Band(Scene::Px(65, 75), Scene::Px(75, 65)); // around (70, 70)
    // Selected after the band, because a window without modifiers replaces an earlier selection.
    emptied->SelectAll(0);
    ASSERT_EQ(kept->GetNumSelectedPoints(), 1u);
    EXPECT_TRUE(s.handler.GetAction()->KeyPressed(0x2E, 0));
    EXPECT_EQ(kept->GetNumPoints(), 2);
    EXPECT_EQ(s.draw.GetEntities().Size(), 1u);
    EXPECT_EQ(emptied->GetParent(), nullptr);
    EXPECT_NE(s.handler.GetAction(), nullptr);

    // Code 74 with a selection deletes at once and ends.
    s.handler.SetAction(nullptr, 0);
    kept->SelectAll(0);
    s.draw.Select(kept, 0);
    s.Start(kDelete);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(s.draw.GetEntities().Size(), 0u);
}

TEST(PointCloudAction, SavesTheSelectionThroughTheSaveDialog)
{
    CloudScene s;
    test_support::TempFolder dir;
    tool_test::RecordingDialogs dialogs;
    dialogs.savePath = dir.Wide("colvex_cloud.asc");
    fw::ScopedRecordingCursors cursors;
    PointCloud* c = s.Cloud({V3f(1, 2, 0.5f), V3f(2, 2, 0), V3f(3, 2, 0)});
    c->SelectAll(0);
    s.Start(kSave);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(dialogs.saveRequest.filter, L"Point cloud (*.asc)|*.asc||");
    EXPECT_EQ(dialogs.saveRequest.defaultExt, L".asc");
    EXPECT_EQ(dialogs.saveRequest.fileName, L"*.asc");
    EXPECT_EQ(dialogs.saveRequest.flags, 0x800006u);
    const std::string text = dir.Read("colvex_cloud.asc");
    // The colour 0x0000FF is written as 255 0 0: red is the low byte and comes first.
    EXPECT_NE(text.find("1 2 0.5 255 0 0\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    ASSERT_FALSE(cursors.service.shown.empty());
    EXPECT_EQ(cursors.service.shown.front(), fw::CursorShape::Wait);
}

TEST(PointCloudAction, TriangulatesTheSelectedPointsIntoOneGroup)
{
    CloudScene s;
    // The setting is global, so the last line of the test puts it back to 0.
    g_LibSettings.m_fMinTriangDist = 0.1f;
    PointCloud* c = s.Cloud({V3f(10, 10, 0), V3f(11, 10, 0), V3f(11, 11, 0), V3f(10, 11, 0)});
    c->SelectAll(0);
    s.Start(kTriangulate);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    std::vector<CDxfLine*> triangles;
    // The cloud stays in the drawing beside its triangles, so the lines are picked out by type.
    // Four corners of a square give two.
    for (const auto& e : s.draw.GetEntities())
        if (auto* l = dynamic_cast<CDxfLine*>(e.get())) triangles.push_back(l);
    ASSERT_EQ(triangles.size(), 2u);
    for (CDxfLine* t : triangles) {
        EXPECT_EQ(t->GetNumPoints(), 3);
        EXPECT_TRUE(t->IsClosed());
        EXPECT_EQ(t->GetColor(), 255u);
        EXPECT_TRUE(t->IsSelected());
        EXPECT_GT(t->GetGroupNr(), 32000);
        EXPECT_EQ(t->GetGroupNr(), triangles[0]->GetGroupNr());
    }
    EXPECT_EQ(c->GetNumSelectedPoints(), 0u);
    g_LibSettings.m_fMinTriangDist = 0.0f;
}

TEST(PointCloudAction, EscStopsLongTriangulationsAndSaves)
{
    CloudScene s;
    auto* c = new PointCloud;
    for (int i = 0; i < 500000; ++i) c->AddPoint(V3f(float(i % 1000) * 0.1f, float(i / 1000) * 0.1f, 0), 0);
    s.Add(c, true);
    c->SelectAll(0);
    fw::ScopedEventPump pump;
    // The Esc is queued before the command starts, because Start does not return until the work is
    // over. It is found when the work looks at pending events.
    pump.pump.queue.push_back({fw::PendingEvent::KeyDown, 27});
    s.Start(kTriangulate);
    EXPECT_EQ(s.draw.GetEntities().Size(), 1u);
    // A stopped run keeps the points selected, while a finished one clears them, so the command
    // can be repeated at once.
    EXPECT_EQ(c->GetNumSelectedPoints(), 500000u);

    test_support::TempFolder dir;
    tool_test::RecordingDialogs dialogs;
    dialogs.savePath = dir.Wide("colvex_cut.asc");
    // A second Esc is queued for the save. Stopping it must leave no partly written file.
    pump.pump.queue.push_back({fw::PendingEvent::KeyDown, 27});
    s.draw.Select(c, 0);
    s.Start(kSave);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("colvex_cut.asc")));
}
