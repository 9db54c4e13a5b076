/*
 * Builds three small dialogs and moves their values between plain members and controls. The
 * options and group-number dialogs create their controls in the constructor and register the
 * exchange objects with AddControl, so those objects have to live as long as the dialog. Colours
 * are outside that exchange: they go to the pickers in OnInitDialog and come back in OnOK. The
 * progress dialog is a wrapper that keeps its texts, fraction and cancel mark itself, so they can
 * be set and read with or without a window.
 */
#include "zeichna/propui/ui/SmallDrawDialogs.h"

#include "tavlin/NumberFormat.h"
#include "tavlin/Throwable.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/propui/ColorPopupModel.h"
#include "zeichna/propui/SmallDialogValues.h"
#include "zeichna/propui/ui/DrawColorPicker.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace Zeichna {

DDXOptionLength::DDXOptionLength(int id) : Tavlin::DDXFloat(id, Manual)
{
    // The bounds are in display units, as the two style flags say, so they are compared with the
    // value after conversion and not with the stored one.
    SetRange(float(kOptionLengthMin), float(kOptionLengthMax));
    SetStyle(MinInDisplayUnits | MaxInDisplayUnits);
    SetGFormat(6);
}

std::wstring DDXOptionLength::Format()
{
    // The product is taken in double, and NaN has its own test because both comparisons are false
    // for it. Only the displayed text is replaced by a bound; m_value itself is left alone.
    const double shown = double(m_value) * double(m_factor);
    if (std::isnan(shown) || shown < kOptionLengthMin || shown > kOptionLengthMax)
        return FormatDisplay(float(OptionLengthShown(double(m_value), double(m_factor))));
    return Tavlin::DDXFloat::Format();
}

CDxfOptionsDlg::CDxfOptionsDlg(wxWindow* parent) : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent)
{
    SetTitle("ID_130");
    m_fMinTriangDist.m_value = 0.1f;
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The grid has four columns filled in order of adding, so each spacer stands for an empty
    // cell. Without the three after the object snap box, the next label would slide up into that
    // row.
    auto* snaps = new wxFlexGridSizer(4, 4, 6);
    snaps->Add(new wxCheckBox(this, IDC_GRIDSNAP, "ID_1084"), 0, wxALIGN_CENTER_VERTICAL);
    snaps->Add(new wxTextCtrl(this, IDC_SNAPUNIT, wxString(), wxDefaultPosition, wxSize(80, -1)));
    snaps->Add(new wxStaticText(this, IDC_UNIT1, "m"), 0, wxALIGN_CENTER_VERTICAL);
    snaps->AddSpacer(0);
    snaps->Add(new wxCheckBox(this, IDC_OBJSNAP, "ID_1086"), 0, wxALIGN_CENTER_VERTICAL);
    snaps->AddSpacer(0);
    snaps->AddSpacer(0);
    snaps->AddSpacer(0);
    snaps->Add(new wxStaticText(this, wxID_ANY, "ID_1087"), 0, wxALIGN_CENTER_VERTICAL);
    snaps->Add(new wxTextCtrl(this, IDC_TRIANGDIST, wxString(), wxDefaultPosition, wxSize(80, -1)));
    snaps->Add(new wxStaticText(this, IDC_UNIT2, "m"), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(snaps, 0, wxALL, 8);
    auto* colours = new wxFlexGridSizer(2, 4, 6);
    // The order unselected grip, selected grip, highlight is shared with the colour array in
    // OnInitDialog and the indices in OnOK. Changing it in one place swaps colours between
    // members.
    const int ids[3] = {IDC_GRIPCOLOR, IDC_SELGRIPCOLOR, IDC_HIGHLIGHTCOLOR};
    for (int i = 0; i < 3; ++i) {
        colours->Add(new wxStaticText(this, wxID_ANY, "ID_" + std::to_string(ids[i])), 0, wxALIGN_CENTER_VERTICAL);
        m_colorButtons[i] = new CXTPDrawColorPicker(this, ids[i]);
        colours->Add(m_colorButtons[i]);
    }
    column->Add(colours, 0, wxALL, 8);
    column->Add(new wxCheckBox(this, IDC_SHIFTADD, "ID_1197"), 0, wxALL, 4);
    column->Add(new wxCheckBox(this, IDC_HIGHLIGHT, "ID_1198"), 0, wxALL, 4);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    for (Tavlin::DDXControl* c : std::initializer_list<Tavlin::DDXControl*>{
             &m_bObjectSnap, &m_bGridSnap, &m_fSnapUnit, &m_fMinTriangDist, &m_bShiftAdd, &m_bHighlight})
        AddControl(c);
}

int CDxfOptionsDlg::OnInitDialog()
{
    const float factor = float(g_LibSettings.GetLengthFactor());
    // The factors are set ahead of the base call, so that text formatted during initialisation is
    // already in display units.
    m_fSnapUnit.SetConvFactor(factor);
    m_fMinTriangDist.SetConvFactor(factor);
    DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    const COLORREF colors[3] = {m_crUnselectedGrip, m_crSelectedGrip, m_crHighlight};
    for (int i = 0; i < 3; ++i) {
        m_colorButtons[i]->SetColor(colors[i]);
        // The opening colour also becomes the picker's default, so the default choice leads back
        // to what the dialog was opened with.
        m_colorButtons[i]->SetDefaultColor(colors[i]);
        m_colorButtons[i]->ModifyCPStyle(0, kPopupNoInherited);
    }
    const wxString unit = g_LibSettings.GetLengthUnitName();
    for (int id : {IDC_UNIT1, IDC_UNIT2})
        if (wxWindow* label = FindWindow(id)) label->SetLabel(unit);
    return 1;
}

void CDxfOptionsDlg::OnOK()
{
    // A stored length outside the bounds shows as the bound, but stays
    // refused until the user types a value.
    for (DDXOptionLength* length : {&m_fSnapUnit, &m_fMinTriangDist})
        if (!length->SaveAndValidate(true)) return;
    // Colours are copied only after both lengths have passed. A refused length returns earlier,
    // leaving the three colour members as they were and the dialog open.
    m_crUnselectedGrip = m_colorButtons[0]->GetColor();
    m_crSelectedGrip = m_colorButtons[1]->GetColor();
    m_crHighlight = m_colorButtons[2]->GetColor();
    DDXDialogBase<KZVLib::CKZVDialog>::OnOK();
}

void DDXGroupNumber::Parse(std::wstring& text)
{
    // The platform's scanner: anything but an unsigned integer raises its
    // message and keeps the dialog open.
    m_value = Tavlin::NumberFormat::ParseUnsignedInt(text.c_str());
    // A minus sign at any position raises the unsigned message, even if the scanner let it
    // through. The full 32-bit number is kept here; GetGroup later takes the low 16 bits, so 65537
    // would come out as 1.
    for (wchar_t c : text)
        if (c == L'-') Tavlin::NumberFormatException::_Raise(Tavlin::NumberFormat::kMsgUnsigned, 0);
}

CGroupNrDlg::CGroupNrDlg(wxWindow* parent) : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent)
{
    SetTitle("ID_1078");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_1079"), 0, wxALL, 6);
    column->Add(new wxTextCtrl(this, IDC_GROUP, wxString(), wxDefaultPosition, wxSize(120, -1)), 0, wxALL | wxEXPAND,
                6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    AddControl(&m_nGroup);
}

CStatusDlg::~CStatusDlg()
{
    Destroy();
}

void CStatusDlg::Create(const std::wstring& status, const std::wstring& stage, const std::wstring& fileName)
{
    // A window from an earlier run is closed first, so Create may be called repeatedly. The cancel
    // mark and the fraction are reset as well; otherwise an old Cancel would stop the new run at
    // once.
    Destroy();
    m_strStatus = status;
    m_strTime = stage;
    m_strFName = fileName;
    m_bCancel = 0;
    m_fProgress = 0;
    m_pDlg = std::make_unique<KZVLib::CKZVProgressDlg>(m_pParent);
    SetProgress();
}

void CStatusDlg::SetProgress()
{
    // Without a window the values just stay in the members.
    if (!m_pDlg) return;
    m_pDlg->m_strStatus = m_strStatus;
    m_pDlg->m_strTime = m_strTime;
    m_pDlg->m_strFileName = m_strFName;
    m_pDlg->SetProgress(m_fProgress);
    // Update paints the pending areas immediately, so the progress is visible even while the
    // import keeps the event loop from running.
    if (wxDialog* window = m_pDlg->GetWindow()) window->Update();
}

void CStatusDlg::SetProgress(float fraction, const std::wstring& stage)
{
    m_fProgress = fraction;
    m_strTime = stage;
    SetProgress();
}

void CStatusDlg::OnCancel()
{
    m_bCancel = 1;
    if (m_pDlg) m_pDlg->OnCancel();
}

bool CStatusDlg::IsCancelled()
{
    // The window's cancel state is copied into m_bCancel and never cleared here, so the answer
    // stays true after Destroy has removed the window. Only Create sets it back.
    if (m_pDlg && m_pDlg->GetCancelState()) m_bCancel = 1;
    return m_bCancel != 0;
}

void CStatusDlg::Destroy()
{
    // The window is closed before its wrapper is freed. A second call finds an empty pointer and
    // does nothing, which lets the destructor call this after an explicit Destroy.
    if (m_pDlg) m_pDlg->DestroyWindow();
    m_pDlg.reset();
}

} // namespace Zeichna
