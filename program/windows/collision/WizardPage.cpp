/*
 * Gives the pages of the wizard their common frame and behaviour. A derived page creates its
 * controls and ends its constructor with FinishLayout, which sets Back and Next below them; their
 * clicks become calls on the sheet interface, and view commands go out through the command router.
 * The 3D window and the vehicle database dialog are reached through two globals that are installed
 * from outside, and a page must cope with either being absent.
 */
#include "program/windows/collision/WizardPage.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/ControlLookup.h"
#include "program/app/ValueEntry.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace {

WizardView3D* g_pWizardView3D = nullptr;
VehicleDatabaseDialog g_VehicleDatabaseDialog;

constexpr int kInstructionWidth = 320;

} // namespace

WizardView3D* GetWizardView3D()
{
    return g_pWizardView3D;
}
void SetWizardView3D(WizardView3D* window)
{
    // Kept as a bare pointer: the window has to set null before it is destroyed, or the pages
    // would call a dead object.
    g_pWizardView3D = window;
}

void SetVehicleDatabaseDialog(VehicleDatabaseDialog dialog)
{
    g_VehicleDatabaseDialog = std::move(dialog);
}

bool RunVehicleDatabaseDialog(wxWindow* parent, int vehicleNumber, bool oneShot)
{
    return g_VehicleDatabaseDialog && g_VehicleDatabaseDialog(parent, vehicleNumber, oneShot);
}

std::wstring WizardText(uint32_t number)
{
    if (const auto* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler) return handler->LoadStringW(number);
    return {};
}

WizardPage::WizardPage(wxWindow* parent, WizardSheet& sheet, int dialogId, uint32_t captionText)
    : DDXDialogBase<ui::PropertyPage>(parent, WizardText(captionText)), m_sheet(sheet), m_nDialogId(dialogId)
{
    // F1 on a control pops up the control's context help.
    Bind(wxEVT_HELP, [this](wxHelpEvent& e) {
        auto* control = dynamic_cast<wxWindow*>(e.GetEventObject());
        // Help asked for on the page itself, or from a source that is not a window, passes on to
        // the default handling. A control's request ends here unless m_bDefaultHelp is set.
        if (!control || control == this) {
            e.Skip();
            return;
        }
        ShowContextHelp(1, static_cast<uint32_t>(ui::ControlId(control)));
        if (m_bDefaultHelp) e.Skip();
    });
}

void WizardPage::FinishLayout(const std::wstring& instruction, wxBoxSizer* controls)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (!instruction.empty()) {
        auto* text = new wxStaticText(this, wxID_ANY, instruction);
        text->Wrap(kInstructionWidth);
        column->Add(text, 0, wxALL, 8);
    }
    if (controls) column->Add(controls, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // Takes up spare height, which keeps the separator and the buttons at the bottom even on a
    // page without controls.
    column->AddStretchSpacer();
    column->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_WIZARD_BACK), "ID_716"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_WIZARD_NEXT), "ID_717"), 0, wxALL, 4);
    column->Add(buttons, 0, wxEXPAND | wxALL, 4);
    // The wrapped text plus its border of 8 on either side: 320 + 16 = 336.
    column->SetMinSize(wxSize(kInstructionWidth + 16, -1));
    SetSizerAndFit(column);
}

int WizardPage::OnInitDialog()
{
    const int result = DDXDialogBase<ui::PropertyPage>::OnInitDialog();
    Layout();
    return result;
}

bool WizardPage::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_WIZARD_NEXT) {
        m_sheet.NextPage();
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_WIZARD_BACK) {
        m_sheet.PrevPage();
        return true;
    }
    return DDXDialogBase<ui::PropertyPage>::OnCommand(code, id, control);
}

void WizardPage::OnCancel()
{
    // The request is merely posted, so the page still exists for the base class's handling below.
    if (m_bCloseOnCancel) m_sheet.PostCloseRequest();
    DDXDialogBase<ui::PropertyPage>::OnCancel();
}

void WizardPage::SendViewCommand(int id)
{
    ui::CommandRouter::Instance().Route(id);
}

void WizardPage::CloseOnEscape()
{
    m_bCloseOnCancel = true;
    // Call this once per page, since each call binds a further handler. Escape together with a
    // modifier key is passed on.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE && !e.HasAnyModifiers())
            OnCancel();
        else
            e.Skip();
    });
}

void UpdateWizardButtons(WizardPage* page)
{
    const WizardSheet& sheet = page->GetSheet();
    // Of three pages, index 0 turns Back off and index 2 turns Next off, as 2 + 1 equals the
    // count. A single page has both off.
    const int active = sheet.GetActiveIndex();
    if (wxWindow* back = ui::FindControl(page, IDC_WIZARD_BACK)) back->Enable(active != 0);
    if (wxWindow* next = ui::FindControl(page, IDC_WIZARD_NEXT)) next->Enable(active + 1 != sheet.GetPageCount());
}
