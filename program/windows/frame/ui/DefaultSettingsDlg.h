#pragma once
// The program's lasting settings in one grid: folders and files, default
// vehicle and grid colours, the plan view's display options, and defaults
// for new vehicles and phases. Apply puts the dialog's copy into the
// program, Save also writes it to the profile, Close only ends the dialog.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/frame/DefaultSettingsCopy.h"

#include <bitset>
#include <memory>

class OptionGrid;

class CDefaultSettingsDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 413, IDC_SAVE = 1219, IDC_APPLY = 1792, IDC_CLOSE = 2, kFirstColourItem = 100 };
    explicit CDefaultSettingsDlg(wxWindow* parent);
    ~CDefaultSettingsDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    OptionGrid& Grid() { return *m_pGrid; }

    DefaultSettingsCopy m_Values;
    // The colour rows the user changed.
    std::bitset<DefaultSettingsCopy::kColours> m_ChangedColours;

private:
    void FillGrid();
    std::unique_ptr<OptionGrid> m_pGrid;
};
