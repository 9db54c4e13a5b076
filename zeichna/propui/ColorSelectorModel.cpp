/*
 * Keeps the selector's cells, its colour, and the hot and pressed indices, all without painting.
 * OnIdleUpdate builds the cells when there are none or when their number no longer fits the shared
 * user colours, so DropCells is enough to force a rebuild. The keys and OnSetSelected move the hot
 * index, while Execute acts on the pressed one, which SetPressed must have set before. Colours
 * added by Execute reach the cells at a later OnIdleUpdate.
 */
#include "zeichna/propui/ColorSelectorModel.h"

#include <algorithm>

namespace Zeichna {

namespace {

constexpr int kCell = 18;
constexpr int kColumns = 8;
constexpr size_t kSelectorUserCapacity = 8;

} // namespace

// The base height already holds the more-colours row, from 118 to 136 plus a margin of 2. Nine
// user colours take (9 + 7) / 8 = 2 rows and add 2 * 18 + 4 = 40, giving 178.
gdi::SIZE ColorSelectorModel::GetSize()
{
    const int n = int(UserColors::Get().size());
    gdi::SIZE size{148, 138};
    if (n > 0) size.cy += (n + kColumns - 1) / kColumns * kCell + 4;
    return size;
}

// The index order is relied on elsewhere: 0 and 1 are the inherited colours, 2 to 41 the table,
// user colours start at 42 and the more-colours cell comes last. The keys, ToolTip and
// OnIdleUpdate depend on it.
void ColorSelectorModel::CreateCells(const RECT& r)
{
    m_hot = -1;
    m_cells.clear();
    auto add = [this](COLOR_CELL cell) {
        cell.nIndex = int(m_cells.size());
        m_cells.push_back(std::move(cell));
    };
    COLOR_CELL byLayer;
    byLayer.nID = kStrByLayer;
    byLayer.rect = {r.left + 2, r.top + 2, r.left + 74, r.top + 20};
    byLayer.dwStyle = kCellText;
    byLayer.clr = COLOR_BYLAYER;
    byLayer.szText = LoadColorString(kStrByLayer);
    add(byLayer);
    COLOR_CELL byBlock;
    byBlock.nID = kStrByBlock;
    byBlock.rect = {r.left + 74, r.top + 2, r.right - 2, r.top + 20};
    byBlock.dwStyle = kCellText;
    byBlock.clr = COLOR_BYBLOCK;
    byBlock.szText = LoadColorString(kStrByBlock);
    add(byBlock);
    auto swatch = [&](size_t i, int top, COLORREF color, uint32_t id) {
        COLOR_CELL cell;
        cell.nID = id;
        const int x = r.left + 2 + int(i % kColumns) * kCell;
        const int y = top + int(i / kColumns) * kCell;
        cell.rect = {x, y, x + kCell, y + kCell};
        cell.dwStyle = kCellSwatch;
        cell.clr = color;
        add(cell);
    };
    // Five rows of 18 starting at 24 end at 114; a gap of 4 gives the 118 where the next block
    // begins.
    for (size_t i = 0; i < kDrawColorCount; ++i)
        swatch(i, r.top + 24, g_DrawColorTable[i].color, g_DrawColorTable[i].stringNumber);
    const auto& user = UserColors::Get();
    for (size_t i = 0; i < user.size(); ++i) swatch(i, r.top + 118, user[i], 0);
    const int userRows = int((user.size() + kColumns - 1) / kColumns);
    const int moreTop = user.empty() ? r.top + 118 : r.top + 118 + userRows * kCell + 4;
    COLOR_CELL more;
    more.nID = kStrMoreColors;
    more.rect = {r.left + 2, moreTop, r.right - 2, moreTop + kCell};
    more.dwStyle = kCellMore;
    more.clr = kMoreColorsValue;
    more.szText = LoadColorString(kStrMoreColors);
    add(more);
    // Marks go by value, so several cells of the same colour are all marked and the last of them
    // becomes hot. Without a match the hot index stays -1.
    for (COLOR_CELL& cell : m_cells) {
        cell.bChecked = cell.clr == m_color;
        if (cell.bChecked) m_hot = cell.nIndex;
    }
}

// Any index outside the list, -1 included, gives an empty rectangle.
RECT ColorSelectorModel::GetRect(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_cells[size_t(index)].rect : RECT{};
}

// Moves the marks but not the hot cell. A colour that no cell carries leaves all cells unmarked.
bool ColorSelectorModel::SetColor(COLORREF color)
{
    if (color == m_color) return false;
    for (COLOR_CELL& cell : m_cells) cell.bChecked = cell.clr == color;
    m_color = color;
    return true;
}

bool ColorSelectorModel::SetSelectedItem(int index)
{
    if (index == m_hot) return false;
    m_hot = index;
    return true;
}

int ColorSelectorModel::HitTest(const RECT& controlRect, POINT p) const
{
    if (!RectContains(controlRect, p)) return -1;
    for (const COLOR_CELL& cell : m_cells)
        if (RectContains(cell.rect, p)) return cell.nIndex;
    return -1;
}

bool ColorSelectorModel::LookUpColor(COLORREF color)
{
    const auto& user = UserColors::Get();
    if (std::find(user.begin(), user.end(), color) != user.end()) return true;
    for (const DrawColorEntry& entry : g_DrawColorTable)
        if (entry.color == color) return true;
    return false;
}

bool ColorSelectorModel::OnKeyDown(ColorKey key)
{
    const int b = m_hot;
    const int last = GetItemCount() - 1;
    int next = b;
    switch (key) {
    case ColorKey::Left: next = b - 1 < 0 ? last : b - 1; break;
    case ColorKey::Right: next = b + 1 > last ? 0 : b + 1; break;
    // Cells 2 to 9 are the first swatch row, so Up leads to cell 1. From 10 on, a step of 8 keeps
    // the column: 10 goes to 2.
    case ColorKey::Up:
        if (b <= 0)
            next = last;
        else if (b <= 9)
            next = 1;
        else if (b == last)
            next = last - 1;
        else
            next = b - 8;
        break;
    // Without user colours the last cell is 42, so Down from 38 is held at 42 instead of reaching
    // 46.
    case ColorKey::Down:
        if (b == -1)
            next = 0;
        else if (b == 0 || b == 1)
            next = 2;
        else if (b == last)
            next = 0;
        else
            next = std::min(b + 8, last);
        break;
    default: return false;
    }
    // The key counts as handled even if the hot cell stays where it was, as with Up on cell 1.
    SetSelectedItem(next);
    return true;
}

// False also comes back for a known code when the wanted cell is already hot.
bool ColorSelectorModel::OnSetSelected(int code)
{
    if (code == 0) return SetSelectedItem(-1);
    if (code == 2) return SetSelectedItem(0);
    if (code == 3) return SetSelectedItem(GetItemCount() - 1);
    return false;
}

bool ColorSelectorModel::OnIdleUpdate(const RECT& rect)
{
    const auto& user = UserColors::Get();
    bool redraw = false;
    if (m_cells.size() != kFixedCells + user.size()) {
        m_cells.clear();
    } else {
        // Equal counts do not prove equal colours: with eight held, a new one pushes out the
        // oldest, so the count stays at 8 while the entries shift. The cells are then recoloured
        // in place.
        for (size_t i = 0; i < user.size(); ++i) {
            COLOR_CELL& cell = m_cells[42 + i];
            if (cell.clr != user[i]) {
                cell.clr = user[i];
                redraw = true;
            }
        }
    }
    if (m_cells.empty()) {
        CreateCells(rect);
        redraw = true;
    }
    return redraw;
}

bool ColorSelectorModel::Execute(FullColorDialog* dialog)
{
    if (m_pressed < 0 || m_pressed >= GetItemCount()) return false;
    const COLOR_CELL& cell = m_cells[size_t(m_pressed)];
    // Any other kind of cell, the inherited ones included, hands over its own value directly.
    if (cell.dwStyle == kCellMore) {
        COLORREF chosen = m_color;
        if (dialog && dialog->Run(m_color, 0xE0, chosen)) {
            SetColor(chosen);
            if (!LookUpColor(chosen)) {
                // The list holds at most eight: a ninth pushes out the oldest.
                UserColors::Add(chosen, kSelectorUserCapacity);
            }
        }
    } else {
        SetColor(cell.clr);
    }
    return true;
}

// User colours have string number 0 and show their hex text, so a result of 0 is still a hit,
// unlike -1. For the two inherited cells the number is returned but the text stays empty.
int ColorSelectorModel::ToolTip(POINT p, std::wstring& text) const
{
    text.clear();
    for (const COLOR_CELL& cell : m_cells) {
        if (!RectContains(cell.rect, p)) continue;
        if (cell.nID == 0)
            text = HexColorText(cell.clr);
        else if (cell.nIndex > 1)
            text = LoadColorString(cell.nID);
        return int(cell.nID);
    }
    return -1;
}

} // namespace Zeichna
