#pragma once
// The vehicle file dialog: the file list with the vehicle's number and its
// driver's name.
#include "program/windows/planview/ui/FileListDialog.h"

class wxTextCtrl;

class CDatFileDlg : public FileListDialog {
public:
    enum : int { IDD = 176, IDC_NUMBER_LABEL = 450, IDC_NUMBER = 451, IDC_DRIVER = 355, IDC_DRIVER_LABEL = 356 };

    // The filter argument gives way to the dialog's own (string 1194). The
    // vehicle number proposed is the next free record to open, the last
    // vehicle to save.
    CDatFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                const std::wstring& filter, wxWindow* parent);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    wxTextCtrl* GetNumberEdit() const { return m_pNumber; }
    wxTextCtrl* GetDriverEdit() const { return m_pDriver; }

    int m_bOpen;
    int32_t m_nCarNumber;  // 1-based record of the vehicle table
    int32_t m_bLocked = 0; // the number cannot be edited

private:
    void ShowDriver();

    wxTextCtrl* m_pNumber = nullptr;
    wxTextCtrl* m_pDriver = nullptr;
};

// The vehicle file dialog as the project files show it: number holds the
// vehicle number proposed and comes back as the user left it.
bool RunVehicleFileDialog(void* owner, bool open, int& number, std::wstring& path);
