/*
 * Runs a save dialog with a step field below the chooser, again and again until the field holds a
 * usable step or the user cancels. RunDiaExpFileDlg copies the request into the dialog, DoModal
 * shows it, and TakeStepText turns the shown number back into the stored step. The request is
 * written on OK alone, so a cancel leaves it as it was.
 */
#include "program/windows/diagrams/DiaExpFileDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/DiaDialogValues.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <charconv>
#include <cmath>

namespace {

constexpr uint32_t kStrRangeNumber = 61715;
constexpr uint32_t kStrStepLabel = 40883;

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty.
    for (size_t p = text.find(what); p != std::wstring::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
}

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

} // namespace

CDiaExpFileDlg::CDiaExpFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                               const std::wstring& filter, wxWindow* parent)
    : CKZVFileDialog(open, defaultExt, fileName, flags, filter, parent)
{
    SetExtraControlCreator(&CDiaExpFileDlg::CreateStepPanel);
}

wxWindow* CDiaExpFileDlg::CreateStepPanel(wxWindow* parent)
{
    // The creator is static and gets just the parent, so the dialog is found by walking up the
    // parents; without one the field and the unit stay empty.
    const CDiaExpFileDlg* dialog = nullptr;
    for (wxWindow* w = parent; w && !dialog; w = w->GetParent()) dialog = dynamic_cast<CDiaExpFileDlg*>(w);
    auto* panel = new wxPanel(parent, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, LoadAppString(kStrStepLabel)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    auto* edit = new KZVLib::CKZVNumEdit(panel, ui::ToWindowId(IDC_STEP), dialog ? dialog->StepText() : L"",
                                         wxDefaultPosition, wxSize(80, -1));
    row->Add(edit, 0, wxALL, 4);
    row->Add(new wxStaticText(panel, ui::ToWindowId(IDC_UNIT), dialog ? dialog->m_strUnit : L""), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 4);
    panel->SetSizerAndFit(row);
    return panel;
}

std::wstring CDiaExpFileDlg::StepText() const
{
    return Wide(KZVLib::FormatC("%g", DiaExportStepShown(m_dStepWidth, m_bTime)));
}

bool CDiaExpFileDlg::TakeStepText(const std::wstring& text)
{
    std::string narrow;
    // Blanks are dropped and a comma becomes a point, as from_chars knows no other decimal sign: "
    // 0,25 " is read as 0.25. Other characters beyond ASCII become '?', which stops the parser
    // before the end.
    for (const wchar_t c : text)
        if (c != L' ' && c != L'\t') narrow += c == L',' ? '.' : c < 128 ? static_cast<char>(c) : '?';
    double shown = 0;
    const char* end = narrow.data() + narrow.size();
    const auto [stop, error] = std::from_chars(narrow.data(), end, shown);
    // The whole text must be used up, so "0.5s" is refused. The test for a finite number is needed
    // because from_chars also reads "nan", which would pass both range comparisons.
    if (narrow.empty() || error != std::errc() || stop != end || !std::isfinite(shown) || shown < kDiaExportStepMin ||
        shown > kDiaExportStepMax) {
        std::wstring message = LoadAppString(kStrRangeNumber);
        ReplaceAll(message, L"%1", Wide(KZVLib::FormatC("%g", kDiaExportStepMin)));
        ReplaceAll(message, L"%2", Wide(KZVLib::FormatC("%g", kDiaExportStepMax)));
        fw::ShowMessage(message, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return false;
    }
    m_dStepWidth = DiaExportStepFromShown(shown, m_bTime);
    return true;
}

int CDiaExpFileDlg::DoModal()
{
    for (;;) {
        if (!GetExtraControl()) CreateExtraControl();
        // The field is filled from the stored step, so after a refused text the last valid step is
        // back.
        if (wxWindow* edit = GetExtraControl() ? ui::FindControl(GetExtraControl(), IDC_STEP) : nullptr)
            static_cast<wxTextCtrl*>(edit)->ChangeValue(StepText());
        if (ui::RunModal(*this) != wxID_OK) return ui::IDCANCEL;
        wxWindow* edit = GetExtraControl() ? ui::FindControl(GetExtraControl(), IDC_STEP) : nullptr;
        // A step out of range shows the chooser again, as a dialog that stays open.
        if (!edit || TakeStepText(static_cast<wxTextCtrl*>(edit)->GetValue().ToStdWstring())) return ui::IDOK;
    }
}

bool RunDiaExpFileDlg(wxWindow* parent, DiaExportRequest& request)
{
    using namespace KZVLib;
    CDiaExpFileDlg dlg(0, L"dia", request.fileName, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                       request.filter, parent);
    dlg.m_strUnit = request.unit;
    dlg.m_bTime = request.timeStep;
    dlg.m_dStepWidth = request.step;
    if (dlg.DoModal() != ui::IDOK) return false;
    request.path = dlg.GetPath().ToStdWstring();
    // The toolkit counts the filters from 0, the request from 1.
    request.filterIndex = dlg.GetFilterIndex() + 1;
    request.step = dlg.m_dStepWidth;
    return true;
}
