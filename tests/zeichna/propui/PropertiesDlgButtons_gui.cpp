// The object-properties dialog's settings button, in-place buttons and its
// own grid items, driven with synthetic events.
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/fw/Profile.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/propui/ui/FontChoiceDlg.h"
#include "zeichna/propui/ui/PropGridItems.h"
#include "zeichna/propui/ui/PropGridSettingsDlg.h"
#include "zeichna/propui/ui/PropertiesDlg.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// The handler keeps a pointer to the drawing beside it, so the destructor takes that pointer back
// before either member is destroyed.
struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    ~Scene() { handler.SetDxfPointer(nullptr); }
    template <class T>
    T* Add(T* entity)
    {
        // The reference held here keeps the new entity alive across the hand-over. After it goes,
        // the returned plain pointer is good only while the drawing keeps the entity.
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, true);
        return entity;
    }
    CDxfSolid* Solid(bool tiling)
    {
        const Vector3f corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
        CDxfSolid* solid = Add(new CDxfSolid(corners, nullptr, false));
        solid->SetTextureTiling(tiling);
        return solid;
    }
    // Runs queued events before a check looks at the controls. A handler may queue further events,
    // hence several passes, and the loop also stops if the application object is absent.
    static void Settle()
    {
        for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    CDxfDraw draw;
    DrawHandler handler;
};

// The dialog shown without a modal loop.
struct Open {
    // Takes the scene's handler by reference, so an Open is declared after its Scene and goes
    // first. The dialog lives on the heap because wxWidgets deletes top-level windows itself after
    // Destroy().
    explicit Open(Scene& s) : dialog(new CPropertiesDlg(s.handler, nullptr))
    {
        dialog->Show();
        Scene::Settle();
    }
    ~Open() { dialog->Destroy(); }
    CPropertiesDlg* dialog;
};

// Hands the button event straight to the property with no editor control, so the button's action
// runs although the grid has not opened an editor for that row.
void PressButton(wxPGProperty* property, wxPropertyGrid* grid)
{
    wxCommandEvent pressed(wxEVT_BUTTON, 100);
    property->OnEvent(grid, nullptr, pressed);
}

} // namespace

// Follows a new number of decimals from the settings dialog through g_LibSettings into the model's
// text and on to the text in the visible grid.
TEST(PropertiesDlgButtonsGui, SettingsButtonBuildsTheGridWithNewDecimals)
{
    propui_test::EnglishStrings language;
    // The settings dialog writes to the global g_LibSettings, so both precisions and both formats
    // are kept here for the lines at the end that put them back.
    const int linear = g_LibSettings.m_nLinearPrecision, angular = g_LibSettings.m_nAngularPrecision;
    const std::wstring lengths = g_LibSettings.m_strLinearFormat, angles = g_LibSettings.m_strAngularFormat;
    Scene s;
    s.Add(new CDxfCircle(Vector3f(0, 0, 0), 1.5f, Vector3f(0, 0, 1), 0));
    {
        Open open(s);
        // This function stands in for the modal loop: it gets the dialog about to run, works its
        // controls, and what it returns becomes the dialog's result.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* settings = dynamic_cast<CPropGridSettingsDlg*>(&d);
            EXPECT_NE(settings, nullptr);
            if (!settings) return int(wxID_CANCEL);
            d.Show();
            Scene::Settle();
            // The position in the list is the number of decimals: entry 4 reads "0.0000", and the
            // present precision is the selected entry. Selecting 3 below therefore leads to
            // "%.3f".
            auto* lengths = dynamic_cast<wxChoice*>(ui::FindControl(&d, CPropGridSettingsDlg::IDC_LINEAR));
            EXPECT_EQ(lengths->GetCount(), 5u);
            EXPECT_EQ(lengths->GetString(4), "0.0000");
            EXPECT_EQ(lengths->GetSelection(), linear);
            ui::drive::Select(lengths, 3);
            ui::drive::Click(ui::FindControl(&d, 1));
            Scene::Settle();
            d.Hide();
            return d.GetReturnCode();
        });
        // The settings dialog opens and closes inside this click, so the answer above has to be in
        // place before it.
        ui::drive::Click(ui::FindControl(open.dialog, CPropertiesDlg::IDC_SETTINGS));
        Scene::Settle();
        EXPECT_EQ(answer.Count(), 1);
        const std::wstring unit = g_LibSettings.GetLengthUnitName();
        // Item 2403 shows the circle's radius of 1.5 times the length factor, then the unit. With
        // a factor of 1 the text starts with "1.500".
        EXPECT_EQ(open.dialog->Model().Grid().Find(2403)->GetValueText(),
                  FormatGridDouble(L"%.3f", 1.5 * g_LibSettings.GetLengthFactor()) + L" " + unit);
        wxPGProperty* radius = open.dialog->PropertyOf(2403);
        ASSERT_NE(radius, nullptr);
        EXPECT_EQ(radius->GetValueAsString().ToStdWstring(), open.dialog->Model().Grid().Find(2403)->GetValueText());
    }
    // Back as they were, formats included.
    g_LibSettings.m_nLinearPrecision = linear;
    g_LibSettings.m_nAngularPrecision = angular;
    g_LibSettings.m_strLinearFormat = lengths;
    g_LibSettings.m_strAngularFormat = angles;
}

// A chosen texture file shows up in the items at once, together with a white colour, while the
// solid itself gets both only with OnApply.
TEST(PropertiesDlgButtonsGui, TextureFileButtonChoosesAFileAndWhitensTheColours)
{
    propui_test::EnglishStrings language;
    fw::Profile profile;
    // The application profile points at a local object, so it is reset to null at the end, after
    // the inner block has ended the dialog and the scene.
    fw::SetAppProfile(&profile);
    {
        Scene s;
        CDxfSolid* solid = s.Solid(false);
        Open open(s);
        wxPGProperty* file = open.dialog->PropertyOf(2503);
        ASSERT_NE(dynamic_cast<CInplaceTextItem*>(file), nullptr);
        // Every modal dialog is answered with OK, and Choose supplies the path the file dialog
        // hands back.
        ui::ScopedModalAnswer answer([](wxDialog&) { return int(wxID_OK); });
        answer.Choose(L"/maps/grass.bmp");
        PressButton(file, open.dialog->GetGrid());
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_EQ(file->GetValueAsString(), "/maps/grass.bmp");
        // The solid was given no colour here. The white comes from choosing the texture, and it is
        // already in the model before OnApply.
        EXPECT_EQ(open.dialog->Model().Grid().Find(Entity::PropColor)->GetColor(), 0xFFFFFFu);
        open.dialog->OnApply();
        ASSERT_NE(solid->GetTextureEntry(), nullptr);
        EXPECT_EQ(solid->GetTextureEntry()->GetFName(), L"/maps/grass.bmp");
        EXPECT_EQ(solid->GetColor(), 0xFFFFFFu);
    }
    fw::SetAppProfile(nullptr);
}

// Two solids that differ only in tiling give the check box its third state. The second half
// separates changes the vertex index item counts from those it passes over.
TEST(PropertiesDlgButtonsGui, MixedCheckBoxAndQuietIndexItem)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.Solid(false);
    s.Solid(true);
    Open open(s);
    auto* tiling = dynamic_cast<CPropGridCheckItem*>(open.dialog->PropertyOf(2504));
    ASSERT_NE(tiling, nullptr);
    EXPECT_EQ(tiling->GetState(), 8) << "the solids differ";

    auto* index = dynamic_cast<CVertexIndexPropertyGridItem*>(open.dialog->PropertyOf(kVertexIndexItem));
    ASSERT_NE(index, nullptr);
    // Only the difference to this starting count matters, since building the dialog may already
    // have raised it.
    const int changes = index->GetChanges();
    open.dialog->OnApply(); // shows every value again
    EXPECT_EQ(index->GetChanges(), changes) << "its own value again changes nothing";
    // An edit that comes through the grid reaches the model as index 2 but leaves the count alone.
    // SetEnum with a new value, as below, raises it by one.
    open.dialog->GetGrid()->ChangePropertyValue(index, wxVariant(long(2)));
    Scene::Settle();
    EXPECT_EQ(index->GetChanges(), changes);
    EXPECT_EQ(open.dialog->Model().Grid().Find(kVertexIndexItem)->GetIndex(), 2);
    index->SetEnum(3);
    EXPECT_EQ(index->GetChanges(), changes + 1);
}

TEST(PropertiesDlgButtonsGui, FontDialogLeavesDifferingFacesUnchosen)
{
    propui_test::EnglishStrings language;
    Scene s;
    // The texts share the weight 400 and differ in the face, so the font dialog meets one common
    // and one mixed property.
    CDxfText* texts[2];
    const wchar_t* faces[2] = {L"Arial", L"Courier"};
    for (int i = 0; i < 2; ++i) {
        texts[i] = s.Add(new CDxfText(Vector3f(0, float(i), 0), L"A", 1.0f, 0.0f, 0));
        gdi::LOGFONTW font;
        // Copies the letters without their terminator, so the zero that ends the name must come
        // from the structure's own initial state.
        std::copy(faces[i], faces[i] + std::wcslen(faces[i]), font.lfFaceName);
        font.lfWeight = 400;
        texts[i]->SetFont(font);
    }
    Open open(s);
    wxPGProperty* font = open.dialog->PropertyOf(CDxfText::PropFont);
    ASSERT_NE(dynamic_cast<CInplaceTextItem*>(font), nullptr);
    EXPECT_TRUE(font->IsValueUnspecified()) << "the faces differ";
    // Only the button changes the font: its text takes no typing.
    open.dialog->GetGrid()->SelectProperty(font, true);
    Scene::Settle();
    const auto* typed = dynamic_cast<wxTextCtrl*>(open.dialog->GetGrid()->GetEditorControl());
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(typed->IsEditable());
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* chooser = dynamic_cast<CFontChoiceDlg*>(&d);
        EXPECT_NE(chooser, nullptr);
        if (!chooser) return int(wxID_CANCEL);
        d.Show();
        Scene::Settle();
        // No face is selected because the two differ, while style 0 is selected because both
        // weights are 400. Choosing style 2 and no face changes the weight alone.
        EXPECT_EQ(chooser->GetList(CFontChoiceDlg::IDC_FACES)->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(chooser->GetList(CFontChoiceDlg::IDC_STYLES)->GetSelection(), 0);
        ui::drive::Select(chooser->GetList(CFontChoiceDlg::IDC_STYLES), 2);
        ui::drive::Click(ui::FindControl(&d, 1));
        Scene::Settle();
        d.Hide();
        return d.GetReturnCode();
    });
    PressButton(font, open.dialog->GetGrid());
    EXPECT_EQ(answer.Count(), 1);
    open.dialog->OnApply();
    // Leaving the face unchosen keeps "Arial" and "Courier" on their own texts, while both weights
    // go from 400 to 700.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::wstring(texts[i]->GetFont().lfFaceName), faces[i]);
        EXPECT_EQ(texts[i]->GetFont().lfWeight, 700);
    }
}
