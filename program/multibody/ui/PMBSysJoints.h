/*
 * Declares the joints page as a CMBPageBase whose overrides supply the joint lists, the data
 * transfer and the preview marks. The data fields are bound to controls by the ids in the enum and
 * in kPointIds. What they hold is a working copy: it reaches the joint when the page's data is
 * transferred, and the points also when their field loses the focus.
 */
#pragma once
// The joints page of the multibody sheet (template 271): the joints of the
// filtered subsystem, their bodies, points, type, friction, stiffness and
// limits.
#include "program/multibody/ui/MBPage.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"

#include <array>
#include <cstdint>

class CMBJoint;

class CPMBSysJoints : public CMBPageBase {
public:
    enum : int {
        IDC_SUBSYSTEM = 1536,
        IDC_ELEMENT = 1338,
        IDC_BODY1 = 1408,
        IDC_BODY2 = 1337,
        IDC_TYPE = 1339,
        IDC_NAME = 1509,
        IDC_FRICTION = 1346,
        IDC_STIFFNESS = 1086,
        IDC_LO_LIMIT = 1089,
        IDC_HI_LIMIT = 1092,
        IDC_PREVIEW = 1464,
        IDC_POINT1_LABEL = 3000,
        IDC_POINT2_LABEL = 3001,
    };
    // Point 1 x, y, z, then point 2.
    static constexpr int kPointIds[6] = {1344, 1345, 200, 1083, 1084, 1085};

    explicit CPMBSysJoints(wxWindow* parent);

    int OnInitDialog() override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    void ListElements(std::vector<ElementItem>& items) const override;
    void ApplyEnabling() override;
    void RefreshFromSystem() override;
    void PreviewExtents(float extents[4]) override;
    void DrawPreviewMarks(Zeichna::DrawContext& dc) override;
    int PickElement(Zeichna::DrawContext& dc, int start) override;

private:
    // Null when there is no system or the selection is not a valid index; callers test this before
    // they touch a joint.
    const CMBJoint* SelectedJoint() const;
    void FillBodyCombos();
    void OnAdd();
    void OnDelete();

    // The preview's marks in world coordinates: the body centres and the joint point.
    Tensa::Vector3d m_markCentre1, m_markCentre2, m_markPoint;
    // Set by PreviewExtents when the selected joint has its bodies; the three points above count
    // only while it is true.
    bool m_bMarks = false;
    // Unlike the fields below, the points use OnKillFocus, as ControlNotify stores a single
    // coordinate when its field is left.
    std::array<Tavlin::DDXDouble, 6> m_Points{{{kPointIds[0], Tavlin::DDXControl::OnKillFocus},
                                              {kPointIds[1], Tavlin::DDXControl::OnKillFocus},
                                              {kPointIds[2], Tavlin::DDXControl::OnKillFocus},
                                              {kPointIds[3], Tavlin::DDXControl::OnKillFocus},
                                              {kPointIds[4], Tavlin::DDXControl::OnKillFocus},
                                              {kPointIds[5], Tavlin::DDXControl::OnKillFocus}}};
    Tavlin::DDXString m_Name{IDC_NAME, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_Friction{IDC_FRICTION, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_Stiffness{IDC_STIFFNESS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_LoLimit{IDC_LO_LIMIT, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_HiLimit{IDC_HI_LIMIT, Tavlin::DDXControl::Manual};
    // Holds the list index, one less than the joint's type.
    Tavlin::DDXCBIndex m_Type{IDC_TYPE, Tavlin::DDXControl::Manual};
};
