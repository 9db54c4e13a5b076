#pragma once
// The road sheet's third page: two edge margins and up to six lanes that
// fill the road width (the last lane takes what is left), and the type and
// colour of the seven lines. Applied margins become the defaults of new roads.
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <cstdint>

class CRoadParams;
class wxStaticText;

class CRoadPageMarking : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 242;
    static constexpr uint32_t kTitle = 40577;
    enum : int {
        IDC_LANE_COUNT = 1059,
        IDC_MARGIN_LEFT = 1057,
        IDC_FIRST_LANE = 1068,
        IDC_MARGIN_RIGHT = 1065,
        IDC_LEFT_EDGE_MARKING = 2001,
        IDC_FIRST_DIVIDER = 2002,
        IDC_RIGHT_EDGE_MARKING = 2007,
        IDC_FIRST_COLOUR = 1182,
        IDC_WIDTH_HEAD = 3999,
    };
    static constexpr int kMaxLanes = 6;
    static constexpr int kLineCount = 7;
    // The marking types' texts, type 0 to 5.
    static constexpr uint32_t kMarkingTexts[6] = {123, 125, 124, 139, 140, 141};
    // The widths' bound where the road width sets none [m].
    static constexpr float kWidthBound = 1000.0f;

    explicit CRoadPageMarking(wxWindow* parent);
    ~CRoadPageMarking() override;

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnApply() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    // Set by the sheet.
    CRoadParams* m_pRoad = nullptr;

    Tavlin::DDXCBIndex m_laneCount{IDC_LANE_COUNT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXFloat m_marginLeft{IDC_MARGIN_LEFT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_lanes[kMaxLanes] = {
        {IDC_FIRST_LANE, Tavlin::DDXControl::OnKillFocus},     {IDC_FIRST_LANE + 1, Tavlin::DDXControl::OnKillFocus},
        {IDC_FIRST_LANE + 2, Tavlin::DDXControl::OnKillFocus}, {IDC_FIRST_LANE + 3, Tavlin::DDXControl::OnKillFocus},
        {IDC_FIRST_LANE + 4, Tavlin::DDXControl::OnKillFocus}, {IDC_FIRST_LANE + 5, Tavlin::DDXControl::OnKillFocus}};
    Tavlin::DDXFloat m_marginRight{IDC_MARGIN_RIGHT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCBIndex m_leftEdgeMarking{IDC_LEFT_EDGE_MARKING, Tavlin::DDXControl::Manual};
    Tavlin::DDXCBIndex m_laneMarking[kMaxLanes - 1] = {{IDC_FIRST_DIVIDER, Tavlin::DDXControl::Manual},
                                                       {IDC_FIRST_DIVIDER + 1, Tavlin::DDXControl::Manual},
                                                       {IDC_FIRST_DIVIDER + 2, Tavlin::DDXControl::Manual},
                                                       {IDC_FIRST_DIVIDER + 3, Tavlin::DDXControl::Manual},
                                                       {IDC_FIRST_DIVIDER + 4, Tavlin::DDXControl::Manual}};
    Tavlin::DDXCBIndex m_rightEdgeMarking{IDC_RIGHT_EDGE_MARKING, Tavlin::DDXControl::Manual};
    // The lines' colours, 0x00BBGGRR: left edge, dividers 1 to 5, right edge.
    uint32_t m_colours[kLineCount] = {};

protected:
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;

private:
    void BuildLayout();
    // Which lanes show, which is computed, and the widths' limits.
    void ApplyLaneRules();

    wxStaticText* m_laneLabels[kMaxLanes] = {};
};
