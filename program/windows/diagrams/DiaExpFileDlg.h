#pragma once
// The file dialog of the diagram export, with a field for the step width of
// the exported table below the chooser: seconds on a time axis, the length
// unit on a distance axis.
#include "kzvlib/ui/KZVDialog.h"
#include "program/project/diagrams/DiaWindow.h"

#include <string>

class CDiaExpFileDlg : public KZVLib::CKZVFileDialog {
public:
    enum : int { IDC_STEP = 1202, IDC_UNIT = 300 };

    CDiaExpFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                   const std::wstring& filter, wxWindow* parent);

    // Runs the chooser until it is cancelled or ends with a step in range; IDOK or IDCANCEL.
    int DoModal();

    // The step as the field shows it.
    std::wstring StepText() const;
    // Takes the field's text; a text that is no number or lies outside
    // 1e-4 to 1000 in the shown unit gives the range message and false.
    bool TakeStepText(const std::wstring& text);

    std::wstring m_strUnit;
    int m_bTime = 1;
    double m_dStepWidth = 0.5; // [s] or [m]

private:
    static wxWindow* CreateStepPanel(wxWindow* parent);
};

// The export command's dialog: a save dialog with the step, its chosen path
// and filter entry (1 to 3) given back on OK.
bool RunDiaExpFileDlg(wxWindow* parent, DiaExportRequest& request);
