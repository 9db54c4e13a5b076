#pragma once
// The cells of the colour popup and the colour selector, the keys they know,
// and the full colour dialog they both open. The window layer runs the
// dialog; tests hand in a recording one.
#include "platform/util/PointRect.h"
#include "zeichna/propui/DrawColors.h"

#include <cstdint>
#include <string>

namespace Zeichna {

enum ColorCellKind : uint32_t { kCellText = 1, kCellMore = 4, kCellSwatch = 8 };

struct COLOR_CELL {
    uint32_t nID = 0;      // string number of the tool tip, 0 for none
    int nIndex = 0;        // position in the cell sequence
    bool bChecked = false; // shows the current colour
    RECT rect{};
    uint32_t dwStyle = 0; // ColorCellKind
    std::wstring szText;
    COLORREF clr = 0;
    std::wstring toolTip;
};

inline bool RectContains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

enum class ColorKey { Left, Right, Up, Down, Enter, Space, Escape, Other };

class FullColorDialog {
public:
    // Modal; true on OK with the colour chosen. styleBits are the popup's
    // bits 0xE0, kept for the dialog.
    virtual bool Run(COLORREF current, uint32_t styleBits, COLORREF& chosen) = 0;

protected:
    ~FullColorDialog() = default;
};

} // namespace Zeichna
