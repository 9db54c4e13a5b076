#pragma once
// The about box: the program's version and build, the machine's memory and
// the free space where the program works, and the support's links.
#include "kzvlib/ui/KZVDialog.h"

namespace GUI {

class CAboutDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 100, IDC_VERSION = 1068, IDC_MEMORY = 1025, IDC_DISK = 1026 };
    explicit CAboutDlg(wxWindow* parent = nullptr);
    int OnInitDialog() override;
};

// The application's about command (57664): the about box, modally.
void OnAppAbout(wxWindow* parent = nullptr);

} // namespace GUI
