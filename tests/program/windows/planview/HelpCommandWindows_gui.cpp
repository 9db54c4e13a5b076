/*
 * Runs the view's command 7218 twice and checks that two separate catalogue windows open beside
 * each other. The setting holds an address that is not https, so each window has no feed address
 * and shows a text that names the setting. The fixture installs the window hooks first and removes
 * them only after the windows left open are destroyed.
 */
#include "program/windows/planview/ui/HelpCommandWindows.h"

#include "kzvlib/ui/RSSDialog.h"
#include "platform/ui/UiApp.h"
#include "program/windows/planview/HelpCommands.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/toplevel.h>

#include <vector>

namespace {

// Copies the matches into a vector of its own, so that a caller can destroy windows without
// changing the list it is walking through.
std::vector<KZVLib::CRSSDialog*> CatalogueWindows()
{
    std::vector<KZVLib::CRSSDialog*> windows;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<KZVLib::CRSSDialog*>(top); dialog && dialog->IsShown())
            windows.push_back(dialog);
    return windows;
}

class HelpCommandWindows : public ColvexViewFixture, public ::testing::Test {
protected:
    HelpCommandWindows() { InstallHelpCommandWindows(nullptr); }
    ~HelpCommandWindows() override
    {
        for (KZVLib::CRSSDialog* window : CatalogueWindows()) window->Destroy();
        // Destroy only queues the deletion, so the events are run before the hooks are removed.
        ui::RunPendingEvents();
        RemoveHelpCommandWindows();
    }
};

TEST_F(HelpCommandWindows, EachCommandOpensAModelessCatalogueThatFetchesOnlyHttps)
{
    // No address that may be fetched: the window tells why.
    profile->WriteString(L"PROGRAMS", L"CATALOGURL", L"file:///etc/passwd");
    EXPECT_TRUE(view->OnCommand(7218));
    EXPECT_TRUE(view->OnCommand(7218));
    ui::RunPendingEvents();
    const std::vector<KZVLib::CRSSDialog*> windows = CatalogueWindows();
    ASSERT_EQ(windows.size(), 2u);
    for (KZVLib::CRSSDialog* window : windows) {
        EXPECT_FALSE(window->IsModal());
        EXPECT_EQ(window->GetTitle(), "Pictorna");
        EXPECT_TRUE(window->GetFeedAddress().empty());
        EXPECT_NE(window->GetShownText().Find("CATALOGURL"), wxNOT_FOUND);
    }
    // Cancel destroys a modeless one.
    windows[0]->OnCancel();
    ui::RunPendingEvents();
    EXPECT_EQ(CatalogueWindows().size(), 1u);
}

} // namespace
