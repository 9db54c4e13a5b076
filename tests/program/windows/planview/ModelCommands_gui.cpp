/*
 * Runs the news and multibody commands through the hooks that InstallModelCommandDialogs fills in,
 * with a scripted answer standing in for the user. The answer callback sees the real dialog
 * object, notes what the test needs and cancels it; the notes are compared after the modal scope
 * has ended. Both tests take the hooks out again and check that they are empty, since the hook
 * table is shared by the whole program.
 */
#include "program/windows/planview/ui/ModelCommandDialogs.h"

#include "kzvlib/ui/RSSDialog.h"
#include "platform/ui/Modal.h"
#include "program/windows/multibody/MBSysPSheet.h"
#include "program/windows/planview/ModelCommandHooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ModelCommandDialogs, NewsDialogFetchesOnlyAnHttpsFeedAndOtherwiseTellsWhy)
{
    InstallModelCommandDialogs(nullptr);
    std::vector<std::wstring> addresses;
    std::vector<wxString> pages;
    {
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            auto* news = dynamic_cast<KZVLib::CRSSDialog*>(&dialog);
            EXPECT_NE(news, nullptr);
            if (!news) return wxID_CANCEL;
            addresses.push_back(news->GetFeedAddress());
            // The error dialog's page is its own; a fetching one is not started here.
            if (news->GetFeedAddress().empty()) {
                news->InitDialog();
                pages.push_back(news->GetShownText());
            }
            return wxID_CANCEL;
        });
        // The GER64.DLL language module selects the feed news_d.xml below the given host. The
        // file: address on the next line gives an empty feed address, which turns the dialog into
        // its error page.
        TheModelCommandHooks().newsDialog(NewsFeedFor(L"https://news.example.org", L"GER64.DLL"));
        TheModelCommandHooks().newsDialog(NewsFeedFor(L"file:///etc/passwd", L"eng64.dll"));
        EXPECT_EQ(answer.Count(), 2);
    }
    RemoveModelCommandDialogs();
    EXPECT_FALSE(TheModelCommandHooks().newsDialog);

    EXPECT_EQ(addresses, (std::vector<std::wstring>{L"https://news.example.org/rss/news_d.xml", L""}));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].Find("The news cannot be shown"), wxNOT_FOUND);
    EXPECT_NE(pages[0].Find("PROGRAMS/NEWSHOST"), wxNOT_FOUND);
}

TEST(ModelCommandDialogs, TheMultibodyCommandRunsItsSheetWithoutAParent)
{
    InstallModelCommandDialogs(nullptr);
    ASSERT_TRUE(TheModelCommandHooks().multibodySheet);
    std::vector<wxWindow*> parents;
    {
        ui::ScopedModalAnswer answer([&](wxDialog& dialog) {
            EXPECT_NE(dynamic_cast<CMBSysPSheet*>(&dialog), nullptr);
            parents.push_back(dialog.GetParent());
            return wxID_CANCEL;
        });
        TheModelCommandHooks().multibodySheet();
    }
    // A single null entry shows both that the sheet ran exactly once and that it had no parent.
    EXPECT_EQ(parents, std::vector<wxWindow*>{nullptr});
    RemoveModelCommandDialogs();
    EXPECT_FALSE(TheModelCommandHooks().multibodySheet);
}

} // namespace
