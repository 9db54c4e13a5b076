/*
 * Drives a Viewport with mouse events on an offscreen window of 200 x 200 pixels and checks what
 * it selects, which tool, menu or dialog it calls and what it paints. Scene wires drawing,
 * handler, device context and view together; its Drag sends press, move and release in that order,
 * and Click is a drag of no length, so both take the same path through the view. Results are read
 * back from the drawing's selection, the window's pixels and capture counts, or the logs of
 * recording helpers. Tool factories and the grip colour outlive a Scene, so the tests that change
 * them put the old value back.
 */
#include "tests/zeichna/tools/RecordingDialogs.h"
#include "tests/zeichna/tools/ToolTestSupport.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/KeyState.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/survey/RoadProps.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace Zeichna {

struct DrawHandlerCommandsTestAccess {
    static void AddRoadProps(CDxfDraw& draw, uint16_t group, RoadProps* props) { draw.AddRoadPropsImpl(group, props); }
};

} // namespace Zeichna

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::Log;
using tool_test::OffscreenWindow;
using tool_test::RecordingTool;

namespace {

// World (0,0)-(100,100) on 200 x 200 pixels: (x, y) is pixel (2x, 200 - 2y).
struct Scene {
    Scene()
    {
        // The rectangle runs from y = 100 at the top to 0 at the bottom, which turns the world's
        // upward y into the window's downward one: (20, 50) lands on pixel (40, 100).
        dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1);
        view.SetHWnd(&window);
        handler.SetDxfPointer(&draw);
    }
    // A tool still running is ended while the drawing is attached; after that the handler lets go
    // of the drawing before the members are destroyed.
    ~Scene()
    {
        handler.EndAction();
        handler.SetDxfPointer(nullptr);
    }

    CDxfLine* Line(float x0, float y0, float x1, float y1, uint16_t group = 0, bool selected = false)
    {
        const Vector3f p[2] = {{x0, y0, 0}, {x1, y1, 0}};
        // The local reference ends with this function, so the pointer returned lives by the
        // drawing's own reference and must not be used after the scene is gone.
        const util::ref_ptr<CDxfLine> line(new CDxfLine(p, 2, false));
        line->SetGroupNr(group);
        draw.AddEntityImpl(line.get(), selected);
        return line.get();
    }
    // The inverse of the mapping set in the constructor. The view takes pixel and world position
    // as separate arguments, so a test has to pass a pair that agrees.
    static Vector3f World(POINT pt) { return Vector3f(pt.x / 2.0f, (200 - pt.y) / 2.0f, 0); }
    // The result is that of the release, the event that decides between click and window. The move
    // is sent even when both points are the same.
    bool Drag(POINT from, POINT to)
    {
        view.LeftButtonDown(from, World(from));
        view.MouseMove(to, World(to));
        return view.LeftButtonUp(to, World(to));
    }
    bool Click(POINT at) { return Drag(at, at); }
    // Follows the chain of selected entities through the drawing. A set is returned so that tests
    // compare members and not the order in which they were selected.
    std::set<Entity*> Selected() const
    {
        std::set<Entity*> out;
        for (Entity* e = draw.GetFirstSelected(); e; e = e->GetNextSelected()) out.insert(e);
        return out;
    }

    // Members are destroyed from the last to the first: the view goes before the window, handler
    // and device context it refers to, and the handler before the drawing. Keep this order when
    // adding members.
    fw::ScopedKeyState keys;
    OffscreenWindow window{200, 200};
    CDxfDraw draw;
    DrawHandler handler;
    DrawContextGDI dc;
    Viewport view{dc, handler};
};

} // namespace

TEST(ViewportSelection, ReleaseWithinSevenPixelsIsAClick)
{
    // A click at the release point would pick a line, a rectangle of no
    // height or width picks nothing.
    struct Case {
        POINT release;
        bool selects;
    };
    // From (50,50), a release at (57,57) is 7 pixels away on both axes and still picks the line at
    // x = 57. At (58,50) or (50,58) one axis reaches 8, which makes a window without height or
    // width. Each of those points lies within a pixel of a line, so a click there by mistake would
    // select something and fail the test.
    for (const Case& c : {Case{{57, 57}, true}, Case{{58, 50}, false}, Case{{50, 58}, false}}) {
        // Both coordinates in one number for the failure message: (57,57) shows as 57057.
        SCOPED_TRACE(c.release.x * 1000 + c.release.y);
        Scene s;
        s.Line(28.5f, 80, 28.5f, 65); // pixels (57,40)-(57,70)
        s.Line(20, 71, 35, 71);       // pixels (40,58)-(70,58)
        EXPECT_EQ(s.Drag({50, 50}, c.release), c.selects);
        EXPECT_EQ(s.draw.HasSelection(), c.selects);
        EXPECT_FALSE(s.view.IsRubberBandActive());
        EXPECT_EQ(s.window.m_captures, 0);
        EXPECT_EQ(s.window.m_unbalancedReleases, 0);
    }
}

TEST(ViewportSelection, RightwardWindowTakesWhatIsInsideLeftwardAlsoWhatCrosses)
{
    Scene s;
    CDxfLine* inside = s.Line(30, 70, 40, 70);   // pixels (60,60)-(80,60)
    CDxfLine* crossing = s.Line(45, 65, 65, 65); // pixels (90,70)-(130,70)
    s.Line(80, 90, 90, 90);                      // far away
    // Taken after the lines were added, so the later comparison sees just the repaints that the
    // drag itself asked for.
    const int invalidated = s.window.m_invalidated;
    EXPECT_TRUE(s.Drag({50, 50}, {100, 100}));
    EXPECT_GT(s.window.m_invalidated, invalidated);
    EXPECT_EQ(s.Selected(), (std::set<Entity*>{inside}));
    // The same rectangle drawn from right to left. The line from x = 90 to 130 leaves it at x =
    // 100, so it is left out by the first drag and taken by this one.
    EXPECT_TRUE(s.Drag({100, 100}, {50, 50}));
    EXPECT_EQ(s.Selected(), (std::set<Entity*>{inside, crossing}));
    // An empty rectangle clears.
    EXPECT_TRUE(s.Drag({150, 150}, {190, 190}));
    EXPECT_FALSE(s.draw.HasSelection());
}

TEST(ViewportSelection, ClicksByPickAddAndShift)
{
    struct Case {
        const char* name;
        bool pickAdd;
        bool shift;
        bool bSelectedBefore;
        bool aAfter, bAfter;
    };
    // Line a is selected from the start and never clicked, so aAfter tells whether the click kept
    // the earlier selection. In "replace" a is dropped and b taken; in "toggle off" shift removes
    // b, which was selected, and leaves a alone.
    const Case cases[] = {
        {"replace", false, false, false, false, true},  {"toggle on", false, true, false, true, true},
        {"toggle off", false, true, true, true, false}, {"add", true, false, false, true, true},
        {"remove", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        CDxfLine* a = s.Line(10, 90, 30, 90, 0, true);
        CDxfLine* b = s.Line(10, 50, 30, 50, 0, c.bSelectedBefore); // pixels (20,100)-(60,100)
        s.handler.SetPickAdd(c.pickAdd);
        if (c.shift) s.keys.keys.Press(fw::VK_LSHIFT);
        // Two pixels below line b, which runs along y = 100: a pick does not need to hit the line
        // exactly.
        EXPECT_TRUE(s.Click({40, 102}));
        EXPECT_EQ(a->IsSelected(), c.aAfter);
        EXPECT_EQ(b->IsSelected(), c.bAfter);
    }
    // A click on empty space clears the selection, and holding shift does not protect it.
    for (bool shift : {false, true}) {
        Scene s;
        s.Line(10, 50, 30, 50, 0, true);
        if (shift) s.keys.keys.Press(fw::VK_LSHIFT);
        EXPECT_TRUE(s.Click({150, 20}));
        EXPECT_FALSE(s.draw.HasSelection());
    }
}

TEST(ViewportSelection, GroupsAreSelectedWholeAndOnce)
{
    Scene s;
    CDxfLine* g1 = s.Line(10, 90, 30, 90, 7);
    CDxfLine* g2 = s.Line(10, 85, 30, 85, 7);
    CDxfLine* g3 = s.Line(60, 20, 70, 20, 7);
    // Hits g1 at pixel height 20. g3 is at the other end of the window and comes along because it
    // shares group 7.
    EXPECT_TRUE(s.Click({40, 20}));
    EXPECT_EQ(s.Selected(), (std::set<Entity*>{g1, g2, g3}));

    s.draw.SelectNone();
    CDxfLine* h1 = s.Line(30, 60, 40, 60, 9);
    CDxfLine* h2 = s.Line(30, 55, 40, 55, 9);
    // Toggled once for the group, not once for each member inside.
    s.keys.keys.Press(fw::VK_LSHIFT);
    // The window encloses both members of group 9. A toggle for each member would select the group
    // and then deselect it again, leaving nothing.
    EXPECT_TRUE(s.Drag({50, 70}, {90, 100}));
    EXPECT_EQ(s.Selected(), (std::set<Entity*>{h1, h2}));
}

TEST(ViewportSelection, NothingWithoutADrawing)
{
    Scene s;
    s.Line(10, 50, 30, 50);
    // The line stays in the drawing, but the handler no longer points to it. Every mouse call must
    // then answer false and the press must not take the capture, since no release would have
    // anything to finish.
    s.handler.SetDxfPointer(nullptr);
    s.view.LeftButtonDown({40, 100}, Scene::World({40, 100}));
    EXPECT_FALSE(s.view.LeftButtonUp({40, 100}, Scene::World({40, 100})));
    EXPECT_FALSE(s.view.RightButtonPressed({40, 100}, Scene::World({40, 100})));
    EXPECT_EQ(s.window.m_captures, 0);
    EXPECT_EQ(s.view.PickObjects({40, 100}, {20, 50}, false), nullptr);
}

TEST(ViewportPress, PressOnTheSelectionStartsTheDragMoveUnlessShiftIsHeld)
{
    // The factory table is static and thus shared with other tests; the entry for 59 is kept here
    // and restored at the end.
    const DrawHandler::ToolFactory saved = DrawHandler::GetToolFactory(59);
    DrawHandler::SetToolFactory(59, [](DrawHandler& h) -> DrawAction* { return new RecordingTool(&h, "d", nullptr); });
    Scene s;
    s.Line(10, 50, 30, 50, 0, true);
    // The press falls on the selected line, so the view starts action 59 instead of a rubber band.
    // The release then belongs to that tool and is reported as handled.
    s.view.LeftButtonDown({40, 100}, Scene::World({40, 100}));
    EXPECT_EQ(s.handler.GetCurrDrawAction(), 59);
    EXPECT_NE(s.handler.GetAction(), nullptr);
    EXPECT_FALSE(s.view.IsRubberBandActive());
    EXPECT_TRUE(s.view.LeftButtonUp({40, 100}, Scene::World({40, 100})));
    s.handler.EndAction();

    // With shift down the same press has to stay available for toggling, so a rubber band starts
    // and takes the capture until the release.
    s.keys.keys.Press(fw::VK_RSHIFT);
    s.view.LeftButtonDown({40, 100}, Scene::World({40, 100}));
    EXPECT_EQ(s.handler.GetCurrDrawAction(), 0);
    EXPECT_TRUE(s.view.IsRubberBandActive());
    EXPECT_EQ(s.window.m_captures, 1);
    s.view.LeftButtonUp({40, 100}, Scene::World({40, 100}));
    EXPECT_EQ(s.window.m_captures, 0);
    DrawHandler::SetToolFactory(59, saved);
}

namespace {

// Notes the pointer events and where they arrived; its snap moves x by 1.
class PointerTool : public RecordingTool {
public:
    PointerTool(DrawHandler* h, Log* out) : RecordingTool(h, "t", nullptr), log(out) {}
    // Returns false although it moved the point. The view works with the changed point all the
    // same, which is why the log below shows x one higher than the value passed in.
    bool SnapPoint(Vector3f& p) override
    {
        p.x += 1;
        Note("Snap");
        return false;
    }
    void MousePressed(POINT pt, const Vector3f& p, uint32_t m) override { Event("Pressed", pt, p, m); }
    void MouseMoved(POINT pt, const Vector3f& p, uint32_t m) override { Event("Moved", pt, p, m); }
    void MouseReleased(POINT pt, const Vector3f& p, uint32_t m) override { Event("Released", pt, p, m); }
    void Note(const std::string& s) { log->push_back(s); }
    // Writes one line per event, such as "Moved 40,20 x=21 m=2". The world x is cut to a whole
    // number, and the flags m are written in decimal.
    void Event(const char* what, POINT pt, const Vector3f& p, uint32_t m)
    {
        Note(std::string(what) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y) +
             " x=" + std::to_string(int(p.x)) + " m=" + std::to_string(m));
    }
    Log* log;
};

} // namespace

TEST(ViewportPress, TheCurrentToolGetsTheEventsInTheProtocolsOrder)
{
    // Declared before the scene so that it outlives the tool, which the scene's destructor ends.
    Log log;
    Scene s;
    s.Line(10, 50, 30, 50);
    auto* tool = new PointerTool(&s.handler, &log);
    s.handler.SetAction(tool, 3);
    s.view.SetObjectSnapModes(0x4);
    s.keys.keys.Press(fw::VK_LCONTROL);

    s.view.LeftButtonDown({20, 20}, Vector3f(10, 90, 0));
    // The press uses up the object snap modes set above, so they count for one point.
    EXPECT_EQ(s.view.GetObjectSnapModes(), 0u);
    EXPECT_EQ(s.view.GetBasePoint().x, 11.0f);
    // At stage 0 the view still snaps the point, which leaves a lone "Snap" in the log, but the
    // tool gets no move.
    s.view.MouseMove({30, 20}, Vector3f(15, 90, 0)); // stage 0: no move event
    tool->SetStage(1);
    s.view.MouseMove({40, 20}, Vector3f(20, 90, 0));
    EXPECT_TRUE(s.view.LeftButtonUp({40, 20}, Vector3f(20, 90, 0)));
    // The right button skips the snap: x stays 25. Its release takes no position, so the tool is
    // given that of the press, (50,60).
    EXPECT_TRUE(s.view.RightButtonPressed({50, 60}, Vector3f(25, 70, 0)));
    EXPECT_TRUE(s.view.RightButtonReleased());
    EXPECT_FALSE(s.view.IsRubberBandActive());
    EXPECT_EQ(s.window.m_captures, 0);
    EXPECT_EQ(log, (Log{"Snap", "Pressed 20,20 x=11 m=4098", "Snap", "Snap", "Moved 40,20 x=21 m=2", "Snap",
                        "Released 40,20 x=21 m=4098", "Pressed 50,60 x=25 m=16384", "Released 50,60 x=25 m=16386"}));
}

namespace {

// Keeps the menu requests in order instead of showing a menu, which would wait for the user.
struct MenuLog : ViewportMenuHost {
    void TrackPopupMenu(uint32_t id, POINT pt) override { shown.push_back({id, pt}); }
    std::vector<std::pair<uint32_t, POINT>> shown;
};

} // namespace

TEST(ViewportPress, RightClickOnTheSelectedObjectShowsItsMenuFromTheLanguageFile)
{
    Scene s;
    MenuLog menus;
    s.view.SetMenuHost(&menus);
    s.Line(10, 50, 30, 50, 0, true);
    test_support::TempFolder dir;
    dir.Write("lang/T.lng", "1\tone\nmenu\t108\npopup\tX\nitem\t100\tA\nend\nend\n");
    KZVLib::KZVResourceHandler lang;
    lang.SetLangDir(dir.Wide("lang") + L"/");
    // The name of a library is passed, but the text file of the same base name is read: T.dll
    // loads T.lng from the folder set above.
    ASSERT_EQ(lang.SetLangFile(L"T.dll"), 1);
    // The line's menu 109 is not in the file.
    EXPECT_FALSE(s.view.RightButtonPressed({40, 100}, Scene::World({40, 100})));
    EXPECT_FALSE(s.view.RightButtonReleased());

    dir.Write("lang/U.lng", "menu\t109\npopup\tLine\nitem\t100\tA\nend\nend\n");
    ASSERT_EQ(lang.SetLangFile(L"U.dll"), 1);
    // The press finds the menu and the release shows it. A second release has nothing pending and
    // answers false, so the menu appears once per press.
    EXPECT_TRUE(s.view.RightButtonPressed({40, 100}, Scene::World({40, 100})));
    EXPECT_TRUE(s.view.RightButtonReleased());
    EXPECT_FALSE(s.view.RightButtonReleased());
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0].first, 109u);
    EXPECT_EQ(menus.shown[0].second.x, 40);
    EXPECT_EQ(menus.shown[0].second.y, 100);

    // Not on the object, or a second object selected: no menu.
    EXPECT_FALSE(s.view.RightButtonPressed({150, 20}, Scene::World({150, 20})));
    s.Line(80, 80, 90, 90, 0, true);
    EXPECT_FALSE(s.view.RightButtonPressed({40, 100}, Scene::World({40, 100})));
    EXPECT_EQ(menus.shown.size(), 1u);
    // The menu host was declared after the scene and is destroyed before it, so the view must let
    // go of it here.
    s.view.SetMenuHost(nullptr);
}

namespace {

// The least a RoadProps needs here: its kind decides which page a double click opens.
struct Crossing : RoadProps {
    int GetKind() const override { return KindCross; }
    int16_t GetProRecord(float*) const override { return 0; }
};

} // namespace

TEST(ViewportPress, DoubleClickOpensTheRoadPageOrTheProperties)
{
    Scene s;
    tool_test::RecordingDialogs dialogs;
    util::ref_ptr<Crossing> props(new Crossing);
    DrawHandlerCommandsTestAccess::AddRoadProps(s.draw, 32003, props.get());
    s.Line(10, 50, 30, 50, 32003, true);
    s.Line(10, 20, 30, 20, 4, true);
    // The double click carries no position and uses that of the last press. Pixel (40,100) is on
    // the line of group 32003, which has road properties and opens their page; (40,160) is on the
    // line of group 4, which has none and opens the general properties.
    s.view.RightButtonPressed({40, 100}, Scene::World({40, 100})); // sets the press position
    s.view.LeftButtonDblClick(nullptr);
    s.view.RightButtonPressed({40, 160}, Scene::World({40, 160}));
    s.view.LeftButtonDblClick(nullptr);
    // Empty space: nothing.
    s.view.RightButtonPressed({150, 20}, Scene::World({150, 20}));
    s.view.LeftButtonDblClick(nullptr);
    EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"Cross 32003", "Properties"}));
}

TEST(ViewportRubberBand, DrawnDottedInNotXorAndErasedWithoutATrace)
{
    Scene s;
    const std::vector<uint32_t> white = s.window.Pixels();
    s.view.LeftButtonDown({50, 50}, Scene::World({50, 50}));
    s.view.MouseMove({120, 110}, Scene::World({120, 110}));
    const std::vector<uint32_t> band = s.window.Pixels();
    EXPECT_NE(band, white);
    // Dotted: along the top edge some pixels are set, some are not.
    int set = 0;
    // Samples 66 pixels of the top edge and stays clear of the corners at 50 and 120. A solid line
    // would set all of them, a missing one none.
    for (int x = 52; x < 118; ++x) set += s.window.IsBlack(x, 50);
    EXPECT_GT(set, 10);
    EXPECT_LT(set, 60);
    EXPECT_EQ(s.window.m_captures, 1);
    // Each move has to take away the old rectangle before it draws the next. Any pixel left over
    // from either one breaks the comparison with the untouched window.
    s.view.MouseMove({90, 140}, Scene::World({90, 140}));
    s.view.LeftButtonUp({90, 140}, Scene::World({90, 140}));
    EXPECT_EQ(s.window.Pixels(), white);
    EXPECT_EQ(s.window.m_captures, 0);
    EXPECT_EQ(s.window.m_unbalancedReleases, 0);
}

TEST(ViewportRubberBand, LostCaptureErasesTheBandAndSelectsNothing)
{
    Scene s;
    s.Line(30, 70, 40, 70);
    const std::vector<uint32_t> before = s.window.Pixels();
    s.view.LeftButtonDown({50, 50}, Scene::World({50, 50}));
    s.view.MouseMove({100, 100}, Scene::World({100, 100}));
    // The window first drops the capture, then the view is told. The view must not release it
    // again, or the count of unbalanced releases rises. The line lies inside the rectangle, so a
    // release still taken as a window would select it.
    s.window.LoseCapture();
    s.view.CaptureLost();
    EXPECT_EQ(s.window.Pixels(), before);
    EXPECT_FALSE(s.view.LeftButtonUp({100, 100}, Scene::World({100, 100})));
    EXPECT_FALSE(s.draw.HasSelection());
    EXPECT_EQ(s.window.m_unbalancedReleases, 0);
}

TEST(ViewportDrawing, GripsOfTheSelectionAreCollectedAndMarked)
{
    // A global setting, put back at the end of the test.
    const COLORREF unselected = GetUnselectedGripColor();
    SetUnselectedGripColor(gdi::RGB(0, 0, 255));
    Scene s;
    s.Line(10, 10, 30, 10, 0, true); // pixels (20,180)-(60,180)
    s.Line(10, 60, 30, 60);
    {
        CDC* cdc = s.window.AcquireDC();
        s.dc.BeginDraw(cdc);
        s.view.Draw2D(s.dc, 0, nullptr);
        s.dc.EndDraw();
        s.window.ReleaseDC(cdc);
    }
    ASSERT_EQ(s.view.GetGrips().Size(), 3u); // both ends and the middle
    const std::vector<uint32_t> px = s.window.Pixels();
    // Pixels are stored row by row from the top, with blue in the lowest byte, so the blue set
    // above reads as 0x0000FF.
    auto at = [&](int x, int y) { return px[size_t(y * 200 + x)]; };
    for (POINT c : {POINT{20, 180}, POINT{60, 180}, POINT{40, 180}}) {
        // A 9 x 9 outline: its corners in the grip colour, nothing beyond.
        EXPECT_EQ(at(c.x - 4, c.y - 4), 0x0000FFu);
        EXPECT_EQ(at(c.x + 4, c.y + 4), 0x0000FFu);
        EXPECT_EQ(at(c.x + 4, c.y - 4), 0x0000FFu);
        EXPECT_EQ(at(c.x - 5, c.y - 5), 0xFFFFFFu);
        EXPECT_EQ(at(c.x + 5, c.y + 5), 0xFFFFFFu);
        EXPECT_EQ(at(c.x - 2, c.y - 2), 0xFFFFFFu); // hollow
    }

    // A printout collects none and keeps those of the screen.
    CDC print(std::make_unique<gdi::RecordingDevice>(fw::DeviceMetrics().Screen(), true));
    ASSERT_TRUE(print.IsPrinting());
    // The first printout follows a screen draw and must leave its three grips alone. Then
    // Redraw(true) empties them, and the second printout must not fill them again.
    for (size_t kept : {3u, 0u}) {
        SCOPED_TRACE(kept);
        if (kept == 0) s.view.Redraw(true);
        s.dc.BeginDraw(&print);
        s.view.Draw2D(s.dc, 0, nullptr);
        s.dc.EndDraw();
        EXPECT_EQ(s.view.GetGrips().Size(), kept);
    }
    SetUnselectedGripColor(unselected);
}
