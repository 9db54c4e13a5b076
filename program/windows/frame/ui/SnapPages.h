#pragma once
// The snap-grid and object-snap pages of the drawing-options sheet: the draw
// handler's snap grid and running object snaps, and the plan view's grid.
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Zeichna {
class DrawHandler;
}

class CSnapGridPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 7341;
    enum : int {
        IDC_SNAP_ON = 7350,
        IDC_SNAP_UNIT = 7351,
        IDC_GRID_ON = 7352,
        IDC_GRID_UNIT = 7353,
        IDC_GRID_LINES = 7354,
        IDC_SNAP_UNIT_LABEL = 7355,
        IDC_GRID_UNIT_LABEL = 7356,
    };
    // Both spacings in metres.
    static constexpr double kMinSpacing = 0.0001;
    static constexpr double kMaxSpacing = 1000;

    CSnapGridPage(wxWindow* parent, Zeichna::DrawHandler& handler);

    int OnInitDialog() override;
    bool OnApply() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

private:
    Zeichna::DrawHandler& m_handler;
    Tavlin::DDXCheck m_snapOn{IDC_SNAP_ON, Tavlin::DDXControl::Immediate};
    Tavlin::DDXFloat m_snapUnit{IDC_SNAP_UNIT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCheck m_gridOn{IDC_GRID_ON, Tavlin::DDXControl::Immediate};
    Tavlin::DDXDouble m_gridUnit{IDC_GRID_UNIT, Tavlin::DDXControl::OnKillFocus};
    Tavlin::DDXCheck m_gridLines{IDC_GRID_LINES, Tavlin::DDXControl::Immediate};
};

class CObjectSnapPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 7342;
    static constexpr int kModeCount = 11;
    enum : int {
        IDC_OSNAP_ON = 7360,
        IDC_CLEAR_ALL = 7372,
        IDC_SELECT_ALL = 7373,
        IDC_FIRST_GLYPH = 7374,
    };
    // The check of each snap mode, by mode number.
    static constexpr int kModeCheck[kModeCount] = {7361, 7362, 7363, 7364, 7365, 7367, 7366, 7368, 7370, 7369, 7371};

    CObjectSnapPage(wxWindow* parent, Zeichna::DrawHandler& handler);

    bool OnApply() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

private:
    // Turns the eleven modes on or off; false when none of them changed.
    bool SetAllModes(bool on);

    Zeichna::DrawHandler& m_handler;
    Tavlin::DDXCheck m_snapOn{IDC_OSNAP_ON, Tavlin::DDXControl::Immediate};
    std::array<std::unique_ptr<Tavlin::DDXCheck>, kModeCount> m_modes;
};

// The 16 × 15 marker glyph of glyph button i (0 … 10, buttons 7374 …): one
// row a word, bit x set where column x is black.
using SnapGlyph = std::array<uint16_t, 15>;
const SnapGlyph& SnapMarkerGlyph(int i);
