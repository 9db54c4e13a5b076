/*
 * Turns the selection about the three axes by angles typed into a modal dialog, or just collects
 * the angles when apply is false. A change to an angle or to the centre box takes the input over
 * and rebuilds the preview, and the embedded tool reads angles and centre choice from the dialog.
 * DoModal makes the tool the handler's action for the length of the run. OnOK removes the preview,
 * then applies the rotation and stores the centre choice.
 */
#include "zeichna/tools/ui/RotDxfDlg.h"

#include "platform/tensa/Units.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <numbers>

namespace Zeichna {

namespace {

constexpr int kKillFocus = 512;
constexpr int kSpinStep = -722;
using Tensa::kRadToDeg;

} // namespace

// The corner of the selection's rectangle is taken once, at construction, so each preview and the
// final rotation turn about the same point. Without a drawing it stays at 0, 0.
CRotDxfDlg::MyAction::MyAction(DrawHandler* handler, CRotDxfDlg* dialog, bool gather)
    : ModifyAction(handler, false), m_pDlg(dialog)
{
    // The dialog owns the tool as a member, so it must not be deleted separately.
    m_bAutoDelete = false;
    if (!gather) return;
    GatherSelection();
    if (CDxfDraw* draw = handler->GetDxfPointer()) {
        fRect rect;
        draw->GetSelEnclosingRect(&rect);
        m_fLeft = rect.left;
        m_fTop = rect.top;
    }
}

// A ticked centre box turns about the origin, otherwise about the stored corner. A selection
// spanning x 2 to 6 and y 1 to 5 then turns about (2, 5, 0).
void CRotDxfDlg::MyAction::TransformEntity(Entity* entity, size_t)
{
    const Tensa::Vector3f centre =
        m_pDlg->m_centre.m_value ? Tensa::Vector3f(0.0f, 0.0f, 0.0f) : Tensa::Vector3f(m_fLeft, m_fTop, 0.0f);
    entity->Rotate3D_(m_pDlg->m_x.m_value, m_pDlg->m_y.m_value, m_pDlg->m_z.m_value, centre);
}

CRotDxfDlg::CRotDxfDlg(DrawHandler* handler, wxWindow* parent, bool apply)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent), m_x(IDC_X, IDC_SPIN_X, Tavlin::DDXControl::OnKillFocus),
      m_y(IDC_Y, IDC_SPIN_Y, Tavlin::DDXControl::OnKillFocus), m_z(IDC_Z, IDC_SPIN_Z, Tavlin::DDXControl::OnKillFocus),
      m_centre(IDC_CENTRE, Tavlin::DDXControl::Immediate), m_pHandler(handler), m_bApply(apply),
      m_tool(handler, this, apply)
{
    SetTitle("ID_599");
    const int labels[3] = {171, 172, 173};
    const int edits[3][2] = {{IDC_X, IDC_SPIN_X}, {IDC_Y, IDC_SPIN_Y}, {IDC_Z, IDC_SPIN_Z}};
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    for (int i = 0; i < 3; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, "ID_" + std::to_string(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, edits[i][0], wxString(), wxDefaultPosition, wxSize(80, -1)), 1, wxEXPAND);
        grid->Add(new wxSpinButton(this, edits[i][1], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxStaticText(this, wxID_ANY, "ID_347"), 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(new wxCheckBox(this, IDC_CENTRE, "ID_602"), 0, wxLEFT | wxRIGHT, 8);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    // The fields hold radians and the edits show degrees: an entered 90 is held as about 1.571,
    // and the range of plus or minus pi appears as -180 to 180.
    for (Tavlin::DDXDoubleSpin* spin : {&m_x, &m_y, &m_z}) {
        spin->SetStyle(Tavlin::DDXEdit::Periodic);
        spin->SetRange(-std::numbers::pi, std::numbers::pi);
        spin->SetConvFactor(kRadToDeg);
        spin->SetFFormat(1, 8);
        spin->SetScale(10.0);
        AddControl(spin);
    }
    AddControl(&m_centre);
    // When nothing is stored the box starts ticked, which means rotation about the origin.
    m_centre.m_value = g_LibSettings.GetProfileInt(L"PARAMETERS", L"ROTCENTER00", 1) != 0 ? 1 : 0;
}

// The handler must not keep a pointer to the tool once the dialog, and the tool with it, is gone.
CRotDxfDlg::~CRotDxfDlg()
{
    if (m_bApply && m_pHandler->GetAction() == &m_tool) m_pHandler->SetAction(nullptr, 0);
}

int CRotDxfDlg::DoModal()
{
    if (m_bApply) m_pHandler->SetAction(&m_tool, -1);
    // Through the one place that window tests answer modal dialogs at.
    const int result = ui::FromWindowId(ui::RunModal(*this));
    // The action is cleared just when it is still this tool, so one installed during the run
    // survives.
    if (m_bApply && m_pHandler->GetAction() == &m_tool) m_pHandler->SetAction(nullptr, 0);
    return result;
}

// There is no preview box here: with apply set, the first accepted change brings the preview up,
// and until then none is shown.
void CRotDxfDlg::ShowPreview()
{
    if (m_bPreviewShown || !m_bApply) return;
    m_tool.MakePreview();
    m_tool.Show();
    m_bPreviewShown = true;
}

void CRotDxfDlg::HidePreview()
{
    if (!m_bPreviewShown) return;
    m_tool.Hide();
    m_tool.ClearPreview();
    m_bPreviewShown = false;
}

void CRotDxfDlg::ControlNotify(Tavlin::ControlEvent& event, bool adjusting)
{
    if (adjusting) return;
    const int id = event.GetId();
    const int code = event.GetType();
    const bool edit =
        id == IDC_X || id == IDC_Y || id == IDC_Z || id == IDC_SPIN_X || id == IDC_SPIN_Y || id == IDC_SPIN_Z;
    // The centre box reacts to whatever code it sends; edits and spin buttons must report a lost
    // focus or a spin step.
    if (!(id == IDC_CENTRE || (edit && (code == kKillFocus || code == kSpinStep)))) return;
    // Removed before the fields change, so a preview of old angles cannot remain when UpdateData
    // refuses the input.
    HidePreview();
    if (UpdateData(true)) ShowPreview();
}

void CRotDxfDlg::OnOK()
{
    if (!UpdateData(true)) return;
    HidePreview();
    // In a run that just asks for angles, the stored centre choice is left alone too.
    if (m_bApply) {
        m_tool.ApplyModification(0);
        g_LibSettings.WriteProfileInt(L"PARAMETERS", L"ROTCENTER00", m_centre.m_value);
    }
    EndDialog(ui::IDOK);
}

void CRotDxfDlg::OnCancel()
{
    HidePreview();
    DDXDialogBase<KZVLib::CKZVDialog>::OnCancel();
}

} // namespace Zeichna
