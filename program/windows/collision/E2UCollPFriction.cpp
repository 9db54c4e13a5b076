/*
 * Keeps a coefficient and a deceleration in step through deceleration = coefficient *
 * kWizardGravity, and hands the coefficient on to g_dDefMue. Leaving an edit or choosing a preset
 * reads the page, derives the other value and writes both back. The deceleration is held in metric
 * units; g_m2Ft scales it only for the edit.
 */
#include "program/windows/collision/E2UCollPFriction.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/DataExchange.h"
#include "program/model/collision/WizardPages.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CE2UCollPFriction::CE2UCollPFriction(wxWindow* parent, WizardSheet& sheet) : WizardPage(parent, sheet, kDialogId, 40722)
{
    auto* grid = new wxFlexGridSizer(3, 6, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_724"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_FRICTION_MU)), 0);
    grid->AddSpacer(0);
    grid->Add(new wxStaticText(this, wxID_ANY, "ID_725"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, ui::ToWindowId(IDC_FRICTION_DECEL)), 0);
    std::wstring unit = L"m/s\u00b2";
    ReplaceWayUnitString(unit);
    grid->Add(new wxStaticText(this, ui::ToWindowId(IDC_FRICTION_DECEL_UNIT), unit), 0, wxALIGN_CENTER_VERTICAL);
    auto* presets = new wxChoice(this, ui::ToWindowId(IDC_FRICTION_PRESET));
    // Five entries, in the order of the index that WizardPresetFriction takes.
    for (uint32_t text = 275; text <= 279; ++text) presets->Append(WizardText(text));
    auto* controls = new wxBoxSizer(wxVERTICAL);
    controls->Add(grid, 0, wxBOTTOM, 8);
    controls->Add(presets, 0, wxEXPAND);
    FinishLayout(WizardText(40723), controls);
}

int CE2UCollPFriction::OnInitDialog()
{
    // Every set-up starts from the program's friction and the first preset.
    m_dMu = g_dDefMue;
    m_dDecel = m_dMu * kWizardGravity;
    m_nPreset = 0;
    return WizardPage::OnInitDialog();
}

void CE2UCollPFriction::DoDataExchange(ui::DataExchange* pDX)
{
    WizardPage::DoDataExchange(pDX);
    // What the page holds is what it shows.
    double decel = Round(m_dDecel * g_m2Ft, 2);
    DDX_Double(pDX, IDC_FRICTION_DECEL, decel, 2);
    // Undoes the scaling in both directions. With a factor of 3.28, 7.4163 is shown as 24.33 and
    // then held as about 7.4177.
    m_dDecel = decel / g_m2Ft;
    double mu = Round(m_dMu, 2);
    DDX_Double(pDX, IDC_FRICTION_MU, mu, 2);
    // The limit applies only to a number read from the page; one being shown is just rounded.
    m_dMu = pDX->m_bSaveAndValidate ? LimitWizardFriction(mu) : mu;
    ui::DDX_CBIndex(pDX, IDC_FRICTION_PRESET, m_nPreset);
}

bool CE2UCollPFriction::OnCommand(int code, int id, wxWindow* control)
{
    // A refused number takes the focus back to its edit: the other edit's
    // loss of focus then must not read again.
    if (m_bReading && code == ui::EN_KILLFOCUS) return true;
    // Clears the flag on every way out, including the early returns after a refused number; left
    // set, it would make the page ignore later losses of focus.
    struct Reading {
        bool& flag;
        explicit Reading(bool& f) : flag(f) { flag = true; }
        ~Reading() { flag = false; }
    };
    const bool ours = (code == ui::EN_KILLFOCUS && (id == IDC_FRICTION_MU || id == IDC_FRICTION_DECEL)) ||
                      (code == ui::CBN_SELCHANGE && id == IDC_FRICTION_PRESET);
    if (!ours) return WizardPage::OnCommand(code, id, control);
    Reading reading(m_bReading);
    if (code == ui::EN_KILLFOCUS && id == IDC_FRICTION_MU) {
        // A refused number leaves g_dDefMue and the deceleration as they were.
        if (!UpdateData(true)) return true;
        // Taken before UpdateData(false) rounds m_dMu for display.
        g_dDefMue = m_dMu;
        m_dDecel = m_dMu * kWizardGravity;
        UpdateData(false);
        return true;
    }
    if (code == ui::EN_KILLFOCUS && id == IDC_FRICTION_DECEL) {
        if (!UpdateData(true)) return true;
        // If kWizardGravity is 9.81, a coefficient of 0.8 gives 7.848, shown as 7.85; reading that
        // back gives 0.8002, shown as 0.80 again.
        m_dMu = m_dDecel / kWizardGravity;
        UpdateData(false);
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_FRICTION_PRESET) {
        // This reads the edits too, so a refused number in one of them also stops the preset.
        if (!UpdateData(true)) return true;
        m_dMu = WizardPresetFriction(m_nPreset);
        g_dDefMue = m_dMu;
        m_dDecel = m_dMu * kWizardGravity;
        UpdateData(false);
        return true;
    }
    return true;
}

void CE2UCollPFriction::OnSetActive()
{
    UpdateWizardButtons(this);
}
