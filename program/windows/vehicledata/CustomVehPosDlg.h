#pragma once
// The user-defined vehicle positions as a table: time, name and one check
// box per vehicle; the list is replaced by the rows only on OK.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/ReportControl.h"

#include <memory>

class wxImageList;
namespace ui {
class ReportView;
}

class CCustomVehPosDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDD = 427, IDC_REPORT = 1800, IDB_BUTTONS = 428 };
    static constexpr uint32_t kEvenRowColor = 0xFFEBCC; // RGB(204, 235, 255), red in the low byte

    explicit CCustomVehPosDlg(wxWindow* parent);
    ~CCustomVehPosDlg() override;

    int OnInitDialog() override;
    void OnOK() override;

    // The delete button of a row's time was clicked.
    void OnItemButton(int row, int item);

    ui::ReportControl& GetReport() { return m_Report; }
    ui::ReportView* GetView() const { return m_pView; }

private:
    ui::ReportControl m_Report;
    ui::ReportView* m_pView = nullptr;
    std::unique_ptr<wxImageList> m_pImages;
};

// The plan view's command 7463: true on OK.
bool EditCustomVehPositionsDlg(wxWindow* parent);
