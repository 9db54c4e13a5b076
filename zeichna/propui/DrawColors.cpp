/*
 * Holds the standard colour table and the process-wide user colours, and converts colours to and
 * from text. Inherited colours travel through the same type as true ones, so the text functions
 * test for them before taking a value apart into red, green and blue. Their names come from the
 * language strings, which means that RGBToString and StringToRGB match up only while the same
 * language is loaded.
 */
#include "zeichna/propui/DrawColors.h"

#include "zeichna/document/LanguageStrings.h"

#include <climits>
#include <cstdio>

namespace Zeichna {

namespace {

constexpr COLORREF C(int r, int g, int b)
{
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}

// Created on first use and shared by all callers, with no locking of its own.
std::vector<COLORREF>& UserList()
{
    static std::vector<COLORREF> list;
    return list;
}

// Reads the next integer at or after `pos`, skipping what separates numbers;
// false when none is left. Values beyond 32 bits are held at the bounds.
bool ScanInt(const std::wstring& text, size_t& pos, int32_t& value)
{
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    while (pos < text.size()) {
        // A minus sign counts only directly before a digit; otherwise it is skipped like any
        // separator.
        const bool minus = text[pos] == L'-' && pos + 1 < text.size() && digit(text[pos + 1]);
        if (digit(text[pos]) || minus) break;
        ++pos;
    }
    if (pos >= text.size()) return false;
    const bool negative = text[pos] == L'-';
    if (negative) ++pos;
    int64_t v = 0;
    while (pos < text.size() && digit(text[pos])) {
        // Once v exceeds 2^40, further digits are read but not added. That keeps v far below the
        // 64-bit limit, and the clamp below gives the same result as the full number would.
        if (v <= INT64_C(1) << 40) v = v * 10 + (text[pos] - L'0');
        ++pos;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    value = int32_t(v);
    return true;
}

// 300 becomes 255, while negative numbers keep their low byte: -1 gives 255 and -256 gives 0.
uint32_t Component(int32_t v)
{
    return v >= 255 ? 255u : uint32_t(v) & 0xFFu;
}

} // namespace

// The order decides where each swatch appears, since popup and selector place entries by their
// index.
const DrawColorEntry g_DrawColorTable[kDrawColorCount] = {
    {C(0, 0, 0), 9900},       {C(153, 51, 0), 9901},    {C(51, 51, 0), 9902},     {C(0, 51, 0), 9903},
    {C(0, 51, 102), 9904},    {C(0, 0, 128), 9905},     {C(51, 51, 153), 9906},   {C(51, 51, 51), 9907},
    {C(128, 0, 0), 9908},     {C(255, 102, 0), 9909},   {C(128, 128, 0), 9910},   {C(0, 128, 0), 9911},
    {C(0, 128, 128), 9912},   {C(0, 0, 255), 9913},     {C(102, 102, 153), 9914}, {C(128, 128, 128), 9915},
    {C(255, 0, 0), 9916},     {C(255, 153, 0), 9917},   {C(153, 204, 0), 9918},   {C(51, 153, 102), 9919},
    {C(51, 204, 204), 9920},  {C(51, 102, 255), 9921},  {C(128, 0, 128), 9922},   {C(153, 153, 153), 9923},
    {C(255, 0, 255), 9924},   {C(255, 204, 0), 9925},   {C(255, 255, 0), 9926},   {C(0, 255, 0), 9927},
    {C(0, 255, 255), 9928},   {C(0, 204, 255), 9929},   {C(153, 51, 102), 9930},  {C(192, 192, 192), 9931},
    {C(255, 153, 204), 9932}, {C(255, 204, 153), 9933}, {C(255, 255, 153), 9934}, {C(204, 255, 204), 9935},
    {C(204, 255, 255), 9936}, {C(153, 204, 255), 9937}, {C(204, 153, 255), 9938}, {C(255, 255, 255), 9939},
};

// This is the live list, so a later Add or Clear changes what the caller sees and may invalidate
// its iterators.
const std::vector<COLORREF>& UserColors::Get()
{
    return UserList();
}

// Duplicates are not checked here; both models look the colour up first. A capacity of 0 empties
// the list and adds nothing.
void UserColors::Add(COLORREF color, size_t capacity)
{
    auto& list = UserList();
    while (!list.empty() && list.size() >= capacity) list.erase(list.begin());
    if (capacity > 0) list.push_back(color);
}

void UserColors::Clear()
{
    UserList().clear();
}

COLORREF RGBToColor(int red, int green, int blue)
{
    return C(red & 0xFF, green & 0xFF, blue & 0xFF);
}
int RedOf(COLORREF c)
{
    return int(c & 0xFF);
}
int GreenOf(COLORREF c)
{
    return int(c >> 8 & 0xFF);
}
int BlueOf(COLORREF c)
{
    return int(c >> 16 & 0xFF);
}

COLORREF GetContrastColorImpl(COLORREF color)
{
    // Weighted brightness from 0 to 255. Pure green gives about 149.7 and gets black, pure red
    // about 76.2 and gets white; a grey of 128 gives exactly 128 and still gets white.
    const double y = (299.0 * RedOf(color) + 587.0 * GreenOf(color) + 114.0 * BlueOf(color)) / 1000.0;
    return y > 128.0 ? 0u : 0xFFFFFFu;
}

std::wstring LoadColorString(uint32_t number)
{
    std::wstring text;
    if (!LoadLanguageString(number, text)) text.clear();
    return text;
}

std::wstring RGBToString(COLORREF color)
{
    if (color == COLOR_BYLAYER) return LoadColorString(kStrByLayer);
    if (color == COLOR_BYBLOCK) return LoadColorString(kStrByBlock);
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%i; %i; %i", RedOf(color), GreenOf(color), BlueOf(color));
    return buffer;
}

COLORREF StringToRGB(const std::wstring& text)
{
    const std::wstring byLayer = LoadColorString(kStrByLayer);
    const std::wstring byBlock = LoadColorString(kStrByBlock);
    // A name missing from the language loads as empty. Without the test for that, empty input
    // would be read as an inherited colour.
    if (!byLayer.empty() && text == byLayer) return COLOR_BYLAYER;
    if (!byBlock.empty() && text == byBlock) return COLOR_BYBLOCK;
    int32_t v[3] = {0, 0, 0};
    size_t pos = 0;
    // Stops at the first missing number and leaves the rest at 0: "12; 34" gives 12, 34, 0, and
    // text without digits gives black.
    for (int32_t& component : v)
        if (!ScanInt(text, pos, component)) break;
    return Component(v[0]) | Component(v[1]) << 8 | Component(v[2]) << 16;
}

std::wstring HexColorText(COLORREF color)
{
    wchar_t buffer[32];
    // Red sits in the low byte of a COLORREF, so the bytes are turned round for display: 0x0000FF,
    // pure red, prints as Hex=FF0000.
    const unsigned swapped = unsigned(RedOf(color)) << 16 | unsigned(GreenOf(color)) << 8 | unsigned(BlueOf(color));
    std::swprintf(buffer, 32, L"Hex=%06X", swapped);
    return buffer;
}

void SplitCellText(const std::wstring& text, std::wstring& cell, std::wstring& tip)
{
    // Only the first line feed splits the text; later ones stay in the tool tip.
    const size_t lf = text.find(L'\n');
    if (lf == std::wstring::npos || lf == 0) {
        cell = tip = text;
        return;
    }
    cell = text.substr(0, lf);
    tip = text.substr(lf + 1);
}

} // namespace Zeichna
