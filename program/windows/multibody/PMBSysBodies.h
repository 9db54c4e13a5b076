/*
 * Declares a page whose fields are value holders tied to controls by id, with the selected body in
 * the system as the lasting copy. The translate overrides carry values between the two, and the
 * base class calls the add, remove, list and pick overrides to treat bodies like its other
 * elements. Two states alter a transfer: m_bCopy, while a new body is being filled, and m_bRecalc,
 * while the inertia question is open.
 */
#pragma once
// The bodies page of the multibody sheet: lists the bodies of one subsystem
// or all, edits one body at a time, adds and deletes bodies and shows the
// selected body's box in the preview.
#include "program/windows/multibody/MBPage.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"

#include <array>
#include <cstdint>

class CMultiBodyElement;
class wxPanel;

class CPMBSysBodies : public CMBPageBase {
public:
    // The numbers are unique only within this page: 1084, 1085, 1337 and 1338 name other controls
    // on CMBTwoEndPage. Look a control up from its own page.
    enum : int {
        IDD = 270,
        IDC_SUBSYSTEM = 1535,
        IDC_BODY = 1336,
        IDC_PREVIEW = 1460,
        IDC_NAME = 1084,
        IDC_SYSTEM = 1085,
        IDC_A = 1080,
        IDC_B = 1081,
        IDC_C = 1082,
        IDC_N = 1083,
        IDC_MASS = 1337,
        IDC_STIFFNESS = 1338,
        IDC_HYSTERESIS = 1077,
        IDC_FRICTION_CARS = 1078,
        IDC_FRICTION_GROUND = 1079,
        IDC_BOTH_SIDES = 1595,
        IDC_COLOUR1 = 1339,
        IDC_COLOUR2 = 1335,
        IDC_DELETE_ALL = 1064,
        IDC_GEOMETRY_LABEL = 3000,
        IDC_MASS_LABEL = 3100,
        IDC_STIFFNESS_LABEL = 1724,
    };
    // The inertia grid, row by row.
    static constexpr int kInertiaIds[3][3] = {{1067, 1070, 1073}, {1068, 1071, 1074}, {1069, 1072, 1075}};
    // The inertia question and where its stored answer lives.
    static constexpr uint32_t kStrRecalcInertia = 1709;
    static constexpr int kRecalcInertiaAnswer = 5;

    explicit CPMBSysBodies(wxWindow* parent);

    int OnInitDialog() override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    // Expects the new shape and mass to be in the body already, since the recalculation reads them
    // there.
    void AskRecalcInertia();
    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    // which 1 or 2; the colour dialog starts from the page's colour.
    void OnColour(int which);
    // Any value other than 1 gives the second colour.
    uint32_t GetColour(int which) const { return which == 1 ? m_Colour1 : m_Colour2; }

protected:
    void ListElements(std::vector<ElementItem>& items) const override;
    void ApplyEnabling() override;
    bool RefreshesOnActivation() const override { return false; }
    int PickElement(Zeichna::DrawContext& dc, int start) override;
    void DrawPreviewMarks(Zeichna::DrawContext& dc) override;
    void RepaintPage() override;
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    int32_t AddElement() override;
    void RemoveElement(int32_t index) override;
    void OnElementAdded() override;

private:
    // The selected body, or null if the selection does not name an existing one.
    CMultiBodyElement* SelectedBody() const;
    void ShowSwatches();

    Tavlin::DDXString m_name{IDC_NAME, Tavlin::DDXControl::Manual};
    Tavlin::DDXInt m_system{IDC_SYSTEM, Tavlin::DDXControl::Manual};
    // The shape fields and the mass report when they lose the focus, which lets ControlNotify
    // offer the recalculation right after an edit. The fields marked Manual do not take part in
    // that.
    Tavlin::DDXDouble m_a{IDC_A, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_b{IDC_B, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_c{IDC_C, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_n{IDC_N, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXDouble m_mass{IDC_MASS, Tavlin::DDXControl::OnKillFocus};
    // Indexed by row, then column, like kInertiaIds and the body's tensor. The ids run down the
    // columns: 1067, 1068 and 1069 are the first column.
    std::array<std::array<Tavlin::DDXDouble, 3>, 3> m_inertia{{
        {{{kInertiaIds[0][0], Tavlin::DDXControl::Manual},
          {kInertiaIds[0][1], Tavlin::DDXControl::Manual},
          {kInertiaIds[0][2], Tavlin::DDXControl::Manual}}},
        {{{kInertiaIds[1][0], Tavlin::DDXControl::Manual},
          {kInertiaIds[1][1], Tavlin::DDXControl::Manual},
          {kInertiaIds[1][2], Tavlin::DDXControl::Manual}}},
        {{{kInertiaIds[2][0], Tavlin::DDXControl::Manual},
          {kInertiaIds[2][1], Tavlin::DDXControl::Manual},
          {kInertiaIds[2][2], Tavlin::DDXControl::Manual}}},
    }};
    Tavlin::DDXDouble m_stiffness{IDC_STIFFNESS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_hysteresis{IDC_HYSTERESIS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_frictionCars{IDC_FRICTION_CARS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_frictionGround{IDC_FRICTION_GROUND, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_bothSides{IDC_BOTH_SIDES, Tavlin::DDXControl::Manual};

    // The page's own colours, red in the low byte. They have no field object, so the translate
    // methods copy them by hand and ShowSwatches must follow each change.
    uint32_t m_Colour1;
    uint32_t m_Colour2;
    // Child windows of the page, which wx destroys along with it.
    wxPanel* m_pSwatch1 = nullptr;
    wxPanel* m_pSwatch2 = nullptr;
    // While set, notifications are ignored and loading recalculates the inertia first.
    int32_t m_bRecalc = 0;
};
