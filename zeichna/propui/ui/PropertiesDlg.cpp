/*
 * Shows the model's items in a property grid and carries edits back to them. OnInitDialog lets the
 * model count the selection, then fills the kind box and builds the grid. RebuildGrid makes a
 * property for each item and records the pair in m_items, through which the event handlers get
 * from a property to its item. An edit is stored in the item and reported to the model with code
 * 3, after which the values are shown again or the tree is rebuilt. In-place buttons report code
 * 5, and their dialogs open from OnInplaceButton, which the model holds as a callback.
 */
#include "zeichna/propui/ui/PropertiesDlg.h"

#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/ui/TexEditDlg.h"
#include "zeichna/propui/ui/ColorGridItem.h"
#include "zeichna/propui/ui/FontChoiceDlg.h"
#include "zeichna/propui/ui/PropGridItems.h"
#include "zeichna/propui/ui/PropGridSettingsDlg.h"
#include "zeichna/propui/ui/StyleGridItems.h"
#include "zeichna/propui/ui/TrafficLightPhasePlanDlg.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/propgrid/advprops.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <functional>

namespace Zeichna {

// Creates the controls and connects the events, but leaves the kind box and the grid empty until
// OnInitDialog. The handler is kept by reference, so it must outlive the dialog.
CPropertiesDlg::CPropertiesDlg(DrawHandler& handler, wxWindow* parent)
    : KZVLib::CKZVDialog(kTemplateId, parent), m_handler(handler), m_model(handler)
{
    SetTitle("ID_149");
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pKinds = new wxComboBox(this, IDC_KINDS, wxString(), wxDefaultPosition, wxSize(260, -1), 0, nullptr,
                              wxCB_READONLY | wxCB_DROPDOWN);
    top->Add(m_pKinds, 1, wxRIGHT, 4);
    // The text stands in only where the picture is not beside the program.
    const wxBitmap sliders = KZVLib::LoadLibraryBitmap(kSettingsBitmap);
    if (sliders.IsOk())
        top->Add(new wxBitmapButton(this, IDC_SETTINGS, sliders));
    else
        top->Add(new wxButton(this, IDC_SETTINGS, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    column->Add(top, 0, wxEXPAND | wxALL, 6);
    m_pGrid = new KZVLib::CKZVPropertyGrid(this, IDC_GRID, wxDefaultPosition, wxSize(300, 200),
                                           wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED);
    // Proportion 1 gives the grid the extra height when the dialog is enlarged; the rows above and
    // below keep theirs.
    column->Add(m_pGrid, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_APPLY, "ID_2302"), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    buttons->Add(MakeOkCancel(), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, IDC_APPLY);
    m_pKinds->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        // The selection can serve as the kind's position because FillKindBox appends the kinds in
        // the model's order and the box does not sort.
        m_model.OnKindChanged(size_t(e.GetSelection()));
        RebuildGrid();
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSettings(); }, IDC_SETTINGS);
    // GetRGB packs a colour as 0x00BBGGRR, so pure red is 0x0000FF. The theme works on such
    // numbers, and ShowValues unpacks its answers with SetRGB, which uses the same order.
    m_theme.m_crReadOnlyBack = uint32_t(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE).GetRGB());
    m_model.m_onInplaceButton = [this](PropGridItem& item) { OnInplaceButton(item); };
    m_pGrid->Bind(wxEVT_PG_CHANGED, &CPropertiesDlg::OnGridChanged, this);
    m_pGrid->Bind(wxEVT_PG_ITEM_EXPANDED, [this](wxPropertyGridEvent& e) { OnGridExpanded(e, true); });
    m_pGrid->Bind(wxEVT_PG_ITEM_COLLAPSED, [this](wxPropertyGridEvent& e) { OnGridExpanded(e, false); });
    ui::KeepPlacement(this, "CObjectPropertiesDlg");
}

CPropertiesDlg::~CPropertiesDlg() = default;

int CPropertiesDlg::OnInitDialog()
{
    KZVLib::CKZVDialog::OnInitDialog();
    // The model is brought up to date first, since both steps after it read from it.
    m_model.CountSelection();
    FillKindBox();
    RebuildGrid();
    return 1;
}

void CPropertiesDlg::FillKindBox()
{
    m_pKinds->Clear();
    for (const KindEntry& k : m_model.Kinds()) m_pKinds->Append(k.text);
    // Selecting from code sends no wxEVT_COMBOBOX, so the grid is not built by this line and
    // OnInitDialog calls RebuildGrid itself. Without kinds the box stays empty.
    if (!m_model.Kinds().empty()) m_pKinds->SetSelection(0);
}

wxPGProperty* CPropertiesDlg::PropertyOf(int id, uint64_t data) const
{
    // The map is keyed by property, so a search by item has to walk it. ID and data must both
    // match, as items may share an ID.
    for (const auto& [property, item] : m_items)
        if (item->GetID() == id && item->GetItemData() == data) return property;
    return nullptr;
}

wxPGProperty* CPropertiesDlg::MakeProperty(PropGridItem& item)
{
    // An item without a caption shows its ID as digits.
    const wxString caption =
        item.GetCaption().empty() ? wxString::Format("%d", item.GetID()) : wxString(item.GetCaption());
    // The data is part of the name so that items sharing an ID stay distinct in the grid: ID 2503
    // with data 1 becomes "2503.1".
    const wxString name =
        wxString::Format("%d.%llu", item.GetID(), static_cast<unsigned long long>(item.GetItemData()));
    // The button callback keeps a bare pointer to the item, so the property must not be used once
    // that item is gone.
    PropGridItem* bound = &item;
    const auto button = [this, bound] { m_model.OnGridNotify(5, *bound); };
    // IDs are tested before kinds, because these items need a button, pictures or the quiet index
    // property whatever their kind is.
    switch (item.GetID()) {
    case 2502:
    case 3003: return new CInplaceDoubleItem(caption, item.GetFormat(), button);
    case 2503: return new CInplaceTextItem(caption, name, button);
    // The last argument locks the text, so this value changes through its button alone.
    case 2701: return new CInplaceTextItem(caption, name, button, false);
    case 2101: {
        auto* p = new CXTPDrawStylePropertyGridItem(caption, 0);
        p->SetName(name);
        p->SetImages(StyleImageSet::Point);
        return p;
    }
    case kVertexIndexItem:
    case kSplineFitIndex: {
        wxPGChoices choices;
        // The constraint's data becomes the choice's value, so the property holds that number and
        // not the position in the list.
        for (const PropGridConstraint& c : item.Constraints()) choices.Add(c.text, c.data);
        return new CVertexIndexPropertyGridItem(caption, name, choices);
    }
    default: break;
    }
    switch (item.GetKind()) {
    case PropGridKind::Category: return new wxPropertyCategory(caption, name);
    case PropGridKind::Double: {
        auto* p = new KZVLib::CKZVXTPPropertyGridItemDouble(caption, 0.0, item.GetFormat());
        p->SetName(name);
        return p;
    }
    case PropGridKind::Bool: return new CPropGridCheckItem(caption, name);
    case PropGridKind::Enum: {
        wxPGChoices choices;
        for (const PropGridConstraint& c : item.Constraints()) choices.Add(c.text, c.data);
        return new wxEnumProperty(caption, name, choices);
    }
    case PropGridKind::Color: {
        auto* p = new CXTPDrawColorPropertyGridItem(caption, item.GetColor());
        p->SetName(name);
        return p;
    }
    case PropGridKind::Text:
    case PropGridKind::Plain: return new wxStringProperty(caption, name);
    // Kinds without a case of their own are edited as whole numbers.
    default: return new wxIntProperty(caption, name);
    }
}

void CPropertiesDlg::RebuildGrid()
{
    // Clear deletes the properties that m_items uses as keys, so the map is emptied along with the
    // grid before new pairs go in.
    m_pGrid->Clear();
    m_items.clear();
    // A std::function, because the lambda calls itself for the children. A parent is placed before
    // its children, as AppendIn needs a property that is already in the grid.
    std::function<void(wxPGProperty*, PropGridItem&)> add = [&](wxPGProperty* parent, PropGridItem& item) {
        wxPGProperty* property = MakeProperty(item);
        KZVLib::SetItemID(property, item.GetID());
        wxPGProperty* placed = parent ? m_pGrid->AppendIn(parent, property) : m_pGrid->Append(property);
        if (item.IsReadOnly()) placed->ChangeFlag(wxPG_PROP_READONLY, true);
        m_items[placed] = &item;
        for (const auto& child : item.Children()) add(placed, *child);
        // Collapsing waits until the children have been added, and restores the state that
        // OnGridExpanded stored in the item.
        if (!item.Children().empty() && !item.IsExpanded()) m_pGrid->Collapse(placed);
    };
    for (const auto& category : m_model.Grid().Categories()) add(nullptr, *category);
    ShowValues();
}

void CPropertiesDlg::ShowValues()
{
    for (const auto& [property, item] : m_items) {
        if (item->IsCategory()) continue;
        // Set ahead of the empty test, whose continue would otherwise leave an empty check item
        // with its old picture.
        if (auto* check = dynamic_cast<CPropGridCheckItem*>(property))
            check->SetState(CPropertiesDlgTheme::CheckBoxState(*item));
        if (item->IsEmpty()) {
            // Unspecified leaves the cell without a value, so an empty item is not mistaken for
            // one that holds zero.
            property->SetValueToUnspecified();
            continue;
        }
        // Read-only items in the theme's colours.
        if (!item->IsCategory()) {
            const uint32_t base = uint32_t(m_pGrid->GetCellBackgroundColour().GetRGB());
            const uint32_t text = uint32_t(m_pGrid->GetCellTextColour().GetRGB());
            const uint32_t grey = uint32_t(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT).GetRGB());
            wxColour back, fore;
            back.SetRGB(m_theme.ItemBackColour(item, base, base));
            fore.SetRGB(m_theme.ItemTextColour(item, grey, text));
            property->SetBackgroundColour(back);
            property->SetTextColour(fore);
        }
        if (auto* check = dynamic_cast<CPropGridCheckItem*>(property))
            check->SetState(CPropertiesDlgTheme::CheckBoxState(*item));
        // SetEnum skips a value the property already holds, so a refill with the same index does
        // not touch it. The continue bypasses the common end of the loop, which is why the
        // modified mark is set here too.
        if (auto* index = dynamic_cast<CVertexIndexPropertyGridItem*>(property)) {
            if (!item->IsEmpty()) index->SetEnum(item->GetIndex());
            property->SetModifiedStatus(item->IsChanged());
            continue;
        }
        switch (item->GetKind()) {
        case PropGridKind::Double:
            // The format goes in before the value, so that the number is shown with the item's
            // current decimals.
            if (auto* d = dynamic_cast<KZVLib::CKZVXTPPropertyGridItemDouble*>(property))
                d->SetFormatStr(item->GetFormat());
            property->SetValue(item->GetDouble());
            break;
        case PropGridKind::Bool: property->SetValue(item->GetBool()); break;
        case PropGridKind::Color:
            if (auto* c = dynamic_cast<CXTPDrawColorPropertyGridItem*>(property)) c->SetColor(item->GetColor());
            break;
        case PropGridKind::Text:
        case PropGridKind::Plain: property->SetValue(wxString(item->GetValueText())); break;
        default: property->SetValue(long(item->GetIndex())); break;
        }
        // The mark follows the item's own changed flag rather than the grid's record of edits;
        // wxPG_BOLD_MODIFIED shows it in bold.
        property->SetModifiedStatus(item->IsChanged());
    }
    m_pGrid->Refresh();
}

void CPropertiesDlg::OnGridChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    const auto found = m_items.find(property);
    // A property without an entry in the map has no item behind it, so its event is ignored.
    if (found == m_items.end()) return;
    PropGridItem& item = *found->second;
    const wxVariant value = property->GetValue();
    // The item takes the new value before the model is told, so the model finds it there. The
    // getter has to fit the type ShowValues stored: double, bool, string or long; a colour is read
    // from the property itself.
    switch (item.GetKind()) {
    case PropGridKind::Double: item.SetDouble(value.GetDouble()); break;
    case PropGridKind::Bool: item.SetBool(value.GetBool()); break;
    case PropGridKind::Color:
        if (auto* c = dynamic_cast<CXTPDrawColorPropertyGridItem*>(property)) item.SetColor(c->GetColor());
        break;
    case PropGridKind::Text:
    case PropGridKind::Plain: item.SetText(value.GetString().ToStdWstring()); break;
    default: item.SetIndex(int(value.GetLong())); break;
    }
    m_model.OnGridNotify(3, item);
    // A refill may have removed items; the grid follows the logic's tree.
    if (m_model.Grid().Find(item.GetID(), item.GetItemData()) != &item)
        RebuildGrid();
    else
        ShowValues();
}

void CPropertiesDlg::OnGridExpanded(wxPropertyGridEvent& event, bool expanded)
{
    const auto found = m_items.find(event.GetProperty());
    if (found == m_items.end()) return;
    // RebuildGrid reads this flag, so a branch the user closed is closed again after a rebuild
    // that keeps the item.
    found->second->SetExpanded(expanded);
    m_model.OnGridNotify(7, *found->second);
}

void CPropertiesDlg::OnOK()
{
    m_model.ApplyAll();
    EndDialog(ui::IDOK);
}

void CPropertiesDlg::OnApply()
{
    m_model.ApplyAll();
    // The dialog stays open here, unlike in OnOK, so the grid reads the items again after the
    // apply. The focus then returns from the button to the grid.
    ShowValues();
    m_pGrid->SetFocus();
}

void CPropertiesDlg::OnSettings()
{
    CPropGridSettingsDlg dialog(this);
    // The boxes work with entry indexes that equal the decimals, so the settings go in and out
    // unconverted: 3 decimals selects the fourth entry. Cancelling returns before the model hears
    // of a choice.
    dialog.m_nLinearPrecision.m_value = g_LibSettings.m_nLinearPrecision;
    dialog.m_nAngularPrecision.m_value = g_LibSettings.m_nAngularPrecision;
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_model.PrecisionChosen(dialog.m_nLinearPrecision.m_value, dialog.m_nAngularPrecision.m_value);
    RebuildGrid();
}

void CPropertiesDlg::OnInplaceButton(PropGridItem& item)
{
    // These are the IDs for which MakeProperty creates a button, so a new button item needs a case
    // in both places.
    switch (item.GetID()) {
    case 2502: OnTextureCoordinates(item); break;
    case 2503: OnTextureFile(item); break;
    case 2701: OnFont(item); break;
    case 3003: OnPhasePlan(item); break;
    default: return;
    }
    // Runs after a cancelled dialog as well, since the handlers simply return. Values are
    // refreshed while the properties stay in place.
    ShowValues();
}

void CPropertiesDlg::OnTextureFile(PropGridItem& item)
{
    std::wstring filter;
    LoadLanguageString(267, filter);
    KZVLib::CKZVFileDialog dialog(1, L".bmp", L"", 0x800006, filter, this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    std::wstring path = ui::ChosenPath(dialog);
    // The dialog's own path is the fallback when ChosenPath gives nothing; if both are empty, the
    // item keeps its file.
    if (path.empty()) path = dialog.GetPath().ToStdWstring();
    if (path.empty()) return;
    m_model.TextureFileChosen(item, path);
}

void CPropertiesDlg::OnTextureCoordinates(PropGridItem& item)
{
    std::wstring file;
    float u[4], v[4];
    // The model fills the file and both arrays. On false no dialog opens and none of them is read.
    if (!m_model.TextureCoordinatesStart(file, u, v)) return;
    CTexEditDlg dialog(this);
    dialog.m_strFName = file;
    std::copy(u, u + 4, dialog.m_fU);
    std::copy(v, v + 4, dialog.m_fV);
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_model.TextureCoordinatesChosen(item, dialog.m_fU, dialog.m_fV);
}

void CPropertiesDlg::OnFont(PropGridItem& item)
{
    uint32_t differing = 0;
    // FontStart writes differing as well as returning the font, so it must run before the dialog
    // that takes both. What was left unchosen goes back to the model together with the font.
    const gdi::LOGFONTW start = m_model.FontStart(differing);
    CFontChoiceDlg dialog(this, start, differing);
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_model.FontChosen(item, dialog.GetCurrentFont(), dialog.GetUnchosen());
}

void CPropertiesDlg::OnPhasePlan(PropGridItem& item)
{
    float offset = 0;
    int32_t plan = 0;
    // As with the texture coordinates, the model may refuse, and then no dialog opens. Offset and
    // plan index travel into the dialog and, after OK, back to the model as a pair.
    if (!m_model.PhasePlanStart(offset, plan)) return;
    CTrafficLightPhasePlanDlg dialog(this);
    dialog.m_fTimeOffset = offset;
    dialog.m_nPlanIndex = plan;
    if (ui::RunModal(dialog) != wxID_OK) return;
    m_model.PhasePlanChosen(item, dialog.m_fTimeOffset, dialog.m_nPlanIndex);
}

} // namespace Zeichna
