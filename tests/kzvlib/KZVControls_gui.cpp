/*
 * Builds the library's controls and checks their geometry, drawing, state and answers to input: an
 * LED button, a splash window, a property grid, a window with command bars, a dialog's help and a
 * combo item of a report. Input is simulated, either by events handed straight to a window or
 * through the ui::drive helpers, and a ScopedModalAnswer answers modal dialogs in place of a user.
 * Top-level windows are made with new and ended with Destroy, which wxWidgets completes while
 * events are processed, so pending events are run before the next test begins.
 */
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "kzvlib/ui/LedButton.h"
#include "kzvlib/ui/ReportRecordItemCombo.h"
#include "kzvlib/ui/SplashWnd.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "tests/support/TempFolder.h"

#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/propgrid/advprops.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace KZVLib;

namespace {

// The point must lie inside the image. The colour carries no transparency, so it compares equal to
// a plain system colour.
wxColour PixelOf(const wxImage& image, const wxPoint& p)
{
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
}

// What the button draws, as an image of its client area.
wxImage Drawn(CLedButton& button)
{
    const wxSize size = button.GetClientSize();
    wxBitmap bitmap(size);
    {
        // The inner block ends the life of the device context, which has to let go of the bitmap
        // before it is turned into an image.
        wxMemoryDC dc(bitmap);
        // Drawing is called directly, so the picture does not depend on a paint event or on the
        // window being visible.
        button.DrawItem(dc, wxRect(size));
    }
    return bitmap.ConvertToImage();
}

TEST(LedButton, PlacesAndDrawsItsPicture)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "LED", wxDefaultPosition, wxSize(300, 200));
    auto* panel = new wxPanel(frame);
    struct Case {
        int height, centre, radius, ledY;
    };
    // With centre 1 the LED's middle stands at half the height, 40 giving 20 and 15 giving 8,
    // rounded up. With centre 0 it stands one pixel more than the radius from the top, 6 + 1 = 7.
    for (const Case& c : {Case{15, 1, 2, 8}, Case{40, 1, 6, 20}, Case{40, 0, 6, 7}}) {
        auto* button = new CLedButton(1, 0, c.centre);
        ASSERT_TRUE(button->Create(panel, 1100, "Brake", wxPoint(0, 0), wxSize(120, c.height)));
        EXPECT_EQ(button->m_nRadius, c.radius) << c.height;
        // The distance from the left edge is the radius plus one in each case, whatever the
        // vertical placing.
        EXPECT_EQ(button->m_ptLed, wxPoint(c.radius + 1, c.ledY)) << c.height;
        button->Destroy();
    }

    auto* button = new CLedButton;
    ASSERT_TRUE(button->Create(panel, 1101, "Brake light on", wxPoint(0, 0), wxSize(160, 40)));
    button->SetImage(9999, 15);
    EXPECT_EQ(button->m_ptLed, wxPoint(7, 20)) << "a missing bitmap keeps the geometry";
    button->SetImage(2001, 15);
    // Until now m_ptLed was the middle of the drawn LED; with a picture it is the top left corner.
    // Half of 15 rounds down to 7, so y is 20 - 7 = 13, while x is expected at 1 and not at 7 - 7
    // = 0.
    EXPECT_EQ(button->m_ptLed, wxPoint(1, 13)) << "centred on the point computed before";
    EXPECT_EQ(button->m_sizeImage, wxSize(15, 15));
    // The picture covers x from 1 up to 15, so text that starts at 20 keeps clear of it.
    EXPECT_EQ(button->m_nTextOffset, 20);
    frame->Show();
    ui::RunPendingEvents();

    // The middle pixel of a picture 15 wide and 15 high lies 7 from its corner in both directions.
    const wxPoint centre = button->m_ptLed + wxPoint(7, 7);
    wxImage off = Drawn(*button);
    EXPECT_EQ(PixelOf(off, centre), wxColour(0, 80, 0));
    EXPECT_EQ(PixelOf(off, button->m_ptLed), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
        << "the strip's corner colour is transparent";
    EXPECT_EQ(PixelOf(off, button->m_ptLed + wxPoint(7, 1)), wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW))
        << "the rim takes the system's shadow colour";
    // The depressed state selects the other picture of the strip, so the same pixel turns from
    // dark to bright green.
    EXPECT_EQ(button->Depress(1), 1);
    EXPECT_EQ(PixelOf(Drawn(*button), centre), wxColour(0, 230, 0));

    // The text right of the offset, centred on the height, in dark pixels.
    const wxRect text = button->m_rcText;
    EXPECT_EQ(text.x, 20);
    // Rounded to the nearest pixel: a text 17 high would start at floor(11.5 + 0.5) = 12. The
    // height depends on the font, so it is taken from the rectangle itself.
    EXPECT_EQ(text.y, static_cast<int>(std::floor((40 - text.height) * 0.5 + 0.5)));
    // Counting pixels with little red shows that text was drawn without tying the test to a font.
    // The LED's green has little red too, but the rectangle begins to the right of the picture.
    int dark = 0;
    const wxImage on = Drawn(*button);
    for (int y = text.y; y < text.GetBottom(); ++y)
        for (int x = text.x; x < text.GetRight(); ++x) dark += on.GetRed(x, y) < 100;
    EXPECT_GT(dark, 10);

    // With this at 0 IsDepressed goes by the check mark, so the Depress(1) from above no longer
    // counts.
    button->m_bOwnState = 0;
    button->SetCheck(0);
    EXPECT_EQ(button->IsDepressed(), 0) << "the state follows the check mark";
    button->SetCheck(1);
    EXPECT_EQ(button->IsDepressed(), 1);

    int clicks = 0;
    // Command events climb from the button through the panel to the frame, so the click can be
    // counted here. The id keeps other buttons out of the count.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 1101; });
    // The release alone is sent, without a press before it, and is enough for one click.
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(5, 5));
    up.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(clicks, 1);
    frame->Destroy();
    ui::RunPendingEvents();
}

TEST(Splash, ShownOnceAndGoneAtTheFirstKey)
{
    EXPECT_EQ(CSplashWnd::ShowSplashScreen(9999, nullptr), nullptr) << "no bitmap, no splash";
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);

    auto* main = new wxFrame(nullptr, wxID_ANY, "Main");
    int keys = 0;
    // The frame counts the keys that reach it, which tells a key the splash has taken from one
    // that was let through.
    main->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++keys; });
    main->Show();
    CSplashWnd* splash = CSplashWnd::ShowSplashScreen(2001, main);
    ASSERT_NE(splash, nullptr);
    ui::RunPendingEvents();
    EXPECT_TRUE(splash->IsShown());
    // The window takes the size of its bitmap, here the same 2001 that the LED button loads as a
    // strip.
    EXPECT_EQ(splash->GetClientSize(), wxSize(30, 15));
    EXPECT_EQ(CSplashWnd::ShowSplashScreen(2001, main), nullptr) << "one splash at a time";

    // Showing the splash and starting its time are separate steps; the timer belongs to the splash
    // that is up at the moment of the call.
    CSplashWnd::InitTimer();
    EXPECT_TRUE(splash->GetTimer().IsRunning());
    EXPECT_EQ(splash->GetTimer().GetInterval(), 3000);

    auto press = [&] {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'A';
        key.SetEventObject(main);
        // ProcessEvent runs the event filters of wxWidgets before the window's own handlers, so a
        // key can be taken before the frame counts it.
        main->GetEventHandler()->ProcessEvent(key);
    };
    press();
    EXPECT_EQ(keys, 0) << "the key hides the splash and goes no further";
    // The pointer is cleared at once, before pending events have run, so a new splash does not
    // have to wait for the old window's deletion.
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    ui::RunPendingEvents();
    // With the splash gone the same key reaches the frame.
    press();
    EXPECT_EQ(keys, 1);

    // The timer ends a splash as well; another may follow.
    splash = CSplashWnd::ShowSplashScreen(2002, main);
    ASSERT_NE(splash, nullptr);
    CSplashWnd::InitTimer();
    // The timer is fired by hand, which spares the test the wait of three seconds.
    splash->GetTimer().Notify();
    EXPECT_EQ(CSplashWnd::GetSplashWnd(), nullptr);
    ui::RunPendingEvents();
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    EXPECT_EQ(CSplashWnd::PreTranslateAppMessage(click), 0) << "no splash: nothing consumed";
    main->Destroy();
    ui::RunPendingEvents();
}

// Sets up a shown grid with one item of each kind the tests use, numbered 100 to 106. The grid
// owns the items; the typed pointers kept here are valid until the frame is deleted.
class GridFixture : public ::testing::Test {
protected:
    GridFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Grid", wxDefaultPosition, wxSize(500, 400));
        grid = new CKZVPropertyGrid(frame, 1300, wxDefaultPosition, wxSize(480, 380));
        // Each item gets its number before it is appended, and the tests find items by these
        // numbers alone or through the typed pointers.
        auto add = [&](wxPGProperty* p, int id) {
            SetItemID(p, id);
            grid->Append(p);
            return p;
        };
        wxPGChoices kinds;
        // The values 1 and 5 differ from the positions 0 and 1, so a lookup that returned the
        // position would be noticed.
        kinds.Add("Car", 1);
        kinds.Add("Truck", 5);
        auto* category = add(new wxPropertyCategory("Vehicle"), 100);
        (void)category;
        add(new wxEnumProperty("Kind", wxPG_LABEL, kinds, 5), 101);
        add(new wxStringProperty("Name", wxPG_LABEL, "Unit 1"), 102);
        add(new wxBoolProperty("Active", wxPG_LABEL, true), 103);
        // The item is given the address of bound and keeps that variable equal to its value, from
        // the first value on.
        number = static_cast<CKZVXTPPropertyGridItemDouble*>(
            add(new CKZVXTPPropertyGridItemDouble("Mass", 1500.5, "", &bound), 104));
        file = static_cast<CKZVXTPPropertyGridItemFileBox*>(
            add(new CKZVXTPPropertyGridItemFileBox("Model", "/data/car.x", &boundPath), 105));
        folder = static_cast<CKZVXTPPropertyGridItemDirectoryBox*>(
            add(new CKZVXTPPropertyGridItemDirectoryBox("Folder", "/data"), 106));
        frame->Show();
        ui::RunPendingEvents();
    }
    ~GridFixture() override
    {
        // The grid's items refer to bound and boundPath, so the window has to be fully deleted
        // before the fixture's members are.
        frame->Destroy();
        ui::RunPendingEvents();
    }

    // Opens the item's editor and presses its button.
    void PressItemButton(wxPGProperty* item)
    {
        // The button exists only while the item's editor is open, so the item is selected first
        // and the events that build the editor are run.
        grid->SelectProperty(item, true);
        ui::RunPendingEvents();
        wxWindow* button = grid->GetEditorControlSecondary();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(button, nullptr);
        ui::drive::Click(button);
    }

    wxFrame* frame;
    CKZVPropertyGrid* grid;
    double bound = 0;
    std::wstring boundPath;
    CKZVXTPPropertyGridItemDouble* number;
    CKZVXTPPropertyGridItemFileBox* file;
    CKZVXTPPropertyGridItemDirectoryBox* folder;
};

TEST_F(GridFixture, LooksUpItemsByNumber)
{
    // The starting value -1 is neither of the choices, so it shows whether the call has written
    // anything.
    int kind = -1;
    EXPECT_EQ(grid->GetItemEnum(101, kind), 1);
    EXPECT_EQ(kind, 5);
    kind = -1;
    EXPECT_EQ(grid->GetItemEnum(999, kind), 0);
    EXPECT_EQ(kind, -1) << "out unchanged";
    EXPECT_EQ(grid->GetItemString(102), L"Unit 1");
    EXPECT_EQ(grid->GetItemString(999), L"");
    EXPECT_EQ(grid->GetItemBool(103), 1);
    EXPECT_EQ(grid->GetItemBool(999), 0);

    // The 7 shows that a number no item has sets the output to 0, unlike GetItemEnum, which leaves
    // it alone.
    double d = 7;
    float f = 7;
    EXPECT_EQ(grid->GetItemDouble(104, d), 1);
    EXPECT_EQ(d, 1500.5);
    EXPECT_EQ(grid->GetItemDouble(104, f), 1);
    // 1500.5 has an exact value as a float, so the two can be compared without a tolerance.
    EXPECT_EQ(f, 1500.5f);
    d = 7;
    f = 7;
    EXPECT_EQ(grid->GetItemDouble(999, d), 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(grid->GetItemDouble(999, f), 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(grid->SetItemDouble(104, 12.25), 1);
    EXPECT_EQ(bound, 12.25) << "the bound double follows";
    EXPECT_EQ(grid->SetItemDouble(999, 1), 0);
    EXPECT_EQ(grid->FindItem(100)->GetLabel(), "Vehicle") << "categories are items too";
}

TEST_F(GridFixture, NumbersTakeADecimalComma)
{
    // The item was made with an empty format, for which %g stands in.
    EXPECT_EQ(number->GetFormatStr(), "%g");
    EXPECT_EQ(number->GetValueAsString(), "1500.5");
    EXPECT_EQ(bound, 1500.5);

    // A text is read with its commas taken as decimal points, and the bound variable follows at
    // once.
    number->SetValue(wxString("2,75"));
    EXPECT_EQ(number->GetValue().GetDouble(), 2.75);
    EXPECT_EQ(bound, 2.75);
    // Each comma is replaced, which leaves a text that cannot be read as a number, so the old
    // value stays.
    number->SetValue(wxString("1,2,3"));
    EXPECT_EQ(number->GetValue().GetDouble(), 2.75) << "1.2.3 is no number for the grid";

    // The format changes only the text shown; the value stays 2.75.
    number->SetFormatStr("%.3f");
    EXPECT_EQ(number->GetValueAsString(), "2.750");
    number->SetFormatStr("%s");
    EXPECT_EQ(number->GetValueAsString(), "2.75") << "a format that takes no number shows %g";

    // Typed into the grid's own editor.
    grid->SelectProperty(number, true);
    ui::RunPendingEvents();
    auto* editor = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_NE(editor, nullptr);
    // Typing goes through the editor's own checks, which could refuse the comma before the item
    // ever sees it.
    ui::drive::TypeOver(editor, "3,5");
    EXPECT_EQ(editor->GetValue(), "3,5") << "the comma passes the editor";
    // Until the change is committed the text lives in the editor only, and neither the item nor
    // bound has the new number.
    grid->CommitChangesFromEditor();
    EXPECT_EQ(number->GetValue().GetDouble(), 3.5);
    EXPECT_EQ(bound, 3.5);
}

TEST_F(GridFixture, PathItemsChooseInADialog)
{
    const test_support::TempFolder folderOfTest;
    const auto& dir = folderOfTest.Path();
    std::filesystem::create_directories(dir / "models");
    std::ofstream(dir / "car.x") << "x";
    std::ofstream(dir / "truck.x") << "x";
    const wxString car = (dir / "car.x").string(), truck = (dir / "truck.x").string();
    file->SetValue(wxVariant(car));
    folder->SetValue(wxVariant(wxString(dir.string())));

    wxString shownPath, shownFilter;
    long shownStyle = 0;
    wxWindow* shownParent = nullptr;
    // The filter is written in the MFC form, with bars between the parts and two at the end. The
    // dialog has to get it without the closing ones, which wxWidgets does not expect.
    file->SetFilter(L"Models (*.x)|*.x|All (*.*)|*.*||");
    {
        // The dialog is inspected while it would be open, and its settings are copied out because
        // it may be gone once the button press returns. The cast to a reference throws if some
        // other dialog appears.
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            auto& chooser = dynamic_cast<CKZVFileDialog&>(d);
            shownPath = chooser.GetInitialPath();
            shownFilter = chooser.GetWildcard();
            shownStyle = chooser.GetWindowStyle();
            shownParent = chooser.GetParent();
            return static_cast<int>(wxID_OK);
        });
        // This is the path the dialog reports as chosen; the value returned above decides whether
        // it was accepted.
        answer.Choose(truck.ToStdWstring());
        PressItemButton(file);
        EXPECT_EQ(answer.Count(), 1);
    }
    // The dialog opens at the item's present value.
    EXPECT_EQ(shownPath, car);
    EXPECT_EQ(shownFilter, "Models (*.x)|*.x|All (*.*)|*.*");
    EXPECT_TRUE(shownStyle & wxFD_OPEN);
    EXPECT_EQ(shownParent, frame) << "the grid's window";
    EXPECT_EQ(grid->GetItemString(105), truck.ToStdWstring());
    // The bound string follows a choice made in the dialog just as it follows SetValue for
    // numbers.
    EXPECT_EQ(boundPath, truck.ToStdWstring());

    {
        ui::ScopedModalAnswer cancel([&](wxDialog&) { return static_cast<int>(wxID_CANCEL); });
        // A path is set here as well, so the item would change if the cancelled result were not
        // looked at.
        cancel.Choose(car.ToStdWstring());
        PressItemButton(file);
    }
    EXPECT_EQ(grid->GetItemString(105), truck.ToStdWstring()) << "a cancelled dialog changes nothing";

    {
        ui::ScopedModalAnswer answer([&](wxDialog& d) {
            shownParent = dynamic_cast<wxDirDialog&>(d).GetParent();
            return static_cast<int>(wxID_OK);
        });
        answer.Choose((dir / "models").wstring());
        PressItemButton(folder);
    }
    EXPECT_EQ(shownParent, frame);
    EXPECT_EQ(grid->GetItemString(106), (dir / "models").wstring());
}

// Fills a control in one call; without the last three arguments it is visible, enabled and not
// checked.
ui::CommandBarControl BarControl(int id, ui::BarControlType type, const wchar_t* caption, const wchar_t* tooltip,
                                 bool visible = true, bool enabled = true, bool checked = false)
{
    ui::CommandBarControl c;
    c.id = id;
    c.type = type;
    c.caption = caption;
    c.tooltip = tooltip;
    c.visible = visible;
    c.enabled = enabled;
    c.checked = checked;
    return c;
}

class ToolWindow : public CKZVXTPWindowBase {
public:
    ToolWindow() : CKZVXTPWindowBase(500, nullptr, 7)
    {
        // The content takes all the space the bars leave, which the resizing test relies on.
        GetContentSizer()->Add(new wxTextCtrl(this, 1001, "content"), 1, wxEXPAND);
        ui::CommandBars* bars = InitCommandBars();
        ui::CommandBar& menu = bars->AddBar(L"Menu");
        ui::CommandBarControl view = BarControl(300, ui::BarControlType::Popup, L"View", L"");
        view.controls.push_back(BarControl(301, ui::BarControlType::Button, L"Grid", L"Show the grid"));
        view.controls.push_back(BarControl(302, ui::BarControlType::Button, L"Hidden", L"", false));
        // The pop-up is copied into the bar, so its own entries have to be added before this line.
        menu.controls.push_back(view);
        ui::CommandBar& tools = bars->AddBar(L"Tools");
        // This control is visible, disabled and checked, so that its state has something to
        // report.
        tools.controls.push_back(
            BarControl(100, ui::BarControlType::Button, L"Pan", L"Pan the view", true, false, true));
        tools.controls.push_back(BarControl(101, ui::BarControlType::Button, L"Zoom", L"Zoom in"));
        bars->RecalcLayout();
        SetSize(400, 300);
        // The bars and the content are placed again for the size just set.
        RepositionBars();
    }
};

TEST(ToolWindowBase, ReachesBarControlsByNumber)
{
    auto* w = new ToolWindow;
    w->Show();
    ui::RunPendingEvents();

    struct Case {
        int id, state;
    };
    // Control 100, disabled and checked, gives 10. A result of 0 does not tell an enabled,
    // unchecked control such as 101 from one that is hidden or unknown.
    for (const Case& c : {Case{100, 10}, Case{101, 0}, Case{301, 0}, Case{302, 0}, Case{999, 0}})
        EXPECT_EQ(w->GetMenuState(c.id), c.state) << c.id;
    EXPECT_EQ(w->GetMenuCheck(100), 1);
    EXPECT_EQ(w->MyGetMenuString(301), L"Grid") << "found inside a pop-up";
    EXPECT_EQ(w->MyGetMenuString(302), L"") << "hidden controls are not searched";

    ui::CommandBars* bars = w->GetCommandBars();
    EXPECT_FALSE(bars->GetControlWindow(100)->IsEnabled());
    // The new state has to reach the button that is already on the screen as well as the stored
    // control, so both are checked.
    w->MyEnableMenuItem(100, 1);
    w->SetMenuCheck(100, 0);
    EXPECT_EQ(w->GetMenuState(100), 0);
    EXPECT_TRUE(bars->GetControlWindow(100)->IsEnabled());
    EXPECT_FALSE(dynamic_cast<wxToggleButton*>(bars->GetControlWindow(100))->GetValue());
    w->SetTooltipText(101, L"Zoom to the window");
    EXPECT_EQ(bars->GetControlWindow(101)->GetToolTipText(), "Zoom to the window");

    int commands = 0;
    // A bar button reports as a menu command under its own number, so the window handles buttons
    // and menu entries alike.
    w->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands += e.GetId() == 101; });
    ui::drive::Click(bars->GetControlWindow(101));
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, bars->GetControlWindow(101)->GetId());
    toggle.SetEventObject(bars->GetControlWindow(101));
    bars->GetControlWindow(101)->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(commands, 1) << "a bar button sends its command to the window";
    ui::RunPendingEvents();

    // The bars stay across the top as the window is resized; the content follows below.
    for (const wxSize size : {wxSize(420, 300), wxSize(640, 480)}) {
        ASSERT_TRUE(ui::drive::ResizeClient(w, size));
        // Bar numbers count up from kFirstBarId in the order in which the bars were added.
        wxWindow* menuRow = bars->GetBarWindow(ui::kFirstBarId);
        wxWindow* toolRow = bars->GetBarWindow(ui::kFirstBarId + 1);
        ASSERT_NE(menuRow, nullptr);
        ASSERT_NE(toolRow, nullptr);
        EXPECT_EQ(menuRow->GetRect(), wxRect(0, 0, size.x, menuRow->GetSize().y));
        // The second bar begins where the first one ends, at y equal to the first one's height.
        EXPECT_EQ(toolRow->GetPosition(), wxPoint(0, menuRow->GetSize().y));
        EXPECT_EQ(toolRow->GetSize().x, size.x);
        const wxRect content = ui::FindControl(w, 1001)->GetRect();
        // GetBottom gives the last row that still belongs to the rectangle, so the content starts
        // one further down.
        EXPECT_EQ(content.y, toolRow->GetRect().GetBottom() + 1);
        EXPECT_EQ(content.width, size.x);
    }

    // Hiding removes the button's window but keeps the control in the bar's list, marked as not
    // visible. Hiding it a second time is harmless.
    w->HideMenuItem(100);
    EXPECT_EQ(bars->GetControlWindow(100), nullptr);
    EXPECT_EQ(w->GetMenuState(100), 0);
    w->HideMenuItem(100);
    EXPECT_EQ(bars->Bars()[1].controls[0].visible, false);

    const test_support::TempFolder dir;
    w->ExportCmdBarSettings((dir / "bars.xml").wstring());
    // The check mark is set after the export, so reading the file back has to remove it again.
    w->SetMenuCheck(101, 1);
    w->ImportCmdBarSettings((dir / "bars.xml").wstring());
    EXPECT_EQ(w->GetMenuCheck(101), 0) << "the layout read back";
    EXPECT_EQ(w->MyGetMenuString(301), L"Grid");
    EXPECT_EQ(w->MyGetMenuString(100), L"") << "still hidden";

    w->SetMenuCheck(101, 1);
    // The file is well formed, but 12x is no number. One bad control is enough for the whole file
    // to be refused.
    std::ofstream(dir / "bad.xml") << "<Settings><CommandBars><Bar Id=\"59392\" Visible=\"1\">"
                                      "<Control Id=\"12x\" Type=\"Button\" Visible=\"1\" Enabled=\"1\" Checked=\"0\"/>"
                                      "</Bar></CommandBars></Settings>";
    for (const char* name : {"bad.xml", "missing.xml"}) {
        w->ImportCmdBarSettings((dir / name).wstring());
        EXPECT_EQ(w->GetMenuCheck(101), 1) << name << ": nothing changes";
    }
    w->Destroy();
    ui::RunPendingEvents();
}

// The window never calls InitCommandBars, so each call has to cope with there being no bars:
// changes do nothing and queries give 0 or an empty text.
TEST(ToolWindowBase, WithoutBarsEverythingIsNeutral)
{
    auto* w = new CKZVXTPWindowBase;
    w->HideMenuItem(1);
    w->SetMenuCheck(1, 1);
    EXPECT_EQ(w->GetMenuState(1), 0);
    EXPECT_EQ(w->GetMenuCheck(1), 0);
    EXPECT_EQ(w->MyGetMenuString(1), L"");
    // The folder does not exist either; with no bars to write the call simply returns.
    w->ExportCmdBarSettings(L"/nonexistent/never.xml");
    w->Destroy();
    ui::RunPendingEvents();
}

// The dialog's number 3100 and the text field's 1005 differ, so a recorded request shows which of
// the two it was made for.
class HelpDialog : public CKZVDialog {
public:
    HelpDialog() : CKZVDialog(3100, nullptr)
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxTextCtrl(this, 1005, ""));
        column->Add(MakeOkCancel());
        SetSizerAndFit(column);
    }
};

TEST(DialogHelp, F1AsksForTheControlsPage)
{
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    // The handler stores each request in a local list, so it is removed below before that list
    // goes out of scope.
    SetAppHelpHandler([&](uint32_t data, uint32_t command) { asked.push_back({data, command}); });
    auto* d = new HelpDialog;
    d->Show();
    ui::RunPendingEvents();
    // With the key pressed in the text field, the request carries the field's number, 1005.
    ui::drive::PressKey(ui::FindControl(d, 1005), WXK_F1);
    // A help event sent to the dialog itself asks for the dialog's own number, 3100.
    wxHelpEvent onDialog(wxEVT_HELP, d->GetId());
    onDialog.SetEventObject(d);
    d->GetEventHandler()->ProcessEvent(onDialog);
    HelpInfo menu;
    menu.iContextType = HELPINFO_MENUITEM;
    // The request counts as handled, which the 1 reports, although it adds nothing to the list.
    EXPECT_EQ(d->OnHelpInfo(&menu), 1);
    SetAppHelpHandler(nullptr);
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{1005, HELP_CONTEXTPOPUP}, {3100, HELP_CONTEXTPOPUP}};
    EXPECT_EQ(asked, expected) << "menu requests open no help";
    d->Destroy();
    ui::RunPendingEvents();
}

TEST(ReportComboItem, ShowsAndTakesTheColumnsChoices)
{
    // The choices belong to the column; the item stores a number and finds its text through the
    // column it is shown in.
    ui::ReportColumn column(1, L"Kind");
    column.GetEditOptions().AddConstraint(L"Car", 1);
    column.GetEditOptions().AddConstraint(L"Truck", 5);

    CKZVXTPReportRecordItemCombo item(5);
    EXPECT_EQ(item.GetCaption(&column), L"Truck");
    // The edit has to name its column, because the typed text can be turned into a number only
    // with that column's choices.
    ui::ReportItemArgs args{&column, 0};
    item.OnEditChanged(args, L"Car");
    EXPECT_EQ(item.GetValue(), 1);
    EXPECT_EQ(item.GetCaption(&column), L"Car");
    // The caption is worked out from the kept value, so the rejected text does not show either.
    item.OnEditChanged(args, L"Bicycle");
    EXPECT_EQ(item.GetValue(), 1) << "a text that matches no choice keeps the value";
    EXPECT_EQ(item.GetCaption(&column), L"Car");

    CKZVXTPReportRecordItemCombo orphan(7);
    EXPECT_EQ(orphan.GetCaption(&column), L"") << "no choice for the value";
    // Without a column there are no choices to search, and the caption is empty again.
    EXPECT_EQ(orphan.GetCaption(nullptr), L"");
}

} // namespace
