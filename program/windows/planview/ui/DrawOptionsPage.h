#pragma once
// The drawing page of the drawing-options sheet (template 7340): selection
// behaviour of the draw handler and the drawing library's colours of grips,
// highlighting and the object-snap marker.
#include "tavlin/DDXButtons.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/document/LibSettings.h"

#include <cstdint>
#include <string>

class wxColourPickerEvent;
namespace Zeichna {
class DrawHandler;
}

// A string of the language file; empty without one.
std::wstring DrawOptionsText(uint32_t number);

class CDrawOptionsPage : public Tavlin::DDXDialogBase<ui::PropertyPage> {
public:
    static constexpr int kTemplateId = 7340;
    enum : int {
        IDC_SHIFT_PICKADD = 7386, // ticked: a plain click replaces the selection
        IDC_HIGHLIGHT = 7387,
        IDC_COLOR_UNSELGRIP = 7388,
        IDC_COLOR_SELGRIP = 7389,
        IDC_COLOR_HIGHLIGHT = 7390,
        IDC_COLOR_OSNAPMARKER = 7391,
    };
    static constexpr int kColorCount = 4;

    CDrawOptionsPage(wxWindow* parent, Zeichna::DrawHandler& handler);

    int OnInitDialog() override;
    bool OnApply() override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

private:
    void OnColorChanged(wxColourPickerEvent& event);

    Zeichna::DrawHandler& m_handler;
    Tavlin::DDXCheck m_shiftPickAdd{IDC_SHIFT_PICKADD, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_highlight{IDC_HIGHLIGHT, Tavlin::DDXControl::Immediate};
    // The colours last applied, in picker order.
    Zeichna::COLORREF m_colors[kColorCount] = {};
};
