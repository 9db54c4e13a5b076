/*
 * Splits rows of docked bars that are longer than the window is wide and translates a place in the
 * split rows back to the meant row. The constructor records each row it adds, and Meant reads that
 * record.
 */
#include "program/windows/frame/BarRows.h"

#include <algorithm>
#include <map>

WrappedBarRows::WrappedBarRows(const std::vector<BarInRow>& bars, int width) : m_shown(bars)
{
    std::map<int, std::vector<size_t>> rows;
    for (size_t i = 0; i < bars.size(); ++i) rows[bars[i].row].push_back(i);
    int added = 0;
    for (auto& [row, members] : rows) {
        std::stable_sort(members.begin(), members.end(),
                         [&](size_t a, size_t b) { return bars[a].rowPos < bars[b].rowPos; });
        int shownRow = row + added;
        int used = 0, offset = 0, order = 0;
        for (size_t i : members) {
            const int length = std::max(bars[i].length, 0);
            // A hidden bar keeps its place in the order without taking room.
            if (length > 0 && used > 0 && used + length > width) {
                // With width 100 and lengths 60, 50 and 30, the second bar opens a new row at
                // offset 60 and the third joins it, as 80 still fits.
                offset += used;
                used = order = 0;
                ++shownRow;
                ++added;
                m_continued.push_back({shownRow, row, offset});
            }
            m_shown[i].row = shownRow;
            m_shown[i].rowPos = order++;
            used += length;
        }
    }
}

BarInRow WrappedBarRows::Meant(int barId, int shownRow, int shownPos) const
{
    int added = 0;
    for (const ShownRow& r : m_continued) {
        if (r.row == shownRow) return {barId, r.meantRow, r.offset + shownPos, 0};
        // Each added row further up has pushed this one down by one.
        if (r.row < shownRow) ++added;
    }
    return {barId, shownRow - added, shownPos, 0};
}
