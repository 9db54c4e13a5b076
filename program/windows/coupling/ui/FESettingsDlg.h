#pragma once
// The finite-element window's seven display flags as check boxes.
#include "kzvlib/ui/KZVDialog.h"

namespace KZVLib {
class CKZVPropertyGrid;
}

class CFESettingsDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 7331, IDC_PLACEHOLDER = 1781, IDC_GRID = 10001 };
    static constexpr int kFlagCount = 7;

    explicit CFESettingsDlg(wxWindow* parent = nullptr);

    // Modal through ui::RunModal, so window tests can answer it; IDOK or IDCANCEL.
    int DoModal();
    int OnInitDialog() override;

    // Bits 1, 2, 4, ... 64, one per check box.
    void SetFlags(int flags);
    int GetFlags() const;

    KZVLib::CKZVPropertyGrid* GetGrid() const { return m_pGrid; }

    bool m_bFlags[kFlagCount] = {};

private:
    KZVLib::CKZVPropertyGrid* m_pGrid = nullptr;
};
