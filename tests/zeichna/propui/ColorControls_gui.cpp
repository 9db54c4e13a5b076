// The colour button, its popup and the colour selector, driven with the mouse
// and the keyboard as a user does.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Driving.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/propui/ui/DrawColorPicker.h"
#include "zeichna/propui/ui/DrawColorPopup.h"
#include "zeichna/propui/ui/DrawColorSelector.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

using namespace Zeichna;

namespace {

class PickerDialog : public KZVLib::CKZVDialog {
public:
    explicit PickerDialog() : CKZVDialog(130, nullptr)
    {
        picker = new CXTPDrawColorPicker(this, 1189, wxPoint(10, 10));
    }
    bool OnCommand(int code, int id, wxWindow* control) override
    {
        commands.push_back({code, id});
        return CKZVDialog::OnCommand(code, id, control);
    }
    CXTPDrawColorPicker* picker;
    std::vector<std::pair<int, int>> commands;
};

wxPoint Centre(const COLOR_CELL& cell)
{
    return wxPoint((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2);
}

void Settle()
{
    for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
}

} // namespace

TEST(ColorControlsGui, PopupFromTheButtonChoosesACell)
{
    propui_test::EnglishStrings strings;
    auto* dialog = new PickerDialog;
    dialog->Show();
    CXTPDrawColorPicker* picker = dialog->picker;
    picker->SetColor(COLOR_BYLAYER);
    picker->ModifyCPStyle(0, kPopupMoreColors);

    ui::drive::MousePress(picker, wxPoint(10, 10));
    CXTPDrawColorPopup* popup = picker->GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    // A listener that is gone before the end hears nothing.
    auto* gone = new wxWindow(dialog, wxID_ANY);
    int heardByGone = 0;
    gone->Bind(EVT_DRAW_COLOR_CHOICE, [&](ColorChoiceEvent&) { ++heardByGone; });
    popup->AddListener(gone);
    gone->Destroy();

    // Red is table entry 16, cell 18 after the inherited row.
    const COLOR_CELL& red = popup->Model().Cells()[18];
    ui::drive::MouseMove(popup, Centre(red));
    EXPECT_EQ(popup->Model().GetCursor(), 18);
    ui::drive::MouseRelease(popup, Centre(red));
    Settle();
    EXPECT_EQ(picker->GetColor(), g_DrawColorTable[16].color);
    EXPECT_EQ(picker->GetPopup(), nullptr);
    EXPECT_EQ(heardByGone, 0);
    ASSERT_EQ(dialog->commands.size(), 1u);
    EXPECT_EQ(dialog->commands[0], (std::pair<int, int>{int(kColorChoiceChanged), 1189}));

    // Escape cancels: the colour stays and the dialog hears nothing.
    ui::drive::MousePress(picker, wxPoint(10, 10));
    popup = picker->GetPopup();
    ASSERT_NE(popup, nullptr);
    ui::drive::PressKey(popup, WXK_RIGHT);
    EXPECT_EQ(popup->Model().GetCursor(), 0);
    ui::drive::PressKey(popup, WXK_ESCAPE);
    Settle();
    EXPECT_EQ(picker->GetColor(), g_DrawColorTable[16].color);
    EXPECT_EQ(dialog->commands.size(), 1u);

    // Enter on the by-block cell.
    ui::drive::MousePress(picker, wxPoint(10, 10));
    popup = picker->GetPopup();
    ASSERT_NE(popup, nullptr);
    ui::drive::PressKey(popup, WXK_RIGHT);
    ui::drive::PressKey(popup, WXK_RIGHT);
    ui::drive::PressKey(popup, WXK_RETURN);
    Settle();
    EXPECT_EQ(picker->GetColor(), COLOR_BYBLOCK);
    dialog->Destroy();
    Settle();
}

TEST(ColorControlsGui, SelectorAndItsClone)
{
    propui_test::EnglishStrings strings;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "selector");
    auto* selector = new CXTPDrawColorSelectorControl(frame, 4004);
    std::vector<COLORREF> executed;
    selector->SetExecuteHandler([&](int code, COLORREF c) {
        EXPECT_EQ(code, 100);
        executed.push_back(c);
    });
    frame->Show();
    selector->OnIdleUpdate();
    EXPECT_EQ(selector->GetBestSize(), wxSize(148, 138));
    selector->SetColor(0x0000FF);
    ui::drive::PressKey(selector, WXK_RIGHT);
    ui::drive::PressKey(selector, WXK_RETURN);
    ASSERT_EQ(executed.size(), 1u);
    // Setting a colour marks its cell; the hot cell stays on black, built at colour 0.
    EXPECT_EQ(executed[0], g_DrawColorTable[1].color);
    EXPECT_EQ(selector->GetColor(), g_DrawColorTable[1].color);

    // A clone starts at colour 0 with its cells built at its first update.
    CXTPDrawColorSelectorControl* clone = selector->Clone(frame);
    EXPECT_EQ(clone->GetColor(), 0u);
    EXPECT_EQ(clone->GetItemCount(), 0);
    clone->OnIdleUpdate();
    EXPECT_EQ(clone->GetItemCount(), 43);
    EXPECT_EQ(clone->Model().GetHot(), 2);
    ui::drive::PressKey(clone, WXK_RETURN);
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1], 0u);
    frame->Destroy();
    Settle();
}
