/*
 * Lays out the colour popup as one list of cells and turns keys and chosen indices into
 * notifications. CalcSize works from the style, palette and user colours alone, so a window can be
 * sized first and its width then handed to CreateCells. The order of the cells carries meaning:
 * OnKeyDown steps through indices, and EndSelection takes the last cell for the more-colours
 * button when that style bit is set. CalcSize and CreateCells both read the shared user colours,
 * so that list must not change between empty and filled from one call to the other.
 */
#include "zeichna/propui/ColorPopupModel.h"

#include <algorithm>

namespace Zeichna {

ColorPopupModel::ColorPopupModel(uint32_t style, COLORREF current, COLORREF defaultColor, const DrawColorEntry* palette,
                                 size_t count, ColorPopupLayout layout)
    : m_style(style), m_current(current), m_default(defaultColor), m_palette(palette), m_count(count), m_layout(layout)
{
    // A null palette counts as an empty one. At least one column is kept because CalcSize and
    // CreateCells divide by the column count.
    if (!m_palette) m_count = 0;
    if (m_layout.columns < 1) m_layout.columns = 1;
}

// The heights mirror the steps of CreateCells, where 22 is an 18-pixel row plus a gap of 4; change
// both together. With the default layout, 40 colours, the inherited row and the more-colours
// button, the height is 8 + 22 + 5 * 20 + 22 = 152, and a row of user colours adds 24.
gdi::SIZE ColorPopupModel::CalcSize() const
{
    const ColorPopupLayout& l = m_layout;
    gdi::SIZE size{};
    size.cx = l.columns * l.cellWidth + l.left + l.right;
    int height = l.top + l.bottom;
    if (InheritedRowShown()) height += 22;
    // Rounds the rows up: 41 colours in 8 columns take (41 + 7) / 8 = 6 rows.
    height += l.cellHeight * int((m_count + size_t(l.columns) - 1) / size_t(l.columns));
    if (m_style & kPopupMoreColors) {
        height += 22;
        if (!UserColors::Get().empty()) height += l.cellHeight + 4;
    }
    size.cy = height;
    return size;
}

void ColorPopupModel::CreateCells(int windowWidth)
{
    const ColorPopupLayout& l = m_layout;
    m_cells.clear();
    const int x0 = l.left;
    const int right = windowWidth - l.right;
    int y = l.top;
    auto add = [this](COLOR_CELL cell) {
        cell.nIndex = int(m_cells.size());
        m_cells.push_back(std::move(cell));
    };
    bool inheritedMarked = false;
    if (InheritedRowShown()) {
        const COLORREF colors[2] = {COLOR_BYLAYER, COLOR_BYBLOCK};
        const uint32_t strings[2] = {kStrByLayer, kStrByBlock};
        const RECT rects[2] = {{x0, y, x0 + 4 * l.cellWidth, y + 18}, {x0 + 4 * l.cellWidth, y, right, y + 18}};
        for (int i = 0; i < 2; ++i) {
            COLOR_CELL cell;
            cell.nID = strings[i];
            cell.rect = rects[i];
            cell.dwStyle = kCellText;
            cell.clr = colors[i];
            SplitCellText(LoadColorString(strings[i]), cell.szText, cell.toolTip);
            // Being the current colour is not enough here: the inherited colour must be the
            // default as well.
            cell.bChecked = m_current == colors[i] && m_default == colors[i];
            inheritedMarked = inheritedMarked || cell.bChecked;
            add(std::move(cell));
        }
        y += 22;
    }
    // A marked inherited cell keeps the palette unmarked; otherwise the first match takes the
    // mark, so a colour listed twice in the palette is marked once.
    bool swatchMarked = inheritedMarked;
    int rowTop = y;
    for (size_t i = 0; i < m_count; ++i) {
        const int column = int(i % size_t(l.columns));
        const int row = int(i / size_t(l.columns));
        COLOR_CELL cell;
        cell.nID = m_palette[i].stringNumber;
        cell.rect = {x0 + column * l.cellWidth, y + row * l.cellHeight, x0 + (column + 1) * l.cellWidth,
                     y + (row + 1) * l.cellHeight};
        cell.dwStyle = kCellSwatch;
        cell.clr = m_palette[i].color;
        cell.toolTip = LoadColorString(cell.nID);
        if (!swatchMarked && cell.clr == m_current) cell.bChecked = swatchMarked = true;
        rowTop = cell.rect.bottom;
        add(std::move(cell));
    }
    y = m_count > 0 ? rowTop : y;
    if (m_style & kPopupMoreColors) {
        const auto& user = UserColors::Get();
        if (!user.empty()) {
            y += 4;
            // One row at most, since CalcSize reserves a single one. The shared list can be
            // longer, as its capacity is chosen by whoever adds; the oldest entries are then the
            // ones shown.
            const size_t shown = std::min(user.size(), size_t(l.columns));
            for (size_t i = 0; i < shown; ++i) {
                COLOR_CELL cell;
                cell.nID = 1;
                cell.rect = {x0 + int(i) * l.cellWidth, y, x0 + int(i + 1) * l.cellWidth, y + l.cellHeight};
                cell.dwStyle = kCellSwatch;
                cell.clr = user[i];
                cell.toolTip = HexColorText(user[i]);
                cell.bChecked = user[i] == m_current;
                add(std::move(cell));
            }
            y += l.cellHeight;
        }
        y += 4;
        COLOR_CELL more;
        more.nID = 1;
        more.rect = {x0, y, right, y + 18};
        more.dwStyle = kCellMore;
        more.clr = m_current;
        more.szText = more.toolTip = LoadColorString(kStrMoreColors);
        add(std::move(more));
    }
    // Indices from before a rebuild may name other cells, so the cursor goes back to none.
    m_cursor = -1;
}

void ColorPopupModel::SetCursor(int cursor)
{
    // With 43 cells a request for 48 is held at 42. OnKeyDown relies on this when Down steps past
    // the end.
    const int last = int(m_cells.size()) - 1;
    if (cursor < -1 || last < 0) cursor = -1;
    m_cursor = std::min(cursor, last);
}

bool ColorPopupModel::OnKeyDown(ColorKey key, std::optional<int>& endIndex)
{
    endIndex.reset();
    const int last = int(m_cells.size()) - 1;
    const int cur = m_cursor;
    const int columns = m_layout.columns;
    int next = cur;
    switch (key) {
    case ColorKey::Enter:
    // Without a cursor this hands back -1, which EndSelection treats as a cancel, just like
    // Escape.
    case ColorKey::Space: endIndex = cur; return false;
    case ColorKey::Escape: endIndex = -1; return false;
    case ColorKey::Left: next = cur == -1 ? last : (cur - 1 < 0 ? last : cur - 1); break;
    case ColorKey::Right: next = cur == -1 ? 0 : (cur + 1 > last ? 0 : cur + 1); break;
    // In the default 8 columns with the inherited row shown, cells 2 to 9 are the first swatch
    // row, and Up from there lands on cell 1. Up from cell 0 or from no cursor wraps to the last
    // cell.
    case ColorKey::Up:
        if (cur <= 0)
            next = last;
        else if (cur < 10 && InheritedRowShown())
            next = 1;
        else if (cur == last && (m_style & kPopupMoreColors))
            next = last - 1;
        else
            next = std::max(cur - columns, 0);
        break;
    // Down from either inherited cell enters the swatches at 2. Further on the step may overshoot,
    // which SetCursor corrects; Down from the last cell wraps to 0.
    case ColorKey::Down:
        if (cur == -1)
            next = 0;
        else if (cur >= 2 || !InheritedRowShown())
            next = cur == last ? 0 : cur + columns;
        else
            next = 2;
        break;
    case ColorKey::Other: return false;
    }
    SetCursor(next);
    return true;
}

std::optional<ColorNotification> ColorPopupModel::EndSelection(int index, FullColorDialog* dialog)
{
    const int last = int(m_cells.size()) - 1;
    // The test for index >= 0 matters while there are no cells: last is then -1, and a cancel
    // would otherwise open the dialog.
    if (index >= 0 && index == last && (m_style & kPopupMoreColors)) {
        COLORREF chosen = m_current;
        if (!dialog || !dialog->Run(m_current, m_style & kPopupDialogBits, chosen))
            return ColorNotification{kColorChoiceCancelled, m_current};
        // UserColors::Add does not look for duplicates, so this check keeps known colours out. The
        // capacity is one popup row.
        if (!LookUpColor(chosen)) UserColors::Add(chosen, size_t(m_layout.columns));
        return ColorNotification{chosen == m_current ? kColorChoiceSame : kColorChoiceChanged, chosen};
    }
    if (index == -1) return ColorNotification{kColorChoiceCancelled, m_current};
    for (const COLOR_CELL& cell : m_cells)
        if (cell.nIndex == index)
            return ColorNotification{cell.clr == m_current ? kColorChoiceSame : kColorChoiceChanged, cell.clr};
    return std::nullopt;
}

bool ColorPopupModel::LookUpColor(COLORREF color) const
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_palette[i].color == color) return true;
    const auto& user = UserColors::Get();
    return std::find(user.begin(), user.end(), color) != user.end();
}

// Right and bottom edges are outside a cell, so a point on the line between two swatches belongs
// to the right or lower one. Gaps and margins give -1.
int ColorPopupModel::CellAt(POINT p) const
{
    for (const COLOR_CELL& cell : m_cells)
        if (RectContains(cell.rect, p)) return cell.nIndex;
    return -1;
}

// In a work area of 1920 x 1040, a popup 168 wide at left 1800 moves to 1752. One 152 high with
// its bottom at 1102 and an owner whose top is 926 ends up from 774 to 926.
RECT PlacePopup(RECT popup, const RECT& workArea, const RECT* owner)
{
    const int width = popup.right - popup.left;
    const int height = popup.bottom - popup.top;
    if (popup.left < workArea.left) {
        popup.left = workArea.left;
    } else if (popup.right > workArea.right) {
        popup.left = workArea.right - width;
    }
    popup.right = popup.left + width;
    if (popup.bottom > workArea.bottom) {
        popup.bottom = owner ? owner->top : workArea.bottom;
        popup.top = popup.bottom - height;
    }
    return popup;
}

} // namespace Zeichna
