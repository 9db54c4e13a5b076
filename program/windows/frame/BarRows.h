#pragma once
// The rows that the docked bars of one side of the main window stand in: a
// row of bars longer than the window is wide moves its last bars on to a next
// row of their own, so that every bar stays in sight. Worked out without
// windows.
#include <vector>

// A docked bar of one side.
struct BarInRow {
    int barId = 0;
    int row = 0;    // the row it stands in
    int rowPos = 0; // orders the bars of a row
    int length = 0; // along the row, borders included [px]; 0 for a hidden bar
};

// The rows as shown. Each shown row continues a meant row from a place along
// it, so that what the user arranges in the shown rows goes back to the meant
// ones.
class WrappedBarRows {
public:
    // The bars are the meant places; a bar longer than the width stands alone.
    WrappedBarRows(const std::vector<BarInRow>& bars, int width);

    // The bars in their given order, each with its shown row and, as rowPos,
    // its order in that row.
    const std::vector<BarInRow>& Shown() const { return m_shown; }
    // The meant row and rowPos of a bar shown in row shownRow at shownPos
    // (positions along a shown row count from its start). A row the wrap
    // did not make, as one dragged in later, stands for the meant row the
    // rows before it give.
    BarInRow Meant(int barId, int shownRow, int shownPos) const;

private:
    struct ShownRow {
        int row; // shown
        int meantRow;
        int offset; // where it starts along the meant row
    };
    std::vector<BarInRow> m_shown;
    std::vector<ShownRow> m_continued; // the rows the wrap added, in order
};
