#include "program/windows/frame/BarRows.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Each bar's shown (row, order in the row), by bar id.
std::map<int, std::pair<int, int>> ShownPlaces(const WrappedBarRows& rows)
{
    std::map<int, std::pair<int, int>> places;
    for (const BarInRow& b : rows.Shown()) places[b.barId] = {b.row, b.rowPos};
    return places;
}

TEST(BarRows, ARowLongerThanTheWindowMovesItsLastBarsOnToANextRow)
{
    using Places = std::map<int, std::pair<int, int>>;
    struct Case {
        const char* name;
        std::vector<BarInRow> bars; // id, row, rowPos, length
        int width;
        Places expected;
    };
    const Case cases[] = {
        {"rows that fit stay as they are",
         {{1, 0, 0, 654}, {2, 0, 1, 600}, {3, 1, 0, 1280}},
         1280,
         {{1, {0, 0}}, {2, {0, 1}}, {3, {1, 0}}}},
        {"the overflowing bar goes to a new row, the rows out from it move on",
         {{1, 0, 0, 656}, {2, 0, 1, 709}, {3, 1, 0, 360}, {4, 1, 1, 356}, {5, 2, 0, 113}},
         1280,
         {{1, {0, 0}}, {2, {1, 0}}, {3, {2, 0}}, {4, {2, 1}}, {5, {3, 0}}}},
        {"a long row wraps as often as it must",
         {{1, 0, 0, 500}, {2, 0, 1, 500}, {3, 0, 2, 500}, {4, 0, 3, 500}, {5, 0, 4, 500}},
         1200,
         {{1, {0, 0}}, {2, {0, 1}}, {3, {1, 0}}, {4, {1, 1}}, {5, {2, 0}}}},
        {"the bars go in their order along the row, not in the list's",
         {{1, 0, 2, 500}, {2, 0, 0, 500}, {3, 0, 1, 500}},
         1000,
         {{2, {0, 0}}, {3, {0, 1}}, {1, {1, 0}}}},
        {"a bar longer than the window stands alone, with no empty row before it",
         {{1, 0, 0, 1500}, {2, 0, 1, 100}, {3, 0, 2, 1400}},
         1280,
         {{1, {0, 0}}, {2, {1, 0}}, {3, {2, 0}}}},
        {"hidden bars take no room and keep their order",
         {{1, 0, 0, 700}, {2, 0, 1, 0}, {3, 0, 2, 580}, {4, 0, 3, 0}, {5, 0, 4, 1}},
         1280,
         {{1, {0, 0}}, {2, {0, 1}}, {3, {0, 2}}, {4, {0, 3}}, {5, {1, 0}}}},
        {"a row filled exactly stays whole; rows left empty stay empty",
         {{1, 0, 0, 640}, {2, 0, 1, 640}, {3, 2, 0, 900}, {4, 2, 1, 900}, {5, 4, 0, 10}},
         1280,
         {{1, {0, 0}}, {2, {0, 1}}, {3, {2, 0}}, {4, {3, 0}}, {5, {5, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownPlaces(WrappedBarRows(c.bars, c.width)), c.expected);
    }
}

TEST(BarRows, ShownPlacesGoBackToTheRowsTheyWereMeantFor)
{
    // Two bars of row 0 wrap; row 1 moves on to shown row 2.
    const std::vector<BarInRow> meant = {
        {1, 0, 0, 600}, {2, 0, 1, 600}, {3, 0, 2, 600}, {4, 0, 3, 600}, {5, 1, 0, 300}};
    const WrappedBarRows rows(meant, 1280);
    EXPECT_EQ(ShownPlaces(rows),
              (std::map<int, std::pair<int, int>>{{1, {0, 0}}, {2, {0, 1}}, {3, {1, 0}}, {4, {1, 1}}, {5, {2, 0}}}));

    // Read back with positions in pixels along the shown rows, as the docking
    // manager tells them: the bars return to their rows in their order, and
    // wrap again as before.
    std::vector<BarInRow> readBack;
    const std::pair<int, int> shown[] = {{0, 0}, {0, 600}, {1, 0}, {1, 600}, {2, 0}};
    for (int i = 0; i < 5; ++i) {
        const BarInRow b = rows.Meant(i + 1, shown[i].first, shown[i].second);
        EXPECT_EQ(b.barId, i + 1);
        EXPECT_EQ(b.row, meant[i].row) << i;
        if (i > 0 && meant[i - 1].row == b.row) {
            EXPECT_GT(b.rowPos, readBack.back().rowPos) << i;
        }
        readBack.push_back({b.barId, b.row, b.rowPos, meant[i].length});
    }
    EXPECT_EQ(ShownPlaces(WrappedBarRows(readBack, 1280)), ShownPlaces(rows));

    // A bar dragged to a row beyond the shown ones, or moved into a row the
    // wrap made, goes with the rows around it.
    EXPECT_EQ(rows.Meant(4, 3, 0).row, 2);
    EXPECT_EQ(rows.Meant(5, 1, 0).row, 0);
    EXPECT_GT(rows.Meant(5, 1, 0).rowPos, rows.Meant(1, 0, 600).rowPos) << "after the bars of the first part";
}

} // namespace
