#include "program/windows/planview/SideViewWnd.h"

#include "platform/gdi/RecordingDevice.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "program/model/vehicle/DataSet.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "program/windows/planview/AxleLoadWnd.h"
#include "program/app/ProgramLinks.h"
#include "program/model/vehicle/SimpleWheelDraw.h"
#include <algorithm>
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <cmath>
#include <numbers>

namespace {

using V3 = Tensa::Vector3d;
constexpr double kPi = std::numbers::pi;

// 400 x 52 pixels show the default rectangle (-20, 5, 20, -0.2) at exactly
// 10 pixels per metre on both axes.
const RECT kArea{0, 0, 400, 52};

class SideView : public PlanViewTest {
protected:
    SideView() : m_view(1)
    {
        m_view.SetDrawContext(m_rec);
        OwnSideViewCamera() = SideViewCamera();
        g_LastCalcRurovNo = -1;
    }
    ~SideView() override
    {
        OwnSideViewCamera() = SideViewCamera();
        g_RurovList.RemoveAll();
        g_LastCalcRurovNo = -1;
        g_DxfDraw.RemoveAllEntities();
    }

    void Paint(CDC* cdc = nullptr)
    {
        m_rec->Clear();
        m_view.FollowCamera();
        m_view.DrawSideView(cdc ? cdc : &m_cdc, kArea, m_view.m_ViewRect);
    }
    // Times of the queued positions of a vehicle, in drawing order (the
    // centre-of-gravity marker of each drawn position, whose point is the
    // body frame's and whose order follows the list).
    std::vector<double> DrawnX() const
    {
        std::vector<double> xs;
        for (const auto* c : m_rec->Find("DrawMarkers"))
            if (c->style == Zeichna::DrawContext::MarkerCircle && !c->window.empty()) xs.push_back(c->window[0].x);
        return xs;
    }

    CSideViewWnd m_view;
    Zeichna::RecordingDrawContext m_recording;
    Zeichna::RecordingDrawContext* m_rec = &m_recording;
};

TEST_F(SideView, ViewFollowsTheCameraHeading)
{
    g_DxfDraw.AddEntityImpl(
        new Zeichna::CDxfLine(Tensa::Vector3f(0, -5, 1), Tensa::Vector3f(10, 0, 0), Tensa::Vector3f(0, 0, 1), 0),
        false);
    Refresh().m_RefreshMode = 0x10;
    const struct {
        double heading;
        float x0, y0, x1, y1; // expected window points of the two ends
    } cases[] = {
        // Heading 0: u = -y; (0, -5, 1) at u = 5, z = 1; (10, 0, 0) at u = 0.
        {0.0, 250, 40, 200, 50},
        // Heading 90: u = -x; (10, 0, 0) at u = -10; (0, -5, 1) at u = 0.
        {90.0, 200, 40, 100, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        OwnSideViewCamera().heading = c.heading;
        m_view.m_ViewRect = Zeichna::fRect(-20, 5, 20, -0.2f);
        Paint();
        EXPECT_NEAR(m_view.m_dAzimuth, -c.heading * kPi / 180 - kPi / 2, 1e-12);
        auto at = [&](const Zeichna::RecordingDrawContext::Call& call, float x, float y) {
            for (const auto& w : call.window)
                if (std::fabs(w.x - x) < 0.01 && std::fabs(w.y - y) < 0.01) return true;
            return false;
        };
        bool found = false;
        for (const auto& call : m_rec->calls) found |= at(call, c.x0, c.y0) && at(call, c.x1, c.y1);
        EXPECT_TRUE(found);
    }
}

TEST_F(SideView, ZoomAndScrollMoveTheRectangleOrTheCamera)
{
    m_view.ZoomIn();
    EXPECT_NEAR(m_view.m_ViewRect.left, -16, 1e-5);
    EXPECT_NEAR(m_view.m_ViewRect.top, 4.48, 1e-5);
    EXPECT_NEAR(m_view.m_ViewRect.right, 16, 1e-5);
    EXPECT_NEAR(m_view.m_ViewRect.bottom, 0.32, 1e-5);

    m_view.m_ViewRect = Zeichna::fRect(-20, 5, 20, -0.2f);
    m_view.OnMouseWheel(120);
    EXPECT_NEAR(m_view.m_ViewRect.right, 19, 1e-5);
    EXPECT_NEAR(m_view.m_ViewRect.top - m_view.m_ViewRect.bottom, 5.2 * 0.95, 1e-5);

    m_view.m_ViewRect = Zeichna::fRect(-20, 5, 20, -0.2f);
    EXPECT_TRUE(m_view.OnVScroll(kScrollPageDown, 0));
    EXPECT_NEAR(m_view.m_ViewRect.top, 5 - 2.6, 1e-5);
    EXPECT_NEAR(m_view.m_ViewRect.bottom, -0.2 - 2.6, 1e-5);

    // A dropped thumb at 0 changes nothing, nor does an end-of-scroll code.
    const Zeichna::fRect before = m_view.m_ViewRect;
    EXPECT_FALSE(m_view.OnVScroll(kScrollThumbPosition, 0));
    EXPECT_FALSE(m_view.OnHScroll(kScrollThumbPosition, 0));
    EXPECT_FALSE(m_view.OnHScroll(8, 0));
    EXPECT_EQ(m_view.m_ViewRect.top, before.top);
    EXPECT_EQ(OwnSideViewCamera().eyeY, 0.0);

    // Heading 0 looks along x: the right-hand direction is -y.
    EXPECT_TRUE(m_view.OnHScroll(kScrollLineDown, 0));
    EXPECT_NEAR(OwnSideViewCamera().eyeX, 0.0, 1e-12);
    EXPECT_NEAR(OwnSideViewCamera().eyeY, -0.4, 1e-12);
    m_view.FollowCamera();
    EXPECT_NEAR(m_view.m_ViewRect.left, -19.6, 1e-5);
    EXPECT_NEAR(m_view.m_ViewRect.right, 20.4, 1e-5);
}

TEST_F(SideView, InstalledCameraIsFollowedAndMoved)
{
    struct Camera : PlanViewCameraLink {
        bool HasCamera() override { return true; }
        Tensa::Vector3d GetEyePosition() override { return {3, 4, 1.5}; }
        double GetHeading() override { return 90; }
        void MoveCameraSideways(double d) override { moved += d; }
        double moved = 0;
    } camera;
    PlanViewLinkSlot<PlanViewCameraLink>::Set(&camera);
    m_view.FollowCamera();
    // Azimuth -pi: u = -x, depth offset d = Y cos a - X sin a = -4.
    EXPECT_NEAR(m_view.m_ViewRect.left, -3 - 20, 1e-5);
    EXPECT_NEAR(m_view.m_dDepthOffset, -4, 1e-9);
    m_view.OnHScroll(kScrollPageUp, 0);
    EXPECT_NEAR(camera.moved, -4.0, 1e-5);
    EXPECT_EQ(OwnSideViewCamera().eyeX, 0.0);
    PlanViewLinkSlot<PlanViewCameraLink>::Set(nullptr);
}

TEST_F(SideView, GridDotsOnScreenAndMarkersOnPaper)
{
    m_view.m_bGrid = 1;
    Paint();
    auto points = m_rec->Find("DrawPoints");
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0]->model.size(), 200u);
    EXPECT_EQ(points[0]->model.front(), V3(-19, 1, 0));
    EXPECT_EQ(points[0]->model.back(), V3(20, 5, 0));

    CDC printer(std::make_unique<gdi::RecordingDevice>(fw::DeviceMetrics().Screen(), true));
    Paint(&printer);
    EXPECT_TRUE(m_rec->Find("DrawPoints").empty());
    bool markers = false;
    for (const auto* c : m_rec->Find("DrawMarkers")) markers |= c->model.size() == 200 && c->size == 2 && c->style == 1;
    EXPECT_TRUE(markers);
}

TEST_F(SideView, PositionsDrawnInQueueOrderOrFarToNear)
{
    // Heading 0: u = -y and the depth w = -x grows towards the camera. The
    // first vehicle is near (w = 10, u = -2), the second far (w = -10, u = 2).
    WorkedExample(0).m_DynParams.SetPos(-10, 2, 0.5);
    WorkedExample(1).m_DynParams.SetPos(10, -2, 0.5);
    const struct {
        int sorted;
        std::vector<double> xs; // window x of each drawn position, in order
    } cases[] = {{0, {180, 220}}, {1, {220, 180}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sorted);
        m_view.m_bDepthSorting = c.sorted;
        Paint();
        const std::vector<double> xs = DrawnX();
        ASSERT_EQ(xs.size(), 2u);
        EXPECT_NEAR(xs[0], c.xs[0], 0.01);
        EXPECT_NEAR(xs[1], c.xs[1], 0.01);
    }
}

TEST_F(SideView, SteppedPositionsEveryTimeIncrementAroundTheCurrentOne)
{
    CCar& car = WorkedExample(0);
    // A run of 3 s in steps of 0.125 s (exact in binary), the current one at 1 s.
    CDataSet* current = nullptr;
    for (int k = 0; k <= 24; ++k) {
        CDataSet* set = car.CreateDataSet();
        set->time = k * 0.125;
        set->pos = V3(0, -set->time, 0.5); // u = time on the heading-0 view
        car.AddDataSetAtEnd(set);
        if (k == 8) current = set;
    }
    car.SetCurrentPos(current);
    car.m_DynParams.SetPos(0, -1.0, 0.5);
    car.m_dLocalTime = 1.0;
    Refresh().m_RefreshMode = 0x2;
    Refresh().m_nWhen2Save = 0x2;
    Refresh().m_dTIncr = 0.5;
    m_view.m_bDepthSorting = 0;
    Paint();
    std::vector<double> times;
    for (const double x : DrawnX()) times.push_back((x - 200) / 10);
    // Current, then backwards 0.5 and 0 (also the start), then forwards.
    const std::vector<double> expected = {1.0, 0.5, 0.0, 1.5, 2.0, 2.5, 3.0};
    ASSERT_EQ(times.size(), expected.size());
    for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], expected[k], 1e-4) << k;
}

TEST_F(SideView, StoredCollisionDrawsContactLineConeAndImpulse)
{
    WorkedExample(0).m_dMass = 1000;
    WorkedExample(1).m_dMass = 1500;
    CRurovData c;
    c.car1 = 0;
    c.car2 = 1;
    c.contactPlaneDir[0] = 0;
    c.contactPlaneDir[1] = 1; // the contact line along y, across the view
    c.coeffFriction = 0.5;
    c.impulse[1] = 5000;
    g_RurovList.SetRurov(0, &c, 0);
    g_LastCalcRurovNo = 5; // more than stored: the one there is drawn
    Refresh().m_RefreshMode = 0x2000;
    Paint();

    const auto lines = m_rec->Find("DrawLine");
    auto has = [&](const V3& a, const V3& b) {
        for (const auto* l : lines)
            if (l->model.size() == 2 && (l->model[0] - a).Length() < 1e-4 && (l->model[1] - b).Length() < 1e-4)
                return true;
        return false;
    };
    EXPECT_TRUE(has(V3(0, -5, 0), V3(0, 5, 0)));
    // M turns by 90 degrees: (c, s) = 3 (sin atan 0.5, cos atan 0.5) = (1.3416, 2.6833).
    const double cs = 3 * std::sin(std::atan(0.5)), sn = 3 * std::cos(std::atan(0.5));
    EXPECT_TRUE(has(V3(-sn, cs, 0), V3(sn, -cs, 0)));
    EXPECT_NEAR(cs, 1.3416, 1e-4);
    // 5000 N s on the lighter 1000 kg: 5 m/s, 0.8 m per m/s.
    EXPECT_TRUE(has(V3(0, -2, 0), V3(0, 2, 0)));
    // Neither vehicle has data sets: nothing of theirs is queued besides the current states.
    EXPECT_EQ(DrawnX().size(), 2u);
}

TEST_F(SideView, MeasuringLineShowsLengthsAndAngle)
{
    KZVLib::CKZVWinApp app;
    app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
    ASSERT_EQ(app.GetResourceHandler().SetLangFile(L"eng64.dll"), 1);
    // The view's origin u = 0, z = 0 is pixel (200, 50); 10 pixels per metre.
    m_view.BeginMeasure(POINT{200, 50});
    m_view.MoveMeasure(POINT{230, 10});
    EXPECT_EQ(m_view.StatusText(POINT{230, 10}, kArea),
              L"x: 3.00  z: 4.00  dx: 3.00  dz: 4.00  L: 5.00 [m]  53.13\u00b0");
    m_view.EndMeasure();
    EXPECT_FALSE(m_view.IsMeasuring());
    EXPECT_EQ(m_view.StatusText(POINT{230, 10}, kArea), L"x: 3.00  z: 4.00 [m]");

    // Feet: every length times 3.2808, the angle as it is.
    app.m_nUnitWay = 1;
    g_m2Ft = 3.280839895013123;
    m_view.BeginMeasure(POINT{200, 50});
    const std::wstring feet = m_view.StatusText(POINT{230, 10}, kArea);
    g_m2Ft = 1;
    EXPECT_EQ(feet, L"x: 9.84  z: 13.12  dx: 9.84  dz: 13.12  L: 16.40 [ft]  53.13\u00b0");
}

TEST(SideViewTexts, NumbersGoWhereTheConversionsStand)
{
    const double v[2] = {1.5, -2.25};
    EXPECT_EQ(PutNumbersAtConversions(L"x %.2f z %.1f m", v), L"x 1.50 z -2.2 m");
    EXPECT_EQ(PutNumbersAtConversions(L"%s and %d", v), L"%s and %d");
    EXPECT_EQ(PutNumbersAtConversions(L"only %.0f", v), L"only 2");
    EXPECT_EQ(PutNumbersAtConversions(L"100%% %.1f %.1f %.1f", v), L"100% 1.5 -2.2 %.1f");
}

TEST(SideViewPlacement, StoredRectangleOrTheLowerHalfOfThePlanView)
{
    const RECT plan{100, 50, 1100, 850};
    const struct {
        const char* what;
        std::wstring stored;
        RECT expected;
    } cases[] = {
        {"nothing stored", L"0 0 0 0", {100, 400, 1100, 850}},
        {"inside the plan view", L"200 100 600 300", {200, 100, 600, 300}},
        {"bottom right inside", L"0 0 300 300", {0, 0, 300, 300}},
        {"wholly outside", L"1200 900 1300 1000", {100, 400, 1100, 850}},
        {"not four numbers", L"200 100 x", {100, 400, 1100, 850}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT r = CSideViewWnd::FirstPlacement(c.stored, plan);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    EXPECT_EQ(CSideViewWnd::FormatPlacement(RECT{-5, 10, 400, 300}), L"-5 10 400 300");
}

TEST_F(SideView, PrimaryWindowOwnsTheProjectRectangle)
{
    SideViewValues kept;
    kept.range[0] = -10;
    kept.range[1] = 30;
    kept.range[2] = 8;
    kept.range[3] = -1;
    kept.length = 2.5;
    SetSideViewValues(kept);
    {
        CSideViewWnd primary(0);
        EXPECT_EQ(g_pSideViewWnd, &primary);
        EXPECT_EQ(primary.m_ViewRect.left, -10);
        EXPECT_EQ(primary.m_ViewRect.top, 8);
        primary.ZoomOut();
        const SideViewValues now = GetSideViewValues();
        EXPECT_NEAR(now.range[1], 10 + 20 * 1.2, 1e-5);
        EXPECT_EQ(now.length, 2.5);
    }
    EXPECT_EQ(g_pSideViewWnd, nullptr);
    // The window's last rectangle stays for the project.
    EXPECT_NEAR(GetSideViewValues().range[1], 34, 1e-5);
    SetSideViewValues(SideViewValues());
}

TEST_F(SideView, SidePictureSpansItsLengthFromTheFront)
{
    test_support::TempFolder dir;
    const struct {
        const char* name;
        double rear, height; // front at 2.25 m
    } cases[] = {
        {"car 4_21 1_46.bmp", 2.25 - 4.21, 292 * 4.21 / 842},
        {"car.bmp", -2.25, 292 * 4.5 / 842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = WorkedExample(0);
        car.m_dLength = 4.5;
        car.m_dFrontOverhang = 0.9;
        const auto path = dir.Path() / c.name;
        test_support::WriteFile(path, test_support::Bmp24(842, 292));
        ASSERT_TRUE(car.m_DxfTime.LoadSideViewBitmap(fw::FromUtf8(path.string())));
        Paint();
        const auto solids = m_rec->Find("DrawSolid");
        ASSERT_EQ(solids.size(), 1u);
        const auto& m = solids[0]->model;
        ASSERT_EQ(m.size(), 4u);
        EXPECT_NEAR(m[0].x, c.rear, 1e-5);
        EXPECT_NEAR(m[0].z, c.height, 1e-5);
        EXPECT_NEAR(m[1].x, 2.25, 1e-5);
        EXPECT_NEAR(m[2].z, 0, 1e-6);
        EXPECT_NEAR(m[3].x, c.rear, 1e-5);
        // Nothing else for that position: no marker, no wheels.
        EXPECT_TRUE(DrawnX().empty());
        car.m_DxfTime.ClearSideViewBitmap();
    }
}

TEST_F(SideView, OutlineBitComesBackAfterTheBodies)
{
    WorkedExample(0);
    WorkedExample(1);
    Refresh().m_RefreshMode = 0x20000000;
    Paint();
    EXPECT_EQ(Refresh().m_RefreshMode, 0x20000000u);
    EXPECT_EQ(DrawnX().size(), 2u);
    // The unit wheel is there once painted: 18 treads and 36 side slices.
    EXPECT_EQ(g_SimpleWheelDraw.GetNumEntities(), 54u);
}

TEST_F(SideView, AxleLoadViewDrawsTheArrowsOverTheSideView)
{
    CCar& car = WorkedExample(0);
    car.m_AxleData.emptyMass = 1300;
    car.m_dMass = 1400;
    CAxleLoadWnd axle;
    EXPECT_EQ(g_pAxleLoadWnd, &axle);
    EXPECT_NE(g_pSideViewWnd, &axle);
    Zeichna::RecordingDrawContext recording;
    axle.SetDrawContext(&recording);
    axle.FollowCamera();
    axle.Render(&m_cdc, kArea, axle.m_ViewRect);
    std::vector<std::wstring> texts;
    for (const auto& c : recording.calls)
        if (!c.text.empty()) texts.push_back(c.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"1300 kg"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"1400 kg"), texts.end());
    EXPECT_EQ(std::wstring(axle.PlacementKey()), L"AXLELOAD");
    axle.Render(nullptr, kArea, axle.m_ViewRect);
}

TEST_F(SideView, ProgramResetReachesThePrimaryWindow)
{
    CSideViewWnd primary(0);
    primary.m_bGrid = 1;
    primary.m_dScaleNumber = 250;
    ProgramLinks().ResetSideView(3.5);
    EXPECT_EQ(primary.m_bGrid, 0);
    EXPECT_EQ(primary.m_dScaleNumber, 100);
    EXPECT_EQ(primary.m_dGridSpacing, 3.5);
    // A secondary window is not reset through the program's links.
    m_view.m_bGrid = 1;
    ProgramLinks().ResetSideView(1);
    EXPECT_EQ(m_view.m_bGrid, 1);
}

TEST_F(SideView, EqualPositionsOnceAndWheelsOnlyWhereTheyShow)
{
    CCar& car = WorkedExample(0);
    car.m_DynParams.SetPos(0, 0, 0.5);
    CDataSet* start = car.CreateDataSet();
    start->pos = V3(0, 0, 0.5);
    car.AddDataSetAtEnd(start);
    car.SetCurrentPos(start);
    // Stored ends and start equal the current pose: one position.
    Refresh().m_RefreshMode = 0x1;
    Paint();
    EXPECT_EQ(DrawnX().size(), 1u);
    // Four wheels of 54 faces at 10 pixels per metre.
    auto faces = [&] {
        size_t n = 0;
        for (const auto* c : m_rec->Find("DrawSortSolids")) n += c->count;
        return n;
    };
    EXPECT_EQ(faces(), 4u * 54u);
    // At 1 pixel per 10 m a wheel of 0.3 m leaves no mark and is not drawn.
    m_rec->Clear();
    m_view.DrawSideView(&m_cdc, kArea, Zeichna::fRect(-2000, 260, 2000, -0.2f));
    EXPECT_EQ(faces(), 0u);
    EXPECT_EQ(DrawnX().size(), 1u);
    // A position beside the drawn rectangle is not drawn at all.
    car.m_DynParams.SetPos(0, -500, 0.5);
    Refresh().m_RefreshMode = 0;
    Paint();
    EXPECT_TRUE(DrawnX().empty());
}

} // namespace
