/*
 * Runs the options commands through the installed openers and the actual options sheet. The
 * fixture installs the openers before it creates the view, and scoped modal answers close each
 * sheet in place of a user.
 */
#include "program/windows/planview/ui/DialogCommandOpeners.h"

#include "platform/ui/Modal.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/ui/OptionsSheet.h"
#include "program/windows/planview/DialogCommandHooks.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class DialogCommandsWindows : public ColvexViewFixture, public ::testing::Test {
protected:
    DialogCommandsWindows() : m_firstPage(COptionsSheet::s_nFirstPage)
    {
        // The remembered page is static and outlives a sheet, so each test starts from page 0 and
        // the destructor puts the earlier value back.
        COptionsSheet::s_nFirstPage = 0;
        if (!g_pRefreshParams) m_params = std::make_unique<CRefreshParams>();
        InstallDialogCommandOpeners(nullptr);
        Create();
    }
    ~DialogCommandsWindows() override
    {
        RemoveDialogCommandOpeners();
        COptionsSheet::s_nFirstPage = m_firstPage;
    }

private:
    int m_firstPage;
    std::unique_ptr<CRefreshParams> m_params;
};

TEST_F(DialogCommandsWindows, SimulationPageStaysTheRememberedOneAndCancelSavesNothing)
{
    std::vector<ui::PropertyPage*> shown, simulation;
    // Notes the page on show and the sheet's simulation page, then cancels. Equal lists mean both
    // commands opened on that page.
    ui::ScopedModalAnswer cancel([&](wxDialog& dialog) {
        auto& sheet = dynamic_cast<COptionsSheet&>(dialog);
        shown.push_back(sheet.GetActivePage());
        simulation.push_back(sheet.m_pPageSimulation);
        return wxID_CANCEL;
    });
    const int redraws = window.m_nRedraws;
    view->OnCommand(118);
    view->OnCommand(121);
    ASSERT_EQ(cancel.Count(), 2);
    EXPECT_EQ(shown, simulation);
    EXPECT_EQ(window.m_nRedraws, redraws + 2);
    EXPECT_FALSE(profile->HasKey(L"PARAMETERS", L"TMAX"));
    {
        // Takes over from the cancelling answer within this block. TMAX gets written although 325
        // is not the simulation command.
        ui::ScopedModalAnswer ok([](wxDialog&) { return wxID_OK; });
        view->OnCommand(325);
    }
    EXPECT_TRUE(profile->HasKey(L"PARAMETERS", L"TMAX"));

    RemoveDialogCommandOpeners();
    EXPECT_FALSE(TheDialogCommandHooks().optionsSheet);
}

} // namespace
