/*
 * Asks for three numbers in a modal dialog and, when allowed to apply them, moves or scales the
 * selection. Edit and spin notifications pull the numbers in through UpdateData and rebuild the
 * preview, while the embedded tool reads the same fields through its pointer to the dialog.
 * DoModal installs that tool as the handler's action and takes it out afterwards. OnOK removes the
 * preview before the modification is applied, and a caller that passed apply as false reads the
 * fields itself.
 */
#include "zeichna/tools/ui/MoveDxfDlg.h"

#include "kzvlib/WindowTexts.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace Zeichna {

namespace {

// ControlNotify rebuilds a preview after these two notification codes; other codes from the edits
// and spin buttons are ignored.
constexpr int kKillFocus = 512;
constexpr int kSpinStep = -722;
constexpr float kSmallestFactor = 0.01f;

std::wstring Text(unsigned id)
{
    std::wstring text;
    LoadLanguageString(id, text);
    return text;
}

} // namespace

// The tool is a member of the dialog and dies with it, so automatic deletion is switched off.
// Without gather no selection is collected here.
CMoveDxfDlg::MyAction::MyAction(DrawHandler* handler, CMoveDxfDlg* dialog, bool gather)
    : ModifyAction(handler, false), m_pDlg(dialog)
{
    m_bAutoDelete = false;
    if (gather) GatherSelection();
}

// Reads the dialog's fields at the moment of the call, so UpdateData(true) must have succeeded
// before a preview or an application starts. Modes other than ModeMove and ModeScale leave the
// entity as it is.
void CMoveDxfDlg::MyAction::TransformEntity(Entity* entity, size_t)
{
    const float x = m_pDlg->m_x.m_value, y = m_pDlg->m_y.m_value, z = m_pDlg->m_z.m_value;
    if (m_pDlg->m_nMode == ModeMove) {
        entity->Translate(Tensa::Vector3f(x, y, z));
    } else if (m_pDlg->m_nMode == ModeScale) {
        // One factor too close to zero cancels the whole scaling: 2, 2, 0.005 changes nothing. The
        // test is on the magnitude, so -0.5 passes. Scaling is about the origin.
        if (std::fabs(x) >= kSmallestFactor && std::fabs(y) >= kSmallestFactor && std::fabs(z) >= kSmallestFactor)
            entity->Scale3D_(x, y, z, Tensa::Vector3f(0.0f, 0.0f, 0.0f));
    }
}

// The tool is declared last in the class, so the fields it reaches through the dialog pointer are
// constructed before it and destroyed after it.
CMoveDxfDlg::CMoveDxfDlg(DrawHandler* handler, int mode, bool previewAllowed, wxWindow* parent, bool apply)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent), m_x(IDC_X, IDC_SPIN_X, Tavlin::DDXControl::OnKillFocus),
      m_y(IDC_Y, IDC_SPIN_Y, Tavlin::DDXControl::OnKillFocus), m_z(IDC_Z, IDC_SPIN_Z, Tavlin::DDXControl::OnKillFocus),
      m_preview(IDC_PREVIEW, Tavlin::DDXControl::Immediate), m_pHandler(handler), m_nMode(mode),
      m_bPreviewAllowed(previewAllowed && apply), m_bApply(apply), m_tool(handler, this, apply)
{
    SetTitle("ID_595");
    const int labels[3] = {171, 172, 173};
    const int edits[3][2] = {{IDC_X, IDC_SPIN_X}, {IDC_Y, IDC_SPIN_Y}, {IDC_Z, IDC_SPIN_Z}};
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    for (int i = 0; i < 3; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, "ID_" + std::to_string(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, edits[i][0], wxString(), wxDefaultPosition, wxSize(100, -1)), 1, wxEXPAND);
        grid->Add(new wxSpinButton(this, edits[i][1], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
                  wxALIGN_CENTER_VERTICAL);
        // The three unit labels take consecutive ids from IDC_UNIT_X, which is how OnInitDialog
        // finds them again to replace the "m".
        grid->Add(new wxStaticText(this, IDC_UNIT_X + i, "m"), 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(new wxCheckBox(this, IDC_PREVIEW, "ID_332"), 0, wxLEFT | wxRIGHT, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    AddControl(&m_x);
    AddControl(&m_y);
    AddControl(&m_z);
    AddControl(&m_preview);
    const float scale = g_LibSettings.m_nUnitSystem == 1 ? 10.0f : 100.0f;
    // In ModeScale the numbers are plain factors: they are not converted and start at 1, which
    // changes nothing. In the other modes the length factor converts them and they start at 0.
    const float lengthFactor = mode == ModeScale ? 1.0f : float(g_LibSettings.GetLengthFactor());
    for (Tavlin::DDXFloatSpin* spin : {&m_x, &m_y, &m_z}) {
        spin->SetScale(scale);
        spin->SetConvFactor(lengthFactor);
        spin->SetRange(-1e6f, 1e6f);
        spin->SetFFormat(GetLinearPrecision() > 0 ? GetLinearPrecision() : 3, 15);
        spin->m_value = mode == ModeScale ? 1.0f : 0.0f;
    }
    m_preview.m_value = g_LibSettings.GetProfileInt(L"SETTINGS", L"ScaleMovePreview", 1) != 0 ? 1 : 0;
    // Clearing the value keeps ControlNotify from starting a preview, whatever choice was stored.
    if (!m_bPreviewAllowed) m_preview.m_value = 0;
}

// Covers a dialog destroyed while its tool is still installed, which would leave the handler
// pointing at a dead member. The comparison spares an action that somebody else has set since.
CMoveDxfDlg::~CMoveDxfDlg()
{
    if (m_bApply && m_pHandler->GetAction() == &m_tool) m_pHandler->SetAction(nullptr, 0);
}

int CMoveDxfDlg::DoModal()
{
    if (m_bApply) m_pHandler->SetAction(&m_tool, -1);
    // Through the one place that window tests answer modal dialogs at.
    const int result = ui::FromWindowId(ui::RunModal(*this));
    if (m_bApply && m_pHandler->GetAction() == &m_tool) m_pHandler->SetAction(nullptr, 0);
    return result;
}

int CMoveDxfDlg::OnInitDialog()
{
    const int result = DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    KZVLib::CKZVDialog::EnableDlgItem(IDC_PREVIEW, m_bPreviewAllowed && PreviewIsUsers() ? 1 : 0);
    // ModeMove and ModeMoveOnly keep the title set in the constructor.
    switch (m_nMode) {
    case ModeScale:
    case ModeScaleOnly: SetTitle(Text(436)); break;
    case ModeExtrude: SetTitle(Text(444)); break;
    case ModeDimension: SetTitle(Text(385)); break;
    default: break;
    }
    const std::wstring unit = g_LibSettings.GetLengthUnitName();
    for (int i = 0; i < 3; ++i)
        if (wxWindow* label = GetDlgItem(IDC_UNIT_X + i)) {
            label->SetLabel(unit);
            label->Show(m_nMode != ModeScale);
        }
    return result;
}

bool CMoveDxfDlg::PreviewIsUsers() const
{
    return m_bApply && (m_nMode == ModeScale || m_nMode == ModeMove);
}

// Does nothing while a preview is up, so new values need HidePreview first.
void CMoveDxfDlg::ShowPreview()
{
    if (m_bPreviewShown || !m_bPreviewAllowed) return;
    m_tool.MakePreview();
    m_tool.Show();
    m_bPreviewShown = true;
}

void CMoveDxfDlg::HidePreview()
{
    if (!m_bPreviewShown) return;
    m_tool.Hide();
    m_tool.ClearPreview();
    m_bPreviewShown = false;
}

void CMoveDxfDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (adjusting) return;
    const int id = event.GetId();
    if (id == IDC_PREVIEW) {
        if (m_preview.m_value) {
            // If an edit holds input that UpdateData refuses, the box stays ticked but no preview
            // appears until a later change is accepted.
            if (UpdateData(true)) ShowPreview();
        } else {
            HidePreview();
        }
        return;
    }
    const bool ours =
        id == IDC_X || id == IDC_Y || id == IDC_Z || id == IDC_SPIN_X || id == IDC_SPIN_Y || id == IDC_SPIN_Z;
    const int code = event.GetType();
    if (!ours || (code != kKillFocus && code != kSpinStep) || !m_preview.m_value) return;
    // The old preview belongs to the previous values, so it goes before the new ones are read.
    // Refused input therefore leaves no preview.
    HidePreview();
    if (UpdateData(true)) ShowPreview();
}

// Refused input keeps the dialog open and leaves preview and drawing as they were.
void CMoveDxfDlg::OnOK()
{
    if (!UpdateData(true)) return;
    HidePreview();
    if (m_bApply && (m_nMode == ModeScale || m_nMode == ModeMove || m_nMode == ModeExtrude))
        m_tool.ApplyModification(0);
    // A box the caller forced must not overwrite the user's choice.
    if (PreviewIsUsers() && m_bPreviewAllowed)
        g_LibSettings.WriteProfileInt(L"SETTINGS", L"ScaleMovePreview", m_preview.m_value);
    EndDialog(ui::IDOK);
}

void CMoveDxfDlg::OnCancel()
{
    HidePreview();
    DDXDialogBase<KZVLib::CKZVDialog>::OnCancel();
}

} // namespace Zeichna
