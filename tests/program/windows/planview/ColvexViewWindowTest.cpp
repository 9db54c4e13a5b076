/*
 * Drives the plan view through the life of its window, from construction to destruction, by
 * calling its message handlers directly on a recording window. The fixture builds and attaches the
 * view but does not create it: a test calls Create() for a view that is created and sized, or
 * OnCreate alone to watch creation or sizing itself. What the view needs from the rest of the
 * program goes through ThePlanViewHooks(), filled here with lambdas that count or answer. Repaints
 * asked for are counted by the window and full paints carried out by the view, and several tests
 * depend on the difference.
 */
#include "program/app/RecoverFile.h"
#include "program/core/RasterImages.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "zeichna/document/LibSettings.h"

#include <string>
#include <vector>

namespace {

class ColvexViewWindow : public ColvexViewFixture, public ::testing::Test {};

TEST_F(ColvexViewWindow, ConstructionReadsTheProfileAndSelectsOwnMouseHandling)
{
    for (int directX : {0, 1}) {
        SCOPED_TRACE(directX);
        view.reset();
        profile->WriteInt(L"REFRESH", L"USEDIRECTX", directX);
        // Both globals get other values first. The fixture's own view has already been
        // constructed, so the 0 and 12 expected below could otherwise be left over from it.
        SetDXFDefaultSetting(3, 1);
        g_DrawHandler.SetCurrDrawAction(0);
        view.emplace();
        EXPECT_EQ(view->m_bDirectX, directX);
        EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
        EXPECT_EQ(GetDXFDefaultSetting(3), 0);
        EXPECT_EQ(view->m_nPrintPages, -1);
        EXPECT_EQ(view->m_nSaveVersion, 0x13131442);
        EXPECT_EQ(view->m_ClientSize[0], 0.0f);
        EXPECT_EQ(view->m_nRememberedTools[0], 51);
        EXPECT_EQ(ThePlanView(), &*view);
    }
    // The global pointer must go with the view, or code that asks for the plan view afterwards
    // would reach a destroyed object.
    view.reset();
    EXPECT_EQ(ThePlanView(), nullptr);
}

// A tool window that records what the view asked of it.
struct MadeWindow : ToolWindow {
    explicit MadeWindow(const PlanToolWindowSpec& s) : spec(s) {}
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return shown; }
    int32_t Show(int32_t code) override
    {
        // The codes are kept in order, so a test can check both what was asked and how often. Any
        // code but kShowHide counts as showing, and a new window starts as shown, so it is hidden
        // only if the view really asks.
        shows.push_back(code);
        shown = code != kShowHide;
        return 0;
    }
    bool Enable(bool) override { return true; }
    // Close and Destroy do nothing because the test's vector owns the objects and still reads
    // their specs after the view has let go of them.
    void Close() override {}
    void Destroy() override {}
    PlanToolWindowSpec spec;
    std::vector<int32_t> shows;
    bool shown = true;
};

TEST_F(ColvexViewWindow, CreationMakesTheToolWindowsHiddenIntoTheirSlots)
{
    // The view receives raw pointers. Holding the windows by unique_ptr keeps those addresses
    // valid while the vector grows.
    std::vector<std::unique_ptr<MadeWindow>> made;
    // A fixed height makes the recorder window's place predictable: y = 3 × 20 = 60. On the 1000 ×
    // 500 client its width is 1000 / 2 = 500 and its height 500 / 30 = 16.7, cut to 16.
    ThePlanViewHooks().captionHeight = 20;
    ThePlanViewHooks().fallbackToolWindow = [&](const PlanToolWindowSpec& spec) {
        made.push_back(std::make_unique<MadeWindow>(spec));
        return made.back().get();
    };
    ASSERT_EQ(view->OnCreate(&window), 0);
    EXPECT_EQ(view->m_bStop, 1);
    EXPECT_EQ(view->m_nPrintMode, 1);
    EXPECT_EQ(view->GetViewport().GetHWnd(), &window.Surface());

    struct Expected {
        ToolSlot slot;
        std::wstring caption;
        int32_t x, y, cx, cy;
    } const expected[] = {
        {ToolSlot::View3DWnd, L"ID_24 New 3D Window", 0, 0, 0, 0},
        {ToolSlot::SideViewWnd, L"ID_47 Seitenansicht", 30, 30, 100, 100},
        {ToolSlot::AxleLoadWnd, L"ID_101 Achslastberechnung", 30, 30, 300, 300},
        {ToolSlot::FiniteElementWnd, L"FE Model", 30, 30, 100, 100},
        {ToolSlot::ValuesWnd, L"ID_26 New Values", 30, 30, 300, 300},
        // Three caption heights down, half the client's width, a thirtieth of its height.
        {ToolSlot::RecorderWnd, L"ID_28 New UDS Window", 1, 60, 500, 16},
    };
    // The count has to be right before the loop, which indexes both lists with the same i. That
    // also fixes the order in which the windows are made.
    ASSERT_EQ(made.size(), std::size(expected));
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const PlanToolWindowSpec& s = made[i]->spec;
        EXPECT_EQ(s.slot, expected[i].slot);
        EXPECT_EQ(std::wstring(s.caption), expected[i].caption);
        EXPECT_EQ(s.x, expected[i].x);
        EXPECT_EQ(s.y, expected[i].y);
        EXPECT_EQ(s.cx, expected[i].cx);
        EXPECT_EQ(s.cy, expected[i].cy);
        EXPECT_EQ(s.parent, &window);
        EXPECT_EQ(made[i]->shows, std::vector<int32_t>{kShowHide});
        EXPECT_EQ(ToolWindows().Get(s.slot), made[i].get());
    }
    // The indices follow the table above: 4 is the values window and 0 the 3D window. Their styles
    // differ in the bits 0x06000000.
    EXPECT_EQ(made[4]->spec.style, 0x80CF0000u);
    EXPECT_EQ(made[0]->spec.style, 0x86CF0000u);

    view->OnDestroy();
    // The window objects still exist here, so an empty slot shows that the view took them out
    // itself.
    for (const auto& w : made) EXPECT_FALSE(ToolWindows().Has(w->spec.slot));
}

TEST_F(ColvexViewWindow, AFailedToolWindowFailsTheCreationAndLeavesNoneBehind)
{
    std::vector<std::unique_ptr<MadeWindow>> made;
    ThePlanViewHooks().fallbackToolWindow = [&](const PlanToolWindowSpec& spec) {
        made.push_back(std::make_unique<MadeWindow>(spec));
        return made.back().get();
    };
    // The side view's slot has a factory, and it fails.
    int sideViewAsked = 0;
    // A factory set for a slot goes before the fallback hook: the side view is asked for here and
    // does not turn up in made.
    SetPlanToolWindowFactory(ToolSlot::SideViewWnd, [&](const PlanToolWindowSpec&) -> ToolWindow* {
        ++sideViewAsked;
        return nullptr;
    });
    EXPECT_EQ(view->OnCreate(&window), -1);
    // Taken out before the checks, because the lambda refers to a local counter and a failing
    // ASSERT below would leave the test with the factory still set.
    SetPlanToolWindowFactory(ToolSlot::SideViewWnd, nullptr);
    EXPECT_EQ(sideViewAsked, 1);
    ASSERT_EQ(made.size(), 1u); // the 3D window, made before
    // The 3D window had been made before the failure, so its slot has to be emptied again. The
    // values window comes later in the order and was not reached, as the single entry in made
    // shows.
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::View3DWnd));
    EXPECT_FALSE(ToolWindows().Has(ToolSlot::ValuesWnd));
}

TEST_F(ColvexViewWindow, FirstStartAsksForTheLanguageUntilOneIsChosen)
{
    struct Case {
        const char* name;
        int dolanguagesel;
        bool ok;
        int asked;
        int after;
    } const cases[] = {
        {"first start, chosen", 1, true, 1, 0},
        {"first start, cancelled: asked again next time", 1, false, 1, 1},
        {"chosen before", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case. The optional stores the view inside itself, so the new one has
        // the address the window was attached to and no second Attach is needed.
        view.reset();
        view.emplace();
        profile->WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", c.dolanguagesel);
        int asked = 0;
        ThePlanViewHooks().selectLanguage = [&](std::wstring& library) {
            ++asked;
            // The library is filled in even when the answer is a cancel, so the second case shows
            // that the return value alone decides whether the question counts as answered.
            library = L"eng64.dll";
            return c.ok;
        };
        ASSERT_EQ(view->OnCreate(&window), 0);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(profile->GetInt(L"PARAMETERS", L"DOLANGUAGESEL", -1), c.after);
    }
}

TEST_F(ColvexViewWindow, TextFontFromTheProfileWithTheFaceCutTo31Characters)
{
    // Longer than a LOGFONT face name can hold: 32 characters including the terminating zero,
    // which leaves 31 of these 40.
    const std::wstring longFace(40, L'F');
    profile->WriteString(L"PARAMETERS", L"WFONT", longFace);
    profile->WriteInt(L"PARAMETERS", L"WFCSET", 238);
    Create();
    EXPECT_EQ(std::wstring(g_ViewTextFont.lfFaceName), longFace.substr(0, 31));
    // Height and weight are not written to the profile here, so these are the values used without
    // an entry. In a LOGFONT a negative height means the character height, not the cell height.
    EXPECT_EQ(g_ViewTextFont.lfHeight, -11);
    EXPECT_EQ(g_ViewTextFont.lfCharSet, 238);
    EXPECT_EQ(g_ViewTextFont.lfWeight, 400);
}

TEST_F(ColvexViewWindow, DestructionMarksTheCleanEndAndEndsTheLoop)
{
    Create();
    // Set to 1 as in a running session, so that the 0 read below must come from OnDestroy.
    profile->WriteInt(L"PARAMETERS", L"RECOVER", 1);
    g_pRasterImages->Append(std::make_unique<RasterImage>());
    int quits = 0;
    ThePlanViewHooks().quit = [&] { ++quits; };
    view->OnDestroy();
    EXPECT_EQ(profile->GetInt(L"PARAMETERS", L"RECOVER", -1), 0);
    EXPECT_EQ(g_pRasterImages->GetCount(), 0);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(view->GetViewport().GetHWnd(), nullptr);
}

TEST_F(ColvexViewWindow, SizeSetsAspectFactorsScrollBarsAndPaintsOnce)
{
    // OnCreate alone, because Create() would add a size of its own and spoil the absolute counts
    // below.
    ASSERT_EQ(view->OnCreate(&window), 0);
    view->OnSize(0, 1000, 500);
    // The longer side over the shorter one goes to the longer direction: 1000 / 500 = 2 in x. The
    // 400 × 800 client below gives 800 / 400 = 2 in y.
    EXPECT_EQ(view->m_Aspect[0], 2.0f);
    EXPECT_EQ(view->m_Aspect[1], 1.0f);
    EXPECT_EQ(view->m_ClientSize[0], 1000.0f);
    // References, so the later checks see the bars as they are then. Each range runs from -5000 to
    // 5000 plus the client's length, with that length as the page: 5000 + 1000 = 6000 across and
    // 5000 + 500 = 5500 down.
    const auto& h = window.Bar(PlanViewBar::Horizontal);
    const auto& v = window.Bar(PlanViewBar::Vertical);
    EXPECT_EQ(std::vector<int32_t>({h.min, h.max, h.page, h.pos}), std::vector<int32_t>({-5000, 6000, 1000, 0}));
    EXPECT_EQ(std::vector<int32_t>({v.min, v.max, v.page, v.pos}), std::vector<int32_t>({-5000, 5500, 500, 0}));
    EXPECT_EQ(window.m_nRedrawsNow, 1);
    EXPECT_EQ(view->m_nFullPaints, 1);

    view->OnSize(0, 400, 800);
    EXPECT_EQ(view->m_Aspect[0], 1.0f);
    EXPECT_EQ(view->m_Aspect[1], 2.0f);

    // A zero-sized client leaves the factors at 1 and the bars alone.
    view->OnSize(0, 0, 300);
    EXPECT_EQ(view->m_Aspect[1], 1.0f);
    // The zero width is held as 1. The two sets of the bar and its page of 400 still stem from the
    // two real sizes before.
    EXPECT_EQ(view->m_ClientSize[0], 1.0f);
    EXPECT_EQ(h.sets, 2);
    EXPECT_EQ(h.page, 400);

    // A hidden window is not painted.
    window.m_bVisible = false;
    const int paints = window.m_nRedrawsNow;
    view->OnSize(0, 800, 600);
    EXPECT_EQ(window.m_nRedrawsNow, paints);
}

TEST_F(ColvexViewWindow, LiveResizePaintsNothingUntilItEndsThenOnce)
{
    Create();
    const int redraws = window.m_nRedraws, paints = view->m_nFullPaints;
    view->OnEnterSizeMove();
    // While the sizing lasts the view reports the background as erased; afterwards it no longer
    // does.
    EXPECT_TRUE(view->OnEraseBkgnd());
    for (int w : {900, 800, 700}) {
        view->OnSize(0, w, 400);
        window.Resize(w, 400);
        window.Paint(); // what the toolkit asks meanwhile
    }
    EXPECT_EQ(window.m_nRedraws, redraws);
    EXPECT_EQ(view->m_nFullPaints, paints);
    view->OnExitSizeMove();
    EXPECT_FALSE(view->OnEraseBkgnd());
    // The end of the sizing asks for a repaint but does not paint by itself. The full paint is
    // counted once the window delivers it in the next line.
    EXPECT_EQ(window.m_nRedraws, redraws + 1);
    window.Paint();
    EXPECT_EQ(view->m_nFullPaints, paints + 1);
    EXPECT_EQ(view->m_ClientSize[0], 700.0f);

    // A move during the sizing paints again.
    view->OnEnterSizeMove();
    view->OnSize(0, 600, 400);
    view->OnMove();
    window.Paint();
    EXPECT_EQ(view->m_nFullPaints, paints + 2);
}

TEST_F(ColvexViewWindow, PaintingSwitchesHoldTheScreenButNotThePrinter)
{
    Create();
    CRefreshParams own;
    CRefreshParams* saved = g_pRefreshParams;
    // Without settings in place the test lends its own. The pointer is put back at the end, since
    // own dies with this function.
    if (!g_pRefreshParams) g_pRefreshParams = &own;
    const int32_t noRedraw = g_pRefreshParams->m_bNoRedraw;
    g_pRefreshParams->m_bNoRedraw = 1;
    CDC* dc = window.Offscreen().AcquireDC();
    const int paints = view->m_nFullPaints;
    view->OnDraw(dc, false);
    EXPECT_EQ(view->m_nFullPaints, paints);
    view->OnDraw(dc, true);
    EXPECT_EQ(view->m_nFullPaints, paints + 1);
    // Without a device context nothing is painted, not even for the printer.
    view->OnDraw(nullptr, true);
    EXPECT_EQ(view->m_nFullPaints, paints + 1);
    g_pRefreshParams->m_bNoRedraw = noRedraw;
    // This relies on the value just put back allowing screen painting.
    view->OnDraw(dc, false);
    EXPECT_EQ(view->m_nFullPaints, paints + 2);
    window.Offscreen().ReleaseDC(dc);
    g_pRefreshParams = saved;
}

TEST_F(ColvexViewWindow, TimerCountsSecondsAndTheFirstViewRegistersTheDropTargetOnce)
{
    Create();
    const int16_t autosave = g_nAutoSaveInter;
    g_nAutoSaveInter = 0;
    view->OnTimer();
    view->OnTimer();
    EXPECT_EQ(view->m_nSeconds, 2);
    g_nAutoSaveInter = autosave;

    int registered = 0;
    ThePlanViewHooks().registerDropTarget = [&] { ++registered; };
    view->OnInitialUpdate();
    // The second call on the same view must not register again.
    view->OnInitialUpdate();
    EXPECT_EQ(registered, 1); // the first view of the process

    // Activation makes the view's viewport the handler's active one.
    view->OnActivateView(true);
    EXPECT_EQ(g_DrawHandler.GetActiveViewport(), &view->GetViewport());
}

TEST_F(ColvexViewWindow, InvalidateAsksTheWindowForOneRepaint)
{
    // No size follows the creation, so the window's counters are still 0 and the checks can use
    // absolute numbers.
    ASSERT_EQ(view->OnCreate(&window), 0);
    view->Invalidate();
    EXPECT_EQ(window.m_nRedraws, 1);
    EXPECT_EQ(window.m_nRedrawsNow, 0);
    view->Invalidate(true);
    // An immediate repaint counts in both counters, a plain one in m_nRedraws alone.
    EXPECT_EQ(window.m_nRedraws, 2);
    EXPECT_EQ(window.m_nRedrawsNow, 1);
    // The library's feedback draws straight into the window's buffer.
    const int acquired = window.Offscreen().m_acquired, released = window.Offscreen().m_released;
    CDC* dc = view->GetViewport().GetDC();
    ASSERT_NE(dc, nullptr);
    view->GetViewport().ReleaseDC(dc);
    EXPECT_EQ(window.Offscreen().m_acquired, acquired + 1);
    EXPECT_EQ(window.Offscreen().m_released, released + 1);
}

} // namespace
