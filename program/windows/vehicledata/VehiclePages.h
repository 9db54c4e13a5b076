/*
 * Joins the paging logic shared through CVehiclePropertyPage to the controls of the single pages.
 * The base class decides which vehicle is shown and when data moves; a page supplies its bindings,
 * its pending-change mark and its way of enabling controls. Seven pages get their transfer from
 * CBoundVehiclePage, which hands the vehicle number to the bindings, while the coupling page has
 * its own. A control change reaches OnControl first, and the base then sets the byte that Mark
 * points to.
 */
#pragma once
// The eight pages of the vehicle property sheet. Each binds its page's
// controls (program/model/vehicledata/PageBindings.h) and reacts to them; the
// records and the rules live without windows.
#include "platform/gdi/GdiTypes.h"
#include "program/model/vehicledata/PageBindings.h"
#include "program/windows/vehicledata/VehiclePropertySheet.h"

#include <map>
#include <utility>

class wxChoice;
class wxStaticBitmap;
class wxStaticText;

// A page whose controls are one set of bindings, loaded from and stored into
// the page vehicle's record.
template <class Bindings>
class CBoundVehiclePage : public CVehiclePropertyPage {
public:
    Bindings m_Bind;

protected:
    // Forwards whatever the bindings' constructor needs. The base page is built before m_Bind and
    // destroyed after it, so the bindings never outlive their page.
    template <class... Args>
    CBoundVehiclePage(CVehiclePropertySheet& sheet, const wxString& title, Args&&... bindingArgs)
        : CVehiclePropertyPage(sheet, title), m_Bind(std::forward<Args>(bindingArgs)...)
    {}
    // Both hooks take m_nCar as it stands at the call. The base therefore runs UpdateData(true)
    // before it changes m_nCar and UpdateData(false) afterwards; the other way round, one
    // vehicle's inputs would go to another vehicle's record.
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(m_nCar); }
    void PostTranslateData(ui::DataExchange*) override { m_Bind.Post(m_nCar); }
};

class CPageGeometry : public CBoundVehiclePage<GeometryBindings> {
public:
    explicit CPageGeometry(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    bool OnKillActive() override;
    void EnableControls() override;
    // Estimates the page vehicle's three moments of inertia from the page.
    void UpdateInertia();

protected:
    void OnControl(Tavlin::ControlEvent& event) override;
    // The base writes 1 through this pointer after OnControl has run. A null result sets no mark,
    // but the page still becomes modified.
    uint8_t* Mark() override;
};

class CPageSuspension : public CBoundVehiclePage<SuspensionBindings> {
public:
    explicit CPageSuspension(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

protected:
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;

private:
    wxStaticBitmap* m_pPicture = nullptr;
};

// Has no OnControl of its own, so the base's empty one runs: a changed input just sets the mark
// and the modified state.
class CPageLoad : public CBoundVehiclePage<LoadBindings> {
public:
    explicit CPageLoad(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

protected:
    uint8_t* Mark() override;
};

class CPageBForceDist : public CBoundVehiclePage<BrakeDistBindings> {
public:
    static constexpr int kDiagram = 102;

    explicit CPageBForceDist(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;
    // OnSelchangeCar calls this when m_nCar is already the new vehicle but EnableControls and
    // UpdateData(false) are still to come, so the page's data can be prepared before it is shown.
    void OnCarChanged() override;
    // The page vehicle's distribution anew from its geometry record.
    void InitFromGeometry(int car);

    wxWindow* m_pDiagram = nullptr;

protected:
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;

private:
    void PaintDiagram();
    void OnDown(int x, int y);
    void OnMove(int x, int y);
    void OnUp();
    void DrawBand();

    int m_nDrag = 0;
    bool m_bDragging = false;
};

// Not built on CBoundVehiclePage, because CouplingBindings::Pre takes no vehicle number, while the
// template passes m_nCar to Pre and Post.
class CPageTrailer : public CVehiclePropertyPage {
public:
    static constexpr int kTrailerCombo = 1247;
    static constexpr int kKindCombo = 5001;

    explicit CPageTrailer(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void EnableControls() override;
    void OnCarChanged() override;
    void FillTrailerCombo();
    void OnSelchangeTrailer();
    void OnSelchangeStiffnessKind();

    CouplingBindings m_Bind;

protected:
    void PreTranslateData(ui::DataExchange*) override { m_Bind.Pre(); }
    void PostTranslateData(ui::DataExchange*) override;
    uint8_t* Mark() override;

private:
    wxChoice* m_pTrailers = nullptr;
    wxChoice* m_pKinds = nullptr;
};

class CPageVehShape : public CBoundVehiclePage<ShapeBindings> {
public:
    explicit CPageVehShape(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;
    // The defaults of the vehicle's shape type; the page is told when they changed.
    void ApplyShapeDefaults(int car);

protected:
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;
};

class CPageImpact : public CBoundVehiclePage<ImpactBindings> {
public:
    explicit CPageImpact(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

protected:
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;
};

class CPageStabCtrl : public CBoundVehiclePage<StabCtrlBindings> {
public:
    explicit CPageStabCtrl(CVehiclePropertySheet& sheet);
    int OnInitDialog() override;
    void EnableControls() override;

protected:
    void OnControl(Tavlin::ControlEvent& event) override;
    uint8_t* Mark() override;
};
