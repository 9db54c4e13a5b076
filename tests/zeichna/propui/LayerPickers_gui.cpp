// The layer pickers in real windows: the plain combo of a drawing, and the
// bar combo's list whose icons toggle a layer's state without closing.
#include "platform/ui/Driving.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/propui/ui/LayerComboBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

using namespace Zeichna;

namespace {

struct ThreeLayers {
    ThreeLayers()
    {
        auto* walls = new Layer(L"Walls");
        walls->SetOff(true);
        draw.GetLayers()->InsertItem(1, walls);
        draw.GetLayers()->InsertItem(2, new Layer(L"Marks"));
        // Gives the bar combo a known selection, entry 0, so a later change to 2 can only come
        // from the click.
        draw.GetLayers()->Activate(0);
    }
    Layer* At(size_t i) const { return static_cast<Layer*>(draw.GetLayers()->GetItem(i)); }
    CDxfDraw draw;
};

// Runs posted events in a few rounds, as handlers may post more. It also follows frame->Destroy,
// which only schedules the deletion.
void Settle()
{
    for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
}

} // namespace

TEST(LayerPickersGui, PlainComboOfADrawing)
{
    ThreeLayers t;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layers");
    auto* combo = new CLayerComboBox(frame, 1000);
    combo->Reset(&t.draw);
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetString(1), L"*Walls");
    // Filling the combo selects nothing, even though the drawing has an active layer.
    EXPECT_EQ(combo->GetCurLayer(), nullptr);
    combo->SetCurLayer(t.At(2));
    EXPECT_EQ(combo->GetCurLayer(), t.At(2));
    ThreeLayers other;
    combo->SetCurLayer(other.At(2));
    // A layer of another drawing is not found, and the earlier selection is cleared instead of
    // being left standing.
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    frame->Destroy();
    Settle();
}

TEST(LayerPickersGui, BarComboListTogglesAndChooses)
{
    ThreeLayers t;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "layers", wxDefaultPosition, wxSize(400, 300));
    auto* combo = new CXTPLayerControlComboBox(frame, 4005);
    frame->Show();
    combo->SetLayers(t.draw.GetLayers());
    ASSERT_EQ(combo->GetCount(), 3u);
    EXPECT_EQ(combo->GetSelection(), 0);

    combo->Popup();
    Settle();
    ASSERT_TRUE(combo->IsPopupShown());
    wxWindow* list = combo->GetList()->GetControl();
    // Five pixels below the top of the third entry, so the clicks below land in the row of Marks
    // and only x decides what they hit.
    const int third = combo->GetList()->GetItemRect(2).y + 5;
    // The list takes clicks once the pointer has moved over it.
    ui::drive::MouseMove(list, wxPoint(20, third));
    ui::drive::MouseRelease(list, wxPoint(20, third));
    EXPECT_TRUE(t.At(2)->IsLocked());
    EXPECT_TRUE(combo->IsPopupShown()) << "an icon click keeps the list open";
    ui::drive::MouseRelease(list, wxPoint(40, third));
    EXPECT_TRUE(t.At(2)->IsNotPrinted());
    // Two icon clicks have changed flags of Marks without making it the active layer.
    EXPECT_EQ(t.draw.GetLayers()->GetActiveIndex(), 0);
    // Beyond the icons the same release chooses the entry, which closes the list and activates the
    // layer.
    ui::drive::MouseRelease(list, wxPoint(60, third));
    Settle();
    EXPECT_FALSE(combo->IsPopupShown());
    EXPECT_EQ(t.draw.GetLayers()->GetActiveIndex(), 2);
    EXPECT_EQ(combo->GetSelection(), 2);

    // A rename elsewhere reaches the closed control at the next idle update.
    t.At(2)->SetName(L"Signs");
    // The count is taken just before the idle update, so the later comparison shows that the
    // update itself caused a redraw.
    const int redraws = combo->GetRedraws();
    combo->OnIdleUpdate();
    EXPECT_EQ(combo->GetValue(), L"Signs");
    EXPECT_GT(combo->GetRedraws(), redraws);
    frame->Destroy();
    Settle();
}
