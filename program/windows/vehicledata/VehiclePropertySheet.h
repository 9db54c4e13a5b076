#pragma once
// The vehicle property sheet: eight pages chosen from a list, each showing
// one vehicle's record of its edit buffer. The sheet keeps the modified-page
// mask; the vehicles are written once, after the last modified page was
// applied.
#include "platform/ui/PropertySheet.h"
#include "program/model/vehicledata/VehicleSheetData.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <functional>

class CFzCombo;
class CVehiclePropertySheet;
class wxFlexGridSizer;
class wxSizer;

class CVehiclePropertyPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kCarCombo = 1134;

    CVehiclePropertyPage(CVehiclePropertySheet& sheet, const wxString& title);

    VehicleSheetData& Data();
    int GetCar() const { return m_nCar; }

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    // The combo chose another vehicle: the controls are saved first (a
    // refusal keeps the old one), then the new vehicle's record is shown.
    void OnSelchangeCar();
    // Shows, hides, enables and disables the controls for the page vehicle.
    virtual void EnableControls() = 0;
    virtual void OnCarChanged() {}

protected:
    // The common steps of every page's set-up.
    void InitPage();
    // The page's own reaction to a control; the mark follows it.
    virtual void OnControl(Tavlin::ControlEvent& event) {}
    // The page vehicle's pending-change mark.
    virtual uint8_t* Mark() = 0;
    // The base steps of leaving the page, then the multi-element question
    // (captioned caption) and, on Yes and a range, copy(first, last).
    bool AssignToElements(const wchar_t* caption, const std::function<void(int, int)>& copy);
    void ApplyRules(const ControlRules& rules);
    void RegisterControls(const std::vector<Tavlin::DDXControl*>& controls);

    // Layout helpers: the vehicle combo on top, then rows in a grid.
    wxFlexGridSizer* BeginLayout(int columns = 3);
    void FinishLayout(wxSizer* body);
    // A row of a label, a text edit and a unit label (unit id -1: none).
    void AddEdit(wxFlexGridSizer* grid, const wxString& label, int id, int unitId, const wxString& unit,
                 int labelId = -1);

    CVehiclePropertySheet& m_sheet;
    CFzCombo* m_pCombo = nullptr;
    int m_nCar = -1;

private:
    bool m_bActivated = false;
};

class CPageGeometry;
class CPageSuspension;
class CPageLoad;
class CPageBForceDist;
class CPageTrailer;
class CPageVehShape;
class CPageImpact;
class CPageStabCtrl;

class CVehiclePropertySheet : public ui::PropertySheet {
public:
    explicit CVehiclePropertySheet(wxWindow* parent);
    ~CVehiclePropertySheet() override;

    int OnInitDialog() override;
    void OnPageModified(int index, bool changed) override;

    VehicleSheetData m_Data;

    CPageGeometry* m_pGeometry;
    CPageSuspension* m_pSuspension;
    CPageLoad* m_pLoad;
    CPageBForceDist* m_pBForceDist;
    CPageTrailer* m_pTrailer;
    CPageVehShape* m_pVehShape;
    CPageImpact* m_pImpact;
    CPageStabCtrl* m_pStabCtrl;
};

// The plan view's vehicle-data command opens the sheet over parent.
void InstallVehicleSheet(wxWindow* parent);
void RemoveVehicleSheet();
