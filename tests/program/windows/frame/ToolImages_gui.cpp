#include "program/windows/frame/ui/ToolImages.h"

#include "tests/program/app/AppTestSupport.h"
#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/UiApp.h"
#include "program/app/FrameGlobals.h"
#include "program/windows/frame/ToolPictures.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/ui/MainFrame.h"

#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <filesystem>
#include <set>
#include "tests/support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

void CommandsOfMenu(const wxMenu& menu, std::set<int>& commands)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        if (item->GetSubMenu())
            CommandsOfMenu(*item->GetSubMenu(), commands);
        else
            commands.insert(item->GetId());
    }
}

// Every command a button of the main frame or an entry of the view's context
// menu carries: the toolbars of both first bars (128 and, for the add-on, 259)
// and menu 167. The main menu shows a picture only where a command has one.
std::set<int> FrameCommands()
{
    std::set<int> commands;
    for (int ferrovan : {0, 1})
        for (const FrameBarSpec& spec : FrameBarTable(ferrovan))
            for (const ui::CommandBarControl& c : ToolbarControls(spec.resource))
                if (c.type == ui::BarControlType::Button && c.visible) commands.insert(c.id);
    wxMenu menu;
    if (KZVLib::KZVResourceHandler::GetSingleton().LoadMenuW(167, menu)) CommandsOfMenu(menu, commands);
    return commands;
}

// Share of pixels that are drawn (not transparent, not the white ground).
double InkedShare(const wxBitmap& bitmap)
{
    const wxImage image = bitmap.ConvertToImage();
    int inked = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const bool clear = image.HasAlpha() && image.GetAlpha(x, y) < 32;
            const bool white = image.GetRed(x, y) > 245 && image.GetGreen(x, y) > 245 && image.GetBlue(x, y) > 245;
            if (!clear && !white) ++inked;
        }
    return double(inked) / (image.GetWidth() * image.GetHeight());
}

class CommandPictures : public AppTest {};

TEST_F(CommandPictures, EveryCommandOfTheBarsAndTheContextMenuHasAPictureAtEverySize)
{
    KZVLib::KZVResourceHandler::GetSingleton();
    const std::set<int> commands = FrameCommands();
    ASSERT_GT(commands.size(), 120u) << "the bars and the context menu";
    std::vector<int> all(commands.begin(), commands.end());
    // The list of commands that would show the lettered tile: none may.
    EXPECT_EQ(CommandsWithoutPicture(all), std::vector<int>{});

    all.insert(all.end(), {-381, -1097, -1098});
    const int columns = 20;
    const int rows = int(all.size() + columns - 1) / columns;
    wxBitmap sheet(columns * 40, rows * 40);
    wxMemoryDC dc(sheet);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    for (size_t i = 0; i < all.size(); ++i) {
        const int command = all[i];
        SCOPED_TRACE(command);
        const wxBitmapBundle bundle = command < 0 ? IconImage(-command) : ToolImage(command, L"");
        for (int size : {16, 24, 32}) {
            const wxBitmap bitmap = bundle.GetBitmap(wxSize(size, size));
            ASSERT_TRUE(bitmap.IsOk()) << size;
            EXPECT_EQ(bitmap.GetSize(), wxSize(size, size));
            // A picture that parsed to nearly nothing is as bad as none.
            EXPECT_GT(InkedShare(bitmap), 0.08) << size;
        }
        dc.DrawBitmap(bundle.GetBitmap(wxSize(32, 32)), int(i % columns) * 40 + 4, int(i / columns) * 40 + 4, true);
    }
    dc.SelectObject(wxNullBitmap);
    // All pictures side by side, for people to judge them together.
    const fs::path folder = test_support::TestOutputDir();
    fs::create_directories(folder);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(sheet.ConvertToImage().SaveFile(wxString::FromUTF8((folder / "command-pictures.png").string()),
                                                wxBITMAP_TYPE_PNG));
}

TEST_F(CommandPictures, AMissingFileFallsBackToTheLetteredTile)
{
    // No picture was ever drawn for this number.
    EXPECT_FALSE(
        fs::exists(fs::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) / fw::ToUtf8(ToolPictureFile(4711))));
    EXPECT_FALSE(HasToolPicture(4711));
    EXPECT_EQ(CommandsWithoutPicture({32853, 4711, 7003}), std::vector<int>{4711});
    const wxBitmap tile = ToolImage(4711, L"Brake").GetBitmap(wxSize(16, 16));
    ASSERT_TRUE(tile.IsOk());
    EXPECT_EQ(tile.GetSize(), wxSize(16, 16));
    EXPECT_GT(InkedShare(tile), 0.5);
}

TEST_F(CommandPictures, StandardCommandsTakeTheThemesPicturesAndOwnCommandsOurs)
{
    struct Case {
        int command;
        const wchar_t* file;
    };
    for (const Case& c :
         {Case{32858, L"toolbar/theme/document-save-symbolic.svg"}, Case{7007, L"toolbar/theme/edit-undo-symbolic.svg"},
          Case{303, L"toolbar/theme/zoom-in-symbolic.svg"}, Case{57666, L"toolbar/theme/help-contents-symbolic.svg"},
          Case{7003, L"toolbar/7003.svg"}, Case{32789, L"toolbar/32789.svg"}}) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(ToolPictureFile(c.command), c.file);
    }
    EXPECT_EQ(IconPictureFile(1097), L"toolbar/icon1097.svg");
    // The theme's pictures come with their licence.
    EXPECT_TRUE(
        fs::exists(fs::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) / "toolbar" / "theme" / "COPYING"));
}

class FramePictures : public AppTest {
protected:
    ~FramePictures() override
    {
        if (frame) frame->Destroy();
        ui::RunPendingEvents();
    }
    CMainFrame* frame = nullptr;
};

TEST_F(FramePictures, ButtonsAndPlainMenuEntriesShowThePictures)
{
    KZVLib::KZVResourceHandler::GetSingleton();
    frame = new CMainFrame;
    ASSERT_TRUE(frame->Create(false));
    frame->Show();
    frame->SetView(new wxPanel(frame), [] { return 2.0; });
    ui::RunPendingEvents();

    // The button's picture is the command's, not the tile.
    auto* bar = dynamic_cast<wxAuiToolBar*>(frame->GetControlWindow(7003));
    ASSERT_NE(bar, nullptr);
    const wxImage shown = bar->FindTool(7003)->GetBitmapBundle().GetBitmap(wxSize(16, 16)).ConvertToImage();
    const wxImage picture = ToolImage(7003, L"").GetBitmap(wxSize(16, 16)).ConvertToImage();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.GetData()), 16 * 16 * 3),
              std::string(reinterpret_cast<const char*>(picture.GetData()), 16 * 16 * 3));

    wxMenuBar* menus = frame->GetMenuBar();
    ASSERT_NE(menus, nullptr);
    const wxMenuItem* open = menus->FindItem(32853);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->GetBitmapBundle().IsOk());
    // An entry without a picture of its own shows none, never the lettered tile.
    ASSERT_FALSE(HasToolPicture(133));
    const wxMenuItem* fresh = menus->FindItem(133);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->GetBitmapBundle().IsOk());
    // Entries with a tick keep their tick box.
    const wxMenuItem* keep = menus->FindItem(32849);
    ASSERT_NE(keep, nullptr);
    EXPECT_TRUE(keep->IsCheckable());
    EXPECT_FALSE(keep->GetBitmapBundle().IsOk());

    // The activation command's icon changes picture with the mix of vehicles.
    frame->SetCommandIcon(32807, 1098);
    auto* simBar = dynamic_cast<wxAuiToolBar*>(frame->GetControlWindow(32807));
    ASSERT_NE(simBar, nullptr);
    const wxImage off = simBar->FindTool(32807)->GetBitmapBundle().GetBitmap(wxSize(16, 16)).ConvertToImage();
    const wxImage expected = IconImage(1098).GetBitmap(wxSize(16, 16)).ConvertToImage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(off.GetData()), 16 * 16 * 3),
              std::string(reinterpret_cast<const char*>(expected.GetData()), 16 * 16 * 3));
}

} // namespace
