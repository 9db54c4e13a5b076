/*
 * Adds a vehicle number and a driver's name to the file list dialog and runs it for opening or
 * saving a vehicle file. m_nCarNumber is the link between the two edits: leaving the number edit
 * clamps it and shows that record's driver, and leaving the driver edit stores the name in that
 * record. RunVehicleFileDialog sets the number after construction and before the dialog runs, then
 * hands number and path back to the caller.
 */
#include "program/windows/planview/ui/DatFileDlg.h"

#include "platform/fw/NotifyCodes.h"
#include "platform/ui/Modal.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/FileDialogRules.h"
#include "program/model/vehicle/Car.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cwchar>

namespace {

// Limits both the typing in the driver edit and the length stored in the record.
constexpr size_t kMaxDriver = 256;

// Filter, title and start folder: made by the first dialog, kept for the
// program's lifetime.
struct SharedTexts {
    std::wstring filter;
    std::wstring title;
    std::wstring folder;
};

const SharedTexts& Shared()
{
    // Built on the first call, so the strings and the data path are read then; folder is a copy
    // and does not follow later changes of g_strCarDataPath.
    static const SharedTexts texts{LoadDialogFilter(kStrVehicleFileFilter, L'|'), LoadAppString(kStrVehicleFileTitle),
                                   g_strCarDataPath};
    return texts;
}

// Turns the 1-based vehicle number into a table entry: 1 gives g_Cars[0], kCarTableSize the last
// one. Numbers outside the table, such as 0 with no vehicles loaded, give null, which callers must
// check.
CCar* Record(int number)
{
    return number >= 1 && number <= kCarTableSize ? &g_Cars[number - 1] : nullptr;
}

} // namespace

CDatFileDlg::CDatFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                         const std::wstring&, wxWindow* parent)
    : FileListDialog(IDD, open, defaultExt, fileName, flags, Shared().filter, parent), m_bOpen(open),
      m_nCarNumber(open ? g_nCars + 1 : g_nCars)
{
    SetTitle(Shared().title);
    SetStartFolder(Shared().folder);

    auto* above = new wxBoxSizer(wxHORIZONTAL);
    above->Add(new wxStaticText(this, IDC_NUMBER_LABEL, "ID_297 Vehicle number:"), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL,
               4);
    m_pNumber = new wxTextCtrl(this, IDC_NUMBER, wxString(), wxDefaultPosition, wxSize(50, -1));
    above->Add(m_pNumber, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 16);
    above->Add(new wxStaticText(this, IDC_DRIVER_LABEL, "ID_298 Driver:"), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    m_pDriver = new wxTextCtrl(this, IDC_DRIVER, wxString(), wxDefaultPosition, wxSize(240, -1));
    m_pDriver->SetMaxLength(kMaxDriver);
    above->Add(m_pDriver, 1, wxALIGN_CENTER_VERTICAL);
    Arrange(nullptr, above);
}

void CDatFileDlg::ShowDriver()
{
    const CCar* car = Record(m_nCarNumber);
    // ChangeValue sets the text without sending a text event. A number without a record empties
    // the edit.
    m_pDriver->ChangeValue(car ? car->m_strDriver : std::wstring());
}

int CDatFileDlg::OnInitDialog()
{
    FileListDialog::OnInitDialog();
    m_pNumber->ChangeValue(std::to_wstring(m_nCarNumber));
    ShowDriver();
    // m_bLocked is read only here, so it has to be set before the dialog is initialised.
    m_pNumber->Enable(m_bLocked == 0);
    return 1;
}

bool CDatFileDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::EN_KILLFOCUS && id == IDC_NUMBER) {
        const std::wstring text = m_pNumber->GetValue().ToStdWstring();
        // Read as a signed number; what is not one counts as 0.
        const long typed = std::wcstol(text.c_str(), nullptr, 10);
        // Cut to just outside the table before the cast, because long can be wider than int. A
        // huge entry becomes kCarTableSize + 1 and still counts as too large instead of wrapping
        // into a valid number.
        const long held = typed > kCarTableSize + 1 ? kCarTableSize + 1 : typed < -1 ? -1 : typed;
        m_nCarNumber = ClampVehicleNumber(static_cast<int>(held), g_nCars);
        m_pNumber->ChangeValue(std::to_wstring(m_nCarNumber));
        ShowDriver();
        return true;
    }
    if (code == ui::EN_KILLFOCUS && id == IDC_DRIVER) {
        // The name goes into the vehicle table as soon as the edit loses focus, without waiting
        // for OK. If the number has no record, it is not stored.
        if (CCar* car = Record(m_nCarNumber))
            car->m_strDriver = m_pDriver->GetValue().ToStdWstring().substr(0, kMaxDriver);
        return true;
    }
    return FileListDialog::OnCommand(code, id, control);
}

bool RunVehicleFileDialog(void* owner, bool open, int& number, std::wstring& path)
{
    const uint32_t flags = KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_ENABLESIZING;
    // owner must have been a wxWindow pointer when it was turned into void*, as the cast back does
    // not adjust or check it.
    CDatFileDlg dialog(open ? 1 : 0, L"xml", std::wstring(), flags, std::wstring(), static_cast<wxWindow*>(owner));
    dialog.m_nCarNumber = number;
    // On cancel, number and path stay as the caller passed them.
    if (ui::RunModal(dialog) != wxID_OK) return false;
    // A test that answers the dialog may name the file as for the common dialogs.
    path = ui::ChosenPath(dialog);
    if (path.empty()) path = dialog.GetPathName();
    number = dialog.m_nCarNumber;
    return !path.empty();
}
