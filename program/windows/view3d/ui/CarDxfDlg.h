#pragma once
// The vehicle drawings window: a vehicle's body drawings over time, its side
// view drawing, its pictures and its 3D model. Modeless, at most one. All
// changes go to copies of the vehicles' drawing sets, which OK hands to the
// vehicles; closing otherwise leaves them as they were.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/tensa/Vector3.h"
#include "program/windows/frame/PrintComment.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DxfTime.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <memory>
#include <optional>
#include <vector>

class CCar;
class CFzCombo;
class ToolWindow;
class wxListBox;
class wxMenu;

enum : int {
    IDD_CARDXF = 179,
    IDC_CARDXF_CARS = 1810,
    IDC_CARDXF_LIST = 1811,
    IDC_CARDXF_NAME = 1812,
    IDC_CARDXF_TIME = 1813,
    IDC_CARDXF_EDIT = 1814,
    IDC_CARDXF_SWITCH = 1815,
    IDC_CARDXF_ROTATE = 1816,
    IDC_CARDXF_USE3D = 1817,
    IDC_CARDXF_FILE = 1818,
    IDC_CARDXF_NEW = 1819,
    IDC_CARDXF_COPY = 1820,
    IDC_CARDXF_DELETE = 1821,
    IDC_CARDXF_PROGRESS = 1822,
};

// The commands of the file menu.
enum : int {
    ID_CARDXF_LOAD_BMP = 7050,
    ID_CARDXF_CLEAR_BMP = 7051,
    ID_CARDXF_LOAD_SIDEBMP = 7039,
    ID_CARDXF_CLEAR_SIDEBMP = 7040,
    ID_CARDXF_LOAD_OUTLINE = 7037,
    ID_CARDXF_CLEAR_OUTLINE = 7038,
    ID_CARDXF_OUTLINE_OTHER = 7035,
    ID_CARDXF_LOAD_MODEL = 7009,
    ID_CARDXF_CLEAR_MODEL = 7010,
    ID_CARDXF_SAVE_MODEL = 7071,
    ID_CARDXF_MODEL_SIZE = 7219,
    ID_CARDXF_EXPORT = 7034,
    ID_CARDXF_IMPORT = 7036,
    ID_CARDXF_CONTACT = 7088,
    ID_CARDXF_DEFORM = 7097,
};

class CCarDxfDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog>, public CarListener {
public:
    explicit CCarDxfDlg(wxWindow* parent);
    ~CCarDxfDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;
    void OnCancel() override;
    // Ends editing, puts the plan view back and rebuilds the contact outlines.
    bool Destroy() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    void CarAdded(int index) override;
    void CarRemoved(int index) override;
    void CarsSwapped(int a, int b) override;
    void CurrentCarChanged(int index) override;

    // The file menu's greying for the current vehicle, and its commands.
    bool IsMenuCommandEnabled(int id) const;
    void OnMenuCommand(int id);
    // The commands OnMenuCommand carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    // The file menu as the file button pops it up.
    std::unique_ptr<wxMenu> BuildMenu() const;
    void OnDeformByCollisions();

    int CurrentCar() const { return m_nCar; }
    int SelectedDrawing() const { return m_nDxf; }
    // The working copy of the vehicle at index; null outside the list.
    const CDxfTime* WorkingCopy(int index) const;

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    struct Record {
        CDxfTime dxf;
        int32_t meshFrom3DModel = 0;
        // The 3D model's size given (length, width, height); the vehicle's
        // model box takes it at OK.
        std::optional<Tensa::Vector3f> modelSize;
    };

    Record* CurrentRecord();
    CCar* Car() const;
    // The selected drawing of the working copy, given data of its own first,
    // so that a change never reaches the vehicle before OK.
    Zeichna::CDxfDraw* OwnDrawing(int i);
    void FillCarCombo();
    void FillList();
    void EnableControls();
    void UpdateEditTarget();
    void ToggleEditing();
    void RestorePlanView();
    void Refresh();
    void ShowMenu();
    void OnNew();
    void OnCopy();
    void OnDelete();
    void OnImport();
    void OnExport();
    void OnContactOutline();
    bool LoadPicture(const wchar_t* folderKey, std::wstring& path);
    void OnClose(wxCloseEvent& event);
    void OnMenu(wxCommandEvent& event);

    PlanViewState m_saved;
    Tavlin::DDXString m_name{IDC_CARDXF_NAME, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_time{IDC_CARDXF_TIME, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCheck m_edit{IDC_CARDXF_EDIT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_switch{IDC_CARDXF_SWITCH, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_rotate{IDC_CARDXF_ROTATE, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_use3D{IDC_CARDXF_USE3D, Tavlin::DDXControl::Immediate};
    int m_nCar = -1;
    CFzCombo* m_pCars = nullptr;
    int m_nDxf = -1;
    wxListBox* m_pList = nullptr;
    std::vector<Record> m_records; // one per vehicle, in list order
    bool m_bEditing = false;
    bool m_bEditEnabled = false;
    bool m_bClosing = false;
    std::unique_ptr<ToolWindow> m_toolWindow;
};

extern CCarDxfDlg* g_pCarDxfDlg;

// The plan view's command: closes the open window, else opens one over parent.
void ToggleCarDxfDlg(wxWindow* parent);
