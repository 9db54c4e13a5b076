// The property grid's colour, style, fill-style and linetype items in a grid.
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/ui/Driving.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/ui/ColorGridItem.h"
#include "zeichna/propui/ui/StyleGridItems.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

using namespace Zeichna;

namespace {

// Runs queued events in several rounds, because a handler may queue further ones. The check of
// wxTheApp covers a call without an application.
void Settle()
{
    for (int i = 0; i < 5 && wxTheApp; ++i) wxTheApp->ProcessPendingEvents();
}

// A shown frame with a grid, for one test. The bound handler keeps a pointer to this object, so it
// must not be copied or moved.
struct GridFrame {
    GridFrame()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
        grid = new KZVLib::CKZVPropertyGrid(frame, 1000, wxDefaultPosition, wxSize(400, 300));
        frame->Show();
        // Counts edits that go through the grid. Values set directly on an item do not raise this
        // event.
        grid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent&) { ++changes; });
    }
    ~GridFrame()
    {
        frame->Destroy();
        Settle();
    }
    wxFrame* frame;
    KZVLib::CKZVPropertyGrid* grid;
    int changes = 0;
};

// The middle of a cell in the popup's own coordinates, as a target for the mouse.
wxPoint Centre(const COLOR_CELL& cell)
{
    return wxPoint((cell.rect.left + cell.rect.right) / 2, (cell.rect.top + cell.rect.bottom) / 2);
}

} // namespace

// Follows one colour item through setting, popup choice, an owner's refusal, cancelling and a
// later binding. The bound variable is checked beside the item, because each change has to reach
// both.
TEST(GridItemsGui, ColourItemEditsThroughItsPopup)
{
    propui_test::EnglishStrings strings;
    GridFrame g;
    COLORREF bound = 0;
    auto* item = new CXTPDrawColorPropertyGridItem(wxString("Colour"), COLOR_BYLAYER, &bound);
    // The constructor already writes the starting colour into the bound variable.
    EXPECT_EQ(bound, COLOR_BYLAYER);
    g.grid->Append(item);
    EXPECT_EQ(item->GetValueAsString(), wxString(LoadColorString(kStrByLayer)));

    item->SetValue(wxString("0; 128; 255"));
    // The text lists red, green, blue, while the value holds blue highest: 255 is FF, 128 is 80
    // and red is 00.
    EXPECT_EQ(item->GetColor(), 0xFF8000u);
    EXPECT_EQ(bound, 0xFF8000u);
    item->SetColor(COLOR_BYBLOCK);
    EXPECT_EQ(bound, COLOR_BYBLOCK);
    EXPECT_EQ(item->GetValueAsString(), wxString(LoadColorString(kStrByBlock)));
    // The value's text starts 29 pixels into the rectangle, which itself begins at 10.
    EXPECT_EQ(CXTPDrawColorPropertyGridItem::GetValueRect(wxRect(10, 0, 100, 20)).x, 39);

    // A cell of the popup goes through the grid as an edit.
    ASSERT_TRUE(item->OnInplaceButtonDown(g.grid));
    CXTPDrawColorPopup* popup = item->GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Model().GetStyle(), 0xE6u);
    // Two inherited cells come before the table, so cell 18 is entry 16, red.
    const COLOR_CELL& red = popup->Model().Cells()[18];
    // The move puts the popup's cursor on the cell, and the release there ends the choice. The
    // result is read after the queued events have run.
    ui::drive::MouseMove(popup, Centre(red));
    ui::drive::MouseRelease(popup, Centre(red));
    Settle();
    EXPECT_EQ(item->GetColor(), g_DrawColorTable[16].color);
    EXPECT_EQ(bound, g_DrawColorTable[16].color);
    // The earlier SetValue and SetColor calls are not counted, only the choice from the popup.
    EXPECT_EQ(g.changes, 1);

    // An owner that takes the in-place button keeps the popup shut.
    int notified = 0;
    // Setting the extra long to 1 tells the item that the owner has dealt with the button. The
    // handler has a name because Unbind needs the same object that was bound.
    auto take = [&](wxCommandEvent& e) {
        ++notified;
        EXPECT_EQ(e.GetInt(), kGridInplaceButton);
        e.SetExtraLong(1);
    };
    g.grid->Bind(EVT_GRID_ITEM_NOTIFY, take);
    EXPECT_FALSE(item->OnInplaceButtonDown(g.grid));
    EXPECT_EQ(notified, 1);
    // Without this the handler would also take the next press, and the popup for the Escape step
    // would not open.
    g.grid->Unbind(EVT_GRID_ITEM_NOTIFY, take);

    // Escape cancels the edit and changes nothing.
    ASSERT_TRUE(item->OnInplaceButtonDown(g.grid));
    ui::drive::PressKey(item->GetPopup(), WXK_ESCAPE);
    Settle();
    EXPECT_EQ(item->GetCancels(), 1);
    EXPECT_EQ(item->GetColor(), g_DrawColorTable[16].color);

    // The item bound later takes the variable's colour before it is shown.
    COLORREF other = 0x123456;
    // Binding first writes the item's colour out to the variable. The variable is read back in
    // OnBeforeInsert, so a value assigned in between arrives there.
    item->BindToColor(&other);
    EXPECT_EQ(other, g_DrawColorTable[16].color);
    other = 0x010203;
    item->OnBeforeInsert();
    EXPECT_EQ(item->GetColor(), 0x010203u);
}

TEST(GridItemsGui, FillStyleItemAndItsList)
{
    GridFrame g;
    int bound = -1;
    auto* item = new CXTPFillStylePropertyGridItem("Fill", 13, &bound);
    g.grid->Append(item);
    EXPECT_EQ(bound, 13);
    struct Case {
        const char* text;
        int style;
    };
    // The rows build on each other: after "25" the next three texts must leave the style at 25,
    // even the empty one and the 100. The last shows that a trailing blank does no harm.
    for (const Case& c : {Case{"25", 25}, {"25x", 25}, {"", 25}, {"100", 25}, {"7 ", 7}}) {
        item->SetValue(wxString(c.text));
        EXPECT_EQ(item->GetEnum(), c.style) << c.text;
    }
    item->SetEnum(13);
    ASSERT_TRUE(item->OpenList(g.grid));
    CXTPFillStylePropertyGridInplaceList* list = item->GetInplaceList();
    ASSERT_NE(list, nullptr);
    // The list has four columns counted from 0, and 13 is 3 * 4 + 1. One step right is therefore
    // 14.
    EXPECT_EQ(list->Choice().Row(), 3);
    EXPECT_EQ(list->Choice().Column(), 1);
    list->OnKey(WXK_RIGHT, false);
    ui::drive::PressKey(list, WXK_RETURN);
    Settle();
    EXPECT_EQ(item->GetEnum(), 14);
    EXPECT_EQ(bound, 14);
}

TEST(GridItemsGui, StyleAndLinetypeItems)
{
    GridFrame g;
    int style = 1;
    auto* ends = new CXTPDrawStylePropertyGridItem("End", 1, &style);
    ends->SetImages(StyleImageSet::LineEnd);
    g.grid->Append(ends);
    ASSERT_EQ(ends->GetChoices().GetCount(), 4u);
    // Labels count from 1 and values from 0, so value 1 reads as "2".
    EXPECT_EQ(ends->GetChoices().GetLabel(0), "1");
    EXPECT_EQ(ends->GetChoices().GetLabel(1), "2");
    EXPECT_EQ(ends->GetValueAsString(), "2");
    // Goes through the grid as an edit, and the bound variable has to follow.
    g.grid->ChangePropertyValue(ends, wxVariant(long(3)));
    EXPECT_EQ(style, 3);

    SymbolTable linetypes;
    linetypes.InsertItem(0, new Linetype(L"CONTINUOUS"));
    auto* dashed = new Linetype(L"DASHED");
    dashed->SetDescription(L"__ __");
    linetypes.InsertItem(1, dashed);
    linetypes.Activate(1);
    int chosen = -1;
    // The item starts at -1, no linetype. Once it has the table it must take the active entry, 1,
    // and write that to the bound variable.
    auto* lines = new CLinetypePropertyGridItem("Linetype", -1, &chosen);
    g.grid->Append(lines);
    lines->SetLinetypes(&linetypes);
    EXPECT_EQ(lines->GetChoices().GetLabel(1), "DASHED | __ __");
    EXPECT_EQ(chosen, 1);
    // Forces a paint now, while the item still has its table.
    g.grid->Refresh();
    g.grid->Update();
    // The frame goes at the next idle time, after the table: it must not paint from it then.
    lines->SetLinetypes(nullptr);
}

namespace {

// The colour at the middle of the image area after the item painted it.
wxColour Painted(wxPGProperty& item, int choice = -1)
{
    // The item is asked to paint directly into a bitmap, so it needs no grid. The white background
    // makes a white result mean that nothing was drawn there.
    wxBitmap bitmap(80, 20);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxPGPaintData paint;
    paint.m_parent = nullptr;
    // With -1 the item paints its own value; another number would mean an entry of its choice
    // list.
    paint.m_choiceItem = choice;
    paint.m_drawnWidth = 0;
    paint.m_drawnHeight = 0;
    item.OnCustomPaint(dc, wxRect(0, 0, 80, 20), paint);
    // The bitmap has to be released from the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(12, 10), image.GetGreen(12, 10), image.GetBlue(12, 10));
}

} // namespace

TEST(GridItemsGui, EmptyValuesDrawNothing)
{
    propui_test::EnglishStrings strings;
    CXTPDrawColorPropertyGridItem colour(wxString("Colour"), 0x0000FF);
    EXPECT_EQ(Painted(colour), wxColour(255, 0, 0));
    wxVariant empty{wxString()};
    // Named through the base class to pass the variant itself and not go through the item's own
    // SetValue. The default is emptied as well, so the item has no colour left to paint.
    colour.wxEditorDialogProperty::SetValue(empty);
    colour.SetDefaultValue(empty);
    EXPECT_EQ(Painted(colour), *wxWHITE);

    SymbolTable linetypes;
    auto* dashed = new Linetype(L"DASHED");
    // A positive length is a dash and a negative one a gap.
    const double pattern[] = {0.5, -0.25};
    dashed->SetPattern(pattern, 2);
    linetypes.InsertItem(0, dashed);
    CLinetypePropertyGridItem line("Linetype", -1);
    line.SetLinetypes(&linetypes);
    // No linetype is chosen at -1, so even with a table set nothing may be drawn.
    line.SetValue(wxVariant(long(-1)));
    EXPECT_EQ(Painted(line), *wxWHITE);
    // The sample's first dash runs from x 4 through the middle row.
    line.SetValue(wxVariant(long(0)));
    // Painted looks at x 12 in the middle row, which lies within that first dash.
    EXPECT_EQ(Painted(line), *wxBLACK);
}
