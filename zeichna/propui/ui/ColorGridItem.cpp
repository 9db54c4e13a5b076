/*
 * Keeps a colour in two forms, the number in m_color and its text in the property's value, and
 * copies changes to an optional bound variable. Code sets the colour through SetColor, which
 * writes both forms; typed text passes StringToValue and then OnSetValue, which reads the number
 * back from the text. A choice in the popup takes that same path through OnAfterEdit, so the grid
 * can check and announce it. The popup looks its item up again before using it, because the grid
 * may have dropped it in the meantime.
 */
#include "zeichna/propui/ui/ColorGridItem.h"

#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/ColorSwatches.h"

#include <wx/dc.h>

namespace Zeichna {

wxDEFINE_EVENT(EVT_GRID_ITEM_NOTIFY, wxCommandEvent);

namespace {

// Inherited row, user colours, more-colours button and the dialog's bits.
constexpr uint32_t kGridPopupStyle = 0xE6;

} // namespace

CXTPDrawColorPropertyGridItem::CXTPDrawColorPropertyGridItem(const wxString& caption, COLORREF color, COLORREF* bound)
    : wxEditorDialogProperty(caption, wxPG_LABEL)
{
    Init(color, bound);
}

CXTPDrawColorPropertyGridItem::CXTPDrawColorPropertyGridItem(uint32_t captionString, COLORREF color, COLORREF* bound)
    : wxEditorDialogProperty(LoadColorString(captionString), wxPG_LABEL)
{
    Init(color, bound);
}

// The binding is stored before SetColor runs, so the bound variable receives the starting colour
// and loses what it held.
void CXTPDrawColorPropertyGridItem::Init(COLORREF color, COLORREF* bound)
{
    m_pBind = bound;
    SetColor(color);
    // The text at creation is the item's default.
    SetDefaultValue(m_value);
}

void CXTPDrawColorPropertyGridItem::SetColor(COLORREF color)
{
    m_color = color;
    if (m_pBind) *m_pBind = color;
    // The base SetValue calls OnSetValue; the flag stops that call from parsing the text back into
    // the colour just stored.
    m_bSetting = true;
    wxEditorDialogProperty::SetValue(wxVariant(wxString(RGBToString(color))));
    m_bSetting = false;
}

void CXTPDrawColorPropertyGridItem::BindToColor(COLORREF* bound)
{
    m_pBind = bound;
    if (m_pBind) *m_pBind = m_color;
}

// A bound variable that changed since the last SetColor wins over the item's own colour.
void CXTPDrawColorPropertyGridItem::OnBeforeInsert()
{
    if (m_pBind && *m_pBind != m_color) SetColor(*m_pBind);
}

// By block gives black. By layer takes the index chosen in the layer item and looks it up in the
// layer table; a missing table, item or value, or an index out of range, also gives black. The
// mask keeps the low three bytes, so 0x02123456 would become 0x123456.
COLORREF CXTPDrawColorPropertyGridItem::SwatchColor() const
{
    if (m_color == COLOR_BYBLOCK) return 0;
    if (m_color != COLOR_BYLAYER) return m_color & 0xFFFFFFu;
    if (!m_pLayers || !m_pLayerItem) return 0;
    const wxVariant value = m_pLayerItem->GetValue();
    if (value.IsNull()) return 0;
    const long index = value.GetLong();
    if (index < 0 || uint64_t(index) >= m_pLayers->GetNumItems()) return 0;
    return static_cast<const Layer*>(m_pLayers->GetItem(size_t(index)))->GetColor() & 0xFFFFFFu;
}

// The left edge moves and the right edge stays: x 100 with width 80 becomes x 129 with width 51.
wxRect CXTPDrawColorPropertyGridItem::GetValueRect(const wxRect& value)
{
    wxRect r = value;
    r.x += kColorValueOffset;
    r.width -= kColorValueOffset;
    return r;
}

wxString CXTPDrawColorPropertyGridItem::ValueToString(wxVariant& value, int) const
{
    return value.IsNull() ? wxString() : value.GetString();
}

bool CXTPDrawColorPropertyGridItem::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    // Typed text is read as a colour and shown in the colour's own form.
    const wxString normal = RGBToString(StringToRGB(text.ToStdWstring()));
    // The comparison uses the normal form, so another spelling of the colour already held does not
    // count as a change.
    if (!variant.IsNull() && variant.GetString() == normal) return false;
    variant = normal;
    return true;
}

void CXTPDrawColorPropertyGridItem::OnSetValue()
{
    if (m_bSetting || m_value.IsNull()) return;
    m_color = StringToRGB(m_value.GetString().ToStdWstring());
    if (m_pBind) *m_pBind = m_color;
}

// ChangePropertyValue validates the text and sends the grid's change events, which a plain
// SetValue would not do.
bool CXTPDrawColorPropertyGridItem::OnAfterEdit(const wxString& text)
{
    wxPropertyGrid* grid = GetGrid();
    if (!grid) return false;
    return grid->ChangePropertyValue(this, wxVariant(text));
}

wxSize CXTPDrawColorPropertyGridItem::OnMeasureImage(int) const
{
    // Together with a gap of 4 this width makes up kColorValueOffset, 29; the -1 leaves the height
    // to the grid.
    return wxSize(25, -1);
}

void CXTPDrawColorPropertyGridItem::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&)
{
    const wxString text = m_value.IsNull() ? wxString() : m_value.GetString();
    const wxString def = GetDefaultValue().IsNull() ? wxString() : GetDefaultValue().GetString();
    if (text.empty() && def.empty()) return;
    const wxColour outline = dc.GetTextForeground();
    const wxColour fill(SwatchColor());
    dc.SetPen(wxPen(outline));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(rect.x, rect.y, 25, rect.height);
}

bool CXTPDrawColorPropertyGridItem::DisplayEditorDialog(wxPropertyGrid* grid, wxVariant&)
{
    // The popup ends the edit itself when a colour is chosen.
    OnInplaceButtonDown(grid);
    // False tells the grid that no new value was put into the variant.
    return false;
}

// ProcessEvent runs the handlers before it returns, so the answer can be read from the event
// straight away. The answer starts at 0, so the item acts when nobody handles the event.
bool CXTPDrawColorPropertyGridItem::OwnerTakesButton(wxPropertyGrid* grid, wxPGProperty* item)
{
    wxCommandEvent notify(EVT_GRID_ITEM_NOTIFY, grid->GetId());
    notify.SetEventObject(grid);
    notify.SetInt(kGridInplaceButton);
    notify.SetClientData(item);
    notify.SetExtraLong(0);
    grid->GetEventHandler()->ProcessEvent(notify);
    return notify.GetExtraLong() == 1;
}

bool CXTPDrawColorPropertyGridItem::OnInplaceButtonDown(wxPropertyGrid* grid)
{
    if (!grid || m_popup) return false;
    if (OwnerTakesButton(grid, this) || !OnRequestEdit()) return false;
    const wxRect item = grid->GetPropertyRect(this, this);
    const wxRect screen(grid->GetPanel()->ClientToScreen(item.GetTopLeft()), item.GetSize());
    auto* popup = new CPropertyGridItemColorPopup(grid, this);
    // Stored before Create, which already sends the opened event, so a handler of that event finds
    // the popup through GetPopup.
    m_popup = popup;
    const wxString def = GetDefaultValue().IsNull() ? wxString() : GetDefaultValue().GetString();
    if (!popup->Create(screen, kGridPopupStyle, m_color, StringToRGB(def.ToStdWstring()))) {
        m_popup = nullptr;
        popup->Destroy();
        return false;
    }
    popup->AddListener(popup);
    return true;
}

// The popup deletes itself after the choice. The item's name is copied here because it can't be
// asked of an item that has been deleted.
CPropertyGridItemColorPopup::CPropertyGridItemColorPopup(wxPropertyGrid* grid, CXTPDrawColorPropertyGridItem* item)
    : CXTPDrawColorPopup(grid, true, 0), m_grid(grid), m_pItem(item), m_itemName(item->GetName())
{}

// The stored pointer is only compared with what the grid now holds under the name and is not
// followed, so a deleted item does no harm here.
CXTPDrawColorPropertyGridItem* CPropertyGridItemColorPopup::Item() const
{
    wxPropertyGrid* grid = m_grid.get();
    if (!grid) return nullptr;
    // An item the grid dropped meanwhile is not touched.
    return grid->GetPropertyByName(m_itemName) == m_pItem ? m_pItem : nullptr;
}

// True keeps the event from the listeners. A changed colour whose item is gone is therefore
// dropped, while a cancel still goes on to them.
bool CPropertyGridItemColorPopup::OnOwnNotification(const ColorChoiceEvent& event)
{
    CXTPDrawColorPropertyGridItem* item = Item();
    if (!item) return event.GetMessage() == kColorChoiceChanged;
    if (event.GetMessage() == kColorChoiceChanged) {
        item->OnAfterEdit(wxString(RGBToString(event.GetColor())));
        return true;
    }
    if (event.GetMessage() == kColorChoiceCancelled) item->OnCancelEdit();
    return false;
}

} // namespace Zeichna
