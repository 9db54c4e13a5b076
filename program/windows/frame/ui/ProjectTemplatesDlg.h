#pragma once
// The project templates dialog: lists the templates of the templates folder;
// the plan view opens the one chosen as a new project.
#include "kzvlib/ui/KZVDialog.h"

#include <string>

class CTemplatesDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 203, IDC_TEMPLATES = 1038 };

    explicit CTemplatesDlg(wxWindow* parent);
    // A folder without templates ends the dialog at once as cancelled.
    int OnInitDialog() override;
    // The chosen name is the selected entry's text (empty without one).
    void OnOK() override;

    // The template chosen, without folder and ".pct"; read after OK.
    std::wstring m_strTemplate;
};
