/*
 * Places the road diagram page in a real property sheet, works it with simulated mouse and control
 * input, and checks the road, labels, drawing calls and command states. The sheet runs modally and
 * the test's action is called from inside the modal answer, so the page exists only during that
 * action. Model coordinates are mapped to window pixels through the page's viewport, and pending
 * events are run before results are read. The page and the test share one road object, so an edit
 * on the page shows up directly in the curves that the test reads.
 */
#include "program/windows/terrain/RoadPageDiagr.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiApp.h"
#include "program/model/terrain/RoadDiagram.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "tests/program/app/AppTestSupport.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/tools/DrawHandlerDialogs.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace road_diagram;
using Tensa::Vector2f;

namespace {

// Runs pending events, tests the condition and sleeps 10 ms, up to 300 times, which gives about 3
// s before it returns false. A condition that already holds returns without sleeping. A caller
// that ignores the result simply goes on after a timeout.
bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// The default road (100 m long, flat, straight) on the diagram page of a
// plain sheet of the test's own.
class RoadPageDiagrTest : public AppTest {
protected:
    RoadPageDiagrTest() : road(new CRoadParams)
    {
        // Factors of 1 keep displayed lengths equal to the stored ones, so the expected numbers
        // can be written as they are in the model.
        g_m2Ft = g_Ft2m = 1.0;
        // The tests count on 11 points per curve, 10 m apart: index 5 is at x = 50, and one
        // insertion makes 12.
        road->InitDefaultProfiles();
    }

    // Runs the sheet with the page, the user's actions in between.
    void Run(const std::function<void()>& act)
    {
        ui::PropertySheet sheet("Road", nullptr);
        // The page is a child window of the sheet's book control, so the toolkit destroys it along
        // with the sheet.
        page = new CRoadPageDiagr(sheet.GetBookCtrl());
        // The page gets a plain pointer; the fixture's reference keeps the road alive beyond the
        // sheet.
        page->m_pRoad = road.get();
        sheet.AddPage(page);
        // Called in place of a user once the dialog goes modal. The returned Cancel closes the
        // sheet, so everything about the page has to be checked inside act.
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            // A fixed size gives the diagram enough pixels for the tolerances used when a point is
            // placed with the mouse.
            d.SetClientSize(700, 500);
            d.Show();
            ui::RunPendingEvents();
            // The action waits for the first paint, since the mouse positions depend on the
            // viewport's mapping.
            WaitFor([&] { return page->GetDiagram()->GetRedrawCount() > 0; });
            act();
            return ui::IDCANCEL;
        });
        sheet.DoModal();
        // The sheet ends with this function and takes the page along, so the pointer must not
        // outlive it.
        page = nullptr;
    }

    wxChoice* Kinds() const { return ui::FindControlAs<wxChoice>(page, CRoadPageDiagr::IDC_KIND); }
    std::wstring LabelText(int id) const { return ui::FindControl(page, id)->GetLabel().ToStdWstring(); }

    void ChooseKind(int32_t kind)
    {
        // The list is sorted by text, so the entry is found by its item data and not by its
        // position.
        for (unsigned i = 0; i < Kinds()->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(Kinds()->GetClientData(i)) == kind) ui::drive::Select(Kinds(), int(i));
        // A kind that is not offered selects nothing and fails here. The ASSERT leaves only this
        // helper, and the calling test carries on.
        ASSERT_EQ(page->GetKind(), kind);
        Repainted();
    }

    // Waits for the next paint of the diagram.
    void Repainted()
    {
        // The count is taken before the refresh, so a paint that follows at once is not missed.
        const int before = page->GetDiagram()->GetRedrawCount();
        page->GetDiagram()->Refresh(false);
        WaitFor([&] { return page->GetDiagram()->GetRedrawCount() > before; });
    }

    // Uses the mapping of the moment. A pixel has to be worked out anew after the kind, the range
    // or the size has changed.
    wxPoint Pixel(float x, float y) const
    {
        POINT p;
        page->GetViewport().GetDrawContext().MapPoint(Vector2f(x, y), p);
        return wxPoint(p.x, p.y);
    }

    // A click on the curve selects it and shows its grips.
    void SelectAt(float x, float y)
    {
        // The tests click at x = 55, halfway between the points at 50 and 60, so the line is hit
        // and not a point.
        const wxPoint at = Pixel(x, y);
        ui::drive::MousePress(page->GetDiagram(), at);
        ui::drive::MouseRelease(page->GetDiagram(), at);
        ASSERT_TRUE(WaitFor([&] { return page->GetViewport().GetGrips().Size() > 0; }));
    }

    // A grip is taken with one click and put down with the next.
    void Drag(Vector2f from, Vector2f to)
    {
        // Both ends are mapped before the first click, so a change of the view during the drag
        // cannot shift the target.
        const wxPoint a = Pixel(from.x, from.y), b = Pixel(to.x, to.y);
        ui::drive::MouseMove(page->GetDiagram(), a);
        ui::drive::MousePress(page->GetDiagram(), a);
        ui::drive::MouseRelease(page->GetDiagram(), a);
        ui::drive::MouseMove(page->GetDiagram(), b);
        ui::drive::MousePress(page->GetDiagram(), b);
        ui::drive::MouseRelease(page->GetDiagram(), b);
        ui::RunPendingEvents();
    }

    RoadList roads;
    util::ref_ptr<CRoadParams> road;
    CRoadPageDiagr* page = nullptr;
};

} // namespace

TEST_F(RoadPageDiagrTest, KindListFollowsTheRoadAndAnUnofferedKindFallsBackToTheElevation)
{
    Run([&] {
        // The default road offers six kinds; the change of axis mode and profile below cuts them
        // to four.
        ASSERT_EQ(Kinds()->GetCount(), 6u);
        // Sorted by text; the item data is the kind.
        std::vector<std::wstring> texts;
        for (unsigned i = 0; i < 6; ++i) texts.push_back(Kinds()->GetString(i).ToStdWstring());
        EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
        EXPECT_EQ(page->GetKind(), KindElevation);
        EXPECT_EQ(Kinds()->GetStringSelection().ToStdWstring(), Str(171));

        ChooseKind(KindRadius);
        EXPECT_EQ(LabelText(CRoadPageDiagr::IDC_FIRST_Y_LABEL + 2), Str(1208));

        // Changing the road directly does not tell the page. OnSetActive makes it rebuild the
        // list, and as the radius chosen before is no longer offered, the page goes back to the
        // elevation.
        road->m_nAxisMode = 1;
        road->m_bUseSProfile = 1;
        page->OnSetActive();
        EXPECT_EQ(page->GetKind(), KindElevation);
        EXPECT_EQ(Kinds()->GetCount(), 4u);
        EXPECT_NE(Kinds()->FindString(Str(174)), wxNOT_FOUND);
        EXPECT_EQ(Kinds()->FindString(Str(175)), wxNOT_FOUND);
        EXPECT_EQ(Kinds()->FindString(Str(170)), wxNOT_FOUND);

        // The slope cross-section's spacing belongs to the general page.
        ChooseKind(KindSlopeProfile);
        EXPECT_FALSE(ui::FindControl(page, CRoadPageDiagr::IDC_RESOLUTION)->IsShown());
        EXPECT_FALSE(ui::FindControl(page, CRoadPageDiagr::IDC_LEFT_EQUALS_RIGHT)->IsShown());
        ChooseKind(KindWidth);
        EXPECT_TRUE(ui::FindControl(page, CRoadPageDiagr::IDC_RESOLUTION)->IsShown());
        EXPECT_TRUE(ui::FindControl(page, CRoadPageDiagr::IDC_LEFT_EQUALS_RIGHT)->IsEnabled());
        // The road holds a left and a right width curve but a single elevation curve, so there is
        // no other side to copy to.
        ChooseKind(KindElevation);
        EXPECT_FALSE(ui::FindControl(page, CRoadPageDiagr::IDC_LEFT_EQUALS_RIGHT)->IsEnabled());
    });
}

TEST_F(RoadPageDiagrTest, LabelsShowTheRoundedRangeAndKeepTheirPlaceOnResize)
{
    SlopeCurve* elevation = road->GetElevationCurve();
    util::PodVector<Tensa::Vector3f> pts;
    // The points alternate between -0.3 and 0.3, and the axis is rounded outwards to -1 and 1,
    // with labels at every quarter.
    for (int i = 0; i <= 10; ++i) pts.PushBack(Tensa::Vector3f(10.0f * i, i % 2 ? 0.3f : -0.3f, 0));
    elevation->SetPoints(pts, SlopeCurve::ConvertNone);
    Run([&] {
        const std::vector<std::wstring> ys = {L"-1.00", L"-0.50", L"0.00", L"0.50", L"1.00"};
        const std::vector<std::wstring> xs = {L"0.0", L"25.0", L"50.0", L"75.0", L"100.0"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(LabelText(CRoadPageDiagr::IDC_FIRST_Y_LABEL + i), ys[size_t(i)]);
            EXPECT_EQ(LabelText(CRoadPageDiagr::IDC_FIRST_X_LABEL + i), xs[size_t(i)]);
        }
        pts[3].y = 4.3f;
        // Lifting the negative points to 0 leaves a range of 0 to 4.3. The axis stays symmetrical
        // all the same and runs from -10 to 10, now with one decimal.
        for (size_t i = 0; i < pts.Size(); ++i) pts[i].y = std::max(pts[i].y, 0.0f);
        elevation->SetPoints(pts, SlopeCurve::ConvertNone);
        Repainted();
        EXPECT_EQ(LabelText(CRoadPageDiagr::IDC_FIRST_Y_LABEL), L"-10.0");
        EXPECT_EQ(LabelText(CRoadPageDiagr::IDC_FIRST_Y_LABEL + 4), L"10.0");

        // Starting from 0, the first round only asks for a diagram wider than 150 pixels. In the
        // second the page is 200 wider, and more than 150 of that must go to the diagram.
        int width = 0;
        // The sheet keeps its page filling the notebook; here the page is sized itself.
        for (const wxSize size : {wxSize(600, 400), wxSize(800, 560)}) {
            page->SetSize(size);
            ui::RunPendingEvents();
            const wxRect d = page->GetDiagram()->GetRect();
            // The diagram takes what the page gains.
            EXPECT_GT(d.width, width + 150);
            width = d.width;
            for (int i = 0; i < 5; ++i) {
                const wxRect x = ui::FindControl(page, CRoadPageDiagr::IDC_FIRST_X_LABEL + i)->GetRect();
                // A width of 401 pixels has its last one at offset 400, hence width - 1: the five
                // labels are centred at 0, 100, 200, 300 and 400. The tolerance of 1 covers the
                // integer halves.
                EXPECT_NEAR(x.GetLeft() + x.width / 2, d.GetLeft() + i * (d.width - 1) / 4, 1) << i;
                EXPECT_GT(x.GetTop(), d.GetBottom());
                const wxRect y = ui::FindControl(page, CRoadPageDiagr::IDC_FIRST_Y_LABEL + i)->GetRect();
                // Window coordinates grow downwards, so the labels are counted up from the bottom
                // edge.
                EXPECT_NEAR(y.GetTop() + y.height / 2, d.GetBottom() - i * (d.height - 1) / 4, 1) << i;
                EXPECT_LT(y.GetRight(), d.GetLeft());
            }
        }
    });
}

TEST_F(RoadPageDiagrTest, RadiusDiagramPaintsItsBandsAndNothingWhileAGripIsDragged)
{
    Run([&] {
        ChooseKind(KindRadius);
        // The page draws straight into this recorder with a client area of its own, so the result
        // does not depend on the sheet's size.
        Zeichna::RecordingDrawContext dc;
        CDC cdc(std::make_unique<gdi::RecordingDevice>());
        dc.BeginDraw(&cdc);
        const RECT client{0, 0, 400, 200};
        page->DrawDiagram(dc, client);
        dc.EndDraw();

        // Window ±10 (the radius' smallest half range 5 in 1-2-5 steps), 2 % bands of 0.4.
        struct Fill {
            uint32_t colour;
            float y0, y1;
        };
        std::vector<Fill> fills;
        // Brush and pen are set by calls of their own, so the loop carries the latest ones along
        // and attaches them to the shapes that follow.
        uint32_t brush = 0;
        std::vector<std::pair<Zeichna::PenStyle, float>> lines;
        Zeichna::PenStyle pen;
        for (const auto& c : dc.calls) {
            if (c.op == "SetBrush") brush = c.brush.color;
            if (c.op == "SetPen") pen = c.pen;
            // Corners 0 and 2 lie opposite each other, so their y values are the two edges of the
            // band.
            if (c.op == "DrawPolygon" && c.model.size() == 4)
                fills.push_back({brush, float(c.model[0].y), float(c.model[2].y)});
            // Keeps horizontal lines that begin at the left end of the road.
            if (c.op == "DrawLine" && c.model[0].y == c.model[1].y && c.model[0].x == 0)
                lines.emplace_back(pen, float(c.model[0].y));
        }
        // Listed in drawing order: the narrow middle band must come after the wide one, or it
        // would be painted over. The window is 20 high and 2 % of it is 0.4, so the outer bands
        // run from 9.6 to 10 and from -10 to -9.6.
        const std::vector<std::tuple<uint32_t, float, float>> expected = {{gdi::RGB(240, 255, 255), -2.5f, 2.5f},
                                                                          {gdi::RGB(176, 226, 255), -0.5f, 0.5f},
                                                                          {gdi::RGB(176, 226, 255), 9.6f, 10.0f},
                                                                          {gdi::RGB(176, 226, 255), -10.0f, -9.6f}};
        ASSERT_EQ(fills.size(), expected.size());
        for (size_t i = 0; i < fills.size(); ++i) {
            EXPECT_EQ(fills[i].colour, std::get<0>(expected[i])) << i;
            EXPECT_NEAR(fills[i].y0, std::get<1>(expected[i]), 1e-5) << i;
            EXPECT_NEAR(fills[i].y1, std::get<2>(expected[i]), 1e-5) << i;
        }
        // A height can hold several lines, so one of width 2 is preferred, then one of style 0.
        // The 99s match no expected pen and make a missing line fail. The exact comparison works
        // because 2.5 and 0 have exact float values.
        const auto lineAt = [&](float y) {
            for (const auto& [p, at] : lines)
                if (at == y && p.width == 2) return p;
            for (const auto& [p, at] : lines)
                if (at == y && p.style == 0) return p;
            return Zeichna::PenStyle{99, 99, 99};
        };
        EXPECT_EQ(lineAt(2.5f), (Zeichna::PenStyle{0, 2, gdi::RGB(193, 205, 205)}));
        EXPECT_EQ(lineAt(-2.5f), (Zeichna::PenStyle{0, 2, gdi::RGB(193, 205, 205)}));
        EXPECT_EQ(lineAt(0.0f), (Zeichna::PenStyle{0, 0, 0}));

        // An action in progress stands for the drag. The recorder is cleared first, so an empty
        // list speaks for the second drawing alone.
        page->GetDrawHandler().SetCurrDrawAction(39);
        dc.Clear();
        page->DrawDiagram(dc, client);
        EXPECT_TRUE(dc.calls.empty());
        // The action is ended before the sheet closes, so the page is not destroyed in the middle
        // of one.
        page->GetDrawHandler().EndAction();
    });
}

TEST_F(RoadPageDiagrTest, DraggingARadiusPointChangesTheCurvatureAtOnce)
{
    Run([&] {
        ChooseKind(KindRadius);
        EXPECT_FALSE(page->IsModified());
        SelectAt(55, 0);
        Drag(Vector2f(50, 0), Vector2f(50, 4));
        // The mouse lands on whole pixels, so the height reached is only close to 4.
        const float radius = road->GetAxisCurve(0)->GetPoint(5).y;
        EXPECT_NEAR(radius, 4.0f, 0.05f) << "the grip moved";
        // Compared with the radius actually reached and not with 4, so the pixel rounding drops
        // out; a radius of exactly 4 would give 0.25.
        EXPECT_FLOAT_EQ(road->GetAxisCurve(1)->GetPoint(5).y, 1.0f / radius) << "the curvature followed";
        EXPECT_TRUE(page->IsModified());
    });
}

TEST_F(RoadPageDiagrTest, LeftEqualsRightCopiesTheChangedSide)
{
    Run([&] {
        ChooseKind(KindWidth);
        ui::drive::Click(ui::FindControl(page, CRoadPageDiagr::IDC_LEFT_EQUALS_RIGHT));
        EXPECT_EQ(road->m_bWidthLEquR, 1);
        EXPECT_TRUE(page->IsModified());
        // Only side 0 is changed. The new point at 55 falls between index 5 at 50 and index 6 at
        // 60, so the copy on side 1 must have it at index 6.
        road->GetWidthCurve(0)->InsertPoint(Vector2f(55, 3), false);
        ASSERT_EQ(road->GetWidthCurve(1)->GetNumPoints(), 12);
        EXPECT_EQ(road->GetWidthCurve(1)->GetPoint(6), Tensa::Vector3f(55, 3, 0));
    });
}

TEST_F(RoadPageDiagrTest, LocalMenuInsertsAtTheRightClickAndEnablesByCurveAndKind)
{
    Run([&] {
        std::vector<std::pair<int, bool>> offered;
        int answer = wxID_NONE;
        // Stands in for the popup menu. It holds answer by reference, so a later assignment
        // decides what the next menu returns.
        page->SetMenuChooser([&](wxMenu& menu, POINT) {
            offered.clear();
            for (int id : {7035, 7041, 7038, 7043}) {
                const int w = ui::ToWindowId(id);
                // The item is looked up first, because the toolkit must not be asked for the state
                // of an item the menu does not have.
                offered.emplace_back(id, menu.FindItem(w) && menu.IsEnabled(w));
            }
            return answer;
        });
        SelectAt(55, 0);
        answer = ui::ToWindowId(7035);
        const wxPoint at = Pixel(35, 0);
        // The menu comes up within these mouse events, so answer has to be set before the press.
        ui::drive::MousePress(page->GetDiagram(), at, ui::drive::RightButton);
        ui::drive::MouseRelease(page->GetDiagram(), at, ui::drive::RightButton);
        ui::RunPendingEvents();
        const std::vector<std::pair<int, bool>> expected = {{7035, true}, {7041, false}, {7038, true}, {7043, true}};
        EXPECT_EQ(offered, expected);
        SlopeCurve* elevation = road->GetElevationCurve();
        ASSERT_EQ(elevation->GetNumPoints(), 12);
        // The points at 0, 10, 20 and 30 come first, so the new one has index 4. It must match the
        // stored mouse position closely, while 35 is only met to within the pixel size.
        EXPECT_NEAR(elevation->GetPoint(4).x, page->GetLastMousePoint().x, 1e-6);
        EXPECT_NEAR(elevation->GetPoint(4).x, 35.0f, 0.5f);
        EXPECT_EQ(elevation->GetPoint(4).y, page->GetLastMousePoint().y);

        // The spline on, control points may be inserted; the radius never gets a spline.
        answer = wxID_NONE;
        // Command 7041 was offered but disabled on the plain curve, and the spline mode is what
        // enables it.
        elevation->SetSplineMode(3);
        EXPECT_TRUE(page->IsCommandEnabled(7041));
        ChooseKind(KindRadius);
        // Another kind shows another curve, so a curve has to be selected again before the
        // commands are asked for.
        SelectAt(55, 0);
        EXPECT_FALSE(page->IsCommandEnabled(7043));
        EXPECT_TRUE(page->IsCommandEnabled(7038));
    });
}

TEST_F(RoadPageDiagrTest, MoveBoxesSetTheLineModifyMode)
{
    Run([&] {
        Zeichna::DrawHandler& handler = page->GetDrawHandler();
        // The mode is a sum: 1 belongs to the x box, 2 to the y box, and 8 stays whatever the
        // boxes say. Both boxes start checked.
        EXPECT_EQ(handler.GetLineModifyMode(), 8 + 1 + 2);
        ui::drive::Click(ui::FindControl(page, CRoadPageDiagr::IDC_MOVE_Y));
        EXPECT_EQ(handler.GetLineModifyMode(), 8 + 1);
        // Checks y again first, so that y remains movable when x is switched off.
        ui::drive::Click(ui::FindControl(page, CRoadPageDiagr::IDC_MOVE_Y));
        ui::drive::Click(ui::FindControl(page, CRoadPageDiagr::IDC_MOVE_X));
        EXPECT_EQ(handler.GetLineModifyMode(), 8 + 2);
        // Only y moves now.
        SelectAt(55, 0);
        // The drag goes 3 sideways and 0.5 up. x must stay exactly 50 because it is not moved at
        // all, while y is rounded to a pixel.
        Drag(Vector2f(50, 0), Vector2f(53, 0.5f));
        EXPECT_EQ(road->GetElevationCurve()->GetPoint(5).x, 50.0f);
        EXPECT_NEAR(road->GetElevationCurve()->GetPoint(5).y, 0.5f, 0.05f);
    });
}

namespace {

// Notes the change-selection mask the properties dialog is opened with.
struct MaskRecorder : Zeichna::DrawHandlerDialogs {
    std::vector<int32_t> masks;
    // This and the other dialogs do nothing, and those with a result answer as if cancelled.
    bool OptionsDlg(void*, Zeichna::DxfOptionsValues&) override { return false; }
    // The mask has to be read while the dialog is being opened, because the earlier value is back
    // once the double click has been handled.
    void PropertiesDlg(Zeichna::DrawHandler&, void*) override { masks.push_back(::GetChangeSelMode()); }
    void ObjectAttributesDlg(Zeichna::Entity&, void*, Zeichna::CDxfDraw&) override {}
    void LineStyleDlg(Zeichna::DrawHandler&, Zeichna::CDxfDraw*, int, int, void*) override {}
    bool MoveDlg(Zeichna::DrawHandler&, void*, const Zeichna::MoveDlgRequest&, Tensa::Vector3f&) override
    {
        return false;
    }
    bool RotDlg(Zeichna::DrawHandler&, void*, bool, Tensa::Vector3d&) override { return false; }
    bool ZoomDlg(Zeichna::DrawHandler&, void*) override { return false; }
    void BInsertDlg(Zeichna::DrawHandler&, void*, Zeichna::BlockFileChooser) override {}
    bool BMakeDlg(Zeichna::DrawHandler&, int, void*, Zeichna::BlockMakeValues&) override { return false; }
    void RoadSheet(RoadSheetKind, Zeichna::CDxfDraw&, uint16_t, const std::wstring&, Zeichna::RoadProps*,
                   void*) override
    {}
    bool TextStyleDlg(Zeichna::DrawHandler&, void*, gdi::LOGFONTW&, uint32_t&) override { return false; }
    bool SaveFileDlg(void*, const Zeichna::SaveFileRequest&, std::wstring&) override { return false; }
};

} // namespace

TEST_F(RoadPageDiagrTest, DoubleClickOpensThePropertiesWithTheKindsMask)
{
    MaskRecorder dialogs;
    // Declared after the recorder, so it is destroyed first and the installed dialogs never refer
    // to a dead object.
    const Zeichna::ScopedDrawDialogs installed(dialogs);
    ::SetChangeSelMode(7);
    Run([&] {
        SelectAt(55, 0);
        // x = 45 lies between the points at 40 and 50, so the line is hit and no grip is taken.
        ui::drive::DoubleClick(page->GetDiagram(), Pixel(45, 0));
        ui::RunPendingEvents();
        EXPECT_EQ(dialogs.masks, std::vector<int32_t>{398});
        // The 7 set before the sheet opened must be in force again, so the page changes the global
        // mask only for the dialog.
        EXPECT_EQ(::GetChangeSelMode(), 7);
    });
    ::SetChangeSelMode(0);
}

TEST_F(RoadPageDiagrTest, ALostCaptureCountsAsARelease)
{
    Run([&] {
        ui::DrawingSurface* surface = page->GetDiagram();
        // The curve is flat at 0, so a press at 0.5 misses it and starts a selection rectangle
        // instead.
        ui::drive::MousePress(surface, Pixel(20, 0.5f));
        // Without these two checks the later ones would also pass if the press had never taken the
        // mouse.
        ASSERT_TRUE(surface->Surface().HasCapture());
        ASSERT_TRUE(page->GetViewport().IsRubberBandActive());
        // Another window takes the mouse: the toolkit drops the capture, then tells.
        surface->ReleaseMouse();
        // The toolkit's message is built by hand and handled at once, so the checks can follow
        // without waiting for events.
        wxMouseCaptureLostEvent lost(surface->GetId());
        lost.SetEventObject(surface);
        surface->GetEventHandler()->ProcessEvent(lost);
        EXPECT_FALSE(surface->Surface().HasCapture());
        EXPECT_FALSE(page->GetViewport().IsRubberBandActive());
        // The release that never comes changes nothing.
        ui::drive::MouseRelease(surface, Pixel(20, 0.5f));
        EXPECT_FALSE(surface->Surface().HasCapture());
    });
}
