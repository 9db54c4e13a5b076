/*
 * Lets the user tick which command bars are shown, over a target that supplies the bars and the
 * actions on them. Fill copies the bars into the check list, and Apply sends the ticks back
 * through the target's show function once the modal run ends with OK. The same dialog thus serves
 * the main frame and other windows, which differ only in the target they build.
 */
#include "program/windows/frame/ui/CustomizeBarsDlg.h"

#include "kzvlib/ui/KZVXTPWindowBase.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/Modal.h"
#include "program/windows/frame/ui/MainFrame.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>

namespace {

// The functions keep the plain frame pointer, so the frame must outlive the target. It is also
// used at once, which is why RunCustomizeBars tests for null before it makes the dialog.
CustomizeBarsTarget FrameTarget(CMainFrame* frame)
{
    CustomizeBarsTarget t;
    t.bars = frame->GetCommandBars();
    t.show = [frame](int barId, bool show) { frame->ShowToolBar(barId, show); };
    t.restore = [frame] { frame->RestoreCreationLayout(); };
    return t;
}

} // namespace

CCustomizeBarsDlg::CCustomizeBarsDlg(CMainFrame* frame) : CCustomizeBarsDlg(frame, FrameTarget(frame)) {}

CCustomizeBarsDlg::CCustomizeBarsDlg(wxWindow* parent, CustomizeBarsTarget target)
    : wxDialog(parent, wxID_ANY, L"Customize"), m_target(std::move(target))
{
    m_list = new wxCheckListBox(this, IDC_BARS, wxDefaultPosition, wxSize(260, 300));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxALL | wxEXPAND, 8);
    if (m_target.restore) {
        auto* restore = new wxButton(this, IDC_RESTORE, L"Reset");
        // The reset acts at once, and Cancel does not take it back. Fill then reads the bars anew,
        // so ticks not yet applied are lost.
        restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            m_target.restore();
            Fill();
        });
        sizer->Add(restore, 0, wxLEFT | wxRIGHT, 8);
    }
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    SetSizerAndFit(sizer);
    Fill();
}

void CCustomizeBarsDlg::Fill()
{
    // Row i of the list belongs to m_barIds[i]; both are cleared and filled together because the
    // skipped menu bar makes rows differ from positions in Bars().
    m_list->Clear();
    m_barIds.clear();
    if (!m_target.bars) return;
    for (const ui::CommandBar& bar : m_target.bars->Bars()) {
        if (bar.barId == KZVLib::kMenuBarId) continue;
        m_list->Append(bar.title);
        m_list->Check(m_list->GetCount() - 1, bar.visible);
        m_barIds.push_back(bar.barId);
    }
}

void CCustomizeBarsDlg::Apply()
{
    for (size_t i = 0; i < m_barIds.size(); ++i)
        if (m_target.show) m_target.show(m_barIds[i], m_list->IsChecked(static_cast<unsigned>(i)));
}

void RunCustomizeBars(CMainFrame* frame)
{
    if (!frame || !frame->GetCommandBars()) return;
    CCustomizeBarsDlg dialog(frame);
    if (ui::RunModal(dialog) == wxID_OK) dialog.Apply();
}

void RunCustomizeBars(wxWindow* parent, CustomizeBarsTarget target)
{
    if (!target.bars) return;
    CCustomizeBarsDlg dialog(parent, std::move(target));
    if (ui::RunModal(dialog) == wxID_OK) dialog.Apply();
}

CustomizeBarsTarget ToolWindowBarsTarget(KZVLib::CKZVXTPWindowBase& window, std::function<void()> restore)
{
    CustomizeBarsTarget target;
    target.bars = window.GetCommandBars();
    // The bars are looked up at each call, and an id that is no longer there is ignored. The
    // window is held by reference and must outlive the target.
    target.show = [&window](int barId, bool show) {
        ui::CommandBars* bars = window.GetCommandBars();
        if (ui::CommandBar* bar = bars ? bars->FindBar(barId) : nullptr) {
            bar->visible = show;
            bars->RecalcLayout();
            window.RepositionBars();
        }
    };
    target.restore = std::move(restore);
    return target;
}
