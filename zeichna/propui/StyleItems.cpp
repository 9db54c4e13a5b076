/*
 * Holds the logic of the style, fill-style and linetype items that needs no grid window. A fill
 * style is one number from 0 to 59, shown as a cell in 15 rows of 4: FillStyleChoice turns the
 * number into a row and column on opening, moves that cell by key or click, and turns it back in
 * Apply. The remaining functions keep no state and build list texts, parse typed styles, place the
 * drop-down list and draw a linetype preview.
 */
#include "zeichna/propui/StyleItems.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace Zeichna {

std::vector<std::wstring> StyleConstraintTexts(size_t count)
{
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < count; ++i) texts.push_back(std::to_wstring(i + 1));
    return texts;
}

// The texts keep the table's order, so a position in the result is also the index in the table.
// The items must be linetypes, since the cast is unchecked.
std::vector<std::wstring> LinetypeConstraintTexts(const SymbolTable& linetypes)
{
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < linetypes.GetNumItems(); ++i) {
        const auto* linetype = static_cast<const Linetype*>(linetypes.GetItem(i));
        std::wstring text = linetype->GetName();
        if (!linetype->GetDescription().empty()) text += L" | " + linetype->GetDescription();
        texts.push_back(std::move(text));
    }
    return texts;
}

std::optional<int> ParseFillStyle(const std::wstring& text)
{
    size_t pos = 0;
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        // The cap at 2^40 keeps a long run of digits from overflowing and is still far above the
        // valid styles, so such input is refused below.
        value = std::min<int64_t>(value * 10 + (text[pos] - L'0'), INT64_C(1) << 40);
        ++pos;
    }
    if (pos == 0) return std::nullopt;
    // "12" and "12 x" both give 12, while "12x" gives nothing.
    if (pos < text.size() && !std::iswspace(text[pos])) return std::nullopt;
    // Only the styles 0 to 59 exist; a larger one would open the list with
    // no row chosen.
    if (value >= kFillStyleCount) return std::nullopt;
    return int(value);
}

void FillStyleChoice::Open(int style)
{
    if (style < 0 || style >= kFillStyleCount) {
        m_row = -1;
        m_column = -1;
        return;
    }
    // Style 13 becomes row 3, column 1; Apply reverses it as 3 * 4 + 1.
    m_row = style / kFillColumns;
    m_column = style % kFillColumns;
}

void FillStyleChoice::Set(int row, int column)
{
    m_row = row < 0 || row >= kFillRows ? -1 : row;
    m_column = std::clamp(column, 0, kFillColumns - 1);
}

void FillStyleChoice::OnKey(Key key)
{
    if (m_row < 0) return;
    const int column = std::max(m_column, 0);
    switch (key) {
    case Key::Left: m_column = std::max(column - 1, 0); break;
    case Key::Right: m_column = std::min(column + 1, kFillColumns - 1); break;
    case Key::Up: m_row = std::max(m_row - 1, 0); break;
    case Key::Down: m_row = std::min(m_row + 1, kFillRows - 1); break;
    case Key::Tab:
        if (column < kFillColumns - 1)
            m_column = column + 1;
        else if (m_row < kFillRows - 1) {
            ++m_row;
            m_column = 0;
        }
        break;
    case Key::BackTab:
        if (column > 0)
            m_column = column - 1;
        else if (m_row > 0) {
            --m_row;
            m_column = kFillColumns - 1;
        }
        break;
    }
}

int FillStyleChoice::ColumnAt(int x, int left, int width)
{
    // A width of 133 gives cells of 33 pixels, so left + 33 is still column 0 and left + 34 is
    // column 1.
    const int w = (width - 5) / 4 + 1;
    if (w <= 0) return 0;
    return std::clamp((x - left - 1) / w, 0, kFillColumns - 1);
}

std::optional<int> FillStyleChoice::Apply() const
{
    if (m_row < 0 || m_column < 0) return std::nullopt;
    return m_row * kFillColumns + m_column;
}

RECT PlaceFillList(const RECT& list, const RECT& item, const RECT& workArea)
{
    RECT r = list;
    const int height = r.bottom - r.top;
    const int width = r.right - r.left;
    const int middle = workArea.top + (workArea.bottom - workArea.top) / 2;
    if (r.bottom > workArea.bottom && r.top > middle) {
        r.bottom = item.top - 1;
        r.top = r.bottom - height;
    }
    if (r.right > workArea.right) {
        r.right = workArea.right;
        r.left = r.right - width;
    }
    // The left edge is checked last, so a list wider than the work area keeps its left side
    // visible.
    if (r.left < workArea.left) {
        r.left = workArea.left;
        r.right = r.left + width;
    }
    return r;
}

void DrawLinetypeSample(CDC& dc, const RECT& rect, const double* pattern, size_t count, int repetitions)
{
    const int L = rect.left;
    const int R = rect.right;
    if (R - L < 9) return;
    const int y = (rect.top + rect.bottom) / 2;
    int x = L + 4;
    double sum = 0;
    for (size_t j = 0; j < count; ++j) sum += std::fabs(pattern[j]);
    // An empty or all-zero pattern would make the step below divide by zero, so it becomes a solid
    // line.
    if (sum == 0 || !std::isfinite(sum) || repetitions <= 0) {
        dc.MoveTo(L + 4, y);
        dc.LineTo(R - 4, y);
        return;
    }
    const double step = double(R - L - 8) / (repetitions * sum);
    double a = 0;
    for (int k = 0; k < repetitions; ++k) {
        for (size_t j = 0; j < count; ++j) {
            a += step * std::fabs(pattern[j]);
            // Rounding the running total, not the single lengths, keeps errors from adding up.
            // With 60 usable pixels, pattern {2, -1} and 2 repetitions the step is 10, and the
            // dashes cover 0 to 20 and 30 to 50.
            const int e = int(std::floor(a + 0.5));
            if (j % 2 == 0) {
                int end = L + e + 4;
                // A dash that rounds to nothing, such as a dot, still gets one pixel.
                if (end <= x) end = x + 1;
                dc.MoveTo(x, y);
                dc.LineTo(end, y);
            }
            x = L + e + 4;
        }
    }
}

} // namespace Zeichna
