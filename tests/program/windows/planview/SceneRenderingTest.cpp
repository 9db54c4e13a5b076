/*
 * Draws the plan view's scene into a recording context and checks the recorded calls: grid,
 * polygons, labels, step marks, overlays and the scene's extents. SceneTest gives the view a fixed
 * world window, so no real window is needed for most tests. A test sets bits and grid values in
 * the shared refresh parameters, calls Scene() or a single drawing function, then searches m_dc
 * for operations, pens and texts. Links to the frame and to other windows are replaced by small
 * classes. The same drawing code also serves DXF export, where a writer takes over part of the
 * output.
 */
#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/AppSceneLink.h"
#include "program/windows/planview/CarDrawList.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/project/ProjectLinks.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/interchange/DxfWriter.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace {

using V3 = Tensa::Vector3d;

// These two pen colours tell the grid lines apart: the first belongs to lines on multiples of five
// spacings, the second to those in between.
constexpr uint32_t kMainGrid = 0xeee1d7;
constexpr uint32_t kMinorGrid = 0xf7f0eb;

// Stands in for a running main frame, without which the scene leaves out the friction polygons.
class FrameShown : public AppFrameLink {
public:
    bool HasMainFrame() override { return true; }
};

// The scene of a view whose world window is that of a 1000 × 500 client at
// zoom 2 centred on the origin: x −30 … 30, y −15 … 15.
class SceneTest : public PlanViewTest {
protected:
    SceneTest()
    {
        fw::SetAppProfile(&m_profile);
        m_view = std::make_unique<CColvexView>();
        // The window is written directly into the view, since there is no client area from which
        // it could be computed.
        SetWorldWindow(-30, 60, -15, 30);
        CRefreshParams& r = Refresh();
        // The values are listed in the member order of Kept, which takes them by position.
        m_grid = {r.m_bShowGrid, r.m_nGridMode,      r.m_dGridSize,      r.m_nWhen2Save,
                  r.m_dTIncr,    r.m_bAlignPosMarks, r.m_bDrawTimeLabels};
        // The grid starts switched off so that its lines do not mix with what a test looks for;
        // tests that want it switch it on.
        r.m_bShowGrid = 0;
        r.m_bDrawTimeLabels = 1;
        g_DxfDraw.RemoveAllEntities();
        g_nCars = 0;
    }
    ~SceneTest() override
    {
        CRefreshParams& r = Refresh();
        r.m_bShowGrid = m_grid.show;
        r.m_nGridMode = m_grid.mode;
        r.m_dGridSize = m_grid.size;
        r.m_nWhen2Save = m_grid.when2Save;
        r.m_dTIncr = m_grid.tIncr;
        r.m_bAlignPosMarks = m_grid.align;
        r.m_bDrawTimeLabels = m_grid.labels;
        m_view.reset();
        fw::SetAppProfile(nullptr);
    }
    void SetWorldWindow(float left, float width, float bottom, float height)
    {
        m_view->m_WorldWindow[0] = left;
        m_view->m_WorldWindow[1] = width;
        m_view->m_WorldWindow[2] = bottom;
        m_view->m_WorldWindow[3] = height;
    }
    void Scene()
    {
        // Cleared first, so the searches that follow see the calls of this one drawing.
        m_dc.Clear();
        DrawScene2DOn(*m_view, m_dc, &m_cdc, nullptr, 1000.0);
    }
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const auto* c : m_dc.Find("DrawTextW")) texts.push_back(c->text);
        return texts;
    }
    // Gives the first call with exactly this text, or null if it was not drawn. The pointer refers
    // to the recording, so it must be used before the next Scene() or Clear().
    const Zeichna::RecordingDrawContext::Call* TextCall(const std::wstring& text) const
    {
        for (const auto* c : m_dc.Find("DrawTextW"))
            if (c->text == text) return c;
        return nullptr;
    }

    struct Kept {
        int32_t show, mode;
        double size;
        int16_t when2Save;
        double tIncr;
        int32_t align, labels;
    } m_grid{};
    fw::Profile m_profile;
    TerrainLists m_terrain;
    std::unique_ptr<CColvexView> m_view;
};

TEST_F(SceneTest, GridLinesEveryFifthOnTheMultiplesOfFiveSpacings)
{
    Refresh().m_nGridMode = 1;
    Refresh().m_dGridSize = 0.5;
    DrawGrid(*m_view, m_dc);
    std::vector<double> xs, ys;
    for (const auto& [c, pen] : WithPens("DrawLine")) {
        ASSERT_EQ(c->model.size(), 2u);
        const V3 a = c->model[0], b = c->model[1];
        const bool vertical = a.x == b.x;
        const double at = vertical ? a.x : a.y;
        (vertical ? xs : ys).push_back(at);
        if (vertical) {
            EXPECT_FLOAT_EQ(a.y, -15);
            EXPECT_FLOAT_EQ(b.y, 15);
        } else {
            EXPECT_FLOAT_EQ(a.x, -30);
            EXPECT_FLOAT_EQ(b.x, 30);
        }
        // Main lines lie on multiples of 5 * 0.5 = 2.5. Rounding can leave the remainder just
        // above 0 or just below 2.5, so both ends are tested: -7.5 is a main line, while -7 leaves
        // 2.0 and is a minor one.
        const double r = std::fmod(std::fabs(at), 2.5);
        const bool onMain = r < 1e-4 || 2.5 - r < 1e-4;
        EXPECT_EQ(pen, onMain ? kMainGrid : kMinorGrid) << (vertical ? "x = " : "y = ") << at;
    }
    // Both edges carry a line: 60 / 0.5 + 1 = 121 verticals and 30 / 0.5 + 1 = 61 horizontals.
    ASSERT_EQ(xs.size(), 121u);
    ASSERT_EQ(ys.size(), 61u);
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], -30 + 0.5 * double(i), 1e-4);
    for (size_t j = 0; j < ys.size(); ++j) EXPECT_NEAR(ys[j], -15 + 0.5 * double(j), 1e-4);

    // A window that starts between lines: the first line is the next multiple inside.
    m_dc.Clear();
    SetWorldWindow(-29.7f, 60, 0.2f, 30);
    DrawGrid(*m_view, m_dc);
    const auto lines = m_dc.Find("DrawLine");
    ASSERT_FALSE(lines.empty());
    // The left edge at -29.7 is rounded up to the next multiple of 0.5, which is -29.5.
    EXPECT_NEAR(lines.front()->model[0].x, -29.5, 1e-4);
    EXPECT_NEAR(m_dc.Find("DrawLine")[121]->model[0].y, 0.5, 1e-4) << "first horizontal after 121 verticals";
}

TEST_F(SceneTest, GridSpacingDoublesUntilTwoHundredCellsSpanTheWindow)
{
    Refresh().m_nGridMode = 0;
    const struct {
        double size;
        float expected;
    } cases[] = {{0.0, 0.512f}, {-3.0, 0.512f}, {1e-9, 0.512f}, {0.1, 0.4f}, {0.5, 0.5f}, {7.0, 7.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Refresh().m_dGridSize = c.size;
        m_dc.Clear();
        DrawGrid(*m_view, m_dc);
        const auto grids = m_dc.Find("DrawGrid");
        ASSERT_EQ(grids.size(), 1u);
        // Recorded as (x0, y0), (W, H), (dx, dy).
        EXPECT_FLOAT_EQ(grids[0]->model[0].x, -30);
        EXPECT_FLOAT_EQ(grids[0]->model[0].y, -15);
        EXPECT_FLOAT_EQ(grids[0]->model[1].x, 60);
        EXPECT_FLOAT_EQ(grids[0]->model[1].y, 30);
        EXPECT_FLOAT_EQ(grids[0]->model[2].x, c.expected);
        EXPECT_FLOAT_EQ(grids[0]->model[2].y, c.expected);
        const auto sizes = m_dc.Find("SetPointSize");
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(sizes[0]->fsize, 1.0f);
    }
}

TEST_F(SceneTest, GridOfNonFiniteSpacingOrWindowDrawsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const int mode : {0, 1}) {
        Refresh().m_nGridMode = mode;
        // 1e300 is finite as a double but beyond the range of a float, so it belongs with the
        // infinite sizes.
        for (const double size : {nan, inf, -inf, 1e300}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " size " << size);
            Refresh().m_dGridSize = size;
            m_dc.Clear();
            DrawGrid(*m_view, m_dc);
            EXPECT_TRUE(m_dc.calls.empty());
        }
        Refresh().m_dGridSize = 1;
        // The spacing is valid again here, so that the NaN width alone has to stop the drawing.
        SetWorldWindow(-30, std::numeric_limits<float>::quiet_NaN(), -15, 30);
        m_dc.Clear();
        DrawGrid(*m_view, m_dc);
        EXPECT_TRUE(m_dc.calls.empty());
        // Puts the window back for the next grid mode.
        SetWorldWindow(-30, 60, -15, 30);
    }
}

TEST_F(SceneTest, PrintedGridDotsAreMarkers)
{
    Refresh().m_nGridMode = 0;
    Refresh().m_dGridSize = 5;
    m_cdc.m_bPrinting = true;
    DrawGrid(*m_view, m_dc);
    m_cdc.m_bPrinting = false;
    // When printing, the grid operation used on screen is replaced by one marker call that holds
    // all the dots.
    EXPECT_TRUE(m_dc.Find("DrawGrid").empty());
    const auto markers = m_dc.Find("DrawMarkers");
    ASSERT_EQ(markers.size(), 1u);
    // int(60 / 5) + 1 columns, int(30 / 5) + 1 rows.
    ASSERT_EQ(markers[0]->count, 13u * 7u);
    EXPECT_EQ(markers[0]->size, 4);
    EXPECT_EQ(markers[0]->style, 1);
    EXPECT_NEAR(markers[0]->model.front().x, -30, 1e-5);
    EXPECT_NEAR(markers[0]->model.front().y, -15, 1e-5);
    EXPECT_NEAR(markers[0]->model.back().x, 30, 1e-5);
    EXPECT_NEAR(markers[0]->model.back().y, 15, 1e-5);
    const auto brushes = m_dc.Find("SetBrush");
    ASSERT_FALSE(brushes.empty());
    EXPECT_EQ(brushes.back()->brush.color & 0xffffff, 0u);
}

TEST_F(SceneTest, ExtentsHoldVehiclesGrownByTheirLengthAndPolygons)
{
    auto extents = [] { return SceneExtents(); };

    // Nothing at all: at least 0.1 × 0.1 m.
    Zeichna::fRect r = extents();
    EXPECT_GE(r.right - r.left, 0.1f - 1e-6f);
    EXPECT_GE(r.top - r.bottom, 0.1f - 1e-6f);

    CCar& car = WorkedExample(0);
    // The vehicle keeps a single data set, so that the area set below is what its extents come
    // from.
    car.FreeAllDataSets();
    CDataSet* set = car.CreateDataSet();
    car.AddDataSetAtEnd(set);
    car.m_SimRect = Zeichna::fRect(-10, 5, 20, -2); // left, top, right, bottom
    // The area is widened by a whole vehicle length on each side, not by half of one.
    const double grow = car.m_dLength;
    r = extents();
    EXPECT_NEAR(r.left, -10 - grow, 1e-4);
    EXPECT_NEAR(r.right, 20 + grow, 1e-4);
    EXPECT_NEAR(r.bottom, -2 - grow, 1e-4);
    EXPECT_NEAR(r.top, 5 + grow, 1e-4);

    // A friction polygon beyond the vehicle's area widens the box.
    SlopePolygon* polygon = g_FrictionPolygons.AddFlatPolygon(0.8);
    for (const auto& p : {Tensa::Vector2d(30, 40), Tensa::Vector2d(50, 40), Tensa::Vector2d(50, 60)})
        polygon->AddPoint(p.x, p.y);
    r = extents();
    EXPECT_NEAR(r.right, 50, 1e-4);
    EXPECT_NEAR(r.top, 60, 1e-4);
    // The polygon starts at x = 30, so the left edge is still the vehicle's.
    EXPECT_NEAR(r.left, -10 - grow, 1e-4);
    car.FreeAllDataSets();
}

// Through the program's scene link the extents hold every picture's corners,
// a turned one included; a picture whose file is gone adds nothing.
TEST_F(SceneTest, ExtentsHoldThePicturesCorners)
{
    test_support::TempFolder dir;
    dir.Write("plan.bmp", test_support::Bmp24(200, 100));
    AppSceneLink program;
    ScopedPlanViewLink<PlanViewSceneLink> link(&program);
    RasterImageList pictures;
    RasterImage* plan = pictures.AddFromFile(dir.Wide("plan.bmp"));
    ASSERT_NE(plan, nullptr);
    // The bitmap is 200 x 100 pixels, so at 10 pixels per metre it covers 20 x 10 m.
    plan->SetScale(10); // 20 x 10 m
    plan->SetPosition(100, 50);
    RasterImage* turned = pictures.AddFromFile(dir.Wide("plan.bmp"));
    ASSERT_NE(turned, nullptr);
    turned->SetScale(10);
    turned->SetPosition(-30, 0);
    turned->SetAngle(std::acos(-1.0) / 2); // 20 m up from (-30, 0), 10 m to its right
    auto gone = std::make_unique<RasterImage>();
    gone->SetPosition(-500, -500);
    pictures.Append(std::move(gone));
    // Two pictures with four corners each. The third has no image and adds none; otherwise its
    // position would pull the left edge out to -500.
    ASSERT_EQ(program.RasterImageCorners().size(), 8u);

    const Zeichna::fRect r = SceneExtents();
    EXPECT_NEAR(r.left, -30, 1e-4);
    // The right and upper edges come from the unturned picture, 100 + 20 and 50; the left and
    // lower ones from the turned picture at (-30, 0).
    EXPECT_NEAR(r.right, 120, 1e-4);
    EXPECT_NEAR(r.bottom, 0, 1e-4);
    EXPECT_NEAR(r.top, 50, 1e-4);
}

// Steps of car 0 every 0.125 s around its current step at 1.23 s, moving 10 m/s along x.
class StepMarks : public SceneTest {
protected:
    // Fills vehicle 0 with 20 steps from 1.23 - 1.125 = 0.105 s to 1.23 + 1.25 = 2.48 s. The
    // numbers in flagged count steps from the current one, so -3 is the step at 0.855 s.
    void History(std::initializer_list<int> flagged = {})
    {
        CCar& car = WorkedExample(0);
        car.FreeAllDataSets();
        CDataSet* current = nullptr;
        for (int k = -9; k <= 10; ++k) {
            CDataSet* set = car.CreateDataSet();
            set->time = 1.23 + 0.125 * k;
            // Position follows from time, so a queued node whose position and time come from
            // different steps is noticed.
            set->pos = V3(10 * set->time, 0, 0);
            // The comparison yields 0 or 1, so bit 0 of the flag is set just for the listed steps.
            for (int f : flagged) set->carFlag |= f == k;
            car.AddDataSetAtEnd(set);
            if (k == 0) current = set;
        }
        car.SetCurrentPos(current);
        car.m_dLocalTime = 1.23;
    }
    std::vector<double> QueuedTimes(const CarDrawList& list) const
    {
        std::vector<double> times;
        for (const CarDrawList::Node* n = list.GetHead(); n; n = n->next) times.push_back(n->time);
        return times;
    }
};

TEST_F(StepMarks, TimeStepsBackwardsAndForwardsFromTheCurrentStep)
{
    Refresh().m_dTIncr = 0.5;
    Refresh().m_bAlignPosMarks = 1;
    const struct {
        const char* what;
        // Selects the rule for marking: 2 goes by the time increment, 1 by the flag of the step.
        int16_t mask;
        std::initializer_list<int> flagged;
        // The order is that of the queue: first back from the current step, then forward.
        // Backwards 1.0 is reached at 0.98, since 1.105 is still above it; forwards 1.5 is reached
        // at 1.605, since 1.48 is still below it. The first and last stored steps are added in
        // both cases.
        std::vector<double> times;
    } cases[] = {
        // Backwards the first steps at or beyond 1.0, 0.5 (none reaches 0.0)
        // and the first stored step; forwards 1.5, 2.0 and the last step.
        {"time steps", 2, {}, {0.98, 0.48, 0.105, 1.605, 2.105, 2.48}},
        {"flagged steps", 1, {-3, 5}, {0.855, 0.105, 1.855, 2.48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        History(c.flagged);
        Refresh().m_nWhen2Save = c.mask;
        CarDrawList list;
        QueuePositionsAtSteps(list, Refresh());
        const std::vector<double> times = QueuedTimes(list);
        ASSERT_EQ(times.size(), c.times.size());
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9) << i;
        for (const CarDrawList::Node* n = list.GetHead(); n; n = n->next) {
            EXPECT_EQ(n->index, 0);
            EXPECT_NEAR(n->pos.x, 10 * n->time, 1e-9);
        }
    }
    // The steps live in the global vehicle and not in the fixture, so they are freed here.
    g_Cars[0].FreeAllDataSets();
}

TEST_F(StepMarks, AStepOfZeroMarksOnlyTheEnds)
{
    History();
    Refresh().m_nWhen2Save = 2;
    // No multiple can be stepped through with an increment of zero, so the marking has to skip
    // that walk and still queue the first and the last step.
    Refresh().m_dTIncr = 0;
    CarDrawList list;
    QueuePositionsAtSteps(list, Refresh());
    const std::vector<double> times = QueuedTimes(list);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.105, 1e-9);
    EXPECT_NEAR(times[1], 2.48, 1e-9);
    g_Cars[0].FreeAllDataSets();
}

TEST_F(SceneTest, PolygonLabelsAndMarkers)
{
    FrameShown frame;
    SetFrameLink(&frame);
    // Rising 10 % in x: z = 0.1 x, normal (−0.1, 0, 1).
    SlopePolygon* slope = g_SlopePolygons.AddPolygon(0.8, std::atan(0.1), 0, V3(-0.1, 0, 1), 0);
    for (const auto& p : {Tensa::Vector2d(10, 0), Tensa::Vector2d(20, 0), Tensa::Vector2d(20, 10)})
        slope->AddPoint(p.x, p.y);
    SlopePolygon* friction = g_FrictionPolygons.AddFlatPolygon(0.8);
    for (const auto& p : {Tensa::Vector2d(-10, -10), Tensa::Vector2d(-4, -10), Tensa::Vector2d(-4, -6)})
        friction->AddPoint(p.x, p.y);

    // The first and third bits draw the slope and friction polygons; 0x1000000 and 0x400000 add
    // their labels.
    Refresh().m_RefreshMode = 0x800000 | 0x1000000 | 0x200000 | 0x400000;
    Scene();
    const auto* nx = TextCall(L"Nx= 10.0 % Ny=  0.0 %");
    ASSERT_NE(nx, nullptr);
    // The label sits in the middle of the bounding box, (10 + 20) / 2 = 15 and (0 + 10) / 2 = 5,
    // and not at the triangle's centroid, which would be near (16.7, 3.3).
    EXPECT_NEAR(nx->model[0].x, 15, 1e-4);
    EXPECT_NEAR(nx->model[0].y, 5, 1e-4);
    const auto* mu = TextCall(L"\u00b5= 0.80");
    ASSERT_NE(mu, nullptr);
    // The same rule gives (-10 - 4) / 2 = -7 and (-10 - 6) / 2 = -8.
    EXPECT_NEAR(mu->model[0].x, -7, 1e-4);
    EXPECT_NEAR(mu->model[0].y, -8, 1e-4);
    // A red marker at the slope polygon's first point, lifted onto its plane.
    bool marked = false;
    for (const auto& [c, pen] : WithPens("DrawMarkers"))
        if (c->style == 4 && c->size == 4 && pen == 0xff) {
            marked = true;
            EXPECT_NEAR(c->model[0].x, 10, 1e-6);
            // The point was added with x and y alone; its height comes from the plane, 0.1 * 10 =
            // 1.
            EXPECT_NEAR(c->model[0].z, 1.0, 1e-6);
        }
    EXPECT_TRUE(marked);

    // Without the label bits the polygons keep no labels; without a main frame no friction polygons.
    Refresh().m_RefreshMode = 0x800000 | 0x200000;
    Scene();
    EXPECT_TRUE(Texts().empty());
    SetFrameLink(nullptr);
    Refresh().m_RefreshMode = 0x200000 | 0x400000;
    Scene();
    EXPECT_EQ(TextCall(L"\u00b5= 0.80"), nullptr);
}

TEST_F(SceneTest, OptimiserTargetsQueuedAndLabelled)
{
    CCar& car = WorkedExample(0);
    car.FreeAllDataSets();
    // The two targets differ in kind and index, and the label shows it: the first becomes "1s",
    // the second "1i-3", where the index 2 is counted from one.
    car.SetTargetPos(V3(5, 6, 0), V3(0, 0, 0.5), 1, 0);
    car.SetTargetPos(V3(-3, 2, 0), V3(0, 0, 0), 2, 2);
    Refresh().m_RefreshMode = 0x8000000 | 0x10000000;
    Scene();
    const auto* rest = TextCall(L"1s");
    const auto* intermediate = TextCall(L"1i-3");
    ASSERT_NE(rest, nullptr);
    ASSERT_NE(intermediate, nullptr);
    EXPECT_NEAR(rest->model[0].x, 5, 1e-6);
    EXPECT_NEAR(rest->model[0].y, 6, 1e-6);
    EXPECT_NEAR(intermediate->model[0].x, -3, 1e-6);
    // The vehicle's number at its current position comes too.
    EXPECT_NE(TextCall(L"1"), nullptr);

    // This switch governs the target labels and the vehicle's number alike, so no text at all may
    // remain.
    Refresh().m_bDrawTimeLabels = 0;
    Scene();
    EXPECT_TRUE(Texts().empty());
    // The targets belong to the global vehicle, so they are switched off here with the same kind
    // and index that set them.
    car.ValidateTargetPos(0, 1, 0);
    car.ValidateTargetPos(0, 2, 2);
}

TEST_F(SceneTest, WithoutVehiclesNoLabelsAndTheGridLiesOverThePolygons)
{
    FrameShown frame;
    SetFrameLink(&frame);
    SlopePolygon* friction = g_FrictionPolygons.AddFlatPolygon(0.5);
    for (const auto& p : {Tensa::Vector2d(0, 0), Tensa::Vector2d(4, 0), Tensa::Vector2d(4, 4)})
        friction->AddPoint(p.x, p.y);
    // Nearly all layers are on, but the two label bits of the polygons are left out, because their
    // texts would spoil the check that nothing is labelled without vehicles.
    Refresh().m_RefreshMode = 0xffffffffu & ~0x20000000u & ~0x400000u & ~0x1000000u;
    Refresh().m_bShowGrid = 1;
    Refresh().m_nGridMode = 1;
    Refresh().m_dGridSize = 1;
    Scene();
    SetFrameLink(nullptr);
    EXPECT_TRUE(Texts().empty());
    // The polygon's drawing comes before the first grid line.
    size_t firstGrid = m_dc.calls.size(), lastPolygon = 0;
    for (size_t i = 0; i < m_dc.calls.size(); ++i) {
        const auto& c = m_dc.calls[i];
        if (c.op == "SetPen" && (c.pen.color & 0xffffff) == kMainGrid) firstGrid = std::min(firstGrid, i);
        if (c.op.rfind("DrawPolygon", 0) == 0 || c.op.rfind("DrawTriangle", 0) == 0) lastPolygon = i;
    }
    EXPECT_LT(firstGrid, m_dc.calls.size());
    EXPECT_LT(lastPolygon, firstGrid);
}

class EditedDrawing : public PlanViewSceneLink {
public:
    // Returning a drawing here is what puts the view into the state of editing a vehicle.
    Zeichna::CDxfDraw* EditedCarDrawing() override { return &drawing; }
    int EditedCar() override { return 0; }
    Zeichna::CDxfDraw drawing;
};

TEST_F(SceneTest, AnEditedVehicleDrawingHidesTheScene)
{
    CCar& car = WorkedExample(0);
    // The target would be labelled in the normal scene, so the absence of text shows that the
    // scene is hidden.
    car.SetTargetPos(V3(5, 6, 0), V3(0, 0, 0.5), 1, 0);
    EditedDrawing edited;
    ScopedPlanViewLink<PlanViewSceneLink> link(&edited);
    // A window of 6 x 3 m suits a single vehicle and keeps the 0.1 m grid countable: 61 verticals
    // and 31 horizontals.
    SetWorldWindow(-3, 6, -1.5f, 3);
    Refresh().m_RefreshMode = 0xffffffffu;
    // The grid is switched off and set to dots of 2 m, so the lines found below can only come from
    // the editing mode itself.
    Refresh().m_bShowGrid = 0;
    Refresh().m_nGridMode = 0;
    Refresh().m_dGridSize = 2;
    Scene();
    EXPECT_TRUE(Texts().empty());
    // A line grid of 0.1 m, whatever the settings, which stay as they were.
    size_t gridLines = 0;
    for (const auto& [c, pen] : WithPens("DrawLine")) gridLines += pen == kMainGrid || pen == kMinorGrid;
    EXPECT_EQ(gridLines, 61u + 31u);
    EXPECT_EQ(Refresh().m_nGridMode, 0);
    EXPECT_EQ(Refresh().m_dGridSize, 2);
    // The vehicle's rectangle and wheels with a dotted black pen.
    bool dotted = false;
    for (const auto* c : m_dc.Find("SetPen")) dotted |= c->pen.style == 2 && (c->pen.color & 0xffffff) == 0;
    EXPECT_TRUE(dotted);
    EXPECT_GE(Rectangles(), 4u);
    car.ValidateTargetPos(0, 1, 0);
}

class ImpactPick : public PlanViewSceneLink {
public:
    // The impact-point cross needs both this active pick and the tool bar 1006 reported visible by
    // ImpactBarShown.
    bool IsImpactPickActive() override { return true; }
};

class ImpactBarShown : public AppFrameLink {
public:
    bool IsToolBarVisible(int barId) override { return barId == 1006; }
};

TEST_F(SceneTest, DxfExportWritesTheDrawingAndOverlaysButNotTheScreenLayers)
{
    g_DxfDraw.AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(1, 2, 0), Tensa::Vector3f(7, 2, 0), Tensa::Vector3f(0, 0, 1), 0), false);
    ImpactPick pick;
    ScopedPlanViewLink<PlanViewSceneLink> link(&pick);
    ImpactBarShown frame;
    SetFrameLink(&frame);
    g_ImpactPoint = V3(3, 4, 0);
    Refresh().m_RefreshMode = 0x10;
    Refresh().m_bShowGrid = 1;
    Refresh().m_nGridMode = 1;
    Refresh().m_dGridSize = 1;

    // On screen: the drawing, the grid and the impact-point cross.
    Scene();
    // The cross is two diagonals reaching 0.5 m from the impact point (3, 4) in x and y.
    EXPECT_TRUE(HasLine(V3(2.5, 3.5, 0), V3(3.5, 4.5, 0)));
    EXPECT_TRUE(HasLine(V3(3.5, 3.5, 0), V3(2.5, 4.5, 0)));
    const size_t screenLines = m_dc.Find("DrawLine").size();

    // With a writer: the drawing and the cross go to the writer instead; the grid stays on the screen only.
    Zeichna::DxfWriter writer(1);
    m_dc.Clear();
    // Both outputs are passed in one call: the writer takes the drawing and the cross, while the
    // screen context still receives the grid.
    DrawScene2DOn(*m_view, m_dc, &m_cdc, &writer, 1000.0);
    SetFrameLink(nullptr);
    EXPECT_EQ(writer.GetEntities().Size(), 3u) << "the drawing's line and the cross's two lines";
    EXPECT_FALSE(HasLine(V3(2.5, 3.5, 0), V3(3.5, 4.5, 0)));
    // int(60 / 1) + 1 verticals and int(30 / 1) + 1 horizontals.
    EXPECT_EQ(m_dc.Find("DrawLine").size(), 61u + 31u) << "grid lines only";
    // The 61 + 31 grid lines and the cross's two are the minimum on screen; the drawing's own line
    // may be recorded under another operation.
    EXPECT_GE(screenLines, 61u + 31u + 2u);
    g_DxfDraw.RemoveAllEntities();
}

TEST_F(SceneTest, ProjectLinksExportThePlanViewAsDxf)
{
    test_support::TempFolder folder;
    const std::wstring path = folder.Path("scene.dxf").wstring();
    ProjectLinks links;
    // No view window: nothing written.
    EXPECT_FALSE(links.ExportPlanViewDxf(path));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("scene.dxf")));

    RecordingPlanViewWindow window(1000, 500);
    // Attaching a window is the one thing that was missing for the export to work.
    ASSERT_EQ(m_view->OnCreate(&window), 0);
    g_DxfDraw.AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(1, 2, 0), Tensa::Vector3f(7, 2, 0), Tensa::Vector3f(0, 0, 1), 0), false);
    Refresh().m_RefreshMode = 0x10;
    ASSERT_TRUE(links.ExportPlanViewDxf(path));
    const std::string text = test_support::ReadFile(folder.Path("scene.dxf"));
    EXPECT_NE(text.find("LINE"), std::string::npos);
    EXPECT_TRUE(links.DrawScene2DToFile(folder.Path("scene.svg").wstring()));
    // The contents are checked as well, so a file that is merely created does not pass.
    EXPECT_NE(test_support::ReadFile(folder.Path("scene.svg")).find("<svg"), std::string::npos);
    g_DxfDraw.RemoveAllEntities();
}

} // namespace

namespace {

// The impact windows' share of the program's scene link: the forward window's
// state, a vehicle's stored impact pose and the current impact's overlays.
TEST_F(SceneTest, ImpactPosesAndTheCurrentImpactThroughTheProgramsLink)
{
    AppSceneLink program;
    g_nCars = 2;
    PostImpactState& stored = g_Cars[1].m_PostImpact;
    stored = PostImpactState();
    stored.x = 1, stored.y = 2, stored.yaw = 0.5, stored.vx = 3, stored.steer[2] = 0.1, stored.time = 1.5;
    stored.valid = 1;
    g_Cars[0].m_PostImpact.valid = 0;
    ImpactPose pose;
    EXPECT_FALSE(program.GetImpactPose(0, pose));
    // Indices are checked against g_nCars = 2, so 2 is the first one outside. Vehicle 0 is in
    // range but fails because its stored state is not valid.
    EXPECT_FALSE(program.GetImpactPose(2, pose));
    EXPECT_FALSE(program.GetImpactPose(-1, pose));
    ASSERT_TRUE(program.GetImpactPose(1, pose));
    // The flat impact state is spread over vectors: x and y become the position, yaw the turn
    // about z and vx the direction, with the values not stored left at 0.
    EXPECT_EQ(pose.pos, Tensa::Vector3d(1, 2, 0));
    EXPECT_EQ(pose.phi, Tensa::Vector3d(0, 0, 0.5));
    EXPECT_EQ(pose.dir, Tensa::Vector3d(3, 0, 0));
    EXPECT_EQ(pose.steer[2], 0.1);
    EXPECT_EQ(pose.time, 1.5);
    stored = PostImpactState();

    EXPECT_FALSE(program.IsForwardDlgVisible());
    {
        // The inner block ends the dialog's life, and the link must then report it hidden without
        // an explicit Show(false).
        CRurovForwardsDlg forward;
        forward.Show(true);
        EXPECT_TRUE(program.IsForwardDlgVisible());
    }
    EXPECT_FALSE(program.IsForwardDlgVisible());

    // The overlays need both vehicles of the pair.
    const int32_t toolActive = g_bRurovToolActive;
    g_bRurovToolActive = 1;
    g_ContactPlaneDir = Tensa::Vector2d(0, 1);
    struct Case {
        int car1, car2;
        // A negative index means that no vehicle is chosen; a missing partner on either side
        // suppresses the whole overlay.
        bool drawn;
    } const cases[] = {{0, 1, true}, {0, -1, false}, {-1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car2);
        g_RurovCar1 = c.car1;
        g_RurovCar2 = c.car2;
        // A fresh context per case, so calls recorded for an earlier pair cannot count for this
        // one.
        Zeichna::RecordingDrawContext dc;
        program.DrawCurrentImpact(dc, nullptr, false);
        EXPECT_EQ(!dc.calls.empty(), c.drawn);
    }
    g_bRurovToolActive = toolActive;
    ResetImpactState();
}

} // namespace
