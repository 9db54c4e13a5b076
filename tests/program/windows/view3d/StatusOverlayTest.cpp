/*
 * Checks the status overlay of the 3D view: a text panel with title, time and vehicle values, and
 * a colour bar for FE results. The fixture sets up a 400 x 300 target with viewport and scene and
 * has C3DStatusOverlay create its panels there. A test then changes the options or the input,
 * calls Update and reads texts, visibility and rectangles back from the labels. Changed options
 * count from the next update, whereas profile entries and the switch for the whole overlay need
 * ReadKin3Settings first. Small fakes stand in for the FE model and the occupant replay.
 */
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/scene/Camera.h"
#include "program/scene/EngineTextFactory.h"
#include "program/scene/FontManager.h"
#include "program/scene/Label.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Overlay.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Viewport.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/StatusOverlay.h"
#include "tests/program/scene/DeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

namespace dui = dx::ui;

// Provides a width and height for the viewport and needs no device objects of its own.
struct SizedTarget : dx::RenderTarget {
    SizedTarget(int32_t w, int32_t h) : dx::RenderTarget(1, w, h) {}
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
};

// results decides whether the colour bar is shown, series whether the range counts. The default
// range of -2 to 8 gives ten steps of exactly one.
struct FakeFEModel : StatusFEModel {
    bool HasResults() const override { return results; }
    bool GetRange(double& minimum, double& maximum) override
    {
        // The limits are written even when the function returns false, so a test can tell whether
        // the overlay heeds the return value.
        minimum = lo;
        maximum = hi;
        return series;
    }
    void SetDisplayMode(intptr_t m) override { mode = m; }
    bool results = true, series = true;
    double lo = -2, hi = 8;
    // Stays at -1 until the overlay passes a choice on.
    intptr_t mode = -1;
};

struct FakeReplay : StatusOccupantReplay {
    bool HasFrames() const override { return true; }
};

class StatusOverlayTest : public test_scene::DeviceFixture {
protected:
    StatusOverlayTest()
    {
        g_pDeviceInfo->m_Caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
        g_pDeviceInfo->m_Caps.TextureOpCaps = 0x3FFFFFF;
        dx::SetSceneTextFactory(&dx::TheEngineTextFactory());
        fw::SetAppProfile(&profile);
        target.AddViewport(viewport);
        // Comes after AddViewport, since the viewport takes its size from the target.
        viewport->UpdateDimensions();
        options.m_nTextPos = 0;
        status.CreateOverlays(*scene, *viewport);
    }
    ~StatusOverlayTest() override
    {
        // The queue is the first member and so is destroyed last. Emptying it here drops its
        // entries while the overlays and materials still exist.
        queue.Clear(0);
        // The profile is a member, so the global pointer must be taken back before it is
        // destroyed.
        fw::SetAppProfile(nullptr);
    }
    // What the engine makes of it for the viewport of this test.
    void Update()
    {
        // First the texts, sizes and visibility are set, then the overlay is laid out for the
        // viewport. Rectangles should be read only after both steps.
        status.UpdateStatusOverlay(input);
        queue.Clear(3);
        Overlay().Update(*viewport);
    }
    // Finds the overlay by name and dereferences the result, so CreateOverlays must have run
    // before.
    dx::Overlay& Overlay() { return *static_cast<dx::Overlay*>(overlays.Find("Status")); }
    std::wstring Text(int i) { return status.GetStatusLabel(i)->GetText(); }

    dx::RenderQueue queue;
    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::TextureManager textures;
    dx::FontManager fonts;
    dx::OverlayManager overlays;
    fw::Profile profile;
    std::unique_ptr<dx::SceneManager> scene = std::make_unique<dx::SceneManager>();
    dx::Camera camera;
    SizedTarget target{400, 300};
    dx::Viewport* viewport = new dx::Viewport(&camera);
    C3DStatusTextOptions options;
    // Built from options and therefore declared after it. It refers to that object, which is why
    // tests can change options directly.
    C3DStatusOverlay status{options};
    StatusOverlayInput input;
};

TEST_F(StatusOverlayTest, BuildsBothPanelsOnceAndANewWindowTakesThemOver)
{
    ASSERT_EQ(scene->GetOverlays().size(), 1u);
    EXPECT_EQ(scene->GetOverlays()[0].get(), &Overlay());
    ASSERT_EQ(Overlay().GetRoot().GetChildCount(), 2u);
    dui::Panel* panel = status.GetStatusPanel();
    ASSERT_NE(panel, nullptr);
    // Label 0 is the title, 1 the time, and 2 to 129 are left for vehicle lines.
    EXPECT_EQ(panel->GetChildCount(), 130u);
    // Four colour bands and thirteen labels.
    EXPECT_EQ(status.GetColorBarPanel()->GetChildCount(), 17u);
    EXPECT_TRUE(status.GetStatusLabel(1)->m_bVisible);
    EXPECT_FALSE(status.GetStatusLabel(2)->m_bVisible);
    EXPECT_FALSE(status.GetStatusLabel(129)->m_bVisible);
    // The bands run red, yellow, green, cyan, blue from top to bottom.
    auto corner = [&](int band, int c) {
        dui::ColorSetting colour = status.GetColorBarBand(band)->m_Background.m_Corners[c];
        return colour.GetPacked();
    };
    // Packed as alpha, red, green, blue. Four bands join five colours, so the bottom colour of one
    // band is the top colour of the next.
    EXPECT_EQ(corner(0, dui::GradientFill::TOP_RIGHT), 0xFFFF0000u);
    EXPECT_EQ(corner(0, dui::GradientFill::BOTTOM_LEFT), 0xFFFFFF00u);
    EXPECT_EQ(corner(2, dui::GradientFill::TOP_LEFT), 0xFF00FF00u);
    EXPECT_EQ(corner(3, dui::GradientFill::BOTTOM_RIGHT), 0xFF0000FFu);

    C3DStatusTextOptions otherOptions;
    C3DStatusOverlay other(otherOptions);
    // Finds the overlay already in the scene and takes its panels, hence the same pointers and
    // unchanged counts.
    other.CreateOverlays(*scene, *viewport);
    EXPECT_EQ(Overlay().GetRoot().GetChildCount(), 2u);
    EXPECT_EQ(other.GetStatusPanel(), panel);
    EXPECT_EQ(other.GetColorBarBand(3), status.GetColorBarBand(3));
    EXPECT_EQ(scene->GetOverlays().size(), 1u);
}

TEST_F(StatusOverlayTest, PanelsStandByPositionMarginAndTheBarsAboveTheView)
{
    FakeFEModel fe;
    status.SetFEModel(&fe);
    input.nMenuBarHeight = 20;
    input.nToolBarHeight = 26;
    struct Case {
        const char* name;
        // Position 0 is top left, 1 bottom left, 2 top right and 3 bottom right. The distance from
        // an edge is the margin plus one pixel.
        int pos, margin;
        bool own;
        float left, top, right, bottom; // distances from the edges; -1: not pinned there
        // The top of the colour bar: margin + 1, plus 20 + 26 for the menu and tool bar if the
        // target is the window's own. With margin 5 this is 6 + 46 = 52; in a video frame with
        // margin 0 it is 1.
        float barTop;
    };
    const Case cases[] = {
        {"bottom right, margin 5", 3, 5, true, -1, -1, 6, 6, 52},
        {"top left below menu and tool bar", 0, 0, true, 1, 47, -1, -1, 47},
        {"top left in a video frame", 0, 0, false, 1, 1, -1, -1, 1},
        {"top right below both bars", 2, 2, true, -1, 49, 3, -1, 49},
        {"bottom left", 1, 0, true, 1, -1, -1, 1, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.m_nTextPos = c.pos;
        options.m_nTextBorder = c.margin;
        input.bOwnTarget = c.own;
        Update();
        const dui::Rect& r = status.GetStatusPanel()->GetOuter();
        if (c.left >= 0) {
            EXPECT_EQ(r.x, c.left);
        }
        if (c.top >= 0) {
            EXPECT_EQ(r.y, c.top);
        }
        if (c.right >= 0) {
            EXPECT_EQ(400 - (r.x + r.w), c.right);
        }
        if (c.bottom >= 0) {
            EXPECT_EQ(300 - (r.y + r.h), c.bottom);
        }
        const dui::Rect& bar = status.GetColorBarPanel()->GetOuter();
        // The colour bar stays at the top right whichever corner the text panel takes.
        EXPECT_EQ(400 - (bar.x + bar.w), float(c.margin + 1));
        EXPECT_EQ(bar.y, c.barTop);
    }
}

TEST_F(StatusOverlayTest, PositionFourSwitchesTheOverlaysOffAndUpdatesNothing)
{
    options.m_nTextPos = 4;
    options.m_strText = L"Case 17";
    // Carries the position over to the viewport's flag, so it has to be called after each change
    // between 4 and another position.
    status.ReadKin3Settings(*viewport);
    EXPECT_FALSE(viewport->m_bShowOverlays);
    status.UpdateStatusOverlay(input);
    // The update returns before it writes the title, although a text is set in the options.
    EXPECT_EQ(Text(0), L"");
    options.m_nTextPos = 1;
    status.ReadKin3Settings(*viewport);
    EXPECT_TRUE(viewport->m_bShowOverlays);
    status.UpdateStatusOverlay(input);
    EXPECT_EQ(Text(0), L"Case 17");
}

class VehicleLines : public StatusOverlayTest {
protected:
    // Gives three cars one data set each at the time the input asks for. Base members such as
    // input and options are ready by then, because the base constructor has run.
    VehicleLines()
    {
        // A fake table: vehicle 2 is switched off and keeps its number.
        CDataSet* a = Pose(cars[0], 2.5);
        a->vel = {3, 4, 0}; // 5 m/s
        a->way = 100;
        a->phi = {0, 0, std::numbers::pi / 2}; // heading along +y
        a->acc = {-3, 2, 0};                   // 2 forward, 3 to the left
        // Added to the way of the data set: 100 + 20 = 120 m.
        cars[0].m_dWayOffset = 20;
        // Would show as 36 km/h if the switched-off vehicle were listed.
        Pose(cars[1], 2.5)->vel = {10, 0, 0};
        cars[1].m_SimStatus = CCar::Deactivated;
        Pose(cars[2], 2.5)->acc = {-1, 0.5, 0};
        input.pCars = cars.get();
        input.nCars = 3;
        input.tEdit = 2.5;
        options.m_bDispDist = 1;
        options.m_bDispAcc = 1;
        // The lines below are in km/h and metres, whatever earlier tests chose.
        g_Mps2Vel = 3.6;
        g_m2Ft = 1.0;
    }
    ~VehicleLines() override
    {
        g_Mps2Vel = m_savedMps2Vel;
        g_m2Ft = m_savedM2Ft;
    }
    static CDataSet* Pose(CCar& car, double t)
    {
        CDataSet* set = car.CreateDataSet();
        set->time = t;
        car.AddDataSetAtEnd(set);
        // The car keeps this same object, so callers may fill in the values after it has been
        // added.
        return set;
    }
    std::unique_ptr<CCar[]> cars = std::make_unique<CCar[]>(3);
    // Initialised before the constructor body changes the two globals, so the destructor can put
    // the former values back for later tests.
    const double m_savedMps2Vel = g_Mps2Vel, m_savedM2Ft = g_m2Ft;
};

TEST_F(VehicleLines, ActiveVehiclesFillTheLabelsInTheirOrder)
{
    Update();
    const wchar_t* expected[] = {L"v1=18.0 [km/h]", L"s1=120.0 [m]", L"a1x=2.0 [m/s\u00B2]",  L"a1y=3.0 [m/s\u00B2]",
                                 L"v3=0.0 [km/h]",  L"s3=0.0 [m]",   L"a3x=-1.0 [m/s\u00B2]", L"a3y=0.5 [m/s\u00B2]"};
    // Four lines per vehicle from label 2 on. The second vehicle is skipped without a gap, so
    // vehicle 3 follows at label 6, and label 10 is the first unused one.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Text(2 + i), expected[i]) << i;
        EXPECT_TRUE(status.GetStatusLabel(2 + i)->m_bVisible) << i;
    }
    EXPECT_FALSE(status.GetStatusLabel(10)->m_bVisible);
    EXPECT_EQ(Text(1), L"t=2.500 s");
    EXPECT_TRUE(status.GetStatusLabel(1)->m_bBorderShown);
    // Lines of 15 pixels under the title and time and the line below the time.
    const float top = status.GetStatusPanel()->GetOuter().y;
    EXPECT_EQ(status.GetStatusLabel(2)->GetOuter().y - top, 34);
    EXPECT_EQ(status.GetStatusPanel()->GetOuter().h, 34 + 8 * 15 + 2);

    // Fewer lines hide the rest.
    options.m_bDispAcc = 0;
    Update();
    // Two lines per vehicle remain, so vehicle 3 moves up from label 6 to label 4, and labels 6 to
    // 9 are hidden.
    EXPECT_EQ(Text(4), L"v3=0.0 [km/h]");
    EXPECT_FALSE(status.GetStatusLabel(6)->m_bVisible);
    EXPECT_FALSE(status.GetStatusLabel(9)->m_bVisible);
}

TEST_F(VehicleLines, NoVehicleLinesOrAFactorChangeWhatTheTimeLineShows)
{
    Update();
    profile.WriteInt(L"MADYMO", L"NOVEL", 1);
    profile.WriteInt(L"MADYMO", L"TIMEFACT", 1000);
    // The new profile entries take effect only when they are read in here.
    status.ReadKin3Settings(*viewport);
    Update();
    // The time is divided by the factor: 2.5 / 1000 = 0.0025, shown with three decimals as 0.003.
    EXPECT_EQ(Text(1), L"t=0.003 s");
    EXPECT_FALSE(status.GetStatusLabel(2)->m_bVisible);
    // The vehicles are still there, just without lines, so the rule below the time keeps its two
    // pixels: 36 in height against 34 once no vehicle is left.
    EXPECT_EQ(status.GetStatusPanel()->GetOuter().h, 2 * 15 + 4 + 2);

    // Without vehicles the time line loses its rule.
    input.nCars = 0;
    Update();
    EXPECT_FALSE(status.GetStatusLabel(1)->m_bBorderShown);
    EXPECT_EQ(status.GetStatusPanel()->GetOuter().h, 2 * 15 + 2 + 2);

    // An animation time of a loaded occupant replay comes in 5 ms steps.
    profile.WriteInt(L"MADYMO", L"TIMEFACT", 1);
    status.ReadKin3Settings(*viewport);
    FakeReplay replay;
    status.SetOccupantReplay(&replay);
    input.bAnimTime = true;
    input.tAnim = 1.2349;
    Update();
    // The steps are cut, not rounded: 1.2349 / 0.005 is 246.98, and 246 steps make 1.230. Without
    // the replay the time is merely rounded to three decimals, 1.235.
    EXPECT_EQ(Text(1), L"t=1.230 s");
    // Also needed because the replay is a local object that ends before the overlay does.
    status.SetOccupantReplay(nullptr);
    Update();
    EXPECT_EQ(Text(1), L"t=1.235 s");
}

TEST_F(StatusOverlayTest, TheFontFollowsTheSizeAndColoursComeFromTheOptions)
{
    Update();
    EXPECT_EQ(status.GetStatusPanel()->GetFont(), fonts.GetDefaultFont().get());
    options.m_nTextSize = 20;
    options.m_TextColor = {1.0f, 0.0f, 0.0f, 0.0f};
    options.m_BackColor = {0.5f, 0.5f, 0.5f, 0.0f};
    Update();
    dx::Font* font = status.GetStatusPanel()->GetFont();
    // One font per size, named after it and shared by both panels.
    EXPECT_EQ(font->GetName(), "Status-20");
    EXPECT_EQ(status.GetColorBarPanel()->GetFont(), font);
    EXPECT_EQ(status.GetStatusLabel(1)->GetOuter().h, 21);
    // A line is one pixel higher than the text size, so the second line starts at 2 + 21 = 23.
    EXPECT_EQ(status.GetStatusLabel(1)->GetOuter().y - status.GetStatusPanel()->GetOuter().y, 23);
    const dui::ColorSetting& fg = status.GetStatusPanel()->m_Foreground;
    EXPECT_EQ(fg.m_fRed, 1.0f);
    // The alpha of the options, 0 in both colours, is not used: text is opaque, and the background
    // fades from 0.75 at the first corner to 0.3 at the last.
    EXPECT_EQ(fg.m_fAlpha, 1.0f);
    const dui::GradientFill& bg = status.GetStatusPanel()->m_Background;
    EXPECT_EQ(bg.m_Corners[0].m_fAlpha, 0.75f);
    EXPECT_EQ(bg.m_Corners[3].m_fAlpha, 0.3f);
    EXPECT_EQ(bg.m_Corners[3].m_fRed, 0.5f);
    // The title is never narrower than 90 pixels.
    EXPECT_EQ(status.GetStatusPanel()->GetOuter().w, 100);
}

TEST_F(StatusOverlayTest, TheColourBarListsTheRangeOfTheChosenKind)
{
    Update();
    // Without an FE model there is no colour bar.
    EXPECT_FALSE(status.GetColorBarPanel()->m_bVisible);

    FakeFEModel fe;
    status.SetFEModel(&fe);
    status.OnFEResultSelected(8);
    // The number of the chosen kind goes to the model unchanged.
    EXPECT_EQ(fe.mode, 8);
    input.strFEKind = L"Stresses (XY)";
    input.nFEKind = 8;
    Update();
    EXPECT_TRUE(status.GetColorBarPanel()->m_bVisible);
    EXPECT_EQ(status.GetColorBarLabel(0)->GetText(), L"Stresses (XY) - GPa");
    EXPECT_EQ(status.GetColorBarLabel(1)->GetText(), L"");
    dx::Font* fixed = fonts.GetFixedFont().get();
    // Negative values start at 25; the others are moved right by the width of a minus sign in the
    // fixed font.
    const float positiveX = float(MeasureTextWidth(*fixed, L"-")) + 25;
    for (int k = 2; k <= 12; ++k) {
        // Label 2 shows the maximum 8, and each further label is (8 + 2) / 10 = 1 less, down to -2
        // in label 12. Zero is written as a plain 0, without decimals.
        const int v = 10 - k;
        dui::Label* label = status.GetColorBarLabel(k);
        EXPECT_EQ(label->GetText(), v == 0 ? L"0" : std::to_wstring(v) + L".000000000") << k;
        EXPECT_EQ(label->GetFont(), fixed);
        // Relative to the panel: the digits of both signs line up.
        const float x = label->GetOuter().x - status.GetColorBarPanel()->GetOuter().x;
        EXPECT_EQ(x, v < 0 ? 25 : positiveX) << k;
        EXPECT_EQ(label->GetOuter().y - status.GetColorBarPanel()->GetOuter().y, 2 + k * 15) << k;
    }
    // The bands from the middle of the first value line to the middle of the last.
    const dui::Rect& band = status.GetColorBarBand(0)->GetOuter();
    // Label 2 starts at 2 + 2 x 15 = 32, and half a line more is 39.5. Label 12 has its middle at
    // 189.5, so the four bands share 150 pixels, 37.5 each.
    EXPECT_EQ(band.y - status.GetColorBarPanel()->GetOuter().y, 39.5f);
    EXPECT_EQ(band.h, 37.5f);
    EXPECT_EQ(status.GetColorBarPanel()->GetOuter().h, 13 * 15 + 12);

    // A model without a result series shows zeros.
    fe.series = false;
    Update();
    // The fake still wrote -2 and 8, but returned false, so the limits are ignored.
    EXPECT_EQ(status.GetColorBarLabel(2)->GetText(), L"0");
    EXPECT_EQ(status.GetColorBarLabel(12)->GetText(), L"0");

    input.strFEKind = L"Strains (X)";
    input.nFEKind = 12;
    // Without results the bar disappears even for a valid kind, and it comes back once there are
    // results.
    fe.results = false;
    Update();
    EXPECT_FALSE(status.GetColorBarPanel()->m_bVisible);
    fe.results = true;
    Update();
    // Strains carry no unit, unlike the stresses above.
    EXPECT_EQ(status.GetColorBarLabel(0)->GetText(), L"Strains (X)");
}

} // namespace
