#pragma once
// The modeless dialog that edits one vehicle's steering or braking time
// table: the rows in a report, their per-wheel values in a chart beside it,
// the table as a text file through the context menu, and a run of the
// simulation from the start to see the table's effect.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/ReportControl.h"
#include "program/windows/app/WxToolWindow.h"

#include <memory>
#include <string>

class CFzCombo;
class CTableChart;
class wxCheckBox;
class wxImageList;
namespace ui {
class ReportView;
}

class CTableDialog : public KZVLib::CKZVDialog {
public:
    static constexpr int IDD = 423;
    enum : int {
        IDC_REPORT = 1800,
        IDC_CHART = 1801,
        IDC_VEHICLE = 1220,
        IDC_ADD = 1350,
        IDC_APPLY = 1792,
        IDC_SIMULATE = 1351,
        IDC_AUTOCALC = 1649,
        ID_LOAD_DATA = 8200,
        ID_SAVE_DATA = 8201,
    };
    // The report control's notifications.
    enum : int { kNotifyItemButton = -83, kNotifyValueChanged = -57, kNotifyRowsDropped = -77 };

    // kind 0 the steering table, 1 the braking table.
    CTableDialog(wxWindow* parent, int kind);
    ~CTableDialog() override;

    int OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void FillReport();
    // Rows into the vehicle's table; nothing while the vehicle is not in use.
    void StoreReport();
    void RebuildChart();
    void OnSelChangeVehicle();
    void OnAdd();
    void OnApply();
    void OnSimulate();
    // The report's notifications: the row's item whose button or value it was.
    void OnReportNotify(int code, ui::ReportRecord* record, int item);
    // The context menu's file commands; the paths come from the file dialogs.
    void LoadData(const std::wstring& path);
    void SaveData(const std::wstring& path);

    int GetKind() const { return m_nKind; }
    int GetVehicle() const { return m_nVehicle; }
    ui::ReportControl& GetReport() { return m_Report; }
    CTableChart* GetChart() const { return m_pChart; }

private:
    void BuildControls();
    void OnContextMenu(wxContextMenuEvent& event);
    bool VehicleInUse() const;
    int Wheels() const;
    void RecomputeRow(ui::ReportRecord* record);

    int m_nKind;
    int m_nVehicle = 0;
    int m_bAutoCalc = 0;
    ui::ReportControl m_Report;
    ui::ReportView* m_pView = nullptr;
    CTableChart* m_pChart = nullptr;
    CFzCombo* m_pVehicleCombo = nullptr;
    wxCheckBox* m_pAutoCalc = nullptr;
    std::unique_ptr<wxImageList> m_pImages;
    bool m_bClosing = false;
    WxToolWindow m_toolWindow{ToolSlot::TableDialog, *this};
};

// A new table dialog over the parent, shown at once; it owns itself.
CTableDialog* OpenTableDialog(wxWindow* parent, int kind);
// Commands 7111 and 7112 and Ctrl+Shift+P open the dialog over the parent.
void InstallTableDialog(wxWindow* parent);
void RemoveTableDialog();
