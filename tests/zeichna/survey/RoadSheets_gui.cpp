// The street sheet opened as the engineer opens it: from the command for a
// new street, again by its group, and by a double click on one of its lines.
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiApp.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/propui/ColorPopupModel.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/DrawColorPopup.h"
#include "zeichna/render/fRect.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/StreetProps.h"
#include "zeichna/survey/ui/CrossPage.h"
#include "zeichna/survey/ui/CrossSheet.h"
#include "zeichna/survey/ui/RoadPages.h"
#include "zeichna/survey/ui/StreetSheet.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"
#include "zeichna/tools/ui/DrawHostWindow.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>

using namespace Zeichna;

namespace {

// Group numbers from here up are taken as roads; Roads() skips entities with lower ones.
constexpr uint16_t kFirstRoad = 32000;

// Sets up the drawing, its handler and a shown window for one test. The member order matters:
// dialogs must exist before scope takes it and must outlive it, and the window refers to handler,
// so the destructor removes the window before the members go.
struct Host {
    Host() : scope(dialogs)
    {
        // The profile and the host flag are global, so the destructor has to take both back before
        // profile is destroyed.
        fw::SetAppProfile(&profile);
        CLibSettings::SetHostApplication(true);
        language.SetLangDir(KZVLib::CKZVWinApp::GetModulePath());
        language.SetLangFile(L"eng64.dll");
        window = new DrawHostWindow(handler);
        handler.SetDxfPointer(&draw);
        window->Show();
        window->SetWorld(fRect(-30, 30, 30, -30));
        handler.SetActiveViewport(&window->GetViewport());
        ui::RunPendingEvents();
    }
    ~Host()
    {
        // wxWidgets may put off the deletion of a destroyed window until events run, so they are
        // run here while handler and draw are still alive.
        window->Destroy();
        ui::RunPendingEvents();
        handler.SetDxfPointer(nullptr);
        CLibSettings::SetHostApplication(false);
        fw::SetAppProfile(nullptr);
    }
    wxPoint Px(float x, float y) const
    {
        POINT p;
        window->GetDrawContext().MapPoint(Tensa::Vector2f(x, y), p);
        return wxPoint(p.x, p.y);
    }
    // The road groups of the drawing.
    std::vector<uint16_t> Roads() const
    {
        std::vector<uint16_t> out;
        for (const auto& e : draw.GetEntities()) {
            const auto* o = dynamic_cast<const CDxfObject*>(e.get());
            const uint16_t g = o ? o->GetGroupNr() : 0;
            // Looks only at the last number found, so a road is listed once as long as its
            // entities lie next to each other in the drawing. Entities that are no CDxfObject
            // count as group 0 and drop out.
            if (g >= kFirstRoad && (out.empty() || out.back() != g)) out.push_back(g);
        }
        return out;
    }

    fw::Profile profile;
    KZVLib::KZVResourceHandler language;
    WxDrawDialogs dialogs;
    ScopedDrawDialogs scope;
    CDxfDraw draw;
    DrawHandler handler;
    DrawHostWindow* window = nullptr;
};

// Sends the event of a finished colour choice straight to the picker, so no popup has to be
// opened. A failed ASSERT leaves just this helper; the calling test goes on.
void ChooseColor(wxWindow* page, int id, COLORREF color)
{
    auto* picker = dynamic_cast<CXTPDrawColorPicker*>(ui::FindControl(page, id));
    ASSERT_NE(picker, nullptr);
    ColorChoiceEvent event(EVT_DRAW_COLOR_CHOICE, kColorChoiceChanged, color);
    event.SetEventObject(picker);
    picker->ProcessWindowEvent(event);
}

} // namespace

TEST(RoadSheetsWindow, ANewStreetIsBuiltAppliedAndReopenedByItsGroup)
{
    Host h;
    const COLORREF red = 0x000000C8;
    std::vector<int> lanesShown;
    int answered = 0;
    // Runs in place of the modal loop whenever a dialog is opened, so OpenRoadPage returns after
    // this function has. It returns a value, which rules out the fatal ASSERT macros; hence EXPECT
    // followed by an early return.
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* sheet = dynamic_cast<CStreetSheet*>(&d);
        EXPECT_NE(sheet, nullptr);
        if (!sheet) return wxID_CANCEL;
        d.Show();
        ui::RunPendingEvents();
        // Tells the first opening, which makes changes, from the later ones, which just press OK.
        ++answered;
        sheet->SetActivePage(1);
        ui::RunPendingEvents();
        auto* lanes = ui::FindControlAs<wxChoice>(sheet->m_pMarkPage, CRoadMarkPage::IDC_LANES);
        EXPECT_NE(lanes, nullptr);
        if (!lanes) return wxID_CANCEL;
        // Noted before anything is changed, so on a reopened sheet it shows what was loaded from
        // the road.
        lanesShown.push_back(lanes->GetSelection());
        if (answered == 1) {
            // Three lanes: the third lane's width comes alive.
            EXPECT_FALSE(ui::FindControl(sheet->m_pMarkPage, 1070)->IsEnabled());
            // The choice counts from zero, so index 2 is three lanes.
            ui::drive::Select(lanes, 2);
            EXPECT_TRUE(ui::FindControl(sheet->m_pMarkPage, 1070)->IsEnabled());
            EXPECT_FALSE(ui::FindControl(sheet->m_pMarkPage, 1071)->IsEnabled());
            sheet->SetActivePage(2);
            ui::RunPendingEvents();
            ChooseColor(sheet->m_pGenPage, CRoadGenPage::IDC_ROAD_COLOR, red);
            // One bit per page: pages 1 and 2 were changed, page 0 was not.
            EXPECT_EQ(sheet->GetModifiedPages(), 0b110u);
            ui::drive::Click(ui::FindControl(&d, ui::PropertySheet::kApplyId));
            // Applied: the road is there before OK.
            EXPECT_EQ(h.Roads().size(), 1u);
        }
        // After Apply this must not add a second road; the single group checked below shows that
        // it doesn't.
        ui::drive::Click(ui::FindControl(&d, wxID_OK));
        return d.GetReturnCode();
    });

    // Kind 0 is a street, and group 0 asks for a new one instead of a stored one.
    h.handler.OpenRoadPage(h.window, 0, 0);
    ASSERT_EQ(answered, 1);
    // 0xC8 in the low byte is red 200, stored as decimal red, green and blue.
    EXPECT_EQ(h.profile.GetString(L"COLORS", L"ROADCOLOR", L""), L"200 0 0");
    const std::vector<uint16_t> roads = h.Roads();
    ASSERT_EQ(roads.size(), 1u);
    // The stored properties are looked up through a common base, so the cast also proves that a
    // street was kept.
    const auto* props = dynamic_cast<const StreetProps*>(h.draw.FindRoadProps(roads[0]));
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->m_nLanes, 3);
    // The surface takes the colour chosen before the road was built.
    bool redSurface = false;
    for (const auto& e : h.draw.GetEntities())
        if (const auto* l = dynamic_cast<const CDxfLine*>(e.get()))
            redSurface = redSurface || (l->GetColor() == red && l->GetGroupNr() == roads[0]);
    EXPECT_TRUE(redSurface);

    // Reopened as a double click on one of its entities reopens it: by the
    // group, with the kind left to the stored properties; unchanged on OK.
    h.handler.OpenRoadPage(h.window, -1, roads[0]);
    ASSERT_EQ(answered, 2);
    ASSERT_EQ(lanesShown.size(), 2u);
    // Index 2 again, the three lanes kept with the road.
    EXPECT_EQ(lanesShown[1], 2);
    // OK on an existing road keeps its group number and adds no other.
    EXPECT_EQ(h.Roads(), roads);

    // The engineer's way: a double click on the middle of one of the road's lines.
    const CDxfLine* edge = nullptr;
    for (const auto& e : h.draw.GetEntities())
        if (const auto* l = dynamic_cast<const CDxfLine*>(e.get());
            l && l->GetGroupNr() == roads[0] && l->GetNumPoints() >= 2) {
            edge = l;
            break;
        }
    ASSERT_NE(edge, nullptr);
    // Halfway along the first segment the click is sure to hit the line itself, away from its end
    // points.
    const Tensa::Vector3f mid = (edge->GetPoint(0) + edge->GetPoint(1)) * 0.5f;
    ui::drive::DoubleClick(h.window->GetSurface(), h.Px(mid.x, mid.y));
    ui::RunPendingEvents();
    // The double click alone must have opened the sheet a third time, through the window and the
    // handler.
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(lanesShown.size(), 3u);
    EXPECT_EQ(h.Roads(), roads);
}

TEST(RoadSheetsWindow, ACrossingRefusesArmsTooCloseAndBuildsOnOk)
{
    Host h;
    // Records the warnings for the checks instead of showing them. Declared after the host, it is
    // taken down before it.
    fw::ScopedRecordingMessages messages;
    int answered = 0;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* sheet = dynamic_cast<CCrossSheet*>(&d);
        EXPECT_NE(sheet, nullptr);
        if (!sheet) return wxID_CANCEL;
        ++answered;
        d.Show();
        ui::RunPendingEvents();
        CCrossPage* page = sheet->m_pCrossPage;
        auto* arms = ui::FindControlAs<wxChoice>(page, CCrossPage::IDC_ARMS);
        EXPECT_NE(arms, nullptr);
        if (!arms) return wxID_CANCEL;
        // Four arms at first; three hide the fourth arm's direction.
        EXPECT_TRUE(ui::FindControl(page, 1016)->IsShown());
        // This list starts at two arms, so index 1 is three, unlike the lanes, whose index 0 is
        // one.
        ui::drive::Select(arms, 1);
        EXPECT_FALSE(ui::FindControl(page, 1016)->IsShown());
        EXPECT_TRUE(ui::FindControl(page, 1015)->IsShown());
        // The ring's values wait for the roundabout check.
        EXPECT_FALSE(ui::FindControl(page, CCrossPage::IDC_OUTER)->IsEnabled());
        ui::drive::Click(ui::FindControl(page, CCrossPage::IDC_ROUNDABOUT));
        EXPECT_TRUE(ui::FindControl(page, CCrossPage::IDC_OUTER)->IsEnabled());
        // The second click clears the check again, so the crossing is built without a ring and
        // m_bRoundabout is 0 at the end.
        ui::drive::Click(ui::FindControl(page, CCrossPage::IDC_ROUNDABOUT));

        wxWindow* third = ui::FindControl(page, 1015);
        // The second arm keeps the direction the sheet opened with, and 92 is too close to it.
        // Leaving the field starts the check, so the message is there before OK is pressed.
        ui::drive::TypeOver(third, "92");
        ui::drive::Leave(third);
        EXPECT_EQ(messages.service.shown.size(), 1u);
        // OK with the refused value must leave the sheet open and build nothing.
        ui::drive::Click(ui::FindControl(&d, wxID_OK));
        EXPECT_TRUE(d.IsShown());
        EXPECT_EQ(h.Roads().size(), 0u);
        ui::drive::TypeOver(third, "180");
        ui::drive::Leave(third);
        ui::drive::Click(ui::FindControl(&d, wxID_OK));
        return d.GetReturnCode();
    });

    h.handler.OpenRoadPage(h.window, 1, 0);
    ASSERT_EQ(answered, 1);
    // At least one, since pressing OK on the refused value may show the warning again.
    ASSERT_GE(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, g_LibSettings.GetString(DDXCrossDir::kCaption));
    const std::vector<uint16_t> roads = h.Roads();
    ASSERT_EQ(roads.size(), 1u);
    const auto* props = dynamic_cast<const CrossProps*>(h.draw.FindRoadProps(roads[0]));
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->m_nArms, 3);
    // Arms are stored from index 0, so the third arm is index 2.
    EXPECT_FLOAT_EQ(props->m_aDirections[2], 180.0f);
    EXPECT_EQ(props->m_bRoundabout, 0);
}
