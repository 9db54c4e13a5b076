#pragma once
// The colour model the library's colour controls share: true colours and the
// two inherited ones, the standard table, the user colours every popup and
// selector offers, and the text form the property grid shows and reads.
#include "zeichna/entities/Entity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {

using COLORREF = uint32_t; // red in the low byte, then green, then blue

constexpr COLORREF COLOR_BYLAYER = Entity::ColorByLayer;
constexpr COLORREF COLOR_BYBLOCK = Entity::ColorByBlock;

// Language strings of the inherited colours and of the more-colours button.
constexpr uint32_t kStrByLayer = 38992;
constexpr uint32_t kStrByBlock = 38993;
constexpr uint32_t kStrMoreColors = 38994;

struct DrawColorEntry {
    COLORREF color;
    uint32_t stringNumber; // the colour's name, used as tool tip
};

constexpr size_t kDrawColorCount = 40;
extern const DrawColorEntry g_DrawColorTable[kDrawColorCount];

// The process-wide list of user colours, oldest first.
class UserColors {
public:
    static const std::vector<COLORREF>& Get();
    // Appends the colour; while the list holds `capacity` or more, its oldest
    // entries go first.
    static void Add(COLORREF color, size_t capacity);
    static void Clear();
};

COLORREF RGBToColor(int red, int green, int blue);
int RedOf(COLORREF c);
int GreenOf(COLORREF c);
int BlueOf(COLORREF c);

// Black over light colours, white over dark ones.
COLORREF GetContrastColorImpl(COLORREF color);

// Language string `number`, empty when the language has none.
std::wstring LoadColorString(uint32_t number);

// The inherited colours by name, any other colour as "r; g; b".
std::wstring RGBToString(COLORREF color);
// The inherited names (exact case) or three numbers; a missing number counts
// as 0, a number from 255 on as 255, a smaller one in its low 8 bits.
COLORREF StringToRGB(const std::wstring& text);

// "Hex=RRGGBB" with red first.
std::wstring HexColorText(COLORREF color);

// A palette string may hold the cell text and the tool tip separated by a
// line feed; without one (or with one in front) the text serves for both.
void SplitCellText(const std::wstring& text, std::wstring& cell, std::wstring& tip);

} // namespace Zeichna
