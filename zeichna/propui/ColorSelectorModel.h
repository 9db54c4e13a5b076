#pragma once
// What the command bar's colour selector knows without its bar: the cells
// built in its rectangle, the hot and pressed cells, the keys, the idle
// rebuild and what executing a cell does to the colour.
#include "platform/gdi/Gdi.h"
#include "zeichna/propui/ColorCells.h"

#include <vector>

namespace Zeichna {

class ColorSelectorModel {
public:
    static constexpr int kFixedCells = 43;
    static constexpr COLORREF kMoreColorsValue = 0xFF000000u;

    // 148 x 138, taller by the user-colour rows.
    static gdi::SIZE GetSize();

    void CreateCells(const RECT& rect);
    void DropCells() { m_cells.clear(); }
    const std::vector<COLOR_CELL>& Cells() const { return m_cells; }
    int GetItemCount() const { return int(m_cells.size()); }
    RECT GetRect(int index) const;

    COLORREF GetColor() const { return m_color; }
    // True when the colour changed (the bar redraws).
    bool SetColor(COLORREF color);

    int GetHot() const { return m_hot; }
    // True when the hot cell changed.
    bool SetSelectedItem(int index);
    int GetPressed() const { return m_pressed; }
    void SetPressed(int index) { m_pressed = index; }

    int HitTest(const RECT& controlRect, POINT p) const;
    static bool LookUpColor(COLORREF color);

    // Arrow keys move the hot cell (true); others are not handled.
    bool OnKeyDown(ColorKey key);
    // 0 loses the selection, 2 and 3 enter it going forward or backward.
    bool OnSetSelected(int code);
    // True when the bar must redraw; `rect` is where cells are built.
    bool OnIdleUpdate(const RECT& rect);
    // The pressed cell's colour becomes the control's; the more-colours cell
    // asks the dialog first. False when the choice was given up.
    bool Execute(FullColorDialog* dialog);

    // The tool tip of the cell under the point and its string number; -1 when
    // no cell lies there.
    int ToolTip(POINT p, std::wstring& text) const;

private:
    std::vector<COLOR_CELL> m_cells;
    int m_hot = 2;
    int m_pressed = -1;
    COLORREF m_color = 0;
};

} // namespace Zeichna
