#pragma once
// The open dialog of a recorder file, with the vehicle that receives the
// recording chosen below the file chooser.
#include "kzvlib/ui/KZVDialog.h"

#include <string>

class CUdsFileDlg : public KZVLib::CKZVFileDialog {
public:
    enum : int { IDC_CAR = 1825 };

    // The filter argument gives way to the recorder files' own.
    CUdsFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                const std::wstring& filter, wxWindow* parent);

    // Runs the chooser with the vehicle m_nCar selected; afterwards m_nCar
    // is the vehicle chosen, -1 for none. IDOK or IDCANCEL.
    int DoModal();

    // The filter text in the dialog's form: a text whose last character
    // separates its names and patterns. Empty stays empty.
    static std::wstring FilterFromText(const std::wstring& text);

    int m_nCar = -1;

private:
    static wxWindow* CreateCarPanel(wxWindow* parent);
};

// The plan view's recorder file command opens it.
void InstallRecorderFileDialog(wxWindow* owner);
void RemoveRecorderFileDialog();
