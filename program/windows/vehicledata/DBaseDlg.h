#pragma once
// The vehicle database dialog: the user picks a database of the database
// folder, narrows its vehicles and loads one or several into vehicle slots.
// In fixed-slot mode one vehicle is loaded into the given slot and the
// dialog closes.
#include "kzvlib/ui/KZVDialog.h"
#include "program/app/VehicleDbBrowser.h"

#include <memory>
#include <vector>

class CBmpPreview;
class wxChoice;
class wxTextCtrl;
class wxButton;
class wxMenu;
namespace KZVLib {
class CKZVListCtrl;
}

// Control ids of dialog 193.
enum : int {
    IDD_DBASE = 193,
    IDC_DB_LOAD = 1127,
    IDC_DB_MANUFACTURER = 1128,
    IDC_DB_LIST = 1129,
    IDC_DB_DATABASE = 1130,
    IDC_DB_YEAR = 1131,
    IDC_DB_KIND = 1133,
    IDC_DB_VEHICLE_NUMBER = 1071,
    IDC_DB_DRIVER = 1072,
    IDC_DB_QUERY = 1073,
    IDC_DB_KEY1 = 1699,
    IDC_DB_KEY2 = 1067,
    IDC_DB_KEY3 = 1068,
    IDC_DB_KEY_QUERY = 1623,
    IDC_DB_KIND_LABEL = 1323,
    IDC_DB_PREVIEW_LABEL = 1324,
    IDC_DB_YEAR_LABEL = 1732,
    IDC_DB_DRIVER_LABEL = 1733,
    IDC_DB_PREVIEW = 1734,
    IDC_DB_LOAD_MENU = 1735, // the drop-down part of Load
    ID_DB_IMPORT = 7003,
};

class CDBaseDlg : public KZVLib::CKZVDialog {
public:
    explicit CDBaseDlg(wxWindow* parent);
    ~CDBaseDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    // Enter only repaints the plan view; the dialog stays.
    void OnOK() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    bool OnReturn(wxWindow* control) override;
    // The commands the dialog carries out: those of the menu of Load's drop-down
    // part, bound each by its own id.
    static const std::vector<int>& HandledCommands();
    std::unique_ptr<wxMenu> BuildLoadMenu() const;

    // Set before the dialog shows: one vehicle into this slot (1-based).
    void SetFixedSlot(int vehicleNumber);
    // Whether any vehicle was loaded.
    bool Loaded() const { return m_bLoaded; }

    void OnLoadVehicle();
    void OnImportVehicleFile();

private:
    void Fill();
    void FillLists();
    void FillRows();
    void UpdateControlStates();
    void ShowPreview();
    bool ReadControls();
    void Finish();

    VehicleDbBrowser m_browser;
    bool m_bLoaded = false;
    bool m_bFinished = false;
    wxChoice* m_database = nullptr;
    wxChoice* m_kind = nullptr;
    wxChoice* m_manufacturer = nullptr;
    wxChoice* m_year = nullptr;
    wxTextCtrl* m_number = nullptr;
    KZVLib::CKZVListCtrl* m_list = nullptr;
    CBmpPreview* m_preview = nullptr;
};

// Shows the dialog modally; in fixed-slot mode for vehicleNumber (1-based).
// True when a vehicle was loaded.
bool RunDBaseDlg(wxWindow* parent, int vehicleNumber, bool fixedSlot);
// Gives the plan view's database command and the collision wizard the dialog.
void InstallVehicleDatabaseDialog(wxWindow* frame);
void RemoveVehicleDatabaseDialog();
