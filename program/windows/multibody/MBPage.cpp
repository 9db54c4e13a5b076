/*
 * Runs a property page that edits one element of a multibody system at a time. The subsystem combo
 * sets m_nFilter, the element combo or a click in the preview sets m_nSelected, and fields and
 * preview follow that selection. Before the user's choice moves the selection, UpdateData(true)
 * stores the fields into the element still selected; if that fails, the old choice stays and the
 * combo is set back. After a successful move the fields are loaded with UpdateData(false) and the
 * page is repainted.
 */
#include "program/windows/multibody/MBPage.h"

#include "kzvlib/KZVHelp.h"
#include "kzvlib/ui/ContextHelp.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "program/core/AppHelpers.h"
#include "program/model/multibody/MBSystem.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include <cmath>

namespace {

// These five numbers must stay consecutive: FillSubsystemCombo uses the distance from
// kStrAllBodies as the index into its counters.
constexpr uint32_t kStrAllBodies = 700;
constexpr uint32_t kStrOtherModel = 701;
constexpr uint32_t kStrOccupant = 702;
constexpr uint32_t kStrRider = 703;
constexpr uint32_t kStrPedestrian = 704;

// The model kind of a System number: the format string that names it.
uint32_t KindString(int32_t system)
{
    if (system >= 10000 && system <= 19999) return kStrOccupant;
    if (system >= 20000 && system <= 29999) return kStrRider;
    if (system >= 30000 && system <= 39999) return kStrPedestrian;
    return kStrOtherModel;
}

// The format's first %d replaced by n; the language texts carry no other field.
std::wstring WithCount(std::wstring format, int n)
{
    const size_t at = format.find(L"%d");
    // A text without the field gets the number at its end: "Model" and 2 give "Model 2".
    if (at == std::wstring::npos) return format + L" " + std::to_wstring(n);
    return format.replace(at, 2, std::to_wstring(n));
}

int ItemData(const wxChoice* combo, int index)
{
    // The result -1 for a missing combo or selection equals the data of the entry for all bodies,
    // so as a filter it means no restriction to one subsystem.
    if (!combo || index < 0 || index >= static_cast<int>(combo->GetCount())) return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(combo->GetClientData(static_cast<unsigned>(index))));
}

void AddItem(wxChoice* combo, const std::wstring& text, int data)
{
    combo->Append(text, reinterpret_cast<void*>(static_cast<intptr_t>(data)));
}

// A selection of the context that ends on every way out.
class SelectScope {
public:
    SelectScope(Zeichna::DrawContext& dc, const RECT& pick) : m_dc(dc) { m_dc.BeginSelect(pick); }
    ~SelectScope() { m_dc.EndSelect(); }
    // A copy would end the same selection a second time.
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

private:
    Zeichna::DrawContext& m_dc;
};

} // namespace

std::wstring MBPageText(uint32_t number, const wchar_t* fallback)
{
    std::wstring text = LoadAppString(number);
    return text.empty() ? std::wstring(fallback) : text;
}

CMBPageBase::CMBPageBase(wxWindow* parent, uint32_t titleString, const wxString& fallbackTitle, int subsystemComboId,
                         int elementComboId, int previewId)
    : DDXDialogBase<ui::PropertyPage>(parent, MBPageText(titleString, fallbackTitle.wc_str())),
      m_nSubsystemComboId(subsystemComboId), m_nElementComboId(elementComboId), m_nPreviewId(previewId)
{
    KZVLib::BindContextHelp(this);
}

CMBPageBase::~CMBPageBase() = default;

wxChoice* CMBPageBase::MakeSubsystemCombo()
{
    m_pSubsystemCombo = new wxChoice(this, ui::ToWindowId(m_nSubsystemComboId));
    return m_pSubsystemCombo;
}

wxChoice* CMBPageBase::MakeElementCombo()
{
    m_pElementCombo = new wxChoice(this, ui::ToWindowId(m_nElementComboId));
    return m_pElementCombo;
}

ui::DrawingSurface* CMBPageBase::MakePreview(const wxSize& size)
{
    m_pPreview = new ui::DrawingSurface(this, ui::ToWindowId(m_nPreviewId), size, wxBORDER_SIMPLE);
    // Both handlers capture the page, which is the preview's parent window and therefore destroys
    // it along with itself.
    m_pPreview->SetRedraw([this](CDC& dc, const RECT& client) { DrawPreview(dc, client); });
    m_pPreview->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        // Skipping lets the default handling of the press go on, such as giving the window the
        // focus.
        e.Skip();
        OnPreviewClick(POINT{e.GetX(), e.GetY()});
    });
    return m_pPreview;
}

wxSizer* CMBPageBase::MakeViewRadios()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wchar_t* const labels[3] = {L"Top", L"Right", L"Front"};
    for (int i = 0; i < 3; ++i) {
        // The first button opens the group, so the three exclude one another. Their ids run on
        // from IDC_VIEW_TOP in the order of the view directions, which lets OnCommand get the
        // direction by subtraction.
        auto* radio = new wxRadioButton(this, ui::ToWindowId(IDC_VIEW_TOP + i), labels[i], wxDefaultPosition,
                                        wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        radio->SetValue(i == m_nViewDirection);
        row->Add(radio, 0, wxALL, 3);
    }
    return row;
}

bool CMBPageBase::OnApply()
{
    // The pages store into the working copy as the user edits: nothing is left to write.
    SetModified(false);
    return true;
}

void CMBPageBase::OnSetActive()
{
    // The first activation just sets the flag and loads nothing; reloading starts with the second.
    if (!m_bActivated) {
        m_bActivated = 1;
        return;
    }
    if (RefreshesOnActivation()) RefreshFromSystem();
    UpdateData(false);
}

void CMBPageBase::RefreshFromSystem()
{
    // Both resets come before the fills, which read them: the subsystem combo then shows all
    // bodies and the element combo takes its first entry. The fields are not loaded here;
    // OnSetActive does that afterwards.
    m_nSelected = -1;
    m_nFilter = -1;
    FillSubsystemCombo();
    FillElementCombo();
    ApplyEnabling();
}

void CMBPageBase::AddFromPage()
{
    if (!m_pSystem) return;
    const int32_t previous = m_nSelected;
    // The new element is selected before the fields are stored, so UpdateData(true) writes into it
    // and not into the element selected before. m_bCopy is set for the length of this operation.
    m_nSelected = AddElement();
    m_bCopy = 1;
    if (UpdateData(true)) {
        OnElementAdded();
        // Listing after the store lets the entries reflect the stored values. If the new element
        // is not among them, FillElementCombo sets the selection to -1.
        FillElementCombo();
        UpdateData(false);
        SetModified(true);
        RepaintPage();
        ApplyEnabling();
    } else {
        // The fields were refused: the new element is removed while m_nSelected still names it,
        // and then the earlier selection returns.
        RemoveElement(m_nSelected);
        m_nSelected = previous;
    }
    m_bCopy = 0;
}

bool CMBPageBase::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == m_nSubsystemComboId) {
        OnSubsystemChange();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == m_nElementComboId) {
        OnElementChange();
        return true;
    }
    if (code == ui::BN_CLICKED && id >= IDC_VIEW_TOP && id <= IDC_VIEW_FRONT) {
        SetViewDirection(id - IDC_VIEW_TOP);
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void CMBPageBase::FillSubsystemCombo()
{
    if (!m_pSubsystemCombo) return;
    m_pSubsystemCombo->Clear();
    AddItem(m_pSubsystemCombo, MBPageText(kStrAllBodies, L"All bodies"), -1);
    std::vector<int32_t> ids;
    if (m_pSystem) m_pSystem->GetSubsystemIds(ids);
    // Each kind is numbered on its own: ids 10000, 20000 and 10001 count as occupant 1, rider 1
    // and occupant 2. Slot 0 stays unused, as KindString does not return kStrAllBodies.
    int counts[5] = {};
    for (const int32_t id : ids) {
        const uint32_t kind = KindString(id);
        const int n = ++counts[kind - kStrAllBodies];
        AddItem(m_pSubsystemCombo, WithCount(MBPageText(kind, L"Model %d"), n), id);
    }
    // Index 0, the entry for all bodies, stands unless an entry carries the current filter.
    m_nSubsystemIndex = 0;
    for (unsigned i = 0; i < m_pSubsystemCombo->GetCount(); ++i)
        if (ItemData(m_pSubsystemCombo, static_cast<int>(i)) == m_nFilter) m_nSubsystemIndex = static_cast<int>(i);
    m_pSubsystemCombo->SetSelection(m_nSubsystemIndex);
}

void CMBPageBase::OnSubsystemChange()
{
    if (!m_pSubsystemCombo) return;
    if (!UpdateData(true)) {
        // The combo already shows the new choice at this point, so the remembered index puts the
        // old one back. SetSelection sends no event, so this does not call the handler again.
        m_pSubsystemCombo->SetSelection(m_nSubsystemIndex);
        return;
    }
    m_nSubsystemIndex = m_pSubsystemCombo->GetSelection();
    m_nFilter = ItemData(m_pSubsystemCombo, m_nSubsystemIndex);
    // With no element selected, FillElementCombo picks the first one listed for the new subsystem.
    m_nSelected = -1;
    FillElementCombo();
    UpdateData(false);
    RepaintPage();
    ApplyEnabling();
}

void CMBPageBase::FillElementCombo()
{
    if (!m_pElementCombo) return;
    m_pElementCombo->Clear();
    std::vector<ElementItem> items;
    if (m_pSystem) ListElements(items);
    // There are three outcomes: a selected element that is listed stays selected, a selection of
    // -1 moves to the first entry, and an element no longer listed leaves nothing selected. With
    // elements 4 and 7 listed, 7 stays, -1 becomes 4 and 9 becomes -1.
    m_nElementIndex = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        AddItem(m_pElementCombo, items[i].first, items[i].second);
        if (items[i].second == m_nSelected) m_nElementIndex = static_cast<int>(i);
    }
    if (m_nSelected == -1 && !items.empty()) {
        m_nElementIndex = 0;
        m_nSelected = items.front().second;
    } else if (m_nElementIndex < 0) {
        m_nSelected = -1;
    }
    m_pElementCombo->SetSelection(m_nElementIndex);
}

void CMBPageBase::OnElementChange()
{
    if (!m_pElementCombo) return;
    if (!UpdateData(true)) {
        m_pElementCombo->SetSelection(m_nElementIndex);
        return;
    }
    // The list itself does not change here, so only the index and the selected element are taken
    // over.
    m_nElementIndex = m_pElementCombo->GetSelection();
    m_nSelected = ItemData(m_pElementCombo, m_nElementIndex);
    UpdateData(false);
    RepaintPage();
}

void CMBPageBase::ShowElementInCombo(int element)
{
    if (!m_pElementCombo) return;
    // Changes the combo alone, not m_nSelected; an element that is not listed leaves the combo
    // without a selection.
    m_nElementIndex = -1;
    for (unsigned i = 0; i < m_pElementCombo->GetCount(); ++i)
        if (ItemData(m_pElementCombo, static_cast<int>(i)) == element) m_nElementIndex = static_cast<int>(i);
    m_pElementCombo->SetSelection(m_nElementIndex);
}

void CMBPageBase::SetViewDirection(int32_t direction)
{
    m_nViewDirection = direction;
    // The buttons are set here as well, so they match the direction even when the call does not
    // come from a click on one of them.
    for (int i = 0; i < 3; ++i)
        if (auto* radio = ui::FindControlAs<wxRadioButton>(this, IDC_VIEW_TOP + i)) radio->SetValue(i == direction);
    RepaintPage();
}

void CMBPageBase::RepaintPage()
{
    if (m_pPreview) m_pPreview->Surface().Invalidate();
    Refresh();
}

D3DXMATRIX CMBPageBase::ViewRotation() const
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    // The top view needs no rotation. The side views first turn the subsystem's heading back, so
    // they look along its own axes and not those of the scene.
    if (m_nViewDirection == kViewTop || !m_pSystem) return m;
    const float heading = static_cast<float>(m_pSystem->GetSubsystemInitAngles(m_nFilter).z);
    D3DXMATRIX r;
    // Row vectors: each factor post-multiplied is applied after the ones before.
    D3DXMatrixRotationZ(&r, -heading);
    D3DXMatrixMultiply(&m, &m, &r);
    // A quarter turn about x brings height onto the vertical picture axis: (0, 0, 1) becomes (0,
    // 1, 0), while the x axis stays horizontal.
    D3DXMatrixRotationX(&r, -1.5707964f);
    D3DXMatrixMultiply(&m, &m, &r);
    if (m_nViewDirection == kViewFront) {
        // A further quarter turn about y puts the subsystem's lateral axis on the horizontal, so
        // (0, 1, 0) ends as (1, 0, 0); height stays vertical.
        D3DXMatrixRotationY(&r, -1.5707964f);
        D3DXMatrixMultiply(&m, &m, &r);
    }
    return m;
}

void CMBPageBase::PreviewExtents(float extents[4])
{
    ViewExtents(m_nSelected, extents, m_markCorners, nullptr);
}

RECT CMBPageBase::PreviewArea() const
{
    RECT area{0, 0, 0, 0};
    if (!m_pPreview) return area;
    const wxSize size = m_pPreview->GetClientSize();
    // The inset of one pixel matches DrawPreview, so a click is picked with the same mapping as
    // the picture. A client size of 200 by 150 gives 1, 1, 199, 149.
    return RECT{1, 1, size.x - 1, size.y - 1};
}

bool CMBPageBase::SetUpPreviewContext(const RECT& area)
{
    // False means that there is nothing to draw or pick: no system, no selected element or an area
    // without extent.
    if (!m_pSystem || m_nSelected < 0 || area.right <= area.left || area.bottom <= area.top) return false;
    float extents[4] = {0, 1, 1, 0};
    PreviewExtents(extents);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The whole subsystem fits, in its proportions.
    m_previewDC.SetMapping(Zeichna::fRect(extents[0], extents[1], extents[2], extents[3]), area, 1);
    m_previewDC.SetWorldMatrix(identity);
    m_previewDC.SetViewMatrix(ViewRotation());
    return true;
}

void CMBPageBase::DrawPreview(CDC& dc, const RECT& client)
{
    const RECT area{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    // The background is filled before the check, so a page without a selection shows an empty
    // white preview and not its old picture.
    dc.FillSolidRect(area, 0xffffff);
    if (!SetUpPreviewContext(area)) return;
    m_previewDC.BeginDraw(&dc);
    DrawShownBodies(m_previewDC);
    m_previewDC.SetPen(Zeichna::PenStyle{0, 2, 0});
    // The marks come after the bodies, so they lie on top of them.
    DrawPreviewMarks(m_previewDC);
    m_previewDC.EndDraw();
}

void CMBPageBase::OnPreviewClick(POINT at)
{
    if (!PicksInPreview() || !SetUpPreviewContext(PreviewArea())) return;
    // The pick area reaches two pixels to each side: a click at (50, 40) tests 48 to 52 by 38 to
    // 42.
    const RECT pick{at.x - 2, at.y - 2, at.x + 2, at.y + 2};
    int hit = -1;
    {
        // The inner block ends the selection before the fields are stored and the page is
        // repainted.
        const SelectScope select(m_previewDC, pick);
        hit = PickElement(m_previewDC, m_nSelected);
    }
    // The store is tested last, so a miss or a click on the selected element stores nothing. It
    // runs while m_nSelected still names the old element, which is where the fields belong.
    if (hit < 0 || hit == m_nSelected || !UpdateData(true)) return;
    m_nSelected = hit;
    ShowElementInCombo(hit);
    UpdateData(false);
    RepaintPage();
}
