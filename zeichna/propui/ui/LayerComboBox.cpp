/*
 * Shows a drawing's layers in two kinds of combo box. The plain one is filled by Reset and
 * converts between entry index and layer through shared helpers. The command bar's one mirrors a
 * LayerBarModel: the model reports changed entries through its view interface, the control repeats
 * them in its own list and then takes over the model's selection. Choices and icon clicks travel
 * the other way, into the model. m_bSyncing marks the control's own changes, so that they are not
 * taken for the user's.
 */
#include "zeichna/propui/ui/LayerComboBox.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/propui/LayerEntryDraw.h"
#include "zeichna/propui/ui/ColorPaint.h"

#include <wx/settings.h>

namespace Zeichna {

namespace {

gdi::COLORREF ToColorRef(const wxColour& c)
{
    return gdi::RGB(c.Red(), c.Green(), c.Blue());
}

} // namespace

CLayerComboBox::CLayerComboBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY)
{}

void CLayerComboBox::Reset(CDxfDraw* draw)
{
    m_pDraw = draw;
    LoadList();
}

void CLayerComboBox::LoadList()
{
    Clear();
    for (const std::wstring& entry : LayerListEntries(m_pDraw)) Append(entry);
}

void CLayerComboBox::SetCurLayer(const Layer* layer)
{
    const int index = LayerEntryOf(m_pDraw, layer);
    // The list holds what LoadList last read; an index past its end, such as 5 with five entries,
    // selects nothing.
    SetSelection(index >= 0 && unsigned(index) < GetCount() ? index : wxNOT_FOUND);
}

Layer* CLayerComboBox::GetCurLayer() const
{
    return LayerOfEntry(m_pDraw, GetSelection());
}

bool CXTPLayerControlComboBoxList::Create(wxWindow* parent)
{
    const bool ok = wxVListBoxComboPopup::Create(parent);
    // Ahead of the list's own release handler, which chooses and closes.
    Bind(wxEVT_LEFT_UP, &CXTPLayerControlComboBoxList::OnLButtonUp, this);
    return ok;
}

void CXTPLayerControlComboBoxList::OnLButtonUp(wxMouseEvent& event)
{
    LayerBarModel& model = m_pOwner->Model();
    const SymbolTable* table = model.GetLayers();
    // Right of the icons, or without layers, Skip passes the release on to the list's own handler.
    // The returns further down do not skip, which keeps the list open.
    if (event.GetX() > kLayerIconsEnd || !table || table->GetNumItems() == 0) {
        event.Skip();
        return;
    }
    const wxSize client = GetClientSize();
    // A release outside the list is swallowed here and toggles nothing.
    if (event.GetX() < 0 || event.GetY() < 0 || event.GetX() >= client.x || event.GetY() >= client.y) return;
    const int entry = VirtualHitTest(event.GetY());
    if (entry < 0 || unsigned(entry) >= GetCount()) return;
    if (GetSelection() != entry) SetSelection(entry);
    if (model.ListClick(event.GetX(), entry) == LayerBarModel::Click::Toggled) RefreshRow(size_t(entry));
}

CXTPLayerControlComboBox::CXTPLayerControlComboBox(wxWindow* parent, int id, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), wxDefaultPosition, size, 0, nullptr, wxCB_READONLY), m_model(this)
{
    // The combo control takes ownership of the popup, so m_pList is never deleted here.
    m_pList = new CXTPLayerControlComboBoxList(this);
    SetPopupControl(m_pList);
    Bind(wxEVT_COMBOBOX, &CXTPLayerControlComboBox::OnSelected, this);
    Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
        m_model.SetDroppedDown(true);
        e.Skip();
    });
    Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent& e) {
        m_model.SetDroppedDown(false);
        e.Skip();
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        OnIdleUpdate();
        e.Skip();
    });
}

CXTPLayerControlComboBox::~CXTPLayerControlComboBox()
{
    // The table is dropped while the control is still whole, so that view calls made by the model
    // meanwhile find a working combo.
    m_model.SetLayers(nullptr);
}

CXTPLayerControlComboBox* CXTPLayerControlComboBox::Clone(wxWindow* parent) const
{
    return new CXTPLayerControlComboBox(parent, GetId(), GetSize());
}

void CXTPLayerControlComboBox::OnIdleUpdate()
{
    m_model.OnIdleUpdate();
}

void CXTPLayerControlComboBox::EntriesChanged()
{
    // While the flag is up, OnSelected tells the model nothing and RedrawBar leaves the
    // half-changed list alone.
    m_bSyncing = true;
    wxArrayString names;
    for (const std::wstring& entry : m_model.Entries()) names.Add(entry);
    Set(names);
    m_bSyncing = false;
    // Replacing the entries loses the selection, so it is fetched again from the model.
    ShowSelection();
}

void CXTPLayerControlComboBox::EntryInserted(int index)
{
    m_bSyncing = true;
    Insert(wxString(m_model.Entries()[size_t(index)]), unsigned(index));
    m_bSyncing = false;
    ShowSelection();
}

void CXTPLayerControlComboBox::EntryRemoved(int index)
{
    m_bSyncing = true;
    if (unsigned(index) < GetCount()) Delete(unsigned(index));
    m_bSyncing = false;
    ShowSelection();
}

void CXTPLayerControlComboBox::EntryChanged(int index)
{
    m_bSyncing = true;
    if (unsigned(index) < GetCount()) {
        SetString(unsigned(index), wxString(m_model.Entries()[size_t(index)]));
        // The closed control keeps its own copy of the shown text.
        if (GetSelection() == index) {
            // Passing through no selection makes the second call a real change, which copies the
            // new text.
            SetSelection(wxNOT_FOUND);
            SetSelection(index);
        }
    }
    m_bSyncing = false;
    ShowSelection();
}

void CXTPLayerControlComboBox::ShowSelection()
{
    const int selection = m_model.GetCurSel();
    if (GetSelection() == selection) return;
    m_bSyncing = true;
    // A model selection with no matching entry in the list shows as no selection.
    SetSelection(selection >= 0 && unsigned(selection) < GetCount() ? selection : wxNOT_FOUND);
    m_bSyncing = false;
}

void CXTPLayerControlComboBox::RedrawBar()
{
    // Calls are counted before the flag is tested, so suppressed redraws count as well.
    ++m_nRedraws;
    if (m_bSyncing) return;
    ShowSelection();
    Refresh(false);
}

void CXTPLayerControlComboBox::OnSelected(wxCommandEvent& event)
{
    if (!m_bSyncing) m_model.OnSelChanged(GetSelection());
    event.Skip();
}

void CXTPLayerControlComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    const bool closed = (flags & wxODCB_PAINTING_CONTROL) != 0;
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    // The highlight colours are for rows of the open list; the closed control keeps window colours
    // even when selected.
    const wxColour back = selected && !closed ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
                                              : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = selected && !closed ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                              : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const Layer* layer = m_model.LayerAt(item);
    if (!layer) return;
    // The closed control's text area loses 3 pixels at the top, a list row one.
    const int top = closed ? 3 : 1;
    // One pixel is also left free at the bottom: a list row 18 high gives an area of 18 - 1 - 1 =
    // 16, a closed text area 20 high gives 20 - 3 - 1 = 16.
    const wxRect area(rect.x, rect.y + top, rect.width, rect.height - top - 1);
    DrawThroughDevice(dc, area, back, [&](CDC& cdc) {
        DrawLayerEntry(cdc, RECT{0, 0, area.width, area.height}, *layer, ToColorRef(text));
    });
}

} // namespace Zeichna
