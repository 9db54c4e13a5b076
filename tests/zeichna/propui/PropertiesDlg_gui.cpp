// The object-properties dialog opened by the controller's command, edited in
// its grid and kind box, applied and closed.
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/propui/ui/ColorGridItem.h"
#include "zeichna/propui/ui/PropertiesDlg.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ui/DrawHostWindow.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>

#include <functional>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// The drawing must stay attached while the controller's command runs, and it is detached in the
// destructor before the members go.
struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    ~Scene() { handler.SetDxfPointer(nullptr); }
    CDxfLine* Line(uint32_t color)
    {
        const Vector3f p[2] = {{0, 0, 0}, {1, 0, 0}};
        // Holds the line until the drawing has it. The returned plain pointer then depends on the
        // drawing, so it is for use within the scene's lifetime.
        const util::ref_ptr<CDxfLine> line(new CDxfLine(p, 2, false));
        line->SetColor(color);
        draw.AddEntityImpl(line.get(), true);
        return line.get();
    }
    // The controller's properties command; `user` acts in the open dialog.
    int Properties(std::function<int(CPropertiesDlg&)> user)
    {
        // The dialogs are installed for this call only. The scope is declared after the object it
        // refers to, so it ends first.
        WxDrawDialogs dialogs;
        ScopedDrawDialogs scope(dialogs);
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* dialog = dynamic_cast<CPropertiesDlg*>(&d);
            // An unexpected dialog, such as a message box, is reported with its class, title and
            // text and then cancelled, so the test fails with a reason instead of waiting for
            // input.
            if (!dialog) {
                ADD_FAILURE() << "another dialog: " << d.GetClassInfo()->GetClassName() << " " << d.GetTitle() << " "
                              << (dynamic_cast<wxMessageDialogBase*>(&d)
                                      ? dynamic_cast<wxMessageDialogBase*>(&d)->GetMessage()
                                      : wxString());
                return int(wxID_CANCEL);
            }
            d.Show();
            Settle();
            // The user function's result becomes the result of the modal dialog, so it decides
            // whether the controller sees OK or Cancel.
            const int result = user(*dialog);
            d.Hide();
            return result;
        });
        handler.PropertiesDlg(nullptr);
        // The number of dialogs that were answered lets a caller check that the command opened
        // exactly one.
        return answer.Count();
    }
    static void Settle()
    {
        // Events handled in one pass may queue others, so a few passes are made before wxYield
        // deals with what the window system has waiting.
        for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    CDxfDraw draw;
    DrawHandler handler;
};

} // namespace

// Takes one edit the whole way: through the visible grid into the model, to both lines with the
// Apply button, and then out by control 1.
TEST(PropertiesDlgGui, ColourOfTwoLinesAppliedFromTheGridThenOk)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfLine* a = s.Line(0x0000FF);
    CDxfLine* b = s.Line(0x00FF00);
    const int runs = s.Properties([&](CPropertiesDlg& d) -> int {
        EXPECT_EQ(ui::FindControl(&d, CPropertiesDlg::IDC_GRID), d.GetGrid());
        const auto* settings = dynamic_cast<wxBitmapButton*>(ui::FindControl(&d, CPropertiesDlg::IDC_SETTINGS));
        EXPECT_TRUE(settings && settings->GetBitmapLabel().IsOk()) << "the settings button shows its picture";
        EXPECT_EQ(d.GetKindBox()->GetString(0), "Line (2)");
        wxPGProperty* color = d.PropertyOf(Entity::PropColor);
        if (!color) {
            ADD_FAILURE() << "no colour item";
            return int(wxID_CANCEL);
        }
        EXPECT_TRUE(color->IsValueUnspecified()) << "the lines differ";
        // The colour goes in as text, the form this item reads. ChangePropertyValue treats it as a
        // user's edit, so the dialog is told and the model's item becomes changed.
        d.GetGrid()->ChangePropertyValue(color,
                                         wxVariant(wxString(CXTPDrawColorPropertyGridItem::RGBToString(0xFF0000))));
        Scene::Settle();
        EXPECT_TRUE(d.Model().Grid().Find(Entity::PropColor)->IsChanged());
        EXPECT_EQ(a->GetColor(), 0x0000FFu) << "nothing before Apply";
        ui::drive::Click(ui::FindControl(&d, CPropertiesDlg::IDC_APPLY));
        Scene::Settle();
        EXPECT_EQ(a->GetColor(), 0xFF0000u);
        EXPECT_EQ(b->GetColor(), 0xFF0000u);
        // After Apply the grid must drop its own mark for edited values too, or the row would
        // still look as if it were waiting.
        EXPECT_FALSE(color->HasFlag(wxPG_PROP_MODIFIED));
        // The width category collapsed by the user stays so when the grid is rebuilt.
        wxPGProperty* widths = d.PropertyOf(kCategoryWidths);
        EXPECT_NE(widths, nullptr);
        if (widths) {
            d.GetGrid()->Collapse(widths);
            // Collapse called from code sends no event, so the one a user's click would cause is
            // built here. Without it the model would never learn of the collapse.
            wxPropertyGridEvent collapsed(wxEVT_PG_ITEM_COLLAPSED, d.GetGrid()->GetId());
            collapsed.SetProperty(widths);
            d.GetGrid()->GetEventHandler()->ProcessEvent(collapsed);
            EXPECT_FALSE(PropertiesDlgModel::Expanded(kCategoryWidths));
        }
        ui::drive::Click(ui::FindControl(&d, 1));
        Scene::Settle();
        return d.GetReturnCode();
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a->GetColor(), 0xFF0000u);
    // The expanded flag is shared by all models in the process, so it is set back for later tests.
    PropertiesDlgModel::Expanded(kCategoryWidths) = true;
}

// Picks one kind out of a mixed selection and checks that the filter follows and the grid still
// has its general category.
TEST(PropertiesDlgGui, KindBoxChoosesTheArcs)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.Line(0);
    s.Line(0);
    const util::ref_ptr<CDxfArc> arc(new CDxfArc());
    s.draw.AddEntityImpl(arc.get(), true);
    s.Properties([&](CPropertiesDlg& d) -> int {
        wxComboBox* kinds = d.GetKindBox();
        EXPECT_EQ(kinds->GetCount(), 3u);
        EXPECT_EQ(kinds->GetString(0), "All kinds (3)");
        // Setting the selection from code sends no event either, so the combo box event is made by
        // hand. Entry 0 is all kinds and entry 1 the arcs, ahead of the lines.
        kinds->SetSelection(1);
        wxCommandEvent chosen(wxEVT_COMBOBOX, kinds->GetId());
        chosen.SetEventObject(kinds);
        chosen.SetInt(1);
        kinds->GetEventHandler()->ProcessEvent(chosen);
        EXPECT_EQ(d.Model().GetFilter(), PropKindArc);
        EXPECT_NE(d.PropertyOf(kCategoryGeneral), nullptr);
        return int(wxID_CANCEL);
    });
}

// Opens the dialog with a real double click in a drawing window and checks that Cancel does not
// take back what Apply has already written.
TEST(PropertiesDlgGui, DoubleClickOpensItAndCancelKeepsWhatApplyWrote)
{
    propui_test::EnglishStrings language;
    Scene s;
    const Vector3f p[2] = {{45, 50, 0}, {55, 50, 0}};
    const util::ref_ptr<CDxfLine> line(new CDxfLine(p, 2, false));
    line->SetColor(0x00FF00);
    // The line is added unselected, so the kind box can read "Line" only if the double click has
    // selected it.
    s.draw.AddEntityImpl(line.get(), false);
    WxDrawDialogs dialogs;
    ScopedDrawDialogs scope(dialogs);
    auto* window = new DrawHostWindow(s.handler);
    window->Show();
    // The visible world runs from 40 to 60 both ways, so the line from 45 to 55 at height 50 lies
    // across the middle.
    window->SetWorld(fRect(40, 60, 60, 40));
    s.handler.SetActiveViewport(&window->GetViewport());
    Scene::Settle();
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* dialog = dynamic_cast<CPropertiesDlg*>(&d);
        if (!dialog) {
            ADD_FAILURE() << "another dialog";
            return int(wxID_CANCEL);
        }
        d.Show();
        Scene::Settle();
        EXPECT_EQ(dialog->GetKindBox()->GetString(0), "Line");
        PropGridItem* color = dialog->Model().Grid().Find(Entity::PropColor);
        if (color) {
            // The edit goes into the model directly and skips the visible grid. The notification
            // has to follow, as it would after a user's input.
            color->SetColor(0xFF0000);
            dialog->Model().OnGridNotify(3, *color);
        } else {
            ADD_FAILURE() << "no colour item";
        }
        ui::drive::Click(ui::FindControl(&d, CPropertiesDlg::IDC_APPLY));
        Scene::Settle();
        d.Hide();
        return int(wxID_CANCEL);
    });
    // The middle of the line, (50, 50) in world units, is turned into window pixels because the
    // double click needs a place on the surface.
    POINT at;
    window->GetDrawContext().MapPoint(Tensa::Vector2f(50.0f, 50.0f), at);
    ui::drive::DoubleClick(window->GetSurface(), wxPoint(at.x, at.y));
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(line->GetColor(), 0xFF0000u) << "Cancel after Apply";
    // The window was built on the scene's handler, so it is destroyed and the remaining events are
    // run while that handler still exists.
    window->Destroy();
    Scene::Settle();
    s.handler.EndAction();
}
