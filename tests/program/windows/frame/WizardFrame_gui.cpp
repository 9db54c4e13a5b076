/*
 * Drives the wizard window of the main frame: opening and closing it, changing its pages and
 * tearing it down. The fixture builds a real main frame with a plain panel as its view, and the
 * tests reach the wizard through the frame's m_pWizardFrame. The number of vehicles and the page
 * mask are globals that must be set before the wizard is opened, and the fixture puts them back to
 * 0.
 */
#include "program/windows/frame/ui/MainFrame.h"

#include "tests/program/app/AppTestSupport.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/UiApp.h"
#include "program/model/collision/WizardPages.h"
#include "program/windows/collision/ProWizardsFrame.h"
#include "program/model/vehicle/Car.h"

#include <wx/app.h>
#include <wx/panel.h>

namespace {

class WizardFrame : public AppTest {
protected:
    WizardFrame()
    {
        KZVLib::KZVResourceHandler::GetSingleton();
        frame = new CMainFrame;
        EXPECT_TRUE(frame->Create(false));
        frame->Show();
        frame->SetView(new wxPanel(frame), [] { return 1.0; });
        g_nWizardPages = 0;
    }
    // Destroying a frame is deferred in wxWidgets, so the pending events run here to finish it
    // before the globals are reset for the next test.
    ~WizardFrame() override
    {
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
        g_nCars = 0;
        g_nWizardPages = 0;
    }
    // Lists the pages in the order of the sheet by matching each page's pointer to the bit it
    // belongs to. Needs an open wizard.
    std::vector<int32_t> Bits() const
    {
        std::vector<int32_t> bits;
        CProWizardSheet* sheet = frame->m_pWizardFrame->GetSheet();
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            for (int32_t bit : kWizardPageOrder)
                if (sheet->PageOf(bit) == sheet->GetPage(i)) bits.push_back(bit);
        return bits;
    }
    CMainFrame* frame = nullptr;
};

TEST_F(WizardFrame, ToggledFromTheMainFrame)
{
    g_nCars = 0;
    frame->ToggleWizardFrame();
    EXPECT_EQ(frame->m_pWizardFrame, nullptr) << "nothing without vehicles";

    g_nCars = 1;
    frame->OnWizardFrame();
    ASSERT_NE(frame->m_pWizardFrame, nullptr);
    EXPECT_TRUE(frame->m_pWizardFrame->IsShown());
    EXPECT_EQ(frame->m_pWizardFrame->GetParent(), frame);
    // A mask of 0 opens the default set and leaves the global alone.
    EXPECT_EQ(frame->m_pWizardFrame->GetSheet()->GetPageMask(), 0x77F);
    // 0x77F has 3 + 3 + 4 = 10 bits set, one for each page.
    EXPECT_EQ(Bits().size(), 10u);
    EXPECT_EQ(g_nWizardPages, 0);

    frame->ToggleWizardFrame();
    ui::RunPendingEvents();
    EXPECT_EQ(frame->m_pWizardFrame, nullptr);
}

TEST_F(WizardFrame, SheetKeepsItsPagesAndStepsThroughThem)
{
    g_nCars = 1;
    g_nWizardPages = 0x001;
    frame->ToggleWizardFrame();
    ASSERT_NE(frame->m_pWizardFrame, nullptr);
    CProWizardSheet* sheet = frame->m_pWizardFrame->GetSheet();
    EXPECT_EQ(Bits(), (std::vector<int32_t>{kWizardVehicles, kWizardOptions}));

    // Next on the last page and Back on the first do nothing.
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    sheet->PrevPage();
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    sheet->NextPage();
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    sheet->NextPage();
    EXPECT_EQ(sheet->GetActiveIndex(), 1);

    // Taken out, a page stays alive; added later it goes to the end.
    WizardPage* kinematics = sheet->PageOf(kWizardKinematics);
    // A new mask is followed by UpdatePages in each step here. 0x7FF adds the single bit 0x080 to
    // 0x77F, so one page joins, at the end.
    sheet->SetPageMask(0x77F);
    sheet->UpdatePages();
    sheet->SetPageMask(0x7FF);
    sheet->UpdatePages();
    EXPECT_EQ(sheet->GetPage(sheet->GetPageCount() - 1), kinematics);
    // The options page was second before the mask grew and keeps that place; new pages go behind
    // it.
    EXPECT_EQ(sheet->PageOf(kWizardOptions), sheet->GetPage(1));
    sheet->SetPageMask(0);
    sheet->UpdatePages();
    EXPECT_EQ(sheet->GetPageCount(), 0);
    EXPECT_EQ(sheet->PageOf(kWizardKinematics), kinematics);
    EXPECT_EQ(kinematics->GetParent()->GetParent(), sheet);
}

TEST_F(WizardFrame, ClosingTheMainFrameDestroysTheWizard)
{
    g_nCars = 1;
    frame->ToggleWizardFrame();
    ASSERT_NE(frame->m_pWizardFrame, nullptr);
    // Saved first, because destroying the frame clears the member at once while the window itself
    // still waits for deletion.
    wxWindow* wizard = frame->m_pWizardFrame;
    frame->Destroy();
    EXPECT_EQ(frame->m_pWizardFrame, nullptr);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(wizard));
    // Keeps the fixture's destructor from destroying the frame a second time.
    frame = nullptr;
}

} // namespace
