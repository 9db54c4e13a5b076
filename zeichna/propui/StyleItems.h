#pragma once
// What the style, fill-style and linetype grid items know without the grid:
// their constraint texts, the fill-style list's rows and columns, the typed
// fill style, and the linetype sample drawn on any device.
#include "platform/util/PointRect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDC;

namespace Zeichna {

class SymbolTable;

constexpr int kFillStyleCount = 60;
constexpr int kFillColumns = 4;
constexpr int kFillRows = 15;
constexpr int kFillRowHeight = 34;
constexpr int kFillDropRows = 5;

// The value text of the colour, style and fill-style items starts this far right.
constexpr int kSwatchValueOffset = 29;
constexpr int kLinetypeSampleWidth = 75;
constexpr int kLinetypeValueOffset = 77;

// The style item's constraints: "1" .. "n" with data 0 .. n - 1.
std::vector<std::wstring> StyleConstraintTexts(size_t count);
// The linetype item's constraints: the name, or "name | description".
std::vector<std::wstring> LinetypeConstraintTexts(const SymbolTable& linetypes);

// A typed fill style: an unsigned decimal number, alone or followed by white
// space, and one of the styles that exist.
std::optional<int> ParseFillStyle(const std::wstring& text);

// The fill-style list's choice: a row (the list's selection) and a column.
class FillStyleChoice {
public:
    // Opening the list at a style.
    void Open(int style);
    int Row() const { return m_row; }
    int Column() const { return m_column; }
    void Set(int row, int column);
    // Arrows without wrapping; Tab and Shift+Tab across rows, never past the ends.
    enum class Key { Left, Right, Up, Down, Tab, BackTab };
    void OnKey(Key key);
    // The column of a click at x in a row from `left` over `width` pixels.
    static int ColumnAt(int x, int left, int width);
    // The chosen style; none while no row is chosen.
    std::optional<int> Apply() const;

private:
    int m_row = -1;
    int m_column = -1;
};

// Where the list goes on the screen: below the item, and above it only when
// it would leave the work area and the item sits in the work area's lower half;
// then shifted into the work area sideways.
RECT PlaceFillList(const RECT& list, const RECT& item, const RECT& workArea);

// The pattern as pixel dashes with the device's current pen; r repetitions.
void DrawLinetypeSample(CDC& dc, const RECT& rect, const double* pattern, size_t count, int repetitions);

} // namespace Zeichna
