/*
 * Shows one model item in a property grid and writes it back on request. SetItem remembers the
 * item's key and has the transfer object fill the grid; OnApply decodes the same key again and has
 * the transfer read the grid. A change of the model resets both key and grid through the nested
 * listener, so the item has to be set anew before it can be applied.
 */
#include "program/windows/frame/ui/PropertiesBar.h"

#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVPropertyGrid.h"
#include "program/model/coupling/FEData.h"
#include "program/windows/frame/FEItemKey.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace {
// Read once by each bar's constructor; bars that already exist keep the transfer they have when
// this changes.
FEGridTransfer* g_defaultTransfer = nullptr;
}

// Hears of every change of the model while the document exists.
class CPropertiesBar::ModelWatch : public CFEDataListener {
public:
    explicit ModelWatch(CPropertiesBar& bar) : m_bar(bar) {}
    void OnModelChanged() override { m_bar.ClearItem(); }

private:
    CPropertiesBar& m_bar;
};

void CPropertiesBar::SetDefaultTransfer(FEGridTransfer* transfer)
{
    g_defaultTransfer = transfer;
}

CPropertiesBar::CPropertiesBar(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "CPropertiesBar"),
      m_transfer(g_defaultTransfer), m_watch(std::make_unique<ModelWatch>(*this))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_grid = new KZVLib::CKZVPropertyGrid(this, IDC_GRID, wxDefaultPosition, wxSize(260, 260),
                                          wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED);
    // The notification of an edit changes nothing: values reach the model only through Apply.
    column->Add(m_grid, 1, wxEXPAND);
    auto* apply = new wxButton(this, IDC_APPLY, "ID_2302 \u00DCbernehmen");
    column->Add(apply, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    KZVLib::SetupWindowTexts(this);
    apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); });
}

// Defined here, where ModelWatch is a complete type, as its unique_ptr needs.
CPropertiesBar::~CPropertiesBar() = default;

// Key and grid are reset together; with the old key left in place, Apply would write an emptied
// grid into the former item.
void CPropertiesBar::ClearItem()
{
    m_key = 0;
    m_grid->Clear();
}

// The key is kept even without a transfer, so GetItem still reports it. Clearing first means a key
// of kind None leaves an empty grid.
void CPropertiesBar::SetItem(uint64_t key)
{
    m_key = key;
    m_grid->Clear();
    if (!m_transfer) return;
    const FEItem item = DecodeFEItemKey(key);
    FEGridTransfer& t = *m_transfer;
    switch (item.kind) {
    case FEItemKind::None: break;
    case FEItemKind::Node: t.FENodeToGrid(item.index, *m_grid); break;
    case FEItemKind::Element: t.FEElementToGrid(item.index, *m_grid); break;
    case FEItemKind::Material: t.FEMaterialToGrid(item.index, *m_grid); break;
    case FEItemKind::Tracker: t.FETrackerToGrid(item.index, *m_grid); break;
    case FEItemKind::Constraint: t.FEConstraintToGrid(item.index, *m_grid); break;
    case FEItemKind::Load: t.FELoadToGrid(item.index, *m_grid); break;
    case FEItemKind::Part: t.FEPartToGrid(item.index, *m_grid); break;
    case FEItemKind::ControlSet: t.FEControlsetToGrid(*m_grid); break;
    }
}

void CPropertiesBar::OnApply()
{
    if (!m_transfer) return;
    // A local copy: should the write report a model change and ClearItem reset m_key, the call
    // under way keeps its index. The cases must match those of SetItem.
    const FEItem item = DecodeFEItemKey(m_key);
    FEGridTransfer& t = *m_transfer;
    switch (item.kind) {
    case FEItemKind::None: break;
    case FEItemKind::Node: t.FENodeFromGrid(item.index, *m_grid); break;
    case FEItemKind::Element: t.FEElementFromGrid(item.index, *m_grid); break;
    case FEItemKind::Material: t.FEMaterialFromGrid(item.index, *m_grid); break;
    case FEItemKind::Tracker: t.FETrackerFromGrid(item.index, *m_grid); break;
    case FEItemKind::Constraint: t.FEConstraintFromGrid(item.index, *m_grid); break;
    case FEItemKind::Load: t.FELoadFromGrid(item.index, *m_grid); break;
    case FEItemKind::Part: t.FEPartFromGrid(item.index, *m_grid); break;
    case FEItemKind::ControlSet: t.FEControlsetFromGrid(*m_grid); break;
    }
}
