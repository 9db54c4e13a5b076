/*
 * Drives a DrawHandler through tools that log their calls and viewports that paint into offscreen
 * windows, then compares the call order, the pixels and the stored settings with fixed
 * expectations. The tools and the input bar of a Fixture write into one shared log, so a test
 * clears it just before the step it wants to measure. Some state outlives a single test: the
 * static table of tool factories, the counter s_made and the application profile. TableRows and
 * the profile fixture put back what they change, while s_made has to be zeroed by a test that
 * reads it.
 */
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "platform/fw/Profile.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::Log;
using tool_test::OffscreenWindow;
using tool_test::RecordingBar;
using tool_test::RecordingTool;

namespace {

// Starts hidden, so a visible bar at the end proves that the handler called ShowBar.
struct ShownBar : DrawInputBar {
    bool IsBarVisible() const override { return visible; }
    void ShowBar() override { visible = true; }
    bool visible = false;
};

// One controller with one viewport on a 200 × 200 white window and a
// recording input bar.
struct Fixture {
    // Without a bar the handler has nothing to show for a command that needs input, which the
    // second half of CommandCodesStartTheirTools relies on.
    explicit Fixture(bool withBar = true)
    {
        // The range 0 to 200 falls on 200 pixels, so one drawing unit is one pixel.
        dc.SetMapping(fRect(0, 200, 200, 0), RECT{0, 0, 200, 200}, 0);
        view.SetHWnd(&window);
        handler.SetActiveViewport(&view);
        if (withBar) handler.SetInputBar(&toolbar, &bar);
    }
    // The bars are declared after the handler and so are destroyed before it. The pointers must be
    // cleared here, while both bars still exist.
    ~Fixture() { handler.SetInputBar(nullptr, nullptr); }

    // Ownership goes to the handler with SetAction or PushAction. When the tool ends it is
    // deleted, and the destroyed counter goes up by one.
    RecordingTool* Tool(const std::string& name) { return new RecordingTool(&handler, name, &log, &destroyed); }

    // The log and the counter stand before the handler so that they outlive it: a tool reporting
    // during the handler's destruction still finds them.
    Log log;
    int destroyed = 0;
    DrawHandler handler;
    DrawContextGDI dc;
    OffscreenWindow window{200, 200};
    // Built from dc and handler, so it must be declared after both.
    Viewport view{dc, handler};
    ShownBar toolbar;
    RecordingBar bar{&log};
};

// Rows of the command table for the tests; the real rows come back after.
class TableRows {
public:
    // Each old factory is saved before its row is overwritten. The codes must be distinct: with
    // {3, 3} the second save would already hold the new factory, and the destructor would put that
    // one back last.
    TableRows(std::initializer_list<int> codes, DrawHandler::ToolFactory make) : m_codes(codes)
    {
        for (int c : m_codes) {
            m_saved.push_back(DrawHandler::GetToolFactory(c));
            DrawHandler::SetToolFactory(c, make);
        }
    }
    // The table is static and shared by the handlers of the whole process, so rows left replaced
    // would reach later tests.
    ~TableRows()
    {
        for (size_t i = 0; i < m_codes.size(); ++i) DrawHandler::SetToolFactory(m_codes[i], m_saved[i]);
    }

private:
    std::vector<int> m_codes;
    std::vector<DrawHandler::ToolFactory> m_saved;
};

// Counts the factory calls, which tells a tool that was kept from one that was made anew.
int s_made = 0;
const int kLine[4] = {20, 50, 180, 50};
DrawAction* MakeLineTool(DrawHandler& h)
{
    ++s_made;
    // There is no log here; these tools are observed through s_made and the line they paint.
    auto* t = new RecordingTool(&h, "made", nullptr);
    t->SetLine(kLine);
    return t;
}

} // namespace

TEST(DrawHandler, SetActionHandsOverInOrderAndEndsTheWholeStack)
{
    Fixture f;
    RecordingTool* a = f.Tool("a");
    f.handler.SetAction(a, 3);
    f.handler.PushAction(f.Tool("b"), -1);
    f.handler.PushAction(f.Tool("c"), -1);
    f.log.clear();

    RecordingTool* d = f.Tool("d");
    f.handler.SetAction(d, 5);
    // Only the top tool c holds the input, so it alone gets DoneInput, but the options of all
    // three tools are closed from the top down. The new tool d is set up completely before c, b
    // and a are destroyed, and its Execute comes last, when the old stack is gone.
    EXPECT_EQ(f.log,
              (Log{"c.DoneInput", "c.DoneOptions", "b.DoneOptions", "a.DoneOptions", "bar.text=", "d.InitOptions",
                   "d.InitInput", "d.StartInput", "c.Deactivate", "c.Destroy", "b.Destroy", "a.Destroy", "d.Execute"}));
    EXPECT_EQ(f.destroyed, 3);
    EXPECT_EQ(f.handler.GetAction(), d);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 5);

    // The current tool given again stays; only the code changes.
    f.log.clear();
    f.handler.SetAction(d, 6);
    EXPECT_EQ(f.handler.GetAction(), d);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 6);
    EXPECT_TRUE(f.log.empty());

    // Ending the last tool raises the count from 3 to 4 and drops the code to 0, the state in
    // which IsDxfDrawMouseOperation holds with no tool present.
    f.handler.EndAction();
    EXPECT_EQ(f.destroyed, 4);
    EXPECT_EQ(f.handler.GetAction(), nullptr);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 0);
    EXPECT_TRUE(f.handler.IsDxfDrawMouseOperation());
}

TEST(DrawHandler, ToolThatDoesNotDeleteItselfOutlivesItsEnd)
{
    Fixture f;
    RecordingTool kept(&f.handler, "k", &f.log);
    // The tool lives on the stack, so deleting it at its end would be an error. Cancel must also
    // take it off the handler, because kept is destroyed before the handler is.
    kept.SetAutoDelete(false);
    f.handler.SetAction(&kept, 20);
    kept.Cancel();
    EXPECT_EQ(f.handler.GetAction(), nullptr);
    EXPECT_FALSE(kept.IsVisible());
}

TEST(DrawHandler, PushAndPopKeepTheParentsButtonsAndRestoreTheCode)
{
    Fixture f;
    RecordingTool* parent = f.Tool("p");
    f.handler.SetAction(parent, 4);
    f.log.clear();

    RecordingTool* child = f.Tool("c");
    f.handler.PushAction(child, -1);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 4); // a negative code keeps the mode
    EXPECT_TRUE(child->IsVisible());
    // The parent gives up its input but gets no DoneOptions: its options stay open beneath the
    // child.
    EXPECT_EQ(f.log, (Log{"p.DoneInput", "bar.text=", "c.InitOptions", "c.InitInput", "c.StartInput"}));
    f.log.clear();

    f.handler.PopAction();
    // Since the parent's options were never closed, it gets InitInput and StartInput but no second
    // InitOptions. It has the input back before the child is destroyed.
    EXPECT_EQ(f.log, (Log{"c.DoneInput", "c.DoneOptions", "bar.text=", "p.InitInput", "p.StartInput", "c.Deactivate",
                          "c.Destroy"}));
    EXPECT_EQ(f.handler.GetAction(), parent);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 4);
    EXPECT_EQ(f.destroyed, 1);

    // A code of 50 counts only while the child is there; the pop brings back the 4 that was
    // current at the push.
    f.handler.PushAction(f.Tool("c2"), 50);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 50);
    f.handler.PopAction();
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 4);
    // Pushing null is ignored as a whole, so its code 7 is not taken over either.
    f.handler.PushAction(nullptr, 7);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 4);
}

TEST(DrawHandler, CommandCodesStartTheirTools)
{
    TableRows rows({3, 62}, MakeLineTool);
    {
        Fixture f;
        s_made = 0;
        f.handler.SetCurrDrawAction(3);
        ASSERT_NE(f.handler.GetAction(), nullptr);
        DrawAction* first = f.handler.GetAction();
        f.handler.SetCurrDrawAction(3); // the current code: nothing happens
        EXPECT_EQ(f.handler.GetAction(), first);
        EXPECT_EQ(s_made, 1);
        // Cancel also resets the code to 0. Without that, the next request for 3 would count as
        // the current code and start nothing.
        first->Cancel();
        EXPECT_EQ(f.handler.GetCurrDrawAction(), 0);
        f.handler.SetCurrDrawAction(3);
        EXPECT_EQ(s_made, 2);

        // A code with no tool ends the tool and only sets the mode.
        f.handler.SetCurrDrawAction(12);
        EXPECT_EQ(f.handler.GetAction(), nullptr);
        EXPECT_EQ(f.handler.GetCurrDrawAction(), 12);
        EXPECT_FALSE(f.handler.IsDxfDrawMouseOperation());

        // The array and corner tools need the input bar: it is shown.
        f.handler.SetCurrDrawAction(62);
        EXPECT_NE(f.handler.GetAction(), nullptr);
        EXPECT_TRUE(f.toolbar.visible);
    }
    {
        Fixture f(false);
        s_made = 0;
        // With no bar to show, the factory is not even called, yet the code still becomes 62.
        f.handler.SetCurrDrawAction(62);
        EXPECT_EQ(s_made, 0);
        EXPECT_EQ(f.handler.GetAction(), nullptr);
        EXPECT_EQ(f.handler.GetCurrDrawAction(), 62);
        EXPECT_FALSE(f.handler.IsDxfDrawMouseOperation());
    }
}

TEST(DrawHandler, ChangingTheActiveViewportMovesTheFeedback)
{
    // Both codes make the same kind of tool, so the different outcomes below come from the code
    // and not from the tool.
    TableRows rows({1, 3}, MakeLineTool);
    Fixture f;
    // Taken before anything is painted; the comparison below proves that the feedback is removed
    // without a trace.
    const std::vector<uint32_t> white = f.window.Pixels();
    DrawContextGDI dcB;
    dcB.SetMapping(fRect(0, 200, 200, 0), RECT{0, 0, 200, 200}, 0);
    OffscreenWindow windowB(200, 200);
    Viewport viewB(dcB, f.handler);
    viewB.SetHWnd(&windowB);

    f.handler.SetCurrDrawAction(3);
    DrawAction* line = f.handler.GetAction();
    line->Show();
    EXPECT_GT(f.window.CountBlack(), 0u);
    // The tool survives the switch: its line is taken off the old window and painted on the new
    // one.
    f.handler.SetActiveViewport(&viewB);
    EXPECT_EQ(f.handler.GetAction(), line);
    EXPECT_EQ(f.window.Pixels(), white);
    // The line runs from x = 20 to x = 180 without its end pixel: 180 - 20 = 160.
    EXPECT_EQ(windowB.CountBlack(), 160u);
    EXPECT_TRUE(windowB.IsBlack(100, 50));

    // The drag tools end instead.
    f.handler.SetCurrDrawAction(1);
    ASSERT_NE(f.handler.GetAction(), nullptr);
    f.handler.SetActiveViewport(&f.view);
    EXPECT_EQ(f.handler.GetAction(), nullptr);
    EXPECT_EQ(f.handler.GetCurrDrawAction(), 0);
}

TEST(DrawHandler, ViewportsJoinTheDrawingAndLeaveIt)
{
    DrawHandler handler;
    DrawContextGDI dc;
    OffscreenWindow window(10, 10);
    Viewport first(dc, handler);
    first.SetHWnd(&window);
    CDxfDraw draw;
    const Vector3f pts[2] = {{0, 0, 0}, {1, 1, 0}};
    draw.AddEntityImpl(new CDxfLine(pts, 2, false), false); // an empty drawing has nothing to redraw
    {
        Viewport second(dc, handler);
        // A viewport registers itself on construction and goes to the front, so the newest has
        // index 0 and the older one index 1. An index past the end gives null.
        EXPECT_EQ(handler.GetFirstViewport(), &second);
        EXPECT_EQ(handler.GetViewport(1), &first);
        EXPECT_EQ(handler.GetViewport(2), nullptr);
        handler.SetActiveViewport(&second);
        EXPECT_EQ(handler.SetDxfPointer(&draw), nullptr);
        // Only the first viewport has a window. The counter goes to 1 when the drawing is set, to
        // 2 with the block's redraw and to 3 once the drawing is taken away.
        EXPECT_EQ(window.m_invalidated, 1);
    } // a viewport going away leaves the drawing's listeners too
    // The active viewport is cleared when it goes away; the remaining one does not take its place.
    EXPECT_EQ(handler.GetActiveViewport(), nullptr);
    EXPECT_EQ(handler.GetFirstViewport(), &first);
    draw.GetMainBlock()->Redraw(true);
    EXPECT_EQ(window.m_invalidated, 2);

    // The same drawing again keeps the tool.
    auto* tool = new RecordingTool(&handler, "t", nullptr);
    handler.SetAction(tool, 3);
    // SetDxfPointer returns the drawing that was set before, here the same one.
    EXPECT_EQ(handler.SetDxfPointer(&draw), &draw);
    EXPECT_EQ(handler.GetAction(), tool);
    // Another drawing ends it.
    EXPECT_EQ(handler.SetDxfPointer(nullptr), &draw);
    EXPECT_EQ(handler.GetAction(), nullptr);
    EXPECT_EQ(window.m_invalidated, 3);
    draw.GetMainBlock()->Redraw(true); // no longer listening
    EXPECT_EQ(window.m_invalidated, 3);
    // Redraw reports success even with no drawing set.
    EXPECT_TRUE(handler.Redraw(true));
}

// The drawing dies while the handler still points to it, so the handler has to drop the pointer
// without a call from the test; otherwise it would dangle.
TEST(DrawHandler, DrawingDestroyedFirstIsForgotten)
{
    DrawHandler handler;
    {
        CDxfDraw draw;
        handler.SetDxfPointer(&draw);
    }
    EXPECT_EQ(handler.GetDxfPointer(), nullptr);
}

TEST(DrawHandler, AddedObjectsTakeTheSettingsAndOneNewGroup)
{
    DrawHandler handler;
    CDxfDraw draw;
    draw.SetLinetypeScaleForNewObjects(2.5);
    const Vector3f pts[2] = {{0, 0, 0}, {1, 1, 0}};
    auto* old = new CDxfLine(pts, 2, false);
    // The highest group in use is 4, so the three objects added together get 5.
    old->SetGroupNr(4);
    draw.AddEntityImpl(old, true);
    handler.SetDxfPointer(&draw);
    handler.SetActColor(0x123456);
    handler.SetActFillColor(0x00FF00);
    handler.SetActFillStyleEx(3);
    handler.SetActLinetypeCentered(true);

    // The array holds its own references, so the lines can be examined after they were added.
    util::ref_ptr<Entity> lines[3];
    for (auto& l : lines) l = util::ref_ptr<Entity>(new CDxfLine(pts, 2, false));
    handler.AddObjects(lines, 3);
    // The added objects replace the selection instead of joining it.
    EXPECT_FALSE(old->IsSelected());
    EXPECT_EQ(draw.GetNumSelectedObjects(), 3);
    for (auto& l : lines) {
        auto* line = static_cast<CDxfLine*>(l.get());
        EXPECT_TRUE(line->IsSelected());
        EXPECT_EQ(line->GetGroupNr(), 5);
        EXPECT_EQ(line->GetColor(), 0x123456u);
        EXPECT_EQ(line->GetFillColor(), 0x00FF00u);
        EXPECT_EQ(line->GetFillStyleEx(), 3);
        EXPECT_TRUE(line->IsLinetypeCentered());
        // The linetype scale comes from the drawing, the other properties from the handler.
        EXPECT_EQ(line->GetLinetypeScale(), 2.5);
    }

    auto* single = new CDxfLine(pts, 2, false);
    handler.AddObjectImpl(single);
    // An object added alone needs no group and gets 0. It also takes over the selection, so the
    // count falls from 3 to 1.
    EXPECT_EQ(single->GetGroupNr(), 0);
    EXPECT_EQ(draw.GetNumSelectedObjects(), 1);
    EXPECT_TRUE(single->IsSelected());
    handler.SetDxfPointer(nullptr);
}

TEST(DrawHandler, GridSnapRoundsToTheUnitAndRefusesAUselessUnit)
{
    DrawHandler handler;
    Vector3f p(1.26f, -0.74f, 3);
    EXPECT_FALSE(handler.SnapPoint(p)); // snapping off
    EXPECT_EQ(p, Vector3f(1.26f, -0.74f, 3));
    handler.EnableSnapGrid(true);
    struct Case {
        Vector3f in, out;
    } cases[] = {
        {{1.26f, -0.74f, 3}, {1.5f, -0.5f, 3}},
        {{0.25f, -0.25f, 0}, {0.5f, 0, 0}},
        {{-0.26f, 0.74f, -1}, {-0.5f, 0.5f, -1}},
    };
    // The unit is 0.5, and halves round upwards: 0.25 is 0.5 units and becomes 1 unit, or 0.5,
    // while -0.25 is -0.5 units and becomes 0. Likewise 1.26 is 2.52 units, rounded to 3, which
    // gives 1.5. The z value is left alone.
    for (const Case& c : cases) {
        Vector3f q = c.in;
        EXPECT_TRUE(handler.SnapPoint(q));
        EXPECT_EQ(q, c.out);
    }
    // A unit read from a profile that held no number is 0: the point stays.
    for (float unit : {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        handler.SetSnapUnit(unit);
        Vector3f q(1.26f, -0.74f, 3);
        EXPECT_FALSE(handler.SnapPoint(q)) << unit;
        EXPECT_EQ(q, Vector3f(1.26f, -0.74f, 3));
    }
}

TEST(DrawHandler, SettingsWithRulesOfTheirOwn)
{
    DrawHandler h;
    h.SetActFillStyle(7);
    h.SetActFillStyleEx(3);
    // A nonzero extended fill style sets bit 0x04, and the plain style then reads 2 instead of the
    // 7 given before. Going back to 0 clears the bit but does not bring the 7 back.
    EXPECT_EQ(h.GetActStyle() & 0x04, 0x04);
    EXPECT_EQ(h.GetActFillStyle(), 2);
    EXPECT_EQ(h.GetActFillStyleEx(), 3);
    h.SetActFillStyleEx(0);
    EXPECT_EQ(h.GetActStyle() & 0x04, 0);
    EXPECT_EQ(h.GetActFillStyle(), 2);
    EXPECT_EQ(h.GetActFillStyleEx(), 0);

    struct Case {
        int style;
        uint16_t startBits, endBits;
    } cases[] = {
        {0, 0, 0}, {1, 0x20, 0x40}, {2, 0x08, 0x10}, {3, 0x28, 0x50}, {4, 0, 0},
    };
    for (const Case& c : cases) {
        // 0x78 sets the bits of both line ends. The start owns 0x28 and the end 0x50, so each
        // setter must clear its own pair and keep the other pair and 0x0100. For start style 1,
        // 0x178 loses 0x28 and gains 0x20, which gives 0x170.
        h.SetActStyle(0x0100 | 0x78);
        h.SetActLineStartStyle(c.style);
        EXPECT_EQ(h.GetActStyle(), 0x0100 | 0x50 | c.startBits) << c.style;
        // Style 4 is out of range and ends up as 0.
        EXPECT_EQ(h.GetActLineStartStyle(), c.style == 4 ? 0 : c.style);
        h.SetActStyle(0x0100 | 0x78);
        h.SetActLineEndStyle(c.style);
        EXPECT_EQ(h.GetActStyle(), 0x0100 | 0x28 | c.endBits) << c.style;
        EXPECT_EQ(h.GetActLineEndStyle(), c.style == 4 ? 0 : c.style);
    }

    h.SetActStyle(0);
    // Spline mode and spline fit share bit 0x0200: mode 3 turns the fit on, and turning the fit
    // off takes the mode back to 0.
    h.SetActSplineMode(3);
    EXPECT_EQ(h.GetActStyle(), 0x0200);
    EXPECT_TRUE(h.IsActSplineFit());
    h.SetActSplineFit(false);
    EXPECT_EQ(h.GetActStyle(), 0);
    EXPECT_EQ(h.GetActSplineMode(), 0);
    h.SetActShowDimension(true);
    EXPECT_EQ(h.GetActStyle(), 0x0100);

    h.SetChamferDist1(1);
    h.SetChamferDist2(1.5f);
    // Chamfer and fillet exclude each other. A radius clears both distances, and one nonzero
    // distance is enough to clear the radius.
    h.SetFilletRadius(2);
    EXPECT_EQ(h.GetChamferDist1(), 0);
    EXPECT_EQ(h.GetChamferDist2(), 0);
    EXPECT_EQ(h.GetFilletRadius(), 2);
    h.SetChamferDist2(1);
    EXPECT_EQ(h.GetFilletRadius(), 0);
    // The rectangle tools have their own pair of values under the same rule.
    h.SetFilletRadiusForRect(3);
    h.SetChamferDist1ForRect(1);
    EXPECT_EQ(h.GetFilletRadiusForRect(), 0);
    EXPECT_EQ(h.GetChamferDist1ForRect(), 1);

    h.EnableRunningObjectSnap(3, true);
    EXPECT_TRUE(h.IsRunningObjectSnapEnabled(3));
    // The mode number is a bit position: mode 3 gives 1 << 3 = 8.
    EXPECT_EQ(h.GetRunningObjectSnapModes(), 8u);
    h.EnableRunningObjectSnap(3, false);
    EXPECT_EQ(h.GetRunningObjectSnapModes(), 0u);

    // Nothing was loaded from a profile here, so these are the values of a freshly built handler.
    EXPECT_EQ(h.GetActFont().lfHeight, -12);
    EXPECT_EQ(h.GetActFont().lfWeight, 400);
    EXPECT_EQ(std::wstring(h.GetActFont().lfFaceName), L"Arial");
    EXPECT_EQ(h.GetLineModifyMode(), 7);
    EXPECT_TRUE(h.GetTrimMode());
    EXPECT_EQ(h.GetScaleFactor(), 1.0f);
}

namespace {

// The controller reads and writes the application's profile, held in memory.
class DrawHandlerProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::SetAppProfile(&m_profile);
        CLibSettings::SetHostApplication(true);
    }
    void TearDown() override
    {
        // Both settings are global. The profile pointer must be cleared here because m_profile is
        // destroyed right after this.
        CLibSettings::SetHostApplication(false);
        fw::SetAppProfile(nullptr);
    }
    // GoogleTest builds a new fixture object for each test, so the profile starts out empty.
    fw::Profile m_profile;
};

} // namespace

TEST_F(DrawHandlerProfile, EmptyProfileGivesTheDefaults)
{
    DrawHandler h;
    // The values are moved off their defaults first, so that LoadDefaults has to write them and
    // cannot pass by leaving them alone.
    h.SetActTextHeight(9);
    h.SetActFillColor(5);
    h.SetActFillStyle(5);
    h.SetActLeftWidth(1);
    h.SetActRightWidth(1);
    h.SetPickAdd(true);
    h.SetAperture(3);
    h.SetActPLineGen(false);
    h.SetActDimArrowLength(4);
    h.SetSnapUnit(2);
    h.EnableSnapGrid(true);
    h.LoadDefaults();
    EXPECT_EQ(h.GetActTextHeight(), 0.4f);
    EXPECT_EQ(h.GetSnapFlags(), 0u);
    EXPECT_EQ(h.GetSnapUnit(), 0.5f);
    EXPECT_FALSE(h.GetPickAdd());
    EXPECT_EQ(h.GetAperture(), 20);
    EXPECT_TRUE(h.IsActPLineGen());
    EXPECT_EQ(h.GetActDimArrowLength(), 0.01f);
    EXPECT_EQ(h.GetActDimTextHeight(), 0.2f);
    EXPECT_EQ(h.GetActFont().lfPitchAndFamily, 2);
    EXPECT_EQ(h.GetActFont().lfCharSet, 1);
    EXPECT_EQ(h.GetActFillColor(), 0u);
    EXPECT_EQ(h.GetActFillStyle(), 0);
    EXPECT_EQ(h.GetActLeftWidth(), 0.0f);
    EXPECT_EQ(h.GetActRightWidth(), 0.0f);

    h.SaveDefaults();
    // Floats are stored as text with six decimals.
    EXPECT_EQ(m_profile.GetString(L"SETTINGS", L"CHEIGHT", L""), L"0.400000");
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"GRIDWIDTH", L""), L"0.500000");
    // SHIFTADD holds the opposite of GetPickAdd: false is written as 1, and a stored 0 is read as
    // true.
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"SHIFTADD", L""), L"1");
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"TEXT_CHARSET", L""), L"1");
}

TEST_F(DrawHandlerProfile, StoredValuesAreReadAndWrittenBack)
{
    m_profile.WriteString(L"PARAMETERS", L"SHIFTADD", L"0");
    // Text that is no number is read as 0, unlike a missing entry, which gives the default of 0.4.
    m_profile.WriteString(L"SETTINGS", L"CHEIGHT", L"abc");
    m_profile.WriteString(L"PARAMETERS", L"GRIDWIDTH", L"0.25");
    // One number carries both snap flags; 3 turns on the grid and the objects together.
    m_profile.WriteString(L"PARAMETERS", L"SNAP2GRID", L"3");
    // Any nonzero value would do for a flag, but saving brings it to one form: 2 is read as true
    // and written back as 1.
    m_profile.WriteString(L"PARAMETERS", L"HIGHLIGHT", L"2");
    DrawHandler h;
    h.LoadDefaults();
    EXPECT_TRUE(h.GetPickAdd());
    EXPECT_EQ(h.GetActTextHeight(), 0.0f);
    EXPECT_EQ(h.GetSnapUnit(), 0.25f);
    EXPECT_TRUE(h.IsSnapGridEnabled());
    EXPECT_TRUE(h.IsSnapObjectsEnabled());
    EXPECT_TRUE(h.GetHighlight());
    // The unreadable text left a height of 0, so a new value is set to show that saving replaces
    // the old entry.
    h.SetActTextHeight(0.4f);
    h.SaveDefaults();
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"SHIFTADD", L""), L"0");
    EXPECT_EQ(m_profile.GetString(L"SETTINGS", L"CHEIGHT", L""), L"0.400000");
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"HIGHLIGHT", L""), L"1");
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"GRIDWIDTH", L""), L"0.250000");
}
