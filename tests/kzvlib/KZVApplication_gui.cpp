/*
 * Drives the application object with two small language files and checks what it makes of them:
 * window texts, menus and a menu bar, and then the saving and loading of the main window's command
 * bars. The fixture writes both files, loads the English one and records messages so that tests
 * can read them. A placeholder such as ID_101 stands for string 40101 of the loaded file, in
 * windows and in menu entries alike. Top-level windows are deleted only while events are
 * processed, so the fixture runs pending events before its members go away.
 */
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/KZVWinApp.h"
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/ToolkitFrame.h"
#include "platform/ui/UiApp.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace KZVLib;

namespace {

// Menu 250 holds a pop-up with a command (key and status-bar text), a
// dividing line and a sub-menu, and the update command at the top; German
// has the same menu.
constexpr const char* kEnglish =
    "40101\tSpeed\n40102\tDistance\n40103\tGroup\n40104\tIn the group\n40105\tBeside\n40106\tPage\n"
    "40110\t&File\n40111\tMain menu\n"
    "menu\t250\n"
    "\tpopup\tID_110\n"
    "\t\titem\t57600\t&New\\tCtrl+N\\nStarts a new project.\n"
    "\t\tseparator\n"
    "\t\tpopup\tRecent\n"
    "\t\t\titem\t57616\tFirst\n"
    "\t\tend\n"
    "\tend\n"
    "\titem\t7078\tUpdates\n"
    "end\n";
// The strings are those read after the switch to German, the title and the pop-up's caption. The
// bytes C3 BC are one letter in UTF-8, which the menu bar's title must give back as U+00FC.
constexpr const char* kGerman = "40110\t&Datei\n40111\tHauptmen\xC3\xBC\n"
                                "menu\t250\n"
                                "\tpopup\tID_110\n"
                                "\t\titem\t57600\t&Neu\n"
                                "\tend\n"
                                "end\n";

// Writes both files and returns the folder with a closing slash. ChangeLanguage is later given
// eng64.dll or ger64.dll, and the texts come from the .lng file with the same stem.
std::wstring LanguageFolder(const test_support::TempFolder& dir)
{
    dir.Write("eng64.lng", kEnglish);
    dir.Write("ger64.lng", kGerman);
    return dir.Wide() + L"/";
}

class Application : public ::testing::Test {
protected:
    Application()
    {
        fw::SetAppProfile(&profile);
        // The folder has to be set before ChangeLanguage, which looks there for the language file.
        app.GetResourceHandler().SetLangDir(LanguageFolder(languages));
        EXPECT_EQ(app.ChangeLanguage(L"eng64.dll", 1), 1);
    }
    ~Application() override
    {
        // Windows a test has destroyed may still be waiting for deletion. They have to go while
        // the application, the messages and the profile still exist.
        ui::RunPendingEvents();
        // The profile is a member of the fixture, so the application-wide pointer to it must not
        // outlive this object.
        fw::SetAppProfile(nullptr);
    }

    fw::Profile profile;
    // Members are destroyed in reverse order, so the folder with the language files outlasts the
    // application that reads them.
    test_support::TempFolder languages;
    CKZVWinApp app;
    fw::ScopedRecordingMessages messages;
};

// A dialog as the window layer builds one: a group box with a button inside
// it and one beside it, two child dialogs, a panel that only groups, and two
// placeholders whose strings are missing.
class GroupDialog : public CKZVDialog {
public:
    GroupDialog() : CKZVDialog(3200, nullptr)
    {
        SetTitle("ID_101");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(this, 1001, "ID_102"));
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "ID_103");
        // This button is a child of the box's window, while the next one is a child of the dialog,
        // although both stand in the box's sizer. The text lookup has to reach both.
        box->Add(new wxButton(box->GetStaticBox(), 1002, "ID_104"));
        box->Add(new wxButton(this, 1003, "ID_105"));
        column->Add(box);

        auto* page = new ui::PropertyPage(this);
        new wxStaticText(page, 1004, "ID_102");
        column->Add(page);
        auto* titled = new ui::PropertyPage(this, "ID_106");
        // String 40177 is missing as well, but this text belongs to a child dialog, so it must
        // cause no message when the outer dialog is set up.
        new wxStaticText(titled, 1005, "ID_177 missing, but not set up here");
        column->Add(titled);

        // A plain wxPanel is not a dialog of its own, so the text inside it is replaced along with
        // the dialog's.
        auto* group = new wxPanel(this);
        new wxStaticText(group, 1006, "ID_101");
        column->Add(group);

        column->Add(new wxStaticText(this, 1007, "ID_150 missing"));
        column->Add(new wxCheckBox(this, 1008, "ID_151"));
        column->Add(MakeOkCancel());
        SetSizerAndFit(column);
        pages = {page, titled};
    }

    // The pages are children of the dialog and are deleted with it. The first has no title, the
    // second carries a placeholder as its title.
    std::vector<wxWindow*> pages;
};

// A control with this number must exist in the dialog, since the result of the lookup is used at
// once.
wxString Label(wxWindow* dialog, int id)
{
    return ui::FindControl(dialog, id)->GetLabel();
}

TEST_F(Application, WindowTextsOfADialogAndItsDirectChildrenOnly)
{
    auto* d = new GroupDialog;
    d->Show();
    ui::RunPendingEvents();

    EXPECT_EQ(d->GetTitle(), "Speed");
    EXPECT_EQ(Label(d, 1001), "Distance");
    EXPECT_EQ(Label(d, 1002), "In the group") << "a group box's button counts as the dialog's";
    EXPECT_EQ(Label(d, 1003), "Beside");
    EXPECT_EQ(Label(d, 1006), "Speed") << "a panel that only groups is no window of its own";
    EXPECT_EQ(d->pages[1]->GetLabel(), "Page") << "a child dialog's own text is the dialog's child";
    EXPECT_EQ(Label(d, 1004), "ID_102") << "a child dialog keeps its texts until it is set up itself";
    EXPECT_EQ(Label(d, 1005), "ID_177 missing, but not set up here");
    // Without a string the label stays exactly as written, including the words after the number.
    EXPECT_EQ(Label(d, 1007), "ID_150 missing");
    EXPECT_EQ(Label(d, 1008), "ID_151");

    // Strings 40150 and 40151 are not in the file. ID_177 is missing too but sits in a child
    // dialog, so the count stays at two.
    ASSERT_EQ(messages.service.shown.size(), 2u) << "one message per missing placeholder";
    EXPECT_EQ(messages.service.shown[0].text, L"ID_150 missing");
    EXPECT_EQ(messages.service.shown[1].text, L"ID_151");
    for (const fw::MessageRecord& m : messages.service.shown)
        EXPECT_EQ(m.owner, static_cast<wxWindow*>(d)) << "the dialog owns the message, not the child";
    d->Destroy();
}

TEST_F(Application, MenusComeFromTheLanguageFile)
{
    wxMenu menu;
    menu.Append(ui::ToWindowId(1), "old");
    ASSERT_EQ(app.GetResourceHandler().LoadMenuW(250, menu), 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u) << "the old entry is replaced";

    wxMenuItem* file = menu.FindItemByPosition(0);
    ASSERT_TRUE(file->IsSubMenu());
    // The file gives this pop-up as ID_110, which is looked up as string 40110.
    EXPECT_EQ(file->GetItemLabel(), "&File");
    wxMenu* sub = file->GetSubMenu();
    ASSERT_EQ(sub->GetMenuItemCount(), 3u);
    EXPECT_EQ(sub->FindItemByPosition(0)->GetId(), ui::ToWindowId(57600));
    // The file holds one text for the entry; its escaped tab and line break part it into label,
    // key and status-bar help.
    EXPECT_EQ(sub->FindItemByPosition(0)->GetItemLabelText(), "New");
    EXPECT_EQ(sub->FindItemByPosition(0)->GetAccel()->ToString(), "Ctrl+N");
    EXPECT_EQ(sub->FindItemByPosition(0)->GetHelp(), "Starts a new project.");
    EXPECT_TRUE(sub->FindItemByPosition(1)->IsSeparator());
    ASSERT_TRUE(sub->FindItemByPosition(2)->IsSubMenu());
    EXPECT_EQ(sub->FindItemByPosition(2)->GetSubMenu()->FindItemByPosition(0)->GetId(), ui::ToWindowId(57616));
    EXPECT_EQ(menu.FindItemByPosition(1)->GetId(), ui::ToWindowId(kCmdCheckForUpdates));

    wxMenu missing;
    missing.Append(ui::ToWindowId(1), "kept");
    // Menu 251 is not in the file. The old entries may be removed only once the new menu has been
    // found, so a failed load leaves the caller's menu whole.
    EXPECT_EQ(app.GetResourceHandler().LoadMenuW(251, missing), 0);
    ASSERT_EQ(missing.GetMenuItemCount(), 1u);
    EXPECT_EQ(missing.FindItemByPosition(0)->GetItemLabel(), "kept");

    ASSERT_EQ(app.ChangeLanguage(L"ger64.dll", 0), 1);
    wxMenu german;
    ASSERT_EQ(app.GetResourceHandler().LoadMenuW(250, german), 1);
    EXPECT_EQ(german.FindItemByPosition(0)->GetItemLabel(), "&Datei");

    {
        KZVResourceHandler none; // no language file: the program's own resources have no menus
        EXPECT_EQ(none.LoadMenuW(250, german), 0);
    }
}

TEST_F(Application, TheUpdateCommandOfAMenuReachesTheApplication)
{
    fw::ScopedRecordingProcesses processes;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    // The router has to be attached before a command is sent, as it passes the frame's menu events
    // on to the handlers.
    ui::CommandRouter::Instance().Attach(frame);
    auto* menu = new wxMenu;
    ASSERT_EQ(app.GetResourceHandler().LoadMenuW(250, *menu), 1);
    auto* bar = new wxMenuBar;
    // The bar takes ownership of the menu and the frame that of the bar, so these are made with
    // new and go when the frame is destroyed.
    bar->Append(menu, "Main");
    frame->SetMenuBar(bar);

    // Chosen as the toolkit reports a chosen entry.
    menu->SendEvent(menu->FindItemByPosition(1)->GetId());
    // The application answers the update command by starting one process without arguments; the
    // recorder notes it here.
    ASSERT_EQ(processes.launcher.started.size(), 1u);
    EXPECT_TRUE(processes.launcher.started[0].arguments.empty());

    // Commands above the toolkit's own id range arrive with their numbers.
    int chosen = 0;
    ui::CommandRouter::Instance().Add(
        57616, [&chosen](int id) { chosen = id; }, &chosen);
    // The path is the File pop-up, its third entry Recent after the dividing line, and there the
    // entry First.
    wxMenu* recent = menu->FindItemByPosition(0)->GetSubMenu()->FindItemByPosition(2)->GetSubMenu();
    recent->SendEvent(recent->FindItemByPosition(0)->GetId());
    // The address of chosen is the key under which the handler was added. It must be removed
    // before that local variable, which it writes to, goes out of scope.
    ui::CommandRouter::Instance().Remove(&chosen);
    // The entry's window id was made by ToWindowId, yet the handler gets the number from the file.
    EXPECT_EQ(chosen, 57616);
    frame->Destroy();
}

// A window with a single tool bar, so that the test can see what a new menu bar does to bars that
// are already there.
class ToolWindow : public CKZVXTPWindowBase {
public:
    ToolWindow() : CKZVXTPWindowBase(600, nullptr)
    {
        ui::CommandBar& tools = InitCommandBars()->AddBar(L"Tools");
        ui::CommandBarControl pan;
        pan.id = 100;
        pan.caption = L"Pan";
        tools.controls.push_back(pan);
        // The layout is worked out after the button is added, so that the bar shows it.
        GetCommandBars()->RecalcLayout();
    }
};

TEST_F(Application, AMenuBarFromTheLanguageFile)
{
    auto* w = new ToolWindow;
    ui::CommandBars* bars = w->GetCommandBars();
    // Both ways to fail, a menu number the file lacks and no bars to fill, give a null pointer and
    // leave the bars as they were.
    EXPECT_EQ(app.GetResourceHandler().CreateMenuBar(bars, 40111, 251), nullptr);
    EXPECT_EQ(app.GetResourceHandler().CreateMenuBar(nullptr, 40111, 250), nullptr);
    ASSERT_EQ(bars->Bars().size(), 1u) << "no menu, no change";
    EXPECT_EQ(FindMenuBar(*bars), nullptr);

    const ResourceHandle before = GetCurrentResourceModule();
    ui::CommandBar* menuBar = app.GetResourceHandler().CreateMenuBar(bars, 40111, 250);
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(GetCurrentResourceModule(), before) << "the module switched for the call only";
    EXPECT_EQ(menuBar, &bars->Bars().front()) << "the menu bar goes first";
    EXPECT_EQ(FindMenuBar(*bars), menuBar);
    EXPECT_EQ(menuBar->barId, kMenuBarId);
    EXPECT_EQ(menuBar->title, L"Main menu");
    ASSERT_EQ(menuBar->controls.size(), 2u);
    const ui::CommandBarControl& file = menuBar->controls[0];
    EXPECT_EQ(file.type, ui::BarControlType::Popup);
    EXPECT_EQ(file.caption, L"&File");
    // Three entries in the file become two controls: the dividing line turns into the beginGroup
    // mark of the control that follows it.
    ASSERT_EQ(file.controls.size(), 2u) << "the dividing line is left out";
    EXPECT_EQ(file.controls[0].id, 57600);
    // Unlike the wxMenu entry above, the control keeps the key in its caption, behind a real tab.
    EXPECT_EQ(file.controls[0].caption, L"&New\tCtrl+N");
    EXPECT_EQ(file.controls[0].tooltip, L"Starts a new project.") << "the status-bar text";
    EXPECT_FALSE(file.controls[0].beginGroup);
    EXPECT_TRUE(file.controls[1].beginGroup) << "the line goes before the pop-up";
    EXPECT_EQ(file.controls[1].type, ui::BarControlType::Popup);
    EXPECT_EQ(file.controls[1].controls[0].id, 57616);
    // Each pop-up opens by a number of its own, apart from every command.
    EXPECT_GE(file.id, kFirstMenuPopupId);
    EXPECT_GE(file.controls[1].id, kFirstMenuPopupId);
    EXPECT_NE(file.id, file.controls[1].id);
    EXPECT_EQ(menuBar->controls[1].id, kCmdCheckForUpdates);
    EXPECT_NE(bars->GetBarWindow(kMenuBarId), nullptr) << "shown";
    EXPECT_NE(bars->GetControlWindow(file.id), nullptr);
    EXPECT_NE(bars->GetControlWindow(100), nullptr) << "the tool bar still shows";
    EXPECT_EQ(w->MyGetMenuString(57616), L"First");

    // Made again after a language switch: one menu bar, in German.
    ASSERT_EQ(app.ChangeLanguage(L"ger64.dll", 0), 1);
    // The bars are stored by value, so the second call can replace what the old pointers refer to.
    // The menu bar is fetched again, and the earlier reference to its first control is not used
    // past this point.
    menuBar = app.GetResourceHandler().CreateMenuBar(bars, 40111, 250);
    ASSERT_NE(menuBar, nullptr);
    // Two bars are the new menu bar and the tool bar; the English menu bar is gone and not kept
    // beside the German one.
    ASSERT_EQ(bars->Bars().size(), 2u);
    EXPECT_EQ(menuBar->title, L"Hauptmen\u00FC");
    EXPECT_EQ(menuBar->controls[0].caption, L"&Datei");
    EXPECT_EQ(bars->Bars()[1].title, L"Tools");
    w->Destroy();
}

// A main window of the toolkit's kind.
class MainFrame : public wxFrame, public ui::ToolkitFrame {
public:
    explicit MainFrame(bool withBars) : wxFrame(nullptr, wxID_ANY, "main")
    {
        // Without bars the window is still a ToolkitFrame, but GetCommandBars gives a null
        // pointer.
        if (!withBars) return;
        bars = std::make_unique<ui::CommandBars>(this);
        ui::CommandBar& tools = bars->AddBar(L"Tools");
        ui::CommandBarControl time;
        time.id = 4002;
        time.caption = L"Time";
        tools.controls.push_back(time);
        bars->RecalcLayout();
    }
    ui::CommandBars* GetCommandBars() const override { return bars.get(); }
    // Counting the calls lets a test tell whether loading reached the frame.
    void RecalcLayout() override { ++layouts; }

    // As a member, this is destroyed before the wxFrame base and therefore before that base
    // deletes its remaining child windows.
    std::unique_ptr<ui::CommandBars> bars;
    int layouts = 0;
};

TEST_F(Application, TheMainWindowsCommandBarsInAFile)
{
    const test_support::TempFolder dir;
    const std::wstring file = dir.Wide("bars.xml");
    auto* main = new MainFrame(true);
    // Saving and loading find the bars through the application's top window, so it has to be set
    // first.
    wxTheApp->SetTopWindow(main);

    app.SaveMainCommandBars(file);
    const std::string xml = dir.Read("bars.xml");
    EXPECT_NE(xml.find("<Settings>"), std::string::npos);
    EXPECT_NE(xml.find("<CommandBars>"), std::string::npos);
    EXPECT_NE(xml.find("Caption=\"Time\""), std::string::npos);

    // The control is changed after saving, so the old caption and check mark can come back only
    // from the file.
    ui::CommandBarControl* time = main->bars->FindControl(4002);
    time->checked = true;
    time->caption = L"changed";
    app.LoadMainCommandBars(file);
    // Loading may replace the controls, so the pointer is looked up again before it is used.
    time = main->bars->FindControl(4002);
    ASSERT_NE(time, nullptr);
    EXPECT_FALSE(time->checked);
    EXPECT_EQ(time->caption, L"Time");
    EXPECT_EQ(main->layouts, 1);
    EXPECT_NE(main->bars->GetControlWindow(4002), nullptr) << "the bars are shown anew";

    // A file that cannot be read whole changes nothing and shows nothing.
    std::ofstream(dir / "cut.xml") << "<Settings><CommandBars><Bar Id=\"59392\" Visible=\"1\">";
    // This one is well formed but has no CommandBars element, while cut.xml breaks off inside an
    // open one.
    std::ofstream(dir / "other.xml") << "<Settings><Other/></Settings>";
    time->caption = L"kept";
    for (const char* name : {"cut.xml", "other.xml", "missing.xml"}) {
        app.LoadMainCommandBars((dir / name).wstring());
        EXPECT_EQ(main->bars->FindControl(4002)->caption, L"kept") << name;
    }
    // The count is still the 1 of the good load, so the three failed ones asked for no new layout.
    EXPECT_EQ(main->layouts, 1);
    EXPECT_TRUE(messages.service.shown.empty()) << "loading is silent";
    main->Destroy();
    ui::RunPendingEvents();

    // Without a toolkit frame with bars as the main window nothing is read or written.
    for (wxFrame* other : {new wxFrame(nullptr, wxID_ANY, "plain"), static_cast<wxFrame*>(new MainFrame(false))}) {
        // The first window is no ToolkitFrame at all, the second is one that has no bars. Both
        // must be passed over.
        wxTheApp->SetTopWindow(other);
        app.SaveMainCommandBars((dir / "none.xml").wstring());
        EXPECT_FALSE(std::filesystem::exists(dir / "none.xml"));
        // The file is a good one from above, so it is the window that keeps it from being applied.
        app.LoadMainCommandBars(file);
        other->Destroy();
        ui::RunPendingEvents();
    }
    // Later tests start without a main window set by this one.
    wxTheApp->SetTopWindow(nullptr);
}

} // namespace
