/*
 * Drives the road property sheet as a user would and checks what is left behind in the terrain
 * drawing, the road list, the profile and the recorded messages. A test starts a command through
 * Run, whose modal handler receives the sheet, hands it to the test's own steps and turns the
 * outcome into a dialog code. Nested file dialogs come through the same handler and are answered
 * from the chosen path. The drawing, the road list, the unit factors and the app profile are
 * global, so the fixture sets them up before a test and puts back what later tests depend on.
 */
#include "program/windows/terrain/RoadSheet.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/windows/terrain/RoadPageGeneral.h"
#include "program/windows/terrain/RoadPageMarking.h"
#include "program/windows/terrain/RoadPageOptions.h"
#include "program/windows/terrain/TerrainWindows.h"
#include "tests/support/Files.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfTrace.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

using General = CRoadPageGeneral;
using Marking = CRoadPageMarking;

class RoadSheetTest : public ::testing::Test {
protected:
    // Sets the profile first, then the language file, then the terrain windows. The load result is
    // only stored here because a googletest ASSERT cannot be used in a constructor; SetUp checks
    // it before the test body runs.
    RoadSheetTest() : frame(new wxFrame(nullptr, wxID_ANY, "frame"))
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        loaded = app.GetResourceHandler().SetLangFile(L"eng64.dll") == 1;
        g_m2Ft = g_Ft2m = 1.0;
        InstallTerrainWindows(frame);
    }
    // Undoes the constructor's work and clears the drawing and units, which are global and would
    // otherwise carry over into the next test. Pending events run after Destroy because wxWidgets
    // deletes a top-level window late, and the profile is detached only after that.
    ~RoadSheetTest() override
    {
        RemoveTerrainWindows();
        g_SlopePolygons.RemoveAll();
        g_m2Ft = g_Ft2m = 1.0;
        app.m_nUnitWay = 0;
        frame->Destroy();
        ui::RunPendingEvents();
        fw::SetAppProfile(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(loaded) << "eng64.lng did not load"; }

    // Answers the sheet as the user with `user`, and its file dialogs with
    // the chosen path; the command runs inside.
    void Run(const std::function<void()>& command, const std::function<void(CRoadSheet&)>& user)
    {
        // The handler has to call Choose on the very object it is passed to. The pointer is filled
        // in once that object exists and before the command runs, so no dialog meets it while
        // null.
        ui::ScopedModalAnswer* self = nullptr;
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            // A file dialog opened from a button of the sheet arrives here while the sheet's own
            // call is still in progress. An empty path stands for the user cancelling.
            if (dynamic_cast<KZVLib::CKZVFileDialog*>(&d)) {
                if (chosen.empty()) return wxID_CANCEL;
                self->Choose(chosen);
                return wxID_OK;
            }
            auto* sheet = dynamic_cast<CRoadSheet*>(&d);
            EXPECT_NE(sheet, nullptr);
            if (!sheet) return wxID_CANCEL;
            // The handler takes the place of the modal loop, so it shows the sheet itself and lets
            // events run before the user's steps begin.
            d.Show();
            wxYield();
            user(*sheet);
            // A button that ends the sheet hides it and leaves its code. A sheet still visible
            // after the user's steps, for example after Apply alone or after a failed ASSERT in
            // them, counts as cancelled.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        self = &answer;
        command();
    }
    void NewRoad(const std::function<void(CRoadSheet&)>& user)
    {
        Run([this] { app.OnNewRoad(); }, user);
    }

    // The id must name a text control on the given page, because Text and Enter use the result
    // without a check.
    static wxTextCtrl* Edit(wxWindow* page, int id) { return ui::FindControlAs<wxTextCtrl>(page, id); }
    static std::string Text(wxWindow* page, int id) { return Edit(page, id)->GetValue().ToStdString(); }
    // Leaves the field after typing, so that a following check sees the value as the page has
    // taken it: a resolution typed as 20 then reads "10.0".
    static void Enter(wxWindow* page, int id, const char* text)
    {
        ui::drive::TypeOver(Edit(page, id), text);
        ui::drive::Leave(Edit(page, id));
    }
    // Searches from the sheet downwards, so it reaches the sheet's own buttons as well as buttons
    // on a page, such as Export.
    static void Press(CRoadSheet& sheet, int id) { ui::drive::Click(ui::FindControl(&sheet, id)); }

    // The road's traces in the terrain drawing (start and end).
    static std::vector<Zeichna::CDxfTrace*> Traces(uint16_t id)
    {
        // Compares the exact runtime class, which makes the static casts valid, and then the group
        // number, which for a road equals its id. The pointers own nothing and hold only as long
        // as the drawing keeps the entities.
        std::vector<Zeichna::CDxfTrace*> out;
        for (const auto& e : g_SlopePolygons.GetEntities())
            if (e->GetRuntimeClass() == Zeichna::CDxfTrace::GetThisClass() &&
                static_cast<Zeichna::CDxfTrace*>(e.get())->GetGroupNr() == id)
                out.push_back(static_cast<Zeichna::CDxfTrace*>(e.get()));
        return out;
    }
    // Compares addresses and never reads through the argument. Callers hold a counted reference,
    // since the address of a deleted trace could be reused by a new one and give a false match.
    static bool InDrawing(const Zeichna::Entity* entity)
    {
        for (const auto& e : g_SlopePolygons.GetEntities())
            if (e.get() == entity) return true;
        return false;
    }

    // Members are destroyed in reverse order, so the profile and the message recorder outlive the
    // app. The app in turn exists before the constructor creates the frame.
    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    CColvexApp app;
    wxFrame* frame;
    // The path the next file dialog returns. It is read when that dialog opens, so a test may
    // change it while the sheet is up.
    std::wstring chosen;
    test_support::TempFolder folder;
    bool loaded = false;
};

TEST_F(RoadSheetTest, TheNewRoadCommandWithAWiderRoadAndOkPutsOneRoadInTheDrawing)
{
    NewRoad([&](CRoadSheet& sheet) {
        EXPECT_EQ(sheet.GetTitle().ToStdWstring(), LoadAppString(155));
        EXPECT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(Text(sheet.m_pPageGeneral, General::IDC_WIDTH), "4.0");
        Enter(sheet.m_pPageGeneral, General::IDC_WIDTH, "6");
        // The result is a bit mask with one bit per page: page 0 gives 1, page 3 gives 8.
        EXPECT_EQ(sheet.GetModifiedPages(), 1u);
        Press(sheet, ui::IDOK);
    });
    ASSERT_EQ(g_pRoadList->GetCount(), 1u);
    const CRoadParams* road = g_pRoadList->GetHead();
    EXPECT_EQ(road->m_nRoadId, 32000);
    EXPECT_EQ(road->m_fWidth, 6.0f);
    EXPECT_EQ(Traces(32000).size(), 2u);
    // The carriageway reaches 3 m to each side of the axis.
    double widest = 0;
    // The loop ends when GetPolygon returns null past the last index. The new road runs along the
    // x axis, so the largest |y| of its outlines is half the width: 6 / 2 = 3.
    for (int i = 0; const SlopePolygon* p = g_SlopePolygons.GetPolygon(i, false); ++i)
        if (p->GetGroupNr() == 32000)
            for (const Tensa::Vector2d& v : p->GetOutline()) widest = std::max(widest, std::fabs(v.y));
    EXPECT_NEAR(widest, 3.0, 1e-4);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(RoadSheetTest, ANewRoadIsBuiltOnceWhetherByOkOrByApplyAndNeverOnCancel)
{
    // Cancel must leave the drawing without a single entity, not merely without traces.
    NewRoad([&](CRoadSheet& sheet) { Press(sheet, ui::IDCANCEL); });
    EXPECT_EQ(g_SlopePolygons.GetNumEntities(), 0u);

    NewRoad([&](CRoadSheet& sheet) { Press(sheet, ui::IDOK); });
    // The cancelled sheet used up no number: the first road built is 32000 and the one after it
    // 32003.
    EXPECT_EQ(Traces(32000).size(), 2u);

    // Holds a reference to the trace so that its address stays unique until the check after the
    // sheet has closed.
    util::ref_ptr<Zeichna::Entity> applied;
    NewRoad([&](CRoadSheet& sheet) {
        Enter(sheet.m_pPageGeneral, General::IDC_WIDTH, "5");
        // Typing a width marks the page but builds nothing; the road appears in the drawing only
        // with Apply.
        EXPECT_TRUE(Traces(32003).empty());
        Press(sheet, ui::PropertySheet::kApplyId);
        // With no page marked any more, the OK below has nothing to apply and must not build the
        // road a second time.
        EXPECT_EQ(sheet.GetModifiedPages(), 0u);
        const std::vector<Zeichna::CDxfTrace*> traces = Traces(32003);
        // A failed ASSERT in here leaves only the lambda; Run then hides the sheet and reports it
        // as cancelled.
        ASSERT_EQ(traces.size(), 2u);
        applied = traces[0];
        // Built where the build puts a new road: starting at the origin.
        Tensa::Vector3f centre;
        double direction = 1;
        ASSERT_TRUE(CRoadParams::FindStartTrace(g_SlopePolygons, 32003, centre, direction));
        EXPECT_NEAR(centre.x, 0.0, 1e-4);
        EXPECT_NEAR(centre.y, 0.0, 1e-4);
        Press(sheet, ui::IDOK);
    });
    // OK found nothing more to apply: the trace of the Apply is still there.
    EXPECT_TRUE(InDrawing(applied.get()));
    EXPECT_EQ(Traces(32003).size(), 2u);
    // One road from the OK of the second sheet and one from the Apply of the third; the cancelled
    // sheet added none.
    EXPECT_EQ(g_pRoadList->GetCount(), 2u);
}

TEST_F(RoadSheetTest, AnEditedRoadIsRebuiltWhereItStoodAndOnlyWhenChanged)
{
    {
        util::ref_ptr<CRoadParams> road(new CRoadParams);
        road->InitDefaultProfiles();
        road->PlaceInDrawing(&g_SlopePolygons, 0.0, Tensa::Vector3f(0, 0, 0));
        // Placing the same road again moves it and adds no second one: the list still counts one
        // road, and the sheet later finds it at (50, 20), turned by 30 degrees.
        road->PlaceInDrawing(&g_SlopePolygons, std::numbers::pi / 6, Tensa::Vector3f(50, 20, 0));
    }
    ASSERT_EQ(g_pRoadList->GetCount(), 1u);
    // The reference keeps the old trace alive after the rebuild has taken it out of the drawing,
    // so its address can be compared without mistaking a new trace for it.
    util::ref_ptr<Zeichna::Entity> before(Traces(32000).at(0));
    Run([&] { app.EditRoad(g_pRoadList->GetHead()); },
        [&](CRoadSheet& sheet) {
            // The sheet must know the place and direction before the edit, because the rebuild on
            // OK has to put the road back there.
            EXPECT_NEAR(sheet.GetStoredCentre().x, 50.0, 1e-4);
            EXPECT_NEAR(sheet.GetStoredDirection(), std::numbers::pi / 6, 1e-4);
            Enter(sheet.m_pPageGeneral, General::IDC_WIDTH, "7");
            Press(sheet, ui::IDOK);
        });
    // A rebuild makes new entities, so the old trace leaving the drawing shows that one took
    // place. The start trace found next must lie at the old position.
    EXPECT_FALSE(InDrawing(before.get()));
    Tensa::Vector3f centre;
    double direction = 0;
    ASSERT_TRUE(CRoadParams::FindStartTrace(g_SlopePolygons, 32000, centre, direction));
    EXPECT_NEAR(centre.x, 50.0, 1e-4);
    EXPECT_NEAR(centre.y, 20.0, 1e-4);
    EXPECT_NEAR(centre.z, 0.0, 1e-4);
    EXPECT_NEAR(direction, std::numbers::pi / 6, 1e-4);
    ASSERT_EQ(g_pRoadList->GetCount(), 1u);
    // The road is fetched from the list again, so the check covers what the list holds after the
    // edit.
    EXPECT_EQ(g_pRoadList->GetHead()->m_fWidth, 7.0f);

    // OK without a change rebuilds nothing.
    before = Traces(32000).at(0);
    Run([&] { app.EditRoad(g_pRoadList->GetHead()); }, [&](CRoadSheet& sheet) { Press(sheet, ui::IDOK); });
    EXPECT_TRUE(InDrawing(before.get()));
    EXPECT_EQ(g_pRoadList->GetCount(), 1u);
}

TEST_F(RoadSheetTest, TheSheetComesBackAtTheSizeItWasLeftAt)
{
    wxSize grown;
    NewRoad([&](CRoadSheet& sheet) {
        const wxSize book = sheet.GetBookCtrl()->GetSize();
        // Grows the sheet by an uneven amount, 60 by 90, so that swapped width and height would
        // show.
        grown = sheet.GetClientSize() + wxSize(60, 90);
        ASSERT_TRUE(ui::drive::ResizeClient(&sheet, grown));
        // The pages take the growth; the buttons keep to the lower right.
        EXPECT_EQ(sheet.GetBookCtrl()->GetSize(), book + wxSize(60, 90));
        const wxRect ok = ui::FindControl(&sheet, ui::IDOK)->GetRect();
        // The OK and Apply buttons must lie within 40 pixels of the lower and right edge of the
        // grown sheet.
        EXPECT_GT(ok.GetBottom(), grown.y - 40);
        EXPECT_GT(ui::FindControl(&sheet, ui::PropertySheet::kApplyId)->GetRect().GetRight(), grown.x - 40);
        Press(sheet, ui::IDCANCEL);
    });
    // The size is stored although the sheet was cancelled: Cancel drops the road, not the window
    // size.
    EXPECT_GT(profile.GetInt(L"CRoadSheet", L"w", 0), 0);
    NewRoad([&](CRoadSheet& sheet) {
        // The second sheet takes its size from the profile, which both sheets share through the
        // fixture.
        EXPECT_EQ(sheet.GetClientSize(), grown);
        Press(sheet, ui::IDCANCEL);
    });
}

TEST_F(RoadSheetTest, TheGeneralPageKeepsTheSlopeFormsTogetherAndTheFieldsInRange)
{
    NewRoad([&](CRoadSheet& sheet) {
        General* page = sheet.m_pPageGeneral;
        EXPECT_FALSE(Edit(page, General::IDC_DS_LEFT)->IsEnabled());
        ui::drive::Click(ui::FindControl(page, General::IDC_BS_LEFT));
        EXPECT_TRUE(Edit(page, General::IDC_DS_LEFT)->IsEnabled());
        EXPECT_FALSE(Edit(page, General::IDC_SWIDTH_LEFT)->IsEnabled());
        // The page writes into the sheet's road at once, without Apply, so the state can be read
        // from GetRoad while the sheet is open.
        EXPECT_EQ(sheet.GetRoad()->m_bBSLeft, 1);

        // Angle, percentage and height over width are forms of one slope. 45 degrees has a tangent
        // of 1, which gives 100 % and a height of 100 on a width of 100.
        Enter(page, General::IDC_DS_LEFT, "45");
        EXPECT_EQ(Text(page, General::IDC_PERCENT_LEFT), "100.00");
        EXPECT_EQ(Text(page, General::IDC_RATIO_WIDTH_LEFT), "100.00");
        EXPECT_EQ(Text(page, General::IDC_HEIGHT_LEFT), "100.00");
        // Height 1 on width 2 is 50 %, and the arctangent of 0.5 is 26.57 degrees. Both entries
        // are needed, as the width still stood at 100 after the first.
        Enter(page, General::IDC_HEIGHT_LEFT, "1");
        Enter(page, General::IDC_RATIO_WIDTH_LEFT, "2");
        EXPECT_EQ(Text(page, General::IDC_PERCENT_LEFT), "50.00");
        EXPECT_EQ(Text(page, General::IDC_DS_LEFT), "26.57");
        // The slope-angle profile follows at once: 50 % all along.
        EXPECT_NEAR(sheet.GetRoad()->GetSlopeAngleCurve(0)->GetPoint(0).y, 50.0, 1e-3);

        // The sign of the slope outlives an entry of height and width: after -10 %, height 2 on
        // width 4 gives -50 %, not 50 %.
        Enter(page, General::IDC_PERCENT_LEFT, "-10");
        Enter(page, General::IDC_HEIGHT_LEFT, "2");
        Enter(page, General::IDC_RATIO_WIDTH_LEFT, "4");
        EXPECT_EQ(Text(page, General::IDC_PERCENT_LEFT), "-50.00");
        EXPECT_TRUE(messages.service.shown.empty());

        // A ratio width of 0 is refused with the range; a resolution of 20 is held to 10.
        Enter(page, General::IDC_RATIO_WIDTH_LEFT, "0");
        // The message must name the lower limit, 0.01. The resolution further down is corrected
        // silently, so the count stays at 1.
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_NE(messages.service.shown[0].text.find(L"0.01"), std::wstring::npos);
        // Puts a valid width back, so that the refused 0 is not left in the field when the next
        // one is entered.
        Enter(page, General::IDC_RATIO_WIDTH_LEFT, "4");
        Enter(page, General::IDC_RESOLUTION, "20");
        EXPECT_EQ(Text(page, General::IDC_RESOLUTION), "10.0");
        EXPECT_EQ(messages.service.shown.size(), 1u);

        // A longer road lengthens every profile along it at once.
        Enter(page, General::IDC_TOTAL_LENGTH, "150");
        const CRoadParams& road = *sheet.GetRoad();
        // The last point of each curve lies at the end of the road, so its x must equal the new
        // length of 150. Apply has not been pressed; the sheet's own road already carries the
        // change.
        for (const SlopeCurve* c : {road.GetAxisCurve(0), road.GetElevationCurve(), road.GetWidthCurve(1),
                                    road.GetRotationCurve(0), road.GetSlopeAngleCurve(1)})
            EXPECT_EQ(c->GetPoint(static_cast<size_t>(c->GetNumPoints() - 1)).x, 150.0f);
        Press(sheet, ui::IDCANCEL);
    });
}

TEST_F(RoadSheetTest, ExportAndImportThroughTheGeneralPage)
{
    const std::wstring exported = folder.Wide("colvex-road.txt");
    chosen = exported;
    NewRoad([&](CRoadSheet& sheet) {
        Enter(sheet.m_pPageGeneral, General::IDC_WIDTH, "5");
        // Export writes the width of 5 just typed, although it was never applied, and leaves the
        // sheet open.
        Press(sheet, General::IDC_EXPORT);
        EXPECT_TRUE(sheet.IsShown());
        Press(sheet, ui::IDCANCEL);
    });
    // A find from the back limited to position 0 tests for a prefix: the remembered directory must
    // begin with the test folder. It is kept although the sheet was cancelled.
    EXPECT_EQ(profile.GetString(L"DIRECTORIES", L"3DROADOBJPATH", L"").rfind(folder.Wide(), 0), 0u);
    {
        // What was written reads back equal through the road's own reader.
        util::ref_ptr<CRoadParams> back(new CRoadParams);
        // The defaults are set first, so the width of 5 checked below can only come from the file.
        back->InitDefaultProfiles();
        test_support::CFile f(std::fopen(fw::ToUtf8(exported).c_str(), "r"));
        ASSERT_NE(f.get(), nullptr);
        EXPECT_TRUE(back->ReadDefinitionFile(f.get()));
        EXPECT_EQ(back->m_fWidth, 5.0f);
    }

    // A damaged file: a message naming it, and the page as it was.
    folder.Write("colvex-cut.txt", folder.Read("colvex-road.txt").substr(0, 200));
    // The file holds only the first 200 characters of the good export, so the reader runs out of
    // data part way.
    chosen = folder.Wide("colvex-cut.txt");
    NewRoad([&](CRoadSheet& sheet) {
        Press(sheet, General::IDC_IMPORT);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_NE(messages.service.shown[0].text.find(chosen), std::wstring::npos);
        EXPECT_EQ(Text(sheet.m_pPageGeneral, General::IDC_WIDTH), "4.0");
        // Import is pressed again in the same sheet, now with the complete file, which shows that
        // the failed attempt did not spoil the sheet for a later one.
        chosen = exported;
        Press(sheet, General::IDC_IMPORT);
        EXPECT_EQ(Text(sheet.m_pPageGeneral, General::IDC_WIDTH), "5.0");
        EXPECT_EQ(sheet.GetRoad()->m_fWidth, 5.0f);
        Press(sheet, ui::IDCANCEL);
    });

    // A drawing of one closed polyline ends the sheet: no road, one polygon.
    folder.Write("colvex-area.dxf", "0\nSECTION\n2\nENTITIES\n"
                                    "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n300\n20\n0\n10\n310\n20\n0\n10\n310\n"
                                    "20\n10\n10\n300\n20\n10\n0\nENDSEC\n0\nEOF\n");
    // The outline has four corners, (300, 0), (310, 0), (310, 10) and (300, 10), and its closed
    // flag is set.
    chosen = folder.Wide("colvex-area.dxf");
    bool closed = false;
    NewRoad([&](CRoadSheet& sheet) {
        Press(sheet, General::IDC_IMPORT);
        // Read inside the steps, because Run hides the sheet afterwards in any case and the
        // difference would be lost.
        closed = !sheet.IsShown();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(g_pRoadList->GetCount(), 0u);
    ASSERT_EQ(g_SlopePolygons.GetPolygonCount(false), 1);
    // The imported polygon gets a group number from the same range as the roads, 32000 upwards.
    EXPECT_GE(g_SlopePolygons.GetPolygon(0, false)->GetGroupNr(), 32000);
}

TEST_F(RoadSheetTest, TheLanesFillTheRoadAndAppliedDefaultsReachNewRoads)
{
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    road->InitDefaultProfiles();
    road->SetWidth(7.0f);
    road->m_fMarginLeft = road->m_fMarginRight = 0.5f;
    road->m_nLaneCount = 3;
    road->m_fLaneWidth[0] = road->m_fLaneWidth[1] = 2.0f;
    // Opens the sheet directly on this road instead of through an app command. Width 7 less two
    // margins of 0.5 leaves 6 for the lanes; two lanes of 2 leave 2 for the third.
    Run([&] { RunRoadSheet(*road, g_SlopePolygons, frame); },
        [&](CRoadSheet& sheet) {
            ASSERT_TRUE(sheet.SetActivePage(2));
            Marking* page = sheet.m_pPageMarking;
            EXPECT_EQ(Text(page, Marking::IDC_FIRST_LANE + 2), "2.00");
            // The last lane is whatever the others leave over, so it can be read but not typed
            // into.
            EXPECT_FALSE(Edit(page, Marking::IDC_FIRST_LANE + 2)->IsEditable());
            EXPECT_TRUE(Edit(page, Marking::IDC_FIRST_LANE + 1)->IsEditable());
            EXPECT_FALSE(ui::FindControl(page, Marking::IDC_FIRST_LANE + 3)->IsShown());
            // One lane may take at most the whole room between the margins: 7 - 0.5 - 0.5 = 6. The
            // refusal of 7 below names this limit.
            EXPECT_EQ(page->m_lanes[0].GetMaximum(), 6.0f);
            EXPECT_EQ(ui::FindControlAs<wxChoice>(page, Marking::IDC_LEFT_EDGE_MARKING)->GetCount(), 6u);

            Enter(page, Marking::IDC_FIRST_LANE, "7");
            ASSERT_EQ(messages.service.shown.size(), 1u);
            EXPECT_NE(messages.service.shown[0].text.find(L"6.00"), std::wstring::npos);
            Enter(page, Marking::IDC_FIRST_LANE, "2");

            // A left margin of 3 leaves 7 - 3 - 0.5 = 3.5. The first lane keeps its 2, the second
            // is cut from 2 to 1.5, and nothing is left for the third.
            Enter(page, Marking::IDC_MARGIN_LEFT, "3");
            EXPECT_EQ(Text(page, Marking::IDC_FIRST_LANE + 1), "1.50");
            EXPECT_EQ(Text(page, Marking::IDC_FIRST_LANE + 2), "0.00");

            // Index 0 stands for one lane. It becomes the last lane and takes the whole 3.5, and
            // the divider goes because there is nothing to divide.
            ui::drive::Select(ui::FindControl(page, Marking::IDC_LANE_COUNT), 0);
            EXPECT_FALSE(ui::FindControl(page, Marking::IDC_FIRST_LANE + 1)->IsShown());
            EXPECT_FALSE(ui::FindControl(page, Marking::IDC_FIRST_LANE + 2)->IsShown());
            EXPECT_FALSE(ui::FindControl(page, Marking::IDC_FIRST_DIVIDER)->IsShown());
            EXPECT_EQ(Text(page, Marking::IDC_FIRST_LANE), "3.50");

            // A road narrower than its margins leaves no room for lanes.
            ASSERT_TRUE(sheet.SetActivePage(0));
            // With margins of 3 and 0.5 the room would be 3.2 - 3.5 = -0.3, which must show as 0
            // and not as a negative lane.
            Enter(sheet.m_pPageGeneral, General::IDC_WIDTH, "3.2");
            ASSERT_TRUE(sheet.SetActivePage(2));
            EXPECT_EQ(Text(page, Marking::IDC_FIRST_LANE), "0.00");

            // Apply stores the margins as defaults in the profile; the Cancel after it does not
            // take them back.
            Press(sheet, ui::PropertySheet::kApplyId);
            Press(sheet, ui::IDCANCEL);
        });
    EXPECT_EQ(profile.GetString(L"MARKING", L"MARGINLEFT", L""), L"3.000000");
    EXPECT_EQ(profile.GetString(L"MARKING", L"MARGINRIGHT", L""), L"0.500000");
    // The constructor alone reads the stored margins; InitDefaultProfiles is not called here.
    util::ref_ptr<CRoadParams> next(new CRoadParams);
    EXPECT_EQ(next->m_fMarginLeft, 3.0f);
    EXPECT_EQ(next->m_fMarginRight, 0.5f);
}

TEST_F(RoadSheetTest, TheOptionsPageWritesTheDashInMetresWhateverTheUnit)
{
    app.m_nUnitWay = 1;
    // Feet per metre and its inverse are set together, as the fields convert in both directions.
    // The destructor sets both back to 1.
    g_m2Ft = 3.280839895013123;
    g_Ft2m = 1.0 / g_m2Ft;
    NewRoad([&](CRoadSheet& sheet) {
        ASSERT_TRUE(sheet.SetActivePage(3));
        CRoadPageOptions* page = sheet.m_pPageOptions;
        // The defaults are 9 m and 6 m: 9 x 3.28084 = 29.53 ft and 6 x 3.28084 = 19.69 ft.
        EXPECT_EQ(Text(page, CRoadPageOptions::IDC_DASH_GAP), "29.53");
        EXPECT_EQ(Text(page, CRoadPageOptions::IDC_DASH_LENGTH), "19.69");
        // Types without leaving the field, so Apply has to pick up an entry that is still being
        // edited. 16.4042 ft is 5 m.
        ui::drive::TypeOver(Edit(page, CRoadPageOptions::IDC_DASH_LENGTH), "16.4042");
        EXPECT_EQ(sheet.GetModifiedPages(), 1u << 3);
        Press(sheet, ui::PropertySheet::kApplyId);
        Press(sheet, ui::IDCANCEL);
    });
    // The untouched gap is stored as exactly 9 m. Converting the rounded 29.53 ft back would give
    // 9.000744.
    EXPECT_EQ(profile.GetString(L"MARKING", L"DISTBETWEEN", L""), L"9.000000");
    EXPECT_EQ(profile.GetString(L"MARKING", L"LENGTH", L""), L"5.000000");
    util::ref_ptr<CRoadParams> next(new CRoadParams);
    EXPECT_EQ(next->m_fDashGap, 9.0f);
    EXPECT_NEAR(next->m_fDashLength, 5.0f, 1e-6);
}

TEST_F(RoadSheetTest, FOneOnAControlOfAnyPageAsksForThatControlsHelp)
{
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    // The handler holds a reference to the local list, so it must be removed before the list goes
    // out of scope at the end of the test.
    KZVLib::SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.emplace_back(data, command); });
    // The user is in the field when pressing F1.
    auto f1 = [](wxWindow* control) {
        control->SetFocus();
        wxYield();
        ui::drive::PressKey(control, WXK_F1);
    };
    NewRoad([&](CRoadSheet& sheet) {
        f1(Edit(sheet.m_pPageGeneral, General::IDC_WIDTH));
        ASSERT_TRUE(sheet.SetActivePage(2));
        f1(Edit(sheet.m_pPageMarking, Marking::IDC_MARGIN_LEFT));
        ASSERT_TRUE(sheet.SetActivePage(3));
        f1(Edit(sheet.m_pPageOptions, CRoadPageOptions::IDC_DASH_GAP));
        Press(sheet, ui::IDCANCEL);
    });
    KZVLib::SetAppHelpHandler(nullptr);
    // One request per page in the order visited, each carrying the id of the focused control and
    // the popup command.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {General::IDC_WIDTH, KZVLib::HELP_CONTEXTPOPUP},
        {Marking::IDC_MARGIN_LEFT, KZVLib::HELP_CONTEXTPOPUP},
        {CRoadPageOptions::IDC_DASH_GAP, KZVLib::HELP_CONTEXTPOPUP}};
    EXPECT_EQ(asked, expected);
}

} // namespace
