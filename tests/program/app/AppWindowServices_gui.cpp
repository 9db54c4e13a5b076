/*
 * Checks, with real wx windows, the services that InstallAppWindowServices puts behind the
 * program's own helpers for questions, file choice, clipboard, automation, status text, popups and
 * pictures. A test calls the helper and then looks at the wx side. Modal dialogs are answered by a
 * scoped callback that inspects the dialog and returns the button. Posted commands and delayed
 * window deletion take effect only when the pending events are run, so tests do that before they
 * look at the result.
 */
#include "program/windows/app/AppWindowServices.h"

#include "AppTestSupport.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/GuiTestSupport.h"
#include "platform/ui/Modal.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/PictureFunctions.h"
#include "program/core/ProgramSettings.h"
#include "program/core/UnitTexts.h"
#include "program/windows/app/MessagePopup.h"
#include "program/windows/app/TTCheckListBox.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/windows/planview/ColvexView.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "rastex/Dib.h"
#include "tests/support/TempFolder.h"

#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/richmsgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Installs the services for each test and removes them afterwards. The remembered answers live in
// the program settings, outside the fixture, so they are cleared on both sides; a remembered Yes
// would keep a later test's dialog from appearing. Popups left open are destroyed at the end, and
// the pending events are run so that wx really deletes them.
class AppWindow : public AppTest {
protected:
    AppWindow()
    {
        installed = InstallAppWindowServices();
        GetProgramSettings()->m_RememberedAnswers = 0;
    }
    ~AppWindow() override
    {
        RemoveAppWindowServices();
        GetProgramSettings()->m_RememberedAnswers = 0;
        for (MessagePopup* popup : Popups()) popup->Destroy();
        ui::RunPendingEvents();
    }
    // Fatal assertions cannot be used in a constructor, so the result of the installation is kept
    // and checked here. If it failed, the test body does not run.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(installed);
    }

    // Destroy only schedules a top-level window for deletion, and it can stay in wx's list until
    // then, so popups on their way out are skipped. The result is a separate vector, which lets
    // the destructor destroy popups while looping over it.
    static std::vector<MessagePopup*> Popups()
    {
        std::vector<MessagePopup*> found;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* popup = dynamic_cast<MessagePopup*>(w); popup && !popup->IsBeingDeleted()) found.push_back(popup);
        return found;
    }

    bool installed = false;
};

// The last argument of ConfirmTaskDialog is the number of the flag that remembers the answer. Only
// Yes together with a checked box sets it.
TEST_F(AppWindow, TaskDialogAsksWithItsCheckBoxAndRemembersYes)
{
    bool uncheck = false;
    int button = wxID_YES;
    // The callback captures "button" and "uncheck" by reference, so changing them between calls
    // decides how the next dialog is answered. The box has to start checked each time, even after
    // an earlier dialog was left with it cleared.
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* dialog = dynamic_cast<wxRichMessageDialog*>(&d);
        if (!dialog) {
            ADD_FAILURE() << "not the task dialog";
            return wxID_CANCEL;
        }
        EXPECT_EQ(dialog->GetTitle(), "Colvex");
        EXPECT_EQ(dialog->GetMessage(), "Go on?");
        EXPECT_EQ(dialog->GetCheckBoxText(), Str(kStrDoNotAskAgain));
        EXPECT_TRUE(dialog->IsCheckBoxChecked());
        if (uncheck) dialog->ShowCheckBox(dialog->GetCheckBoxText(), false);
        return button;
    });
    CProgramSettings& settings = *GetProgramSettings();

    button = wxID_NO; // No with the box checked: not remembered
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go on?", fw::MB_YESNO, 4), fw::IDNO);
    EXPECT_EQ(settings.GetFlag(4), 0);

    button = wxID_YES;
    uncheck = true; // Yes with the box cleared: asked again next time
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go on?", fw::MB_YESNO, 4), fw::IDYES);
    EXPECT_EQ(settings.GetFlag(4), 0);

    uncheck = false; // Yes with the box checked: not asked again
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go on?", fw::MB_YESNO, 4), fw::IDYES);
    EXPECT_EQ(settings.GetFlag(4), 1);
    EXPECT_EQ(answer.Count(), 3);
    // The flag is set now, so the answer comes back without a dialog and the count stays at 3.
    EXPECT_EQ(ConfirmTaskDialog(nullptr, L"Go on?", fw::MB_YESNO, 4), fw::IDYES);
    EXPECT_EQ(answer.Count(), 3);
}

// The path argument works both ways: it gives the starting folder and takes the result. The third
// argument chooses between opening (true) and saving (false), which shows in the style and in the
// title.
TEST_F(AppWindow, FileDialogStartsInTheFolderWithTheFilterAndTitle)
{
    const test_support::TempFolder dir;
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "run.pro") << "x";
    const std::wstring folder = fw::FromUtf8((dir / "data").string());
    // This file differs from the one passed in, so the returned path can only have come from the
    // dialog.
    const std::wstring chosen = fw::FromUtf8((dir / "data" / "other.pro").string());

    // The dialog's settings are copied out while it is up, because the checks run after
    // SelectFileDlg has returned.
    struct Seen {
        bool kzv = false;
        long style = 0;
        wxString directory, wildcard, message;
        int filterIndex = -1;
        uint32_t flags = 0;
    } seen;
    int button = wxID_OK;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        if (auto* dialog = dynamic_cast<KZVLib::CKZVFileDialog*>(&d)) {
            seen.kzv = true;
            seen.style = dialog->GetWindowStyle();
            seen.directory = dialog->GetDirectory();
            seen.wildcard = dialog->GetWildcard();
            seen.message = dialog->GetMessage();
            seen.filterIndex = dialog->GetFilterIndex();
            seen.flags = dialog->GetFlags();
        }
        return button;
    });
    answer.Choose(chosen);

    std::wstring path = folder + L"/run.pro";
    EXPECT_TRUE(SelectFileDlg(nullptr, path, true, -1));
    EXPECT_EQ(path, chosen);
    ASSERT_TRUE(seen.kzv);
    EXPECT_TRUE(seen.style & wxFD_OPEN);
    // The file name is cut off the path passed in, and its folder becomes the starting directory.
    EXPECT_EQ(seen.directory, folder);
    EXPECT_EQ(seen.wildcard, "All files (*.*)|*.*");
    EXPECT_EQ(seen.message, Str(kStrOpenTitle));
    EXPECT_EQ(seen.filterIndex, 0);
    EXPECT_EQ(seen.flags, kFileDialogFlags);

    button = wxID_CANCEL;
    path = folder + L"/run.pro";
    EXPECT_FALSE(SelectFileDlg(nullptr, path, false, -1));
    // After Cancel the path is not left as it was passed in: run.pro is replaced by C:\, so a
    // caller has to look at the result before using the path.
    EXPECT_EQ(path, L"C:\\");
    EXPECT_TRUE(seen.style & wxFD_SAVE);
    EXPECT_EQ(seen.message, Str(kStrSaveTitle));
    EXPECT_EQ(answer.Count(), 2);
}

// The bytes FC and DF are ü and ß in the Western 8-bit code page and are not valid UTF-8 here. The
// text therefore has to be converted by code page to reach the clipboard as these two characters.
TEST_F(AppWindow, ClipboardGetsTheEightBitTextAsText)
{
    CopyTextToClipboard(nullptr, "Gr\xFC\xDF 12.5 m");
    wxClipboardLocker lock;
    ASSERT_TRUE(!!lock);
    wxTextDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    EXPECT_EQ(data.GetText(), wxString(L"Gr\u00FC\u00DF 12.5 m"));
}

TEST_F(AppWindow, TextAddedBesideAPictureKeepsBothOnTheClipboard)
{
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    ASSERT_NE(GetClipboardPictureService(), nullptr);
    ASSERT_EQ(GetClipboardPictureService()->SetSvg(nullptr, svg), ClipboardResult::Done);
    AddTextToClipboard(nullptr, "0.5000");
    {
        // The inner block closes the clipboard again before CopyTextToClipboard needs to open it.
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock);
        const wxDataFormat svgFormat(wxString("image/svg+xml"));
        EXPECT_TRUE(wxTheClipboard->IsSupported(svgFormat));
        wxCustomDataObject picture(svgFormat);
        ASSERT_TRUE(wxTheClipboard->GetData(picture));
        EXPECT_EQ(std::string(static_cast<const char*>(picture.GetData()), picture.GetSize()), svg);
        wxTextDataObject text;
        ASSERT_TRUE(wxTheClipboard->GetData(text));
        EXPECT_EQ(text.GetText(), wxString("0.5000"));
    }
    // Setting text replaces the picture.
    CopyTextToClipboard(nullptr, "alone");
    wxClipboardLocker lock;
    // Here the format must be gone: CopyTextToClipboard replaces the whole content, while
    // AddTextToClipboard kept the picture.
    EXPECT_FALSE(wxTheClipboard->IsSupported(wxDataFormat(wxString("image/svg+xml"))));
}

TEST_F(AppWindow, AutomationSavesTheClipboardPicturesAndRoutesCommands)
{
    test_support::TempFolder dir;
    const std::wstring svgPath = fw::FromUtf8(dir.Path("plan.svg").string());
    const std::wstring bmpPath = fw::FromUtf8(dir.Path("plan.bmp").string());
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock);
        // The clipboard takes ownership of the data object, so it is created with new and not
        // deleted here.
        auto* data = new wxCustomDataObject(wxDataFormat(wxString("image/svg+xml")));
        data->SetData(svg.size(), svg.data());
        ASSERT_TRUE(wxTheClipboard->SetData(data));
    }
    EXPECT_TRUE(Dde().SaveClipboardPicture(svgPath));
    // Only an SVG is on the clipboard. Asking for a bitmap answers false and leaves no empty file
    // behind.
    EXPECT_FALSE(Dde().SaveClipboardBitmap(bmpPath)); // no bitmap there
    EXPECT_FALSE(std::filesystem::exists(dir.Path("plan.bmp")));
    std::ifstream in(dir.Path("plan.svg"), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the beginning is compared, as long as the SVG itself; anything the file holds after
    // that is not checked.
    EXPECT_EQ(written.substr(0, svg.size()), svg);

    // The two handlers add 1 and 10, so the sum tells which of them have run: 1 after the sent
    // command, 11 once the posted one has arrived.
    int routed = 0;
    ui::CommandRouter::Instance().Add(
        kCmdZoomAll, [&](int) { ++routed; }, this);
    ui::CommandRouter::Instance().Add(
        kCmdRunForward, [&](int) { routed += 10; }, this);
    Dde().SendCommand(DdeHost::Target::MainFrame, kCmdZoomAll);
    Dde().PostCommand(DdeHost::Target::MainFrame, kCmdRunForward);
    EXPECT_EQ(routed, 1); // the posted one waits for the event loop
    ui::RunPendingEvents();
    EXPECT_EQ(routed, 11);
    // The handlers refer to the local counter, so they are taken out before it goes out of scope.
    ui::CommandRouter::Instance().Remove(this);
}

// Automation's drawing calls and [REDRAWSCREEN] reach the plan view.
TEST_F(AppWindow, PlanViewRedrawsReachTheView)
{
    RecordingPlanViewWindow window(200, 100);
    auto view = std::make_unique<CColvexView>();
    ASSERT_EQ(view->OnCreate(&window), 0);
    CColvexView* before = ThePlanView();
    SetThePlanView(view.get());
    // Counting starts here, so redraws caused by creating the view do not matter.
    window.m_nRedraws = window.m_nRedrawsNow = 0;
    Dde().RedrawPlanView();
    EXPECT_EQ(window.m_nRedrawsNow, 1);
    Dde().InvalidatePlanView();
    // m_nRedraws counts both kinds of request and m_nRedrawsNow only the immediate ones:
    // RedrawPlanView raised both, InvalidatePlanView just the first.
    EXPECT_EQ(window.m_nRedraws, 2);
    EXPECT_EQ(window.m_nRedrawsNow, 1);
    // The global pointer is put back before the view is deleted, so it does not point to a deleted
    // view, and the view goes before the window it was created on.
    SetThePlanView(before);
    view.reset();
}

// The status service answers false when there is no frame to write to. Pane 1 is filled beforehand
// to show that only pane 0 changes.
TEST_F(AppWindow, StatusTextGoesToPaneZeroOfTheMainFrame)
{
    EXPECT_FALSE(GetAppMessageOutput()->SetStatusText(L"lost")); // no main frame yet

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main");
    frame->CreateStatusBar(2);
    frame->SetStatusText("other", 1);
    frame->Show();
    SetAppMainFrame(frame);
    ShowAppMessage(L"Simulating 1.25 s", false);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Simulating 1.25 s");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "other");
    EXPECT_TRUE(Popups().empty());

    frame->Destroy();
    ui::RunPendingEvents();
    // SetAppMainFrame was not called again, so the service notices by itself that the window is
    // gone instead of using an old pointer.
    EXPECT_FALSE(GetAppMessageOutput()->SetStatusText(L"lost")); // the frame has gone
}

// Follows two popups from creation to closing: one is ended by its close button, the other by its
// timer, and each leaves the other alone.
TEST_F(AppWindow, PopupShowsTitleAndMessageForTenSecondsAndClosesItself)
{
    ShowErrorMessage(kStrDoNotAskAgain);
    ui::RunPendingEvents();
    std::vector<MessagePopup*> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    MessagePopup* popup = popups[0];

    auto* title = ui::FindControlAs<wxStaticText>(popup, MessagePopup::ID_TITLE);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetLabel(), "Colvex");
    EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(popup->Body()->GetLabel(), Str(kStrDoNotAskAgain));
    EXPECT_NE(ui::FindControl(popup, MessagePopup::ID_ICON), nullptr);
    EXPECT_NE(ui::FindControl(popup, MessagePopup::ID_SECOND_BUTTON), nullptr);
    // The width is fixed at 329 and the height follows the text, the body's height plus 39. The
    // long message below is held to the same sum.
    EXPECT_EQ(popup->GetClientSize(), wxSize(329, popup->Body()->GetSize().y + 39));
    EXPECT_TRUE(popup->Timer().IsRunning());
    EXPECT_TRUE(popup->Timer().IsOneShot());
    EXPECT_EQ(popup->Timer().GetInterval(), 10000);

    // A long message makes the body and the window taller.
    std::wstring longText;
    for (int i = 0; i < 60; ++i) longText += L"message ";
    ShowAppMessage(longText, true);
    popups = Popups();
    ASSERT_EQ(popups.size(), 2u);
    // The order of the two popups in the list is not relied on; the new one is whichever is not
    // the first.
    MessagePopup* tall = popups[0] == popup ? popups[1] : popups[0];
    EXPECT_GT(tall->Body()->GetSize().y, popup->Body()->GetSize().y);
    EXPECT_EQ(tall->GetClientSize().y, tall->Body()->GetSize().y + 39);

    ui::drive::Click(ui::FindControl(popup, wxID_CLOSE));
    ui::RunPendingEvents();
    EXPECT_EQ(Popups().size(), 1u);

    // The display time ends it as well.
    wxTimerEvent expiry(tall->Timer());
    // The timer event is handed to the popup directly, so the test does not have to wait the ten
    // seconds.
    tall->GetEventHandler()->ProcessEvent(expiry);
    ui::RunPendingEvents();
    EXPECT_TRUE(Popups().empty());
}

// Covers both kinds of control: the static text changes through its label and the edit field
// through its value. Only the unit is exchanged, the word before it stays.
TEST_F(AppWindow, UnitNamesAreExchangedInTheDialogsControls)
{
    wxDialog dialog(nullptr, wxID_ANY, "Units");
    // The controls belong to the dialog, which deletes them when it goes out of scope.
    new wxStaticText(&dialog, 1001, "Speed km/h");
    new wxTextCtrl(&dialog, 1002, "[km/h]");
    WxDialogItemTexts items(&dialog);
    app.m_nUnitV = 2;

    ReplaceVelUnitDlgItem(items, 1001);
    ReplaceVelUnitDlgItemBr(items, 1002);
    ReplaceVelUnitDlgItem(items, 4711); // no such control: nothing happens
    EXPECT_EQ(ui::FindControl(&dialog, 1001)->GetLabel(), "Speed " + Str(5214));
    EXPECT_EQ(ui::FindControlAs<wxTextCtrl>(&dialog, 1002)->GetValue(), Str(5216));
    // An unknown control id reads as an empty text, so callers need no check of their own before
    // asking.
    EXPECT_EQ(items.GetItemText(4711), L"");

    ReplaceVelUnitDlgItem(items, 1001); // once exchanged, nothing more to do
    EXPECT_EQ(items.GetItemText(1001), L"Speed " + Str(5214));
}

// The first y at which the box reports the item, scanning down from the top.
int RowOf(CTTCheckListBox& box, int item)
{
    // Row heights depend on font and platform, so the rows are searched for and not calculated.
    // The result is -1 if the item is not visible, which the caller has to rule out.
    for (int y = 0; y < box.GetClientSize().y; ++y)
        if (box.HitTest(wxPoint(10, y)) == item) return y;
    return -1;
}

// Passes a motion event straight to the box without moving the real pointer. The x of 10 is the
// one RowOf tests with, so a y found there hits the same item here.
void MoveMouse(CTTCheckListBox& box, int y)
{
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(10, y));
    move.SetEventObject(&box);
    box.GetEventHandler()->ProcessEvent(move);
}

// The tooltip is written only when the item under the mouse changes, and each box keeps track of
// its own last item.
TEST_F(AppWindow, CheckListBoxTooltipFollowsTheItemUnderTheMouse)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "List", wxDefaultPosition, wxSize(300, 300));
    wxArrayString items;
    items.Add("First entry");
    items.Add("Second entry, which is rather long");
    // Both boxes cover the same area, which does no harm because the events are delivered to a
    // chosen box and not by position on the screen.
    auto* box = new CTTCheckListBox(frame, 1501, wxPoint(0, 0), wxSize(200, 200), items);
    auto* other = new CTTCheckListBox(frame, 1502, wxPoint(0, 0), wxSize(200, 200), items);
    frame->Show();
    for (int i = 0; i < 5; ++i) ui::RunPendingEvents();
    box->InitToolTip();
    other->InitToolTip();
    ASSERT_NE(box->GetToolTip(), nullptr);
    EXPECT_EQ(box->GetToolTipText(), "CTTCheckListBox");

    const int first = RowOf(*box, 0);
    const int second = RowOf(*box, 1);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);

    MoveMouse(*box, first);
    EXPECT_EQ(box->GetToolTipText(), "First entry");
    // A marker text makes a rewrite visible: if the next move within item 0 set the tooltip again,
    // "First entry" would replace it.
    box->SetToolTip("changed elsewhere");
    MoveMouse(*box, first + 1); // within the same item: no new text
    EXPECT_EQ(box->GetToolTipText(), "changed elsewhere");
    MoveMouse(*box, second);
    EXPECT_EQ(box->GetToolTipText(), "Second entry, which is rather long");
    // Two entries do not fill the 200 pixel box, so its last line hits no item. The box then keeps
    // its text instead of clearing it.
    MoveMouse(*box, box->GetClientSize().y - 1); // below the items: kept
    EXPECT_EQ(box->GetToolTipText(), "Second entry, which is rather long");

    // The same item in another box still shows that box's text.
    MoveMouse(*other, RowOf(*other, 1));
    EXPECT_EQ(other->GetToolTipText(), "Second entry, which is rather long");

    frame->Destroy();
    ui::RunPendingEvents();
}

} // namespace

namespace {

// First checks what the installed picture functions do to two pixels, one red and one blue, and
// then that installing and removing respects functions set by someone else.
TEST_F(AppWindow, PicturesAreChangedByTheImageLibrary)
{
    PictureFunctions* functions = GetPictureFunctions();
    ASSERT_NE(functions, nullptr);
    const uint8_t rgb[] = {255, 0, 0, 0, 0, 255};
    HDIB picture = CreateDib24(2, 1, rgb);
    HDIB inverted = functions->InvertDIB(picture);
    HDIB grey = functions->GrayDIB(picture);
    HDIB copy = functions->CopyDIB(picture);
    ASSERT_NE(inverted, nullptr);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(copy, nullptr);
    const auto pixels = [](HDIB dib) {
        fw::GlobalLockScope lock(dib);
        // The pixels follow the 40-byte header directly, as a 24-bit picture has no colour table.
        // Two pixels take 6 bytes, and the padding that fills the row up to 8 is left out. The
        // bytes lie in the order blue, green, red, so red is stored as 0, 0, 255 and inverts to
        // 255, 255, 0.
        return std::vector<uint8_t>(lock.bytes() + 40, lock.bytes() + 46);
    };
    EXPECT_EQ(pixels(inverted), (std::vector<uint8_t>{255, 255, 0, 0, 255, 255}));
    EXPECT_EQ(pixels(grey), (std::vector<uint8_t>{76, 76, 76, 27, 27, 27}));
    EXPECT_EQ(pixels(copy), pixels(picture));
    // The dialogs' changes happen in the picture itself: red turns cyan and
    // blue green at half the hue, then half the brightness, then the dark
    // colours brighten.
    functions->SetHLSValues(copy, 50, 100, 100);
    // Red counts as 360 degrees, so half of it is 180, which is cyan. Blue at 240 goes to 120,
    // which is green.
    EXPECT_EQ(pixels(copy), (std::vector<uint8_t>{255, 255, 0, 0, 255, 0}));
    functions->SetContrastAndBrithness(copy, 100, 50);
    // Half of 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(pixels(copy), (std::vector<uint8_t>{127, 127, 0, 0, 127, 0}));
    functions->SetAdaptivBrithness(copy, 150, 200, 200, 200);
    // Each byte moves half of the way up to 255: 0 becomes 127 and 127 becomes 127 + 64 = 191.
    EXPECT_EQ(pixels(copy), (std::vector<uint8_t>{191, 191, 127, 127, 191, 127}));
    // Inverting, greying and copying each gave a picture of its own, so four handles have to be
    // freed.
    for (HDIB dib : {picture, inverted, grey, copy}) fw::GlobalFree(dib);

    // A test's own functions stay in place, and the removal leaves them there.
    RemoveAppWindowServices();
    EXPECT_EQ(GetPictureFunctions(), nullptr);
    // InvertDIB and GrayDIB are not overridden, so the base class's versions serve for these two.
    struct None : PictureFunctions {
        HDIB CopyDIB(HDIB) override { return nullptr; }
        void SetHLSValues(HDIB, double, double, double) override {}
        void SetContrastAndBrithness(HDIB, double, double) override {}
        void SetAdaptivBrithness(HDIB, double, uint8_t, uint8_t, uint8_t) override {}
    } none;
    SetPictureFunctions(&none);
    ASSERT_TRUE(InstallAppWindowServices());
    // Installing finds functions already set and does not replace them, and removing takes out
    // only what the installation itself had put in.
    EXPECT_EQ(GetPictureFunctions(), &none);
    RemoveAppWindowServices();
    EXPECT_EQ(GetPictureFunctions(), &none);
    // The local object must not stay registered after the test. The services are then installed
    // again, so the fixture's destructor finds them in place as after any other test.
    SetPictureFunctions(nullptr);
    ASSERT_TRUE(InstallAppWindowServices());
}

} // namespace
