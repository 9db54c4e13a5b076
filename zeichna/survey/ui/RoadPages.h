/*
 * Declares the three pages and the fields that hold their values between the dialog and the road's
 * properties. The owner constructs a page, may call LoadProps to replace the defaults from the
 * settings, and calls StoreProps when the road is built. Control ids need to be unique only within
 * a page, and some numbers occur on more than one. The fields are public and hold what StoreProps
 * hands out, whatever the controls show at that moment.
 */
#pragma once
// The pages of the street sheet: geometry and pavements, lanes and their
// markings, and the settings shared by every road (fill, dash rhythm and the
// three road colours). Values inside the pages are metres; the edits show
// them in the current length unit.
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/document/LibSettings.h"

#include <cstdint>

namespace Zeichna {

class RoadProps;
class StreetProps;

// Its values take two routes: fill, gap and dash go through LoadProps and StoreProps as well as
// the settings, the three colours through the settings alone.
class CRoadGenPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 112;
    static constexpr unsigned kTitle = 454;
    enum : int {
        IDC_FILL = 1010,
        IDC_GAP = 1055,
        IDC_DASH = 1056,
        IDC_ROAD_COLOR = 1029,
        IDC_PAVEMENT_COLOR = 1030,
        IDC_MARK_COLOR = 1031,
        IDC_UNIT1 = 1001,
        IDC_UNIT2 = 1002
    };

    explicit CRoadGenPage(wxWindow* parent);

    int OnInitDialog() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    void LoadProps(const RoadProps& props);
    void StoreProps(RoadProps& props) const;

    Tavlin::DDXCheck m_fill{IDC_FILL, Tavlin::DDXControl::Manual};
    Tavlin::DDXFloat m_gap{IDC_GAP, Tavlin::DDXControl::Manual};
    Tavlin::DDXFloat m_dash{IDC_DASH, Tavlin::DDXControl::Manual};
    // The zeros are placeholders until the constructor reads the library colours. OnCommand keeps
    // the copies in step with the buttons, and OnApply writes them out.
    COLORREF m_crRoad = 0;
    COLORREF m_crPavement = 0;
    COLORREF m_crMark = 0;
};

// Describes a cross-section counted from right to left, with room for six lanes. There are always
// eight widths and seven lines; a smaller lane count disables controls but does not clear their
// values.
class CRoadMarkPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 114;
    static constexpr unsigned kTitle = 452;
    enum : int {
        IDC_LANES = 1059,
        IDC_RIGHT_MARGIN = 1057,
        IDC_LANE1 = 1068,
        IDC_LEFT_MARGIN = 1065,
        IDC_LINE0 = 1500,
        IDC_UNIT = 1001
    };
    // The colour buttons of lines 0 to 6.
    static constexpr int kColorIds[7] = {1182, 1029, 1183, 1184, 1185, 1186, 1187};

    explicit CRoadMarkPage(wxWindow* parent);

    int OnInitDialog() override;
    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    void EnableLanes();
    void LoadProps(const StreetProps& props);
    void StoreProps(StreetProps& props) const;

    // Holds the index in the list, one less than the number of lanes. It updates at once because
    // ControlNotify reads it to enable the lane controls.
    Tavlin::DDXCBIndex m_lanes{IDC_LANES, Tavlin::DDXControl::Immediate};
    // [0] right margin, [1..6] lanes, [7] left margin.
    Tavlin::DDXFloat m_widths[8] = {{IDC_RIGHT_MARGIN, Tavlin::DDXControl::Manual},
                                    {1068, Tavlin::DDXControl::Manual},
                                    {1069, Tavlin::DDXControl::Manual},
                                    {1070, Tavlin::DDXControl::Manual},
                                    {1071, Tavlin::DDXControl::Manual},
                                    {1072, Tavlin::DDXControl::Manual},
                                    {1073, Tavlin::DDXControl::Manual},
                                    {IDC_LEFT_MARGIN, Tavlin::DDXControl::Manual}};
    Tavlin::DDXCBIndex m_markings[7] = {{1500, Tavlin::DDXControl::Manual}, {1501, Tavlin::DDXControl::Manual},
                                        {1502, Tavlin::DDXControl::Manual}, {1503, Tavlin::DDXControl::Manual},
                                        {1504, Tavlin::DDXControl::Manual}, {1505, Tavlin::DDXControl::Manual},
                                        {1506, Tavlin::DDXControl::Manual}};
    COLORREF m_colors[7] = {};
};

// Several controls here depend on each other, so ControlNotify reacts to single fields before it
// marks the page as modified.
class CStreetPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 110;
    static constexpr unsigned kTitle = 455;
    enum : int {
        IDC_LENGTH = 1037,
        IDC_RADIUS = 1039,
        IDC_STRAIGHT = 1053,
        IDC_ROUNDED = 1028,
        IDC_LEFT_PAVEMENT = 1062,
        IDC_LEFT_WIDTH = 1063,
        IDC_RIGHT_PAVEMENT = 1061,
        IDC_RIGHT_WIDTH = 1064
    };

    explicit CStreetPage(wxWindow* parent);

    int OnInitDialog() override;
    bool OnApply() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

    void LoadProps(const StreetProps& props);
    void StoreProps(StreetProps& props) const;

    // Length and radius are taken when the field loses the focus, the same moment at which
    // ControlNotify limits the length using both.
    Tavlin::DDXFloat m_length{IDC_LENGTH, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXFloat m_radius{IDC_RADIUS, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCheck m_straight{IDC_STRAIGHT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_rounded{IDC_ROUNDED, Tavlin::DDXControl::Immediate};
    // The pavement boxes update at once, since EnableControls reads them to switch the width edits
    // beside them.
    Tavlin::DDXCheck m_leftPavement{IDC_LEFT_PAVEMENT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXFloat m_leftWidth{IDC_LEFT_WIDTH, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_rightPavement{IDC_RIGHT_PAVEMENT, Tavlin::DDXControl::Immediate};
    Tavlin::DDXFloat m_rightWidth{IDC_RIGHT_WIDTH, Tavlin::DDXControl::Manual};

private:
    void EnableControls();
    // Adjusts m_length to the limit for the current radius and straight flag, and refreshes the
    // edit if the value changed.
    void ClampArcLength();
};

} // namespace Zeichna
