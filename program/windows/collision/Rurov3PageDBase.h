#pragma once
// The crash-test page: the tests of one make from the crash-test table, the
// chosen test's speed, width, mass and crush depths in the vehicle's test
// part, and the stiffness worked out from them.
#include "platform/ui/Dialog.h"
#include "program/windows/collision/Rurov3PageSupport.h"
#include "program/app/VehicleDbTables.h"
#include "program/model/collision/Rurov3.h"

#include <memory>
#include <string>
#include <vector>

class CFzCombo;
class wxChoice;
class wxListEvent;
namespace KZVLib {
class CKZVListCtrl;
}

enum : int {
    IDC_R3_MAKE = 1545,
    IDC_R3_PARTNER = 1622,
    IDC_R3_TESTS = 1538,
    IDC_R3_VT = 1165,
    IDC_R3_LT = 1166,
    IDC_R3_MT = 1167,
    IDC_R3_N2 = 1017,
    IDC_R3_N4 = 1018,
    IDC_R3_N6 = 1046,
    IDC_R3_TC1 = 1168, // .. 1173
    IDC_R3_CAVG = 1154,
    IDC_R3_B0 = 1174,
    IDC_R3_B1 = 1175,
    IDC_R3_A = 2700,
    IDC_R3_B = 1177,
    IDC_R3_G = 1178,
    IDC_R3_LINK1 = 10000,
    IDC_R3_LINK2 = 10001,
    IDC_R3_B1_UNIT = 1557,
    IDC_R3_A_UNIT = 1539,
    IDC_R3_B_UNIT = 1540,
    IDC_R3_G_UNIT = 1541,
};

// The public sources of the crash-test data behind the two links.
inline constexpr const wchar_t* kRurov3DataSource = L"https://www.nhtsa.gov/research-data/research-testing-databases";
inline constexpr const wchar_t* kRurov3DataQuery = L"https://nrd.nhtsa.dot.gov/database/veh/veh.htm";

class CRurov3PageDBase : public ui::PropertyPage {
public:
    explicit CRurov3PageDBase(wxWindow* parent);
    ~CRurov3PageDBase() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnApply() override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    bool Query();
    void FillMakeList();
    void FillTestList();
    void TakeSelectedTest();
    void EnableCrushEdits();
    void OnSelChangeCar();
    void OnItemChanged(bool selected);
    void OnShowPartner();
    // Sorts the rows by the column's text, code unit by code unit.
    void SortByColumn(int column);
    // The row showing that test number; the working copy is kept.
    void SelectTest(int32_t testNo);

    KZVLib::CKZVListCtrl* GetList() const { return m_pList; }

    int m_nCar = 0;
    CRurov3Test m_Test;
    int32_t m_nPartnerTestNo = 0;
    std::wstring m_strPartnerMake;
    CDaoRurov3DBase m_Table;

private:
    // Reads the controls, works out the stiffness (or G alone) and shows.
    void Recalculate(bool gOnly);
    void OpenLink(const wchar_t* address);
    void SelectRow(int row);
    int SelectedRow() const;

    CFzCombo* m_pCombo = nullptr;
    wxChoice* m_pMake = nullptr;
    KZVLib::CKZVListCtrl* m_pList = nullptr;
    std::vector<std::wstring> m_makes;
    std::vector<int32_t> m_rowNo; // each row's key, in list order
};
