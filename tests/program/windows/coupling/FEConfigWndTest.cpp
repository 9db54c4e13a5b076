/*
 * Checks the FE configuration window by calling its handlers directly with pixel positions and a
 * client rectangle, without real input messages. The fixture gives each test its own profile in a
 * temporary folder, a document and a window; tests that need a model load one from text. Results
 * are read from the view rectangle, the selection flags, the model's lists or a recording draw
 * context. Most expected numbers rest on views chosen so that one pixel is one millimetre. The
 * last test needs no window and checks how a stored placement is read and written.
 */
#include "program/windows/coupling/FEConfigWnd.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <numbers>
#include <string>

namespace {

// A model of eight triangles over four nodes, numbered by their list place.
std::string EightElements()
{
    // Element ids run from 100 to 107 while list places run from 0 to 7, so a test can tell an id
    // from a place.
    std::string text = "*CONTROL\n5 0 0.5 0.9\n*MATERIALS 1\n210 0.3 7.85e-06 Steel\n*CONSTRAINTS 1\n7 Clamp\n"
                       "*LOADS 1\n0 0 -1 push\n*PARTS 1\n255 Body\n"
                       "*NODES 4\n1 0 0 0 0 -1 -1\n2 100 0 0 0 -1 -1\n3 100 100 0 0 -1 -1\n4 0 100 0 0 -1 -1\n"
                       "*ELEMENTS 8\n";
    for (int i = 0; i < 8; ++i) text += std::to_string(100 + i) + " 0 0 1 0.3 100 3 1 2 3\n";
    return text + "*TRACKERS 1\n2 3 3 corner\n*END\n";
}

struct FEConfigFixture : ::testing::Test {
    // Declared before the profile, whose path is built from it, and therefore also destroyed after
    // it.
    test_support::TempFolder folder;
    fw::Profile profile{folder.Path() / "colvex.ini"};
    fw::ScopedRecordingMessages messages;
    CFEData doc;
    std::unique_ptr<CFEConfigWnd> wnd;
    // 100 x 100 pixels over 100 x 100 mm: a pixel is a millimetre, y up.
    const RECT client{0, 0, 100, 100};

    FEConfigFixture()
    {
        // The profile has to be set before the window is made, because the window takes its
        // display flags from it.
        fw::SetAppProfile(&profile);
        wnd = std::make_unique<CFEConfigWnd>();
    }
    ~FEConfigFixture() override
    {
        // The window goes first, while the profile is still set; then the global pointer is
        // cleared before the profile member is destroyed.
        wnd.reset();
        fw::SetAppProfile(nullptr);
    }
    void Load(const std::string& text)
    {
        folder.Write("model.in", text.c_str());
        doc.LoadModel(folder.Wide("model.in"));
        ASSERT_NE(doc.Model(), nullptr);
    }
    // The rectangle is left, top, right, bottom with top above bottom. Together with client, pixel
    // (x, y) becomes (x, 100 - y) mm.
    void PixelsAreMillimetres() { wnd->m_ViewRect = Zeichna::fRect(0, 100, 100, 0); }
    std::vector<bool> SelectedNodes() const
    {
        std::vector<bool> s;
        for (const run::Node& n : doc.Model()->GetNodeList()) s.push_back(n.m_bSelected);
        return s;
    }
    bool AnyElementSelected() const
    {
        for (const run::Element& e : doc.Model()->GetElementList())
            if (e.m_bSelected) return true;
        return false;
    }
};

TEST_F(FEConfigFixture, StartsOverTwoMetresWithTheStoredDisplayFlags)
{
    EXPECT_EQ(wnd->m_ViewRect, Zeichna::fRect(-1000, 1000, 1000, -1000));
    // Nothing has been stored in the fresh profile, so this is the default.
    EXPECT_EQ(wnd->GetDisplayFlags(), 127);
    EXPECT_EQ(g_pFEConfigWnd, wnd.get());

    wnd->SetDisplayFlags(9);
    EXPECT_EQ(profile.GetInt(L"SETTINGS", L"FECONFIGWND_DISPMODE", 0), 9);
    wnd.reset();
    EXPECT_EQ(g_pFEConfigWnd, nullptr);
    // A second window reads the value back, which shows that it came from the profile and not from
    // the first object.
    EXPECT_EQ(CFEConfigWnd().GetDisplayFlags(), 9);
}

TEST_F(FEConfigFixture, ZoomWindowModeTogglesAndEndsWithItsBand)
{
    wnd->ToggleZoomWindow();
    EXPECT_EQ(wnd->m_nMouseMode, FEMouseMode::ZoomWindow);
    wnd->ToggleZoomWindow();
    EXPECT_EQ(wnd->m_nMouseMode, FEMouseMode::None);

    PixelsAreMillimetres();
    wnd->ToggleZoomWindow();
    // Corners in any order give the ordered rectangle.
    wnd->ZoomToBand(POINT{60, 20}, POINT{10, 90}, client);
    // x runs from 10 to 60; the pixel rows 20 and 90 become y = 80 and y = 10.
    EXPECT_EQ(wnd->m_ViewRect, Zeichna::fRect(10, 80, 60, 10));
    EXPECT_EQ(wnd->m_nMouseMode, FEMouseMode::None);
}

TEST_F(FEConfigFixture, WheelZoomsAboutThePointUnderTheCursor)
{
    // The factor is linear in the delta: two notches give 1 - 2 * 0.05 = 0.90, not 0.95 * 0.95 =
    // 0.9025, and the tolerance below tells them apart.
    const struct {
        int delta;
        double factor;
    } cases[] = {{120, 0.95}, {-120, 1.05}, {240, 0.90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        PixelsAreMillimetres();
        // Off the centre on purpose, at (20, 30) mm. For a factor of 0.95 the view becomes x 1 to
        // 96 and y 1.5 to 96.5, which keeps that point under pixel (20, 70); zooming about the
        // centre would shift it.
        const POINT cursor{20, 70};
        const Tensa::Vector2d before = wnd->ToWorld(cursor, client);
        wnd->OnMouseWheel(c.delta, cursor, client);
        EXPECT_NEAR(wnd->m_ViewRect.Width(), 100 * c.factor, 1e-4);
        EXPECT_NEAR(wnd->m_ViewRect.SizeY(), 100 * c.factor, 1e-4);
        const Tensa::Vector2d after = wnd->ToWorld(cursor, client);
        EXPECT_NEAR(after.x, before.x, 1e-4);
        EXPECT_NEAR(after.y, before.y, 1e-4);
    }
}

TEST_F(FEConfigFixture, ScrollingMovesByItsShareOfTheView)
{
    // Horizontally a line is 1% of the view and a page 10%; vertically they are 5% and 50%.
    // Vertical signs turn over because scroll positions grow downwards and y grows upwards, so a
    // thumb at -20 moves the view up by 20. A thumb at 0 moves nothing and returns false.
    const struct {
        bool horizontal;
        FEScroll code;
        int pos;
        float dx, dy; // [mm] of a 100 mm view
        bool moved;
    } cases[] = {
        {true, FEScroll::LineUp, 0, -1, 0, true},   {true, FEScroll::LineDown, 0, 1, 0, true},
        {true, FEScroll::PageUp, 0, -10, 0, true},  {true, FEScroll::PageDown, 0, 10, 0, true},
        {true, FEScroll::Thumb, 30, 30, 0, true},   {true, FEScroll::Thumb, 0, 0, 0, false},
        {false, FEScroll::LineUp, 0, 0, 5, true},   {false, FEScroll::LineDown, 0, 0, -5, true},
        {false, FEScroll::PageUp, 0, 0, 50, true},  {false, FEScroll::PageDown, 0, 0, -50, true},
        {false, FEScroll::Thumb, -20, 0, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code) + 10 * c.horizontal);
        PixelsAreMillimetres();
        EXPECT_EQ(c.horizontal ? wnd->OnHScroll(c.code, c.pos) : wnd->OnVScroll(c.code, c.pos), c.moved);
        // Both edges of an axis shift by the same amount, so the size stays: a vertical PageUp
        // gives top 150 and bottom 50.
        EXPECT_EQ(wnd->m_ViewRect, Zeichna::fRect(c.dx, 100 + c.dy, 100 + c.dx, c.dy));
    }
}

TEST_F(FEConfigFixture, FitAndStandardViewsFrameTheRotatedModel)
{
    const Zeichna::fRect start = wnd->m_ViewRect;
    // Without a model there is nothing to frame: Fit fails and leaves the view alone.
    EXPECT_FALSE(wnd->Fit());
    EXPECT_EQ(wnd->m_ViewRect, start);

    Load(elastra_test::kPlate);
    ASSERT_TRUE(wnd->Fit());
    // Nodes span 0 ... 100 mm both ways; 1.1 times that about the centre.
    EXPECT_EQ(wnd->m_ViewRect, Zeichna::fRect(-5, 105, 105, -5));

    // Seen from below: y turns over.
    ASSERT_TRUE(wnd->SetStandardView(7150));
    Tensa::Matrix3d expected;
    expected.RotZYX(std::numbers::pi, 0.0, 0.0);
    // The tolerance is 0, so the expected matrix has to be built with the same rotation call and
    // angles to match bit for bit.
    EXPECT_TRUE(wnd->m_Orientation.EpsilonEquals(expected, 0));
    // y now spans -100 to 0 mm, so the centre is -50 and half the height is 55: top 5, bottom
    // -105.
    EXPECT_NEAR(wnd->m_ViewRect.top, 5, 1e-4);
    EXPECT_NEAR(wnd->m_ViewRect.bottom, -105, 1e-4);

    ASSERT_TRUE(wnd->SetStandardView(7155));
    expected.RotXYZ(-std::numbers::pi / 4, 0.0, std::numbers::pi / 4);
    EXPECT_TRUE(wnd->m_Orientation.EpsilonEquals(expected, 0));
    // An id that is no standard view is refused.
    EXPECT_FALSE(wnd->SetStandardView(7160));
}

TEST_F(FEConfigFixture, RubberBandsSelectNodesOnlyAndAddWithShift)
{
    Load(elastra_test::kPlate);
    wnd->m_ViewRect = Zeichna::fRect(-10, 110, 110, -10);
    const RECT area{0, 0, 120, 120}; // a pixel is a millimetre from (-10, 110)
    // Gives BeginSelect an element selection to clear.
    doc.SelectElement(0);

    // Around node 1 at (0, 0) only.
    wnd->BeginSelect(false);
    EXPECT_FALSE(AnyElementSelected());
    // Node 1 lies at pixel (10, 110), exactly on the band's edge, and still counts. The corners
    // may come in any order, and the band may run past the area's bottom at 120.
    wnd->SelectInBand(POINT{5, 125}, POINT{15, 110}, area);
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>{true, false, false, false}));

    // Around node 3 at (100, 100), with Shift.
    wnd->BeginSelect(true);
    // Node 3 lies at pixel (110, 10), in the middle of this band.
    wnd->SelectInBand(POINT{105, 5}, POINT{115, 15}, area);
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(AnyElementSelected());

    // A click without Shift and without a band clears all.
    wnd->BeginSelect(false);
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>(4, false)));
}

TEST_F(FEConfigFixture, TreeSelectionSelectsNodesElementsConstraintsAndPartsOnly)
{
    Load(elastra_test::kPlate);
    doc.SelectNode(3);
    // Materials, trackers, loads and the control set leave the model's selection as it was.
    wnd->SelectFromTree({FETag(kFEMaterial, 1), FETag(kFETracker, 0), FETag(kFELoad, 0), FETag(kFEControlset, 0)});
    // Node 3 was selected beforehand, so a list with items clears the old selection even when none
    // of its items selects anything.
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>(4, false)));
    EXPECT_FALSE(AnyElementSelected());

    wnd->SelectFromTree({FETag(kFENode, 1), FETag(kFEElement, 1)});
    // The number in a tag is the place in the list, counted from 0, so tag 1 is the second node.
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(doc.Model()->GetElementList()[1].m_bSelected);

    // No tree item selected: the model keeps its selection.
    wnd->SelectFromTree({});
    EXPECT_EQ(SelectedNodes(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(FEConfigFixture, DeletingTreeElementsGoesFromTheLastCollected)
{
    Load(EightElements());
    // Made after the load, so that it counts only the changes from here on.
    struct Counter : CFEDataListener {
        void OnModelChanged() override { ++calls; }
        int calls = 0;
    } listener;
    // Places 2, 5 and 7 hold ids 102, 105 and 107. Deleting upwards would go wrong: once place 2
    // is gone, place 5 holds id 106, and after that place 7 no longer exists. The node's tag is
    // passed over.
    wnd->DeleteTreeElements({FETag(kFEElement, 2), FETag(kFENode, 0), FETag(kFEElement, 5), FETag(kFEElement, 7)});
    std::vector<int> ids;
    for (const run::Element& e : doc.Model()->GetElementList()) ids.push_back(e.m_nId);
    EXPECT_EQ(ids, (std::vector<int>{100, 101, 103, 104, 106}));
    EXPECT_EQ(doc.Model()->GetNodeList().size(), 4u);
    // Three deletions are reported as one change; the empty list below reports none.
    EXPECT_EQ(listener.calls, 1);

    wnd->DeleteTreeElements({});
    EXPECT_EQ(doc.Model()->GetElementList().size(), 5u);
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(FEConfigFixture, MoveTakesMetresAndScaleGoesAsItIs)
{
    Load(elastra_test::kPlate);
    doc.SelectNode(1);
    wnd->MoveSelectedNodes(Tensa::Vector3d(0.1, 0, 0));
    // 0.1 m is 100 mm, added to the node's 100 mm.
    EXPECT_DOUBLE_EQ(doc.Model()->GetNodeList()[1].m_Pos.x, 200);
    EXPECT_DOUBLE_EQ(doc.Model()->GetNodeList()[0].m_Pos.x, 0);

    // Scaled about the selection's centre at x = 100.
    doc.SelectNode(0);
    // Node 1 is still selected, so the selection spans x = 0 to 200. Half the distance from 100
    // puts the nodes at 50 and 150.
    wnd->ScaleSelectedNodes(Tensa::Vector3d(0.5, 1, 1));
    EXPECT_DOUBLE_EQ(doc.Model()->GetNodeList()[0].m_Pos.x, 50);
    EXPECT_DOUBLE_EQ(doc.Model()->GetNodeList()[1].m_Pos.x, 150);
}

TEST_F(FEConfigFixture, PaintingDrawsTheTurnedModelWithTheDisplayFlags)
{
    Zeichna::RecordingDrawContext rec;
    wnd->SetDrawContext(&rec);
    CDC cdc;
    wnd->Paint(cdc, client);
    // Without a model, painting makes no drawing calls at all.
    EXPECT_TRUE(rec.calls.empty());

    Load(elastra_test::kPlate);
    // Seen from below the view spans (-5, 5) to (105, -105): a pixel is a millimetre.
    wnd->SetStandardView(7150);
    const RECT area{0, 0, 110, 110};
    wnd->Paint(cdc, area);
    std::vector<Tensa::Vector2f> at;
    // Markers may be spread over several calls, so their window points are gathered into one list.
    for (const auto* call : rec.Find("DrawMarkers")) at.insert(at.end(), call->window.begin(), call->window.end());
    auto drawnAt = [&](float x, float y) {
        for (const Tensa::Vector2f& p : at)
            if (std::abs(p.x - x) < 0.01f && std::abs(p.y - y) < 0.01f) return true;
        return false;
    };
    // The view's left edge is -5 and its top is 5, so the origin lands 5 pixels in from both.
    EXPECT_TRUE(drawnAt(5, 5));     // node (0, 0)
    EXPECT_TRUE(drawnAt(105, 105)); // node (100, 100) turned to (100, -100)
    EXPECT_FALSE(rec.Find("DrawTextW").empty());

    // Without the flags only the elements' outlines remain.
    rec.Clear();
    wnd->SetDisplayFlags(0);
    wnd->Paint(cdc, area);
    EXPECT_TRUE(rec.Find("DrawMarkers").empty());
    EXPECT_TRUE(rec.Find("DrawTextW").empty());
    EXPECT_FALSE(rec.calls.empty());
    // rec is a local and is destroyed before the fixture's window, so the window must let go of it
    // here.
    wnd->SetDrawContext(nullptr);
}

TEST_F(FEConfigFixture, MeasuringShowsMillimetresAndDegrees)
{
    PixelsAreMillimetres();
    // (0, 0) mm is pixel (0, 100).
    wnd->BeginMeasure(POINT{0, 100});
    wnd->MoveMeasure(POINT{3, 96});
    // The pixel is (3, 4) mm from the start: length 5, and a direction of atan(4 / 3) in degrees.
    const FEMeasure m = wnd->Measure(POINT{3, 96}, client);
    EXPECT_DOUBLE_EQ(m.x, 3);
    EXPECT_DOUBLE_EQ(m.y, 4);
    EXPECT_DOUBLE_EQ(m.length, 5);
    EXPECT_NEAR(m.direction, 53.13010235415598, 1e-12);

    const double values[] = {m.length, m.direction};
    // Only the unit's label is changed, from m to mm, with or without brackets; the values are in
    // millimetres already and are printed as they are.
    EXPECT_EQ(FEStatusText(L"L: %.3f m  %.2f\u00b0", values), L"L: 5.000 mm  53.13\u00b0");
    EXPECT_EQ(FEStatusText(L"L: %.1f [m] %.1f", values), L"L: 5.0 [mm] 53.1");
}

TEST(FEConfigPlacement, FirstShowTakesAStoredRectangleOnlyWhenItMeetsThePlanView)
{
    const RECT plan{100, 200, 1100, 900};
    // Only the top differs from the plan view: (900 - 200) / 2 = 350.
    const RECT fallback{100, 350, 1100, 900}; // top is half the height, not added to the top
    // A stored text counts only if it holds exactly four whole numbers that fit, in the order
    // left, top, right, bottom, and they form an upright rectangle overlapping the plan view.
    // Everything else gives the fallback. "0 0 150 250" passes through its overlap of x 100 to 150
    // and y 200 to 250.
    const struct {
        const wchar_t* stored;
        RECT expected;
    } cases[] = {
        {L"5000 5000 5100 5100", fallback},
        {L"150 250 600 500", RECT{150, 250, 600, 500}},
        {L"0 0 150 250", RECT{0, 0, 150, 250}}, // the bottom-right corner is inside
        {L"0 0 0 0", fallback},
        {L"a b c", fallback},
        {L"1e99 0 0 0", fallback},
        {L"150 250 600", fallback},
        {L"150 250 600 500 7", fallback},
        {L"600 500 150 250", fallback}, // turned inside out
        {L"99999999999 250 600 500", fallback},
    };
    for (const auto& c : cases) {
        // Narrowing character by character is enough here, as the texts are plain ASCII.
        SCOPED_TRACE(std::string(c.stored, c.stored + std::wcslen(c.stored)));
        const RECT r = CFEConfigWnd::FirstPlacement(c.stored, plan);
        // RECT has no comparison operator, so the sides are compared one by one.
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    // Written in the order in which FirstPlacement reads it, negative values included.
    EXPECT_EQ(CFEConfigWnd::FormatPlacement(RECT{-5, 10, 300, 400}), L"-5 10 300 400");
}

} // namespace
