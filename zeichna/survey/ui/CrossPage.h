/*
 * Declares the page with one DDX field per value and one array slot per arm. CCrossSheet fills the
 * fields with LoadProps and collects them with StoreProps, while the dialog overrides keep the
 * windows in step in between.
 */
#pragma once
// The crossing sheet's own page: two to six arms with their widths,
// directions, offsets, corner radii and pavements, or a roundabout.
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/survey/DDXCrossDir.h"

#include <memory>

namespace Zeichna {

class CrossProps;

class CCrossPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 111;
    static constexpr unsigned kTitle = 453;
    // Sizes the per-arm arrays and is the upper limit for the number of arms.
    static constexpr int kArms = 6;
    enum : int {
        IDC_ARMS = 1066,
        IDC_ROUNDABOUT = 1183,
        IDC_INNER = 1067,
        IDC_OUTER = 1069,
        IDC_LANES = 1059,
        IDC_MARKING = 1186,
        IDC_MARK_COLOR = 1187
    };
    // A table, because the first width's ID does not adjoin the others.
    static constexpr int kWidthIds[kArms] = {1065, 1008, 1009, 1010, 1011, 1012};
    // Bits that can be joined, so that one call of EnableControls updates one part or both.
    enum : unsigned { ArmControls = 1, RingControls = 2 };

    explicit CCrossPage(wxWindow* parent);

    int OnInitDialog() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    void EnableControls(unsigned parts);
    void LoadProps(const CrossProps& props);
    void StoreProps(CrossProps& props) const;

    // Holds a list index: 0 stands for two arms.
    Tavlin::DDXCBIndex m_arms{IDC_ARMS, Tavlin::DDXControl::Immediate};
    std::unique_ptr<Tavlin::DDXFloat> m_widths[kArms];
    std::unique_ptr<DDXCrossDir> m_directions[kArms];
    std::unique_ptr<Tavlin::DDXFloat> m_offsets[kArms];
    std::unique_ptr<Tavlin::DDXFloat> m_radii[kArms];
    std::unique_ptr<Tavlin::DDXFloat> m_pavements[kArms];
    Tavlin::DDXCheck m_roundabout{IDC_ROUNDABOUT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXFloat m_inner{IDC_INNER, Tavlin::DDXControl::Manual};
    Tavlin::DDXFloat m_outer{IDC_OUTER, Tavlin::DDXControl::Manual};
    Tavlin::DDXCBIndex m_lanes{IDC_LANES, Tavlin::DDXControl::Manual};
    Tavlin::DDXCBIndex m_marking{IDC_MARKING, Tavlin::DDXControl::Manual};
    // Has no DDX field; OnInitDialog and OnCommand keep it in step with the picker.
    COLORREF m_crMarking = 0xFFFFFF;
};

} // namespace Zeichna
