#pragma once
// Which sections the values window's section report holds: one bit per
// section, kept in the profile as PARAMETERS/PROTSETTINGS.
#include "kzvlib/ui/KZVDialog.h"

#include <cstdint>

class CTTCheckListBox;

class CRepOptionsDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 281, IDC_SECTIONS = 1411 };
    static constexpr int kSections = 8;

    explicit CRepOptionsDlg(wxWindow* parent);
    int OnInitDialog() override;
    void OnOK() override;

    CTTCheckListBox* GetList() const { return m_List; }
    int32_t m_nSections = 31;

private:
    CTTCheckListBox* m_List = nullptr;
};

// Modal; true when OK stored a new choice (the values window then rebuilds its text).
bool RunReportOptions(wxWindow* parent);
