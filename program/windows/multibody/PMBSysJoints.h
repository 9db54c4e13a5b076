/*
 * Declares a dialog page that plugs joints into the generic two-end page: the base class supplies
 * the frame for two bodies and two points, and the overrides supply what is particular to joints.
 * The edit fields and the type choice are members bound to control ids, and the translate
 * overrides are the place where they meet the selected joint. The preview marks are kept as
 * members between the extents override and the drawing override.
 */
#pragma once
// The joints page of the multibody sheet (template 271): the joints of the
// filtered subsystem, their bodies, points, type, friction, stiffness and
// limits.
#include "program/windows/multibody/MBTwoEndPage.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"

#include <cstdint>

class CMBJoint;

class CPMBSysJoints : public CMBTwoEndPage {
public:
    // These ids belong to this page alone: 3001 is the second point label here but the first one
    // on the spring/damper page.
    enum : int {
        IDC_SUBSYSTEM = 1536,
        IDC_TYPE = 1339,
        IDC_FRICTION = 1346,
        IDC_STIFFNESS = 1086,
        IDC_LO_LIMIT = 1089,
        IDC_HI_LIMIT = 1092,
        IDC_PREVIEW = 1464,
        IDC_POINT1_LABEL = 3000,
        IDC_POINT2_LABEL = 3001,
    };

    explicit CPMBSysJoints(wxWindow* parent);

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    void ListElements(std::vector<ElementItem>& items) const override;
    void ApplyEnabling() override;
    void PreviewExtents(float extents[4]) override;
    void DrawPreviewMarks(Zeichna::DrawContext& dc) override;
    int PickElement(Zeichna::DrawContext& dc, int start) override;
    int32_t AddElement() override;
    void RemoveElement(int32_t index) override;
    size_t ElementCount() const override;
    int ListedCount() const override;
    // Both ends of a joint need a body, so one body more is asked for than on the spring/damper
    // page.
    size_t BodiesNeeded() const override { return 2; }
    void FillFixedCombos() override;
    void SetPoint(int end, int axis, double value) override;
    void AfterEdits() override;

private:
    const CMBJoint* SelectedJoint() const;

    // The preview's marks in world coordinates: the body centres and the joint point.
    Tensa::Vector3d m_markCentre1, m_markCentre2, m_markPoint;
    // Starts false because the mark vectors hold no joint's position yet.
    bool m_bMarks = false;
    Tavlin::DDXDouble m_Friction{IDC_FRICTION, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_Stiffness{IDC_STIFFNESS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_LoLimit{IDC_LO_LIMIT, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_HiLimit{IDC_HI_LIMIT, Tavlin::DDXControl::Manual};
    Tavlin::DDXCBIndex m_Type{IDC_TYPE, Tavlin::DDXControl::Manual};
};
