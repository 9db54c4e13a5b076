/*
 * Shows the tape measure's four values in a small modeless window. The tool holds a
 * WxMassbandWindow, whose SetValues passes each measurement to the dialog, where it is formatted,
 * stored as text and sent to the labels through the data exchange. Closing runs the other way: the
 * dialog only calls onCancel, the tool ends and drops its WxMassbandWindow, and that destroys the
 * dialog.
 */
#include "program/windows/planview/ui/MassbandDlg.h"

#include "program/core/AppHelpers.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <utility>

namespace {

constexpr uint32_t kStrTitle = 40027;

} // namespace

CMassbandDlg::CMassbandDlg(wxWindow* parent, std::function<void()> onCancel)
    : ui::Dialog(parent, wxString(LoadAppString(kStrTitle)), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_onCancel(std::move(onCancel))
{
    auto* grid = new wxFlexGridSizer(2, 4, 12);
    const struct {
        const char* label;
        int id;
    } rows[] = {
        {"DX =", IDC_MASSBAND_DX}, {"DY =", IDC_MASSBAND_DY}, {"D =", IDC_MASSBAND_D}, {"phi =", IDC_MASSBAND_PHI}};
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
        // The sizer fits the window only once, so the fixed width of 110 leaves room for values
        // longer than this first text.
        grid->Add(new wxStaticText(this, ui::ToWindowId(row.id), "0.00 m", wxDefaultPosition, wxSize(110, -1)), 0,
                  wxALIGN_CENTER_VERTICAL);
    }
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, wxALL, 10);
    SetSizerAndFit(outer);
    // The close box and Esc end the tool.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancel(); });
    // The hook sees keys before the focused control does; keys other than Esc must be skipped on
    // or they would be lost.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            OnCancel();
        else
            e.Skip();
    });
}

// Initialising sets the values to zero, and Update paints them at once without waiting for the
// next paint event.
bool CMassbandDlg::CreateModeless()
{
    if (!Show(true)) return false;
    InitDialog();
    Update();
    return true;
}

int CMassbandDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    SetValues(0.0, 0.0);
    return 1;
}

void CMassbandDlg::DoDataExchange(ui::DataExchange* pDX)
{
    // The fields are statics: the values only go out to them.
    if (pDX->m_bSaveAndValidate) return;
    const std::pair<int, const std::wstring*> fields[] = {{IDC_MASSBAND_DX, &m_strDX},
                                                          {IDC_MASSBAND_DY, &m_strDY},
                                                          {IDC_MASSBAND_D, &m_strD},
                                                          {IDC_MASSBAND_PHI, &m_strPhi}};
    // A control that is not found is passed over.
    for (const auto& [id, text] : fields)
        if (wxWindow* field = pDX->PrepareCtrl(id)) field->SetLabel(*text);
}

void CMassbandDlg::OnCancel()
{
    if (m_onCancel) {
        // Ends the tool, which destroys this window once the event is done.
        const std::function<void()> cancel = m_onCancel;
        cancel();
    } else {
        Hide();
    }
}

void CMassbandDlg::SetValues(double dx, double dy)
{
    const MassbandTexts texts = FormatMassbandValues(dx, dy);
    m_strDX = texts.dx;
    m_strDY = texts.dy;
    m_strD = texts.d;
    m_strPhi = texts.phi;
    // The texts must be stored first, because this sends the members to the labels.
    UpdateData(false);
}

WxMassbandWindow::~WxMassbandWindow()
{
    // Deferred: the window may be in one of its own handlers.
    if (m_pDialog) m_pDialog->Destroy();
}

std::unique_ptr<MassbandWindow> MakeMassbandWindow(wxWindow* parent, std::function<void()> onCancel)
{
    auto* dialog = new CMassbandDlg(parent, std::move(onCancel));
    // The wrapper takes charge before the dialog is shown, so a failed CreateModeless destroys the
    // dialog as the wrapper goes out of scope.
    auto window = std::make_unique<WxMassbandWindow>(dialog);
    if (!dialog->CreateModeless()) return nullptr;
    return window;
}
