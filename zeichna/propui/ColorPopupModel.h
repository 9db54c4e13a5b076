#pragma once
// What the colour popup knows without its window: the cells and their
// marks, its size, the keyboard cursor and how a choice ends.
#include "platform/gdi/Gdi.h"
#include "zeichna/propui/ColorCells.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace Zeichna {

// Popup style bits the library reads.
constexpr uint32_t kPopupNoInherited = 0x10;
constexpr uint32_t kPopupMoreColors = 0x04;
constexpr uint32_t kPopupDialogBits = 0xE0;

// Notifications to the popup's listeners (colour, caller value).
constexpr uint32_t kColorChoiceSame = 10025;
constexpr uint32_t kColorOpened = 10026;
constexpr uint32_t kColorChoiceChanged = 10028;
constexpr uint32_t kColorChoiceCancelled = 10029;

// The colour controls open their popups with theme 4, which we take as the
// flat look: a plain one-pixel frame and no shadow. Any other theme gets a
// raised dialog frame.
constexpr int kFlatPopupTheme = 4;
constexpr bool ThemeDrawsFlatPopups(int theme)
{
    return theme == kFlatPopupTheme;
}

// Our own layout of the popup: columns, cell size and margins in pixels.
struct ColorPopupLayout {
    int columns = 8;
    int cellWidth = 20;
    int cellHeight = 20;
    int left = 4;
    int top = 4;
    int right = 4;
    int bottom = 4;
};

struct ColorNotification {
    uint32_t message = 0;
    COLORREF color = 0;
};

class ColorPopupModel {
public:
    ColorPopupModel(uint32_t style, COLORREF current, COLORREF defaultColor,
                    const DrawColorEntry* palette = g_DrawColorTable, size_t count = kDrawColorCount,
                    ColorPopupLayout layout = {});

    gdi::SIZE CalcSize() const;
    // Builds the cells for a window of the given width.
    void CreateCells(int windowWidth);

    const std::vector<COLOR_CELL>& Cells() const { return m_cells; }
    int GetCursor() const { return m_cursor; }
    // Held within the cells; -1 for none.
    void SetCursor(int cursor);
    bool InheritedRowShown() const { return (m_style & kPopupNoInherited) == 0; }
    uint32_t GetStyle() const { return m_style; }
    COLORREF GetCurrent() const { return m_current; }
    const ColorPopupLayout& Layout() const { return m_layout; }

    // An arrow key moves the cursor (true); Enter and Space end the choice
    // with the cursor cell, Escape cancels: `endIndex` then holds the index
    // to end with. Other keys do nothing.
    bool OnKeyDown(ColorKey key, std::optional<int>& endIndex);

    // The notification a choice ends with; none for an index no cell
    // carries. The more-colours cell runs the dialog and may add a user colour.
    std::optional<ColorNotification> EndSelection(int index, FullColorDialog* dialog);

    // In the palette or among the user colours.
    bool LookUpColor(COLORREF color) const;

    int CellAt(POINT p) const;

private:
    uint32_t m_style;
    COLORREF m_current;
    COLORREF m_default;
    const DrawColorEntry* m_palette;
    size_t m_count;
    ColorPopupLayout m_layout;
    std::vector<COLOR_CELL> m_cells;
    int m_cursor = -1;
};

// Where a popup of rectangle `popup` goes inside the work area: moved right
// onto its left edge or left onto its right edge, and above the owner's
// rectangle (or onto the work area's bottom) when it would leave it below.
RECT PlacePopup(RECT popup, const RECT& workArea, const RECT* owner);

} // namespace Zeichna
