/*
 * Pairs every page of the sheet with a bindings object that moves values between the vehicle
 * records and the controls. The page base calls the translate hooks, and they pass the call on to
 * m_Bind, for seven pages together with m_nCar, the vehicle the page shows. The coupling page
 * differs: its Pre takes no vehicle and its Post has a body of its own. Six pages react to their
 * controls in OnControl, the coupling page in OnCommand, and the load page overrides neither.
 */
#pragma once
// The eight pages of the vehicle property sheet. Each binds its page's
// controls (program/vehicledata/PageBindings.h) and reacts to them; the
// records and the rules live without windows.
#include "platform/gdi/GdiTypes.h"
#include "program/vehicledata/PageBindings.h"
#include "program/vehicledata/ui/VehiclePropertySheet.h"

#include <map>

// Names are enough here, because the header holds pointers to these controls only; files that
// include it need not pull in the toolkit's control headers.
class wxChoice;
class wxStaticBitmap;
class wxStaticText;

class CPageGeometry : public CVehiclePropertyPage {
public:
    // A page takes its sheet by reference, so it cannot be built without one; explicit keeps a
    // sheet from turning into a page by conversion.
    explicit CPageGeometry(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    bool OnKillActive() override;
    void EnableControls() override;
    // Estimates the page vehicle's three moments of inertia from the page.
    void UpdateInertia();

    GeometryBindings m_Bind;

protected:
    // Pre and Post read m_nCar at the time of the call, so it must already name the right vehicle
    // before an exchange starts.
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;
};

class CPageSuspension : public CVehiclePropertyPage {
public:
    explicit CPageSuspension(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

    SuspensionBindings m_Bind;

protected:
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;

private:
    // Null until a picture control is assigned, so code that may run earlier has to test it.
    wxStaticBitmap* m_pPicture = nullptr;
};

class CPageLoad : public CVehiclePropertyPage {
public:
    explicit CPageLoad(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

    LoadBindings m_Bind;

protected:
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
    uint8_t* Mark() override;
};

class CPageBForceDist : public CVehiclePropertyPage {
public:
    static constexpr int kDiagram = 102;

    explicit CPageBForceDist(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;
    // This page and the coupling page override the vehicle-change hook; the other six leave it to
    // the base.
    void OnCarChanged() override;
    // The page vehicle's distribution anew from its geometry record.
    void InitFromGeometry(int car);

    BrakeDistBindings m_Bind;
    // A plain pointer that starts as null; the page does not delete it through this member.
    wxWindow* m_pDiagram = nullptr;

protected:
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;

private:
    void PaintDiagram();
    void OnDown(int x, int y);
    void OnMove(int x, int y);
    void OnUp();
    void DrawBand();

    // Both drag members are kept in the page because one drag spans several mouse events. The
    // separate flag lets m_nDrag hold 0 as an ordinary value while a drag runs.
    int m_nDrag = 0;
    bool m_bDragging = false;
};

class CPageTrailer : public CVehiclePropertyPage {
public:
    static constexpr int kTrailerCombo = 1247;
    static constexpr int kKindCombo = 5001;

    explicit CPageTrailer(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    // Control codes arrive here with the id and the control, where the pages with an OnControl
    // override get one event object.
    bool OnCommand(int code, int id, wxWindow* control) override;
    void EnableControls() override;
    void OnCarChanged() override;
    void FillTrailerCombo();
    void OnSelchangeTrailer();
    void OnSelchangeStiffnessKind();

    CouplingBindings m_Bind;

protected:
    // No vehicle is passed, unlike in the other pages, so a change of m_nCar alone does not alter
    // what this call receives.
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(); }
    void PostTranslateData(ui::DataExchange*) override;
    uint8_t* Mark() override;

private:
    // Both lists start as null, so code that fills or reads them depends on their having been
    // assigned first.
    wxChoice* m_pTrailers = nullptr;
    wxChoice* m_pKinds = nullptr;
};

class CPageVehShape : public CVehiclePropertyPage {
public:
    explicit CPageVehShape(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;
    // The defaults of the vehicle's shape type; the page is told when they changed.
    void ApplyShapeDefaults(int car);

    // Bound to m_nCar through the two hooks below, while ApplyShapeDefaults takes its vehicle as
    // an argument; the two can differ.
    ShapeBindings m_Bind;

protected:
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;
};

class CPageImpact : public CVehiclePropertyPage {
public:
    explicit CPageImpact(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

    ImpactBindings m_Bind;

protected:
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;
};

class CPageStabCtrl : public CVehiclePropertyPage {
public:
    explicit CPageStabCtrl(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

    StabCtrlBindings m_Bind;

protected:
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;
};
