/*
 * Tests what the modifying tools have in common, with a simple tool that shifts entities by 5 in
 * x. Such a tool gathers its sources from the selection, or waits in stage 0 while clicks and
 * windows add to them; with sources present it goes on to stage 2. Applying it changes the sources
 * in place or adds transformed copies with new group numbers, and a preview can be shown and taken
 * off in between. Tools that become the handler's running action are made with new, while those on
 * the stack are called directly.
 */
#include "tests/zeichna/tools/ModifyTestSupport.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/survey/RoadProps.h"
#include "zeichna/tools/ModifyAction.h"

#include <memory>
#include <stdexcept>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::ExpectEnds;
using tool_test::Log;
using tool_test::Scene;

namespace {

// Moves by (5, 0); optionally only lines, and failing at one transformation.
class ShiftTool : public ModifyAction {
public:
    // Gathering happens here and not in the base constructor, because it asks AcceptsEntity: only
    // once the base and m_linesOnly are set up does the call reach the override below with a valid
    // flag.
    ShiftTool(DrawHandler* h, bool copy, bool linesOnly = false) : ModifyAction(h, copy), m_linesOnly(linesOnly)
    {
        GatherSelection();
    }
    bool AcceptsEntity(Entity* e) override { return !m_linesOnly || e->IsKindOf(CDxfLine::GetThisClass()); }
    void TransformEntity(Entity* e, size_t) override
    {
        // Calls are counted from 0, so m_failAt = 1 fails at the second one and -1 at none. The
        // count goes up even when it throws.
        if (m_calls++ == m_failAt) throw std::runtime_error("transform");
        e->Translate(Vector3f(5, 0, 0));
    }
    // In stage 0 the base class supplies the selection prompt; in later stages the text is the
    // tool's own. The bar is tested for null because a scene may run without one.
    void StartInput(CDrawControlEdit* bar) override
    {
        if (m_nStage == 0)
            ShowSelectionPrompt(bar);
        else if (bar)
            bar->SetStaticText(L"first", false);
    }
    void SetStage(int32_t s) { m_nStage = s; }
    int m_failAt = -1;
    int m_calls = 0;

private:
    bool m_linesOnly;
};

// A line that notes the calls of a change in place.
class NotingLine : public CDxfLine {
public:
    // The base class is built before the members, so the points cannot come from a member; they
    // come from a static function.
    NotingLine(Log* log, std::string name) : CDxfLine(Pts(), 2, false), m_log(log), m_name(std::move(name)) {}
    void PreTransformNotify() override { m_log->push_back("pre " + m_name); }
    void PostTransformNotify() override { m_log->push_back("post " + m_name); }
    // Notes the move and then really carries it out, so that the resulting position can be tested
    // as well.
    void Translate(const Vector3f& v) override
    {
        m_log->push_back("move " + m_name);
        CDxfLine::Translate(v);
    }

private:
    static const Vector3f* Pts()
    {
        static const Vector3f p[2] = {{0, 0, 0}, {1, 0, 0}};
        return p;
    }
    Log* m_log;
    std::string m_name;
};

// Stands for the survey's point cloud, which the drawing knows only by its kind.
class TestCloud : public CDxfPoint {
public:
    TestCloud() : CDxfPoint(Vector3f(1, 1, 0), 1.0f, CDxfPoint::PointStyle(0)) {}
    // Copies as its own type, so a copy is still recognised as a cloud.
    util::RefBase* Clone(const util::CopyOp&) const override { return new TestCloud(*this); }
};

// Tells the drawing code which entities are clouds. The test has to register it, since that code
// does not know the type itself.
struct TestCloudKind : PointCloudKind {
    Entity* NewCloud(float) const override { return new TestCloud; }
    void AddPoint(Entity*, const Vector3f&, uint32_t) const override {}
    size_t GetNumPoints(const Entity*) const override { return 1; }
    bool IsCloud(const Entity* e) const override { return dynamic_cast<const TestCloud*>(e) != nullptr; }
};

struct TestRoad : RoadProps {
    int GetKind() const override { return KindStreet; }
    int16_t GetProRecord(float*) const override { return 0; }
    util::RefBase* Clone(const util::CopyOp&) const override { return new TestRoad(*this); }
};

// Needs an entity that is a CDxfObject; the cast is not checked.
uint16_t GroupOf(const Entity* e)
{
    return static_cast<const CDxfObject*>(e)->GetGroupNr();
}

} // namespace

TEST(ModifyAction, StartsOnTheSelectionOrWaitsWithTheBarePrompt)
{
    {
        Scene s;
        s.Line(10, 10, 20, 10);
        s.Line(10, 20, 20, 20, false);
        auto* tool = new ShiftTool(&s.handler, false);
        EXPECT_EQ(tool->GetStage(), 2);
        ASSERT_EQ(tool->GetSources().size(), 1u);
        s.handler.SetAction(tool, -1);
    }
    {
        Scene s(true);
        s.Line(10, 10, 20, 10, false);
        auto* tool = new ShiftTool(&s.handler, false);
        // The only line is not selected, so the tool has no sources and stays in stage 0.
        EXPECT_EQ(tool->GetStage(), 0);
        s.handler.SetAction(tool, -1);
        std::wstring prompt;
        // Loaded under the same number as the tool's prompt, so the test holds in whatever
        // language is set.
        LoadLanguageString(5472, prompt);
        EXPECT_EQ(s.bar.GetStaticText(), prompt);
        // A right click with nothing picked ends the tool.
        tool->MouseReleased(Scene::Px(50, 50), Scene::At(50, 50), DrawAction::ModRightButton);
        EXPECT_EQ(s.handler.GetAction(), nullptr);
    }
}

TEST(ModifyAction, GatheringDeselectsWhatTheToolCannotChangeAndTakesEachRootOnce)
{
    Scene s;
    CDxfLine* line = s.Line(10, 10, 20, 10);
    CDxfPoint* point = s.Add(new CDxfPoint(Vector3f(30, 30, 0), 1.0f, CDxfPoint::PointStyle(0)), true);
    // Both entities are selected, but this tool takes only lines; gathering therefore drops the
    // point from the selection too.
    ShiftTool linesOnly(&s.handler, false, true);
    ASSERT_EQ(linesOnly.GetSources().size(), 1u);
    EXPECT_EQ(linesOnly.GetSources()[0].get(), line);
    EXPECT_FALSE(point->IsSelected());
    EXPECT_TRUE(line->IsSelected());
    EXPECT_FALSE(linesOnly.GatherSelection()); // nothing left to deselect
    EXPECT_EQ(linesOnly.GetStage(), 2);
}

// Ctrl on either side copies even with the copy flag off; without it every
// source hears the start of the change before any moves and the end after.
TEST(ModifyAction, ChangeInPlaceNotifiesAroundAllTransformsAndCtrlCopies)
{
    for (uint32_t ctrl : {0x02u, 0x20u}) {
        Scene s;
        CDxfLine* line = s.Line(10, 10, 20, 10);
        ShiftTool tool(&s.handler, false);
        tool.ApplyModification(ctrl | DrawAction::ModLeftButton);
        ExpectEnds(*line, Vector3f(10, 10, 0), Vector3f(20, 10, 0));
        ASSERT_EQ(s.draw.GetNumEntities(), 2u);
        // The original keeps its place and the copy, appended at index 1, lies 5 further right.
        ExpectEnds(*static_cast<CDxfLine*>(s.draw.GetEntity(1)), Vector3f(15, 10, 0), Vector3f(25, 10, 0));
    }
    Scene s;
    Log log;
    auto* a = s.Add(new NotingLine(&log, "a"), true);
    s.Add(new NotingLine(&log, "b"), true);
    ShiftTool tool(&s.handler, false);
    // Shift must not be taken for a copy key.
    tool.ApplyModification(DrawAction::ModLeftButton | DrawAction::ModShift);
    // Entities that depend on each other can rely on this order: no source moves until each one
    // has been told, and no end is reported until each one has moved.
    EXPECT_EQ(log, (Log{"pre a", "pre b", "move a", "move b", "post a", "post b"}));
    EXPECT_EQ(s.draw.GetNumEntities(), 2u);
    ExpectEnds(*a, Vector3f(5, 0, 0), Vector3f(6, 0, 0));
    // The set stays for the next application.
    EXPECT_EQ(tool.GetSources().size(), 2u);
}

TEST(ModifyAction, CopiesFormNewGroupsAndCloneRoadProperties)
{
    Scene s;
    // The first and last line share group 5, so their copies must share a group too, but a new
    // one.
    const uint16_t groups[4] = {5, 7, 32005, 5};
    CDxfLine* lines[4];
    for (int i = 0; i < 4; ++i) {
        lines[i] = s.Line(10, 10.0f + float(i), 20, 10.0f + float(i));
        lines[i]->SetGroupNr(groups[i]);
    }
    const util::ref_ptr<RoadProps> road(new TestRoad);
    s.draw.AddRoadPropsImpl(32005, road.get());
    TestCloudKind kind;
    // The registration is a global pointer to a local object; it is cleared below before the
    // object goes out of scope.
    SetPointCloudKind(&kind);
    auto* cloud = s.Add(new TestCloud, true);

    ShiftTool tool(&s.handler, true);
    ASSERT_EQ(tool.GetSources().size(), 5u);
    tool.ApplyModification(0);
    SetPointCloudKind(nullptr);

    // Four line copies; the cloud moved itself.
    ASSERT_EQ(s.draw.GetNumEntities(), 9u);
    // The highest low number in use is 7, so group 5 becomes 8, for both lines, and group 7
    // becomes 9. The road group gets a new number in its own high range.
    const uint16_t want[4] = {8, 9, 32010, 8};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Copies follow the five sources in the same order, so source i has its copy at 5 + i.
        Entity* copy = s.draw.GetEntity(size_t(5 + i));
        EXPECT_EQ(GroupOf(copy), want[i]);
        EXPECT_FALSE(copy->IsSelected());
        ExpectEnds(*static_cast<CDxfLine*>(copy), Vector3f(15, 10.0f + float(i), 0), Vector3f(25, 10.0f + float(i), 0));
        // The originals keep their numbers and places.
        EXPECT_EQ(GroupOf(lines[i]), groups[i]);
        ExpectEnds(*lines[i], Vector3f(10, 10.0f + float(i), 0), Vector3f(20, 10.0f + float(i), 0));
    }
    // Moved from x = 1 to 6 although the tool was copying.
    EXPECT_FLOAT_EQ(cloud->GetPosition().x, 6.0f);
    RoadProps* clone = s.draw.FindRoadProps(32010);
    ASSERT_NE(clone, nullptr);
    // The copied road needs properties of its own; sharing one object would tie both roads
    // together.
    EXPECT_NE(clone, road.get());
    EXPECT_EQ(s.draw.FindRoadProps(32005), road.get());
    EXPECT_TRUE(tool.GetPreview().empty());
}

// With road group 65535 in the drawing the next numbers would run past
// 16 bits (or past the low range): copies take the lowest free number instead.
TEST(ModifyAction, CopiedGroupNumbersNeverWrap)
{
    Scene s;
    // The first three lines are not selected, so they are not copied, but their numbers still
    // count as taken.
    s.Line(0, 0, 1, 0, false)->SetGroupNr(65535);
    s.Line(0, 1, 1, 1, false)->SetGroupNr(1);
    s.Line(0, 2, 1, 2, false)->SetGroupNr(32001);
    s.Line(10, 10, 20, 10)->SetGroupNr(5);
    s.Line(10, 20, 20, 20)->SetGroupNr(32005);
    s.Line(10, 30, 20, 30)->SetGroupNr(7);
    const util::ref_ptr<RoadProps> road(new TestRoad);
    s.draw.AddRoadPropsImpl(32005, road.get());
    ShiftTool tool(&s.handler, true);
    tool.ApplyModification(0);
    ASSERT_EQ(s.draw.GetNumEntities(), 9u);
    // 1 is taken, so the first copy gets 2. The last one gets 3, because 2 has been given out in
    // the same run.
    EXPECT_EQ(GroupOf(s.draw.GetEntity(6)), 2);
    // 32001 is taken, so the road group goes to 32002, and its properties are cloned under that
    // number.
    EXPECT_EQ(GroupOf(s.draw.GetEntity(7)), 32002);
    EXPECT_EQ(GroupOf(s.draw.GetEntity(8)), 3);
    EXPECT_NE(s.draw.FindRoadProps(32002), nullptr);
}

namespace {

// A viewport whose feedback goes to a recording device.
class RecordingViewport : public Viewport {
public:
    using Viewport::Viewport;
    // Hands out the same context each time and ReleaseDC does nothing, so the calls of Show and
    // Hide collect in one recording.
    CDC* GetDC() override { return &m_cdc; }
    void ReleaseDC(CDC*) override {}
    // The cast holds because m_cdc is built with a RecordingDevice and nothing here replaces it.
    gdi::RecordingDevice& Device() { return *static_cast<gdi::RecordingDevice*>(m_cdc.m_hDC); }

private:
    CDC m_cdc{std::make_unique<gdi::RecordingDevice>()};
};

// Makes MakePreview callable from the tests.
class PreviewTool : public ShiftTool {
public:
    using ModifyAction::MakePreview;
    using ShiftTool::ShiftTool;
};

} // namespace

TEST(ModifyAction, PreviewComesOffAgainErasedInReverseOrder)
{
    Scene s;
    s.Line(10, 10, 20, 10);
    s.Line(10, 30, 20, 30);
    {
        // The inner block ends the first tool before the second viewport takes over.
        const std::vector<uint32_t> white = s.window.Pixels();
        PreviewTool tool(&s.handler, false);
        tool.MakePreview();
        ASSERT_EQ(tool.GetPreview().size(), 2u);
        tool.Show();
        EXPECT_GT(s.window.CountBlack(), 0u);
        tool.Hide();
        EXPECT_EQ(s.window.Pixels(), white);
    }
    // The pixels show that nothing is left, but not in which order it was erased; for that the
    // same steps run again on the recording viewport.
    RecordingViewport rv(s.dc, s.handler);
    rv.SetHWnd(&s.window);
    s.handler.SetActiveViewport(&rv);
    PreviewTool tool(&s.handler, false);
    tool.MakePreview();
    tool.Show();
    tool.Hide();
    // The y pixel of each polyline's start, in the order drawn.
    std::vector<int32_t> starts;
    for (const auto& call : rv.Device().Calls("PolyPolyline")) {
        // The points of the polylines lie one after another in a single array. This is the index
        // at which the current one begins, and it moves on by that polyline's point count.
        size_t at = 0;
        for (int32_t n : call.counts) {
            starts.push_back(call.points[at].y);
            at += size_t(n);
        }
    }
    // Shown: y = 10 (pixel 180) then y = 30 (pixel 140); erased the other way round.
    EXPECT_EQ(starts, (std::vector<int32_t>{180, 140, 140, 180}));
    // The recording viewport is destroyed before the scene, so the handler must not keep pointing
    // to it.
    s.handler.SetActiveViewport(&s.view);
}

TEST(ModifyAction, AFailedTransformLeavesNoPreview)
{
    Scene s;
    s.Line(10, 10, 20, 10);
    s.Line(10, 30, 20, 30);
    PreviewTool tool(&s.handler, true);
    // The second entity fails, when the first has already been transformed; that one must not
    // remain in the preview either.
    tool.m_failAt = 1;
    EXPECT_THROW(tool.MakePreview(), std::runtime_error);
    EXPECT_TRUE(tool.GetPreview().empty());
    // After the first throw the count stands at 2, past the failing call, so without this the next
    // run would go through.
    tool.m_calls = 0;
    EXPECT_THROW(tool.ApplyModification(0), std::runtime_error);
    EXPECT_TRUE(tool.GetPreview().empty());
    // Nothing is added to the drawing unless the whole set could be transformed.
    EXPECT_EQ(s.draw.GetNumEntities(), 2u);
}

// The selection phase through the viewport: clicks and windows add to the
// set, the prompt counts it, Enter or a right click starts the tool's stages.
TEST(ModifyAction, PicksByClickOrWindowWhileWaiting)
{
    std::wstring prompt;
    LoadLanguageString(5472, prompt);
    for (bool byRightClick : {false, true}) {
        SCOPED_TRACE(byRightClick);
        Scene s(true);
        s.Line(10, 10, 20, 10, false);
        s.Line(10, 20, 20, 20, false);
        auto* tool = new ShiftTool(&s.handler, false);
        s.handler.SetAction(tool, -1);
        s.Drag(Scene::Px(5, 25), Scene::Px(25, 5));
        // A window adds to the set but does not end the selection; more can still be picked.
        EXPECT_EQ(tool->GetStage(), 0);
        EXPECT_EQ(tool->GetSources().size(), 2u);
        EXPECT_EQ(s.bar.GetStaticText(), prompt + L" (2)");
        if (byRightClick)
            tool->MouseReleased(Scene::Px(50, 50), Scene::At(50, 50), DrawAction::ModRightButton);
        else
            tool->KeyPressed(13, 0);
        // With sources in the set, Enter and the right click both lead on instead of ending the
        // tool.
        ASSERT_EQ(s.handler.GetAction(), tool);
        EXPECT_EQ(tool->GetStage(), 2);
        EXPECT_EQ(s.bar.GetStaticText(), L"first");
    }
    // Less than 8 pixels in both directions is a click at the release; 8 is
    // a window, which holds nothing of the vertical line.
    for (int dx : {7, 8}) {
        SCOPED_TRACE(dx);
        Scene s;
        s.Line(50, 10, 50, 90, false);
        auto* tool = new ShiftTool(&s.handler, false);
        s.handler.SetAction(tool, -1);
        // The line lies at pixel x = 100, where the drag ends. It starts 7 or 8 pixels to the
        // left, so only the end point can hit the line.
        s.Drag(POINT{100 - dx, 100}, POINT{100, 100});
        EXPECT_EQ(tool->GetSources().size(), dx == 7 ? 1u : 0u);
    }
}

TEST(ModifyAction, AWindowDropsWhatTheToolRejectsAndRedrawsTheBlock)
{
    Scene s;
    CDxfLine* line = s.Line(10, 10, 20, 10, false);
    CDxfPoint* point = s.Add(new CDxfPoint(Vector3f(15, 15, 0), 1.0f, CDxfPoint::PointStyle(0)), false);
    auto* tool = new ShiftTool(&s.handler, false, true);
    s.handler.SetAction(tool, -1);
    // The count at this moment, because adding the entities may have caused redraws already.
    const int redraws = s.window.m_invalidated;
    s.Drag(Scene::Px(5, 25), Scene::Px(25, 5));
    ASSERT_EQ(tool->GetSources().size(), 1u);
    // The window covers the point as well, but the tool takes only lines, so the point must end up
    // neither in the set nor selected.
    EXPECT_EQ(tool->GetSources()[0].get(), line);
    EXPECT_TRUE(line->IsSelected());
    EXPECT_FALSE(point->IsSelected());
    EXPECT_GT(s.window.m_invalidated, redraws);
    // No mouse capture is left over from the drag.
    EXPECT_EQ(s.window.m_captures, 0);
}

// Shift toggles: a second Shift click takes the line out of the set again,
// and the prompt drops its count.
TEST(ModifyAction, AShiftClickTakesAPickedEntityOutAgain)
{
    std::wstring prompt;
    LoadLanguageString(5472, prompt);
    Scene s(true);
    CDxfLine* line = s.Line(50, 10, 50, 90, false);
    auto* tool = new ShiftTool(&s.handler, false);
    s.handler.SetAction(tool, -1);
    // Start and end are the same pixel, on the line, so this counts as a click.
    s.Drag(Scene::Px(50, 50), Scene::Px(50, 50));
    EXPECT_EQ(s.bar.GetStaticText(), prompt + L" (1)");
    // Pressed only now: the first click has to add the line before the second can take it out.
    s.keys.keys.Press(fw::VK_LSHIFT);
    s.Drag(Scene::Px(50, 50), Scene::Px(50, 50));
    EXPECT_FALSE(line->IsSelected());
    EXPECT_TRUE(tool->GetSources().empty());
    // An empty set does not end the tool; it goes on waiting for a selection.
    EXPECT_EQ(tool->GetStage(), 0);
    EXPECT_EQ(s.bar.GetStaticText(), prompt);
}
