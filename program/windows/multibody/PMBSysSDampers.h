/*
 * Declares the page that edits spring/dampers, built on the same two-end base as the joints page.
 * Scalar coefficients have one field each, and the rotational ones are arrays of three whose index
 * is the axis, matching the id tables. The constructor and both translate methods walk these
 * arrays with the same index, so tables and arrays must keep the order x, y, z.
 */
#pragma once
// The spring/damper page of the multibody sheet (template 283): the linear
// spring-dampers of the filtered subsystem, between two bodies or a body and
// a vehicle.
#include "program/windows/multibody/MBTwoEndPage.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"

#include <array>
#include <cstdint>

class CMBSpringDamper;

class CPMBSysSDampers : public CMBTwoEndPage {
public:
    // The values must match the ids given to the controls that the constructor creates, because
    // the fields below are bound by id alone.
    enum : int {
        IDC_SUBSYSTEM = 1535,
        IDC_STIFFNESS = 1430,
        IDC_DAMPING = 1431,
        IDC_MAX_FORCE = 1436,
        IDC_PRELOAD = 1438,
        IDC_TENSION_ONLY = 1594,
        IDC_PREVIEW = 1493,
        IDC_POINT1_LABEL = 3001,
        IDC_POINT2_LABEL = 3002,
    };
    // Rotational stiffness and damping about x, y, z.
    static constexpr int kRotStiffnessIds[3] = {1432, 1433, 1095};
    // The z ids do not follow on from those of x and y, so an id has to be looked up here and
    // cannot be computed from the axis.
    static constexpr int kRotDampingIds[3] = {1434, 1435, 1096};

    explicit CPMBSysSDampers(wxWindow* parent);

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    void ListElements(std::vector<ElementItem>& items) const override;
    void PreviewExtents(float extents[4]) override;
    void DrawPreviewMarks(Zeichna::DrawContext& dc) override;
    int PickElement(Zeichna::DrawContext& dc, int start) override;
    int32_t AddElement() override;
    void RemoveElement(int32_t index) override;
    size_t ElementCount() const override;
    int ListedCount() const override;
    // A body and a vehicle suffice.
    size_t BodiesNeeded() const override { return 1; }
    // Returns the number of vehicles offered for the second end.
    int32_t SecondEndVehicles() const override;
    void SetPoint(int end, int axis, double value) override;
    void AfterEdits() override;

private:
    const CMBSpringDamper* SelectedSpringDamper() const;

    // The preview's marks in world coordinates: the two end points.
    Tensa::Vector3d m_markPoint1, m_markPoint2;
    // Set by PreviewExtents and read by DrawPreviewMarks; while it is false the two points above
    // may be left over from an earlier selection.
    bool m_bMarks = false;
    Tavlin::DDXDouble m_Stiffness{IDC_STIFFNESS, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_Damping{IDC_DAMPING, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_MaxForce{IDC_MAX_FORCE, Tavlin::DDXControl::Manual};
    Tavlin::DDXDouble m_Preload{IDC_PRELOAD, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_TensionOnly{IDC_TENSION_ONLY, Tavlin::DDXControl::Manual};
    // Values are held per radian although the edits show them per degree; the constructor sets the
    // factor.
    std::array<Tavlin::DDXDouble, 3> m_RotStiffness{{{kRotStiffnessIds[0], Tavlin::DDXControl::Manual},
                                                     {kRotStiffnessIds[1], Tavlin::DDXControl::Manual},
                                                     {kRotStiffnessIds[2], Tavlin::DDXControl::Manual}}};
    std::array<Tavlin::DDXDouble, 3> m_RotDamping{{{kRotDampingIds[0], Tavlin::DDXControl::Manual},
                                                   {kRotDampingIds[1], Tavlin::DDXControl::Manual},
                                                   {kRotDampingIds[2], Tavlin::DDXControl::Manual}}};
};
