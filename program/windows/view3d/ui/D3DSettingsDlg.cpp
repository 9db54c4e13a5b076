/*
 * Runs a chain of five dependent selection lists over a private copy of the device settings.
 * OnInitDialog fills the adapter list; from there OnCommand stores the value just selected, works
 * out what the next list may offer and hands that to Fill, whose posted change brings control back
 * to OnCommand for the next step. The chain ends at the quality list, or earlier when a list comes
 * out empty. D3DSettingsDialogLink::Run starts the dialog and copies the result into the owner's
 * settings after OK.
 */
#include "program/windows/view3d/ui/D3DSettingsDlg.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <iterator>

namespace {

// Set by the constructor and cleared by the destructor. It does not own the dialog.
D3DSettingsDlg* g_pCurrent = nullptr;

// The position of an id here is also its index in m_Lists and its place in the chain: Fill clears
// the lists after a given one by counting upwards. A reordering must therefore keep each list
// behind those it depends on, and keep the label texts of the constructor in step.
constexpr int kComboIds[] = {D3DSettingsDlg::IDC_ADAPTER, D3DSettingsDlg::IDC_BACKBUFFER_FORMAT,
                             D3DSettingsDlg::IDC_DEPTHSTENCIL_FORMAT, D3DSettingsDlg::IDC_MULTISAMPLE_TYPE,
                             D3DSettingsDlg::IDC_MULTISAMPLE_QUALITY};

// IDC_DEPTHSTENCIL_FORMAT gives 2, for example. An id that is not in the table gives 0, the
// adapter's index, so callers must pass one of the five ids.
size_t IndexOf(int comboId)
{
    for (size_t i = 0; i < std::size(kComboIds); ++i)
        if (kComboIds[i] == comboId) return i;
    return 0;
}

} // namespace

D3DSettingsDlg::D3DSettingsDlg(const D3DSettings& settings, const D3DEnumeration& enumeration, wxWindow* parent)
    : ui::Dialog(parent, "DirectX Settings", wxDEFAULT_DIALOG_STYLE), m_Settings(settings), m_Enumeration(enumeration)
{
    SetId(IDD);
    g_pCurrent = this;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* adapterBox = new wxStaticBoxSizer(wxVERTICAL, this, "Display Adapter");
    auto* deviceBox = new wxStaticBoxSizer(wxVERTICAL, this, "Device settings");
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    for (size_t i = 0; i < m_Lists.size(); ++i)
        m_Lists[i].choice = new wxChoice(i == 0 ? adapterBox->GetStaticBox() : deviceBox->GetStaticBox(), kComboIds[i],
                                         wxDefaultPosition, wxSize(260, -1));
    adapterBox->Add(m_Lists[0].choice, 0, wxEXPAND | wxALL, 4);
    const char* labels[] = {
        "&Back Buffer Format:", "De&pth/Stencil Buffer Format:", "&Multisample Type:", "Multisample &Quality:"};
    // Starts at 1 because the adapter list has no label: list i takes labels[i - 1], so list 1,
    // the back buffer format, gets the first text.
    for (size_t i = 1; i < m_Lists.size(); ++i) {
        grid->Add(new wxStaticText(deviceBox->GetStaticBox(), wxID_ANY, labels[i - 1]), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(m_Lists[i].choice, 1, wxEXPAND);
    }
    deviceBox->Add(grid, 1, wxEXPAND | wxALL, 4);
    column->Add(adapterBox, 0, wxEXPAND | wxALL, 6);
    column->Add(deviceBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 6);
    SetSizerAndFit(column);
}

D3DSettingsDlg::~D3DSettingsDlg()
{
    // The comparison keeps the entry of a dialog constructed later, should this one be destroyed
    // after it.
    if (g_pCurrent == this) g_pCurrent = nullptr;
}

D3DSettingsDlg* D3DSettingsDlg::Current()
{
    return g_pCurrent;
}

int D3DSettingsDlg::DoModal()
{
    // RunModal answers with a toolkit window id, which is mapped back so that the caller can
    // compare it with ui::IDOK.
    return ui::FromWindowId(ui::RunModal(*this));
}

D3DSettingsDlg::List& D3DSettingsDlg::At(int comboId)
{
    return m_Lists[IndexOf(comboId)];
}

int D3DSettingsDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    List& adapters = At(IDC_ADAPTER);
    adapters.choice->Clear();
    adapters.values.clear();
    const auto& list = m_Enumeration.Adapters();
    for (size_t i = 0; i < list.size(); ++i) {
        adapters.choice->Append(list[i].description);
        // The item carries its index in Adapters(), which SelectedAdapter uses for the lookup, so
        // the enumeration must keep its order while the dialog is open.
        adapters.values.push_back(static_cast<uint32_t>(i));
    }
    // The adapter comes from the enumeration, not from the settings copy. Selecting it posts the
    // change that fills the other four lists.
    SelectByData(IDC_ADAPTER, static_cast<uint32_t>(m_Enumeration.DeviceAdapter()));
    return 1;
}

void D3DSettingsDlg::SelectByData(int comboId, uint32_t value)
{
    List& list = At(comboId);
    for (size_t i = 0; i < list.values.size(); ++i) {
        if (list.values[i] != value) continue;
        // wxChoice sends no event for a selection made by code, hence the explicit post that
        // follows.
        list.choice->SetSelection(static_cast<int>(i));
        PostChange(comboId);
        return;
    }
}

void D3DSettingsDlg::PostChange(int comboId)
{
    // CallAfter defers the call until pending events are handled, so OnCommand runs after the
    // present Fill has returned instead of nesting inside it. It reads the selection as it is
    // then, not as it was when posted.
    CallAfter([this, comboId] { OnCommand(ui::CBN_SELCHANGE, comboId, GetDlgItem(comboId)); });
}

bool D3DSettingsDlg::Selected(int comboId, uint32_t& value) const
{
    const List& list = m_Lists[IndexOf(comboId)];
    const int at = list.choice->GetSelection();
    // The toolkit reports no selection as -1. On false, value is left as the caller set it.
    if (at < 0 || static_cast<size_t>(at) >= list.values.size()) return false;
    value = list.values[static_cast<size_t>(at)];
    return true;
}

const D3DEnumeration::Adapter* D3DSettingsDlg::SelectedAdapter() const
{
    uint32_t index = 0;
    const auto& adapters = m_Enumeration.Adapters();
    if (!Selected(IDC_ADAPTER, index) || index >= adapters.size()) return nullptr;
    return &adapters[index];
}

const D3DEnumeration::BackBuffer* D3DSettingsDlg::SelectedBackBuffer() const
{
    const D3DEnumeration::Adapter* adapter = SelectedAdapter();
    uint32_t format = 0;
    if (!adapter || !Selected(IDC_BACKBUFFER_FORMAT, format)) return nullptr;
    // The list item carries just the format number, so the entry is searched again under the
    // adapter selected now.
    for (const D3DEnumeration::BackBuffer& b : adapter->backBuffers)
        if (b.format == format) return &b;
    return nullptr;
}

void D3DSettingsDlg::Fill(int comboId, const std::vector<std::pair<std::wstring, uint32_t>>& items, uint32_t wanted)
{
    List& list = At(comboId);
    list.choice->Clear();
    list.values.clear();
    for (const auto& [text, value] : items) {
        list.choice->Append(text);
        list.values.push_back(value);
    }
    SelectByData(comboId, wanted);
    // The wanted value is not on offer, so the first item takes its place. Its posted change then
    // writes it to the working copy: wanting 4 from a list of 0 and 2 selects 0 and stores 0.
    if (!items.empty() && list.choice->GetSelection() < 0) {
        list.choice->SetSelection(0);
        PostChange(comboId);
    }
    list.choice->Enable(!items.empty());
    // With items, a change has been posted that will refill the next list. Without items nothing
    // is posted, so the later lists would keep stale entries unless they were cleared below.
    if (!items.empty()) return;
    // Nothing to choose here: the lists that follow have nothing either.
    for (size_t i = IndexOf(comboId) + 1; i < m_Lists.size(); ++i) {
        m_Lists[i].choice->Clear();
        m_Lists[i].values.clear();
        m_Lists[i].choice->Disable();
    }
}

bool D3DSettingsDlg::OnCommand(int code, int id, wxWindow* control)
{
    (void)control;
    if (code != ui::CBN_SELCHANGE) return false;
    std::vector<std::pair<std::wstring, uint32_t>> items;
    uint32_t value = 0;
    switch (id) {
    case IDC_ADAPTER:
        if (const D3DEnumeration::Adapter* adapter = SelectedAdapter())
            for (const D3DEnumeration::BackBuffer& b : adapter->backBuffers)
                items.emplace_back(FormatName(b.format), b.format);
        // Without a selected adapter the items are empty, and Fill then clears the whole rest of
        // the chain. Otherwise the stored format survives a change of adapter when the new one
        // offers it too.
        Fill(IDC_BACKBUFFER_FORMAT, items, static_cast<uint32_t>(m_Settings.m_BackBufferFormat));
        return true;
    case IDC_BACKBUFFER_FORMAT:
        if (Selected(IDC_BACKBUFFER_FORMAT, value)) m_Settings.m_BackBufferFormat = static_cast<int32_t>(value);
        if (const D3DEnumeration::BackBuffer* b = SelectedBackBuffer())
            for (const uint32_t f : b->depthStencilFormats) items.emplace_back(FormatName(f), f);
        Fill(IDC_DEPTHSTENCIL_FORMAT, items, static_cast<uint32_t>(m_Settings.m_DepthStencilFormat));
        return true;
    case IDC_DEPTHSTENCIL_FORMAT: {
        const bool depth = Selected(IDC_DEPTHSTENCIL_FORMAT, value);
        if (depth) m_Settings.m_DepthStencilFormat = static_cast<int32_t>(value);
        const D3DEnumeration::BackBuffer* b = SelectedBackBuffer();
        uint32_t adapter = 0;
        // From here value holds the selected depth-stencil format. Multisample types depend on the
        // adapter, the back buffer and this format together, so all three must be selected before
        // types are offered.
        if (b && depth && Selected(IDC_ADAPTER, adapter))
            for (const auto& [type, levels] : b->multiSampleTypes)
                if (m_Enumeration.CanMultiSample(adapter, type, value))
                    items.emplace_back(MultiSampleTypeName(type), type);
        Fill(IDC_MULTISAMPLE_TYPE, items, static_cast<uint32_t>(m_Settings.m_MultiSampleType));
        At(IDC_MULTISAMPLE_QUALITY).choice->Enable(!items.empty());
        return true;
    }
    case IDC_MULTISAMPLE_TYPE: {
        if (!Selected(IDC_MULTISAMPLE_TYPE, value)) return true;
        m_Settings.m_MultiSampleType = static_cast<int32_t>(value);
        uint32_t levels = 0;
        if (const D3DEnumeration::BackBuffer* b = SelectedBackBuffer())
            for (const auto& [type, n] : b->multiSampleTypes)
                if (type == value) levels = n;
        // A type with 3 levels offers the qualities 0, 1 and 2. A type that is not found leaves
        // levels at 0 and the list empty.
        for (uint32_t q = 0; q < levels; ++q) items.emplace_back(std::to_wstring(q), q);
        Fill(IDC_MULTISAMPLE_QUALITY, items, static_cast<uint32_t>(m_Settings.m_nMultiSampleQuality));
        // Comes after Fill because Fill disables an empty list; with a type selected the quality
        // list is left enabled either way.
        At(IDC_MULTISAMPLE_QUALITY).choice->Enable(true);
        return true;
    }
    case IDC_MULTISAMPLE_QUALITY:
        m_Settings.m_nMultiSampleQuality = Selected(IDC_MULTISAMPLE_QUALITY, value) ? static_cast<int32_t>(value) : 0;
        return true;
    default: return false;
    }
}

bool D3DSettingsDialogLink::Run(void* parent)
{
    D3DSettingsDlg dialog(m_settings, m_enumeration, static_cast<wxWindow*>(parent));
    // Results other than OK leave here, before the owner's settings are touched.
    if (dialog.DoModal() != ui::IDOK) return false;
    m_settings = dialog.Settings();
    m_settings.Save();
    // Runs after the new settings are assigned and saved, so the callback can read them. The test
    // is needed because calling an empty std::function throws.
    if (m_apply) m_apply();
    return true;
}
