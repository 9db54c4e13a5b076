/*
 * Implements property grid items that paint a small picture beside their value, and the pop-up
 * list from which a fill style is picked. The enum items hold a zero-based index as a long, while
 * the fill style is held as an int with a decimal text as the grid's value. A value set on an item
 * ends in its OnSetValue or SetEnum, which also writes it to the optional bound int; that int must
 * therefore outlive the item. Painting goes through DrawThroughDevice, with the index taken from
 * the paint request or from the item's own value. The pop-up changes nothing in the item until
 * Apply hands over its choice.
 */
#include "zeichna/propui/ui/StyleGridItems.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/ColorSwatches.h"
#include "zeichna/propui/ui/ColorPaint.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/display.h>
#include <wx/settings.h>

namespace Zeichna {

namespace {

gdi::COLORREF ToColorRef(const wxColour& c)
{
    return gdi::RGB(c.Red(), c.Green(), c.Blue());
}

// The constraint a paint request is for: the value's own for the value cell.
int PaintedIndex(const wxPGProperty& item, const wxPGPaintData& paint)
{
    // A non-negative choice item means a row of the drop-down list is being painted. Otherwise it
    // is the value cell, and a null value gives -1, which the callers take as nothing to draw.
    if (paint.m_choiceItem >= 0) return paint.m_choiceItem;
    const wxVariant value = item.GetValue();
    return value.IsNull() ? -1 : int(value.GetLong());
}

wxColour Background(wxDC& dc)
{
    // A device context without a valid text background falls back to the system's window colour.
    const wxColour back = dc.GetTextBackground();
    return back.IsOk() ? back : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

} // namespace

CXTPDrawStylePropertyGridItem::CXTPDrawStylePropertyGridItem(const wxString& caption, int value, int* bound)
    : wxEnumProperty(caption, wxPG_LABEL), m_pBind(bound)
{
    SetValue(wxVariant(long(value)));
}

void CXTPDrawStylePropertyGridItem::SetImages(StyleImageSet set)
{
    m_set = set;
    const gdi::SIZE size = StyleImageSize(set);
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    m_nImages = StyleImageCount(set);
    wxPGChoices choices;
    const auto texts = StyleConstraintTexts(size_t(m_nImages));
    for (int i = 0; i < m_nImages; ++i) choices.Add(texts[size_t(i)], i);
    // The value is read before the choices are replaced and set again afterwards, so that
    // exchanging the list does not move the selection. A null value is left null.
    const wxVariant value = GetValue();
    SetChoices(choices);
    if (!value.IsNull()) SetValue(value);
}

wxSize CXTPDrawStylePropertyGridItem::OnMeasureImage(int) const
{
    // A height of -1 asks the grid for its default, which applies until SetImages has supplied a
    // real one.
    return wxSize(25, m_nHeight > 0 ? m_nHeight : -1);
}

void CXTPDrawStylePropertyGridItem::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paint)
{
    const int index = PaintedIndex(*this, paint);
    if (index < 0 || index >= m_nImages) return;
    const int width = m_nWidth;
    // The picture is centred in the 25 pixel column: an image 15 wide starts at (25 - 15) / 2 = 5.
    // It sits one pixel below the top edge.
    DrawThroughDevice(dc, rect, Background(dc),
                      [&](CDC& cdc) { DrawStyleImage(cdc, m_set, index, (25 - width) / 2, 1); });
}

void CXTPDrawStylePropertyGridItem::OnSetValue()
{
    wxEnumProperty::OnSetValue();
    // The base class goes first, and the bound variable then gets the resulting index. A null
    // value leaves the variable with its last number.
    if (m_pBind && !m_value.IsNull()) *m_pBind = int(m_value.GetLong());
}

CXTPFillStylePropertyGridInplaceList::CXTPFillStylePropertyGridInplaceList(wxWindow* parent,
                                                                           CXTPFillStylePropertyGridItem* item)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE), m_pItem(item)
{
    // OnPaint covers the client area itself, so the system is told not to erase the background
    // first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    Bind(wxEVT_PAINT, &CXTPFillStylePropertyGridInplaceList::OnPaint, this);
    // Pressing the button only moves the choice; releasing it applies the choice and closes the
    // list.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { ClickAt(e.GetPosition()); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
        Apply();
        Dismiss();
    });
    auto keys = [this](wxKeyEvent& e) {
        switch (e.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            Apply();
            Dismiss();
            return;
        case WXK_ESCAPE: Dismiss(); return;
        default: OnKey(e.GetKeyCode(), e.ShiftDown());
        }
    };
    // The hook sees keys before normal key handling. The handler never calls Skip, so keys that
    // OnKey ignores are swallowed too while the list is open.
    Bind(wxEVT_CHAR_HOOK, keys);
}

void CXTPFillStylePropertyGridInplaceList::Open(const wxRect& item, int dividerX)
{
    m_choice.Open(m_pItem->GetEnum());
    // The height covers at most kFillDropRows rows, plus two pixels.
    const int height = std::min(kFillRows, kFillDropRows) * kFillRowHeight + 2;
    const int left = std::max(item.x + 14, dividerX + 1);
    // wxRect's right and bottom are the last pixels inside, while these RECTs end one past them,
    // hence each + 1. An item at x = 10 with width 100 has GetRight() = 109 and a RECT right of
    // 110.
    RECT list{left, item.GetBottom() + 1, item.GetRight() + 1, item.GetBottom() + 1 + height};
    int display = wxDisplay::GetFromPoint(item.GetTopLeft());
    // An item whose corner lies on no display is placed by the first display, since wxNOT_FOUND is
    // no valid index.
    if (display == wxNOT_FOUND) display = 0;
    const wxRect area = wxDisplay(unsigned(display)).GetClientArea();
    list = PlaceFillList(list, RECT{item.x, item.y, item.GetRight() + 1, item.GetBottom() + 1},
                         RECT{area.x, area.y, area.GetRight() + 1, area.GetBottom() + 1});
    SetPosition(wxPoint(list.left, list.top));
    SetSize(list.right - list.left, list.bottom - list.top);
    Popup(this);
    SetFocus();
}

void CXTPFillStylePropertyGridInplaceList::Apply()
{
    if (const std::optional<int> style = m_choice.Apply()) m_pItem->SetEnum(*style);
}

void CXTPFillStylePropertyGridInplaceList::OnKey(int keyCode, bool shift)
{
    using K = FillStyleChoice::Key;
    switch (keyCode) {
    case WXK_LEFT: m_choice.OnKey(K::Left); break;
    case WXK_RIGHT: m_choice.OnKey(K::Right); break;
    case WXK_UP: m_choice.OnKey(K::Up); break;
    case WXK_DOWN: m_choice.OnKey(K::Down); break;
    case WXK_TAB: m_choice.OnKey(shift ? K::BackTab : K::Tab); break;
    // A key without a meaning here returns before the repaint, because the choice has not changed.
    default: return;
    }
    Refresh(false);
}

void CXTPFillStylePropertyGridInplaceList::ClickAt(const wxPoint& p)
{
    // Rows scroll by whole rows; the first shown is the chosen row's page.
    const int first = std::max(0, m_choice.Row() - (kFillDropRows - 1));
    const int row = first + p.y / kFillRowHeight;
    // The negative test is needed because integer division rounds towards zero: p.y = -1 would
    // otherwise count as the first visible row.
    if (p.y < 0 || row >= kFillRows) return;
    m_choice.Set(row, FillStyleChoice::ColumnAt(p.x, 0, GetClientSize().x));
    Refresh(false);
}

void CXTPFillStylePropertyGridInplaceList::OnPaint(wxPaintEvent&)
{
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    PaintThroughDevice(*this, [&](CDC& dc) {
        const int width = GetClientSize().x;
        // Five pixels are set aside for the gaps around and between four cells. A width of 107
        // gives w = 102 / 4 = 25, so the cells start at 1, 27, 53 and 79. The last one ends at
        // width - 2 = 105 and takes up what the division left over.
        const int w = (width - 5) / 4;
        const int first = std::max(0, m_choice.Row() - (kFillDropRows - 1));
        for (int r = first; r < kFillRows; ++r) {
            const int top = (r - first) * kFillRowHeight;
            for (int c = 0; c < kFillColumns; ++c) {
                const int left = 1 + c * (w + 1);
                const int right = c == kFillColumns - 1 ? width - 2 : left + w;
                const RECT cell{left, top + 1, right, top + kFillRowHeight - 1};
                const bool chosen = r == m_choice.Row() && c == m_choice.Column();
                // The chosen cell gets two nested frames, so its sample is inset by 2 pixels
                // instead of 1 to stay clear of the inner frame.
                if (chosen) {
                    DrawSwatch(dc, cell, ToColorRef(highlight), gdi::RGB(255, 0, 0));
                    DrawSwatch(dc, RECT{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1},
                               ToColorRef(highlight), gdi::RGB(255, 0, 0));
                } else {
                    DrawSwatch(dc, cell, ToColorRef(window), 0);
                }
                const int inset = chosen ? 2 : 1;
                DrawFillSample(dc, RECT{cell.left + inset, cell.top + inset, cell.right - inset, cell.bottom - inset},
                               r * kFillColumns + c, ToColorRef(text), ToColorRef(window));
            }
        }
    });
}

CXTPFillStylePropertyGridItem::CXTPFillStylePropertyGridItem(const wxString& caption, int value, int* bound)
    : wxEditorDialogProperty(caption, wxPG_LABEL), m_pBind(bound)
{
    SetEnum(value);
}

void CXTPFillStylePropertyGridItem::SetEnum(int value)
{
    m_nValue = value;
    if (m_pBind) *m_pBind = value;
    // The base SetValue leads back into OnSetValue. The flag makes that call return at once, so
    // the number given here is kept as it is and not parsed again from its text.
    m_bSetting = true;
    wxEditorDialogProperty::SetValue(wxVariant(wxString::Format("%d", value)));
    m_bSetting = false;
    if (wxPropertyGrid* grid = GetGrid()) grid->RefreshProperty(this);
}

void CXTPFillStylePropertyGridItem::SetValue(const wxString& text)
{
    if (const std::optional<int> style = ParseFillStyle(text.ToStdWstring())) SetEnum(*style);
}

wxString CXTPFillStylePropertyGridItem::ValueToString(wxVariant& value, int) const
{
    return value.IsNull() ? wxString() : value.GetString();
}

bool CXTPFillStylePropertyGridItem::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    // Text that names no style leaves the value as it was.
    const std::optional<int> style = ParseFillStyle(text.ToStdWstring());
    // Returning false tells the grid that nothing changed. This covers text that is no style as
    // well as the style already set, so retyping the current number causes no change event.
    if (!style || *style == m_nValue) return false;
    // The variant receives the plain number, not the typed text, so anything after white space is
    // dropped.
    variant = wxString::Format("%d", *style);
    return true;
}

void CXTPFillStylePropertyGridItem::OnSetValue()
{
    // Reached with the flag clear when the grid itself sets the value, such as after an edit in
    // the text field. The number and the bound variable then follow the text; a text naming no
    // style leaves both unchanged.
    if (m_bSetting || m_value.IsNull()) return;
    if (const std::optional<int> style = ParseFillStyle(m_value.GetString().ToStdWstring())) {
        m_nValue = *style;
        if (m_pBind) *m_pBind = *style;
    }
}

void CXTPFillStylePropertyGridItem::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&)
{
    const wxString text = m_value.IsNull() ? wxString() : m_value.GetString();
    const wxString def = GetDefaultValue().IsNull() ? wxString() : GetDefaultValue().GetString();
    if (text.empty() && def.empty()) return;
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const int style = m_nValue;
    DrawThroughDevice(dc, rect, Background(dc), [&](CDC& cdc) {
        // The frame is as wide as the 25 pixels reported by OnMeasureImage. The sample lies one
        // pixel inside it, so it does not paint over the border.
        const RECT sample{0, 1, 25, rect.height - 1};
        DrawSwatch(cdc, sample, ToColorRef(window), 0);
        DrawFillSample(cdc, RECT{1, 2, 24, rect.height - 2}, style, ToColorRef(ink), ToColorRef(window));
    });
}

bool CXTPFillStylePropertyGridItem::DisplayEditorDialog(wxPropertyGrid* grid, wxVariant&)
{
    OpenList(grid);
    // The list is not modal, so no new value exists yet when this returns. False keeps the grid
    // from taking one now; the style arrives later through Apply and SetEnum.
    return false;
}

bool CXTPFillStylePropertyGridItem::OpenList(wxPropertyGrid* grid)
{
    // m_list is a weak reference that empties itself when the window is destroyed. While a list
    // still exists, a second request is refused.
    if (!grid || m_list) return false;
    const wxRect item = grid->GetPropertyRect(this, this);
    const wxRect screen(grid->GetPanel()->ClientToScreen(item.GetTopLeft()), item.GetSize());
    auto* list = new CXTPFillStylePropertyGridInplaceList(grid, this);
    m_list = list;
    // Bound before the list opens, so that every hiding is noticed. Destruction is deferred
    // because the hide can come from inside the list's own mouse or key handler, where deleting it
    // at once would pull the object away from running code.
    list->Bind(wxEVT_SHOW, [list](wxShowEvent& e) {
        if (!e.IsShown() && wxTheApp) wxTheApp->ScheduleForDestruction(list);
        e.Skip();
    });
    // The divider is converted from panel to screen coordinates like the item's rectangle, as Open
    // expects both in the same system.
    list->Open(screen, grid->GetPanel()->ClientToScreen(wxPoint(grid->GetSplitterPosition(), 0)).x);
    return true;
}

CLinetypePropertyGridItem::CLinetypePropertyGridItem(const wxString& caption, int value, int* bound)
    : wxEnumProperty(caption, wxPG_LABEL), m_pBind(bound)
{
    SetValue(wxVariant(long(value)));
}

void CLinetypePropertyGridItem::SetLinetypes(const SymbolTable* linetypes)
{
    // Only the pointer is kept, and painting reads the table through it, so the table must stay
    // alive while the item uses it. Null empties the choices.
    m_pLinetypes = linetypes;
    wxPGChoices choices;
    if (linetypes) {
        const auto texts = LinetypeConstraintTexts(*linetypes);
        for (size_t i = 0; i < texts.size(); ++i) choices.Add(texts[i], int(i));
    }
    SetChoices(choices);
    // The table's active linetype becomes the value and thereby reaches the bound variable. With
    // no active entry the value is left alone.
    if (linetypes && linetypes->GetActiveIndex() >= 0) SetValue(wxVariant(long(linetypes->GetActiveIndex())));
}

wxSize CLinetypePropertyGridItem::OnMeasureImage(int) const
{
    return wxSize(kLinetypeSampleWidth, -1);
}

void CLinetypePropertyGridItem::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paint)
{
    const int index = PaintedIndex(*this, paint);
    // The index is checked against the table as it is at painting time, since the table may have
    // become shorter after the choices were built.
    if (index < 0 || !m_pLinetypes || uint64_t(index) >= m_pLinetypes->GetNumItems()) return;
    const auto* linetype = static_cast<const Linetype*>(m_pLinetypes->GetItem(size_t(index)));
    // A row of the drop-down list shows the pattern three times, the value cell four times.
    const int repetitions = paint.m_choiceItem >= 0 ? 3 : 4;
    DrawThroughDevice(dc, rect, Background(dc), [&](CDC& cdc) {
        gdi::HGDIOBJ old = cdc.SelectStockObject(gdi::BLACK_PEN);
        const auto& pattern = linetype->GetPattern();
        DrawLinetypeSample(cdc, RECT{0, 0, kLinetypeSampleWidth, rect.height}, pattern.Data(), pattern.Size(),
                           repetitions);
        // The previous pen is selected again before the context goes back to DrawThroughDevice.
        cdc.SelectObject(old);
    });
}

void CLinetypePropertyGridItem::OnSetValue()
{
    wxEnumProperty::OnSetValue();
    if (m_pBind && !m_value.IsNull()) *m_pBind = int(m_value.GetLong());
}

} // namespace Zeichna
