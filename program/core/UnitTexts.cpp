/*
 * Rewrites unit names inside texts and dialog items to match the unit settings, and adds a few
 * helpers for memory, mouse and geometry. Unit names are loaded by number from the application's
 * strings, then exchanged by plain substring replacement. Velocity functions choose their pair by
 * UNITV, while the length, mass, inertia, stiffness and damping functions pass a fixed pair and
 * the direction from WayDirection. The dialog versions read the item's text, change it and write
 * it back.
 */
#include "program/core/UnitTexts.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/KeyState.h"
#include "program/core/AppHelpers.h"

#include <cmath>
#include <cstring>

namespace {

// A unit text, or nothing when the language library lacks it.
bool LoadUnit(uint32_t number, std::wstring& text)
{
    text = LoadAppString(number);
    return !text.empty();
}

// Replaces text from by text to when both load.
void ReplaceUnit(std::wstring& text, uint32_t from, uint32_t to)
{
    std::wstring a, b;
    if (LoadUnit(from, a) && LoadUnit(to, b)) ReplaceSubString(text, a, b);
}

// One replacement: the text numbered from gives way to the text numbered to. The tables below are
// indexed by UNITV, so UNITV 1 turns 5201 into 5202 and UNITV 0 turns 5202 back into 5201.
struct Arrow {
    uint32_t from, to;
};

// By UNITV 0 to 3: 5201 km/h, 5202 mph, 5214 m/s, 5213 ft/s.
constexpr Arrow kVelArrows[4] = {{5202, 5201}, {5201, 5202}, {5201, 5214}, {5201, 5213}};
constexpr Arrow kVelArrowsBr[4] = {{5209, 5208}, {5208, 5209}, {5208, 5216}, {5208, 5215}};
// The bracketed forms for UNITV 0 to 3.
constexpr uint32_t kVelBracketed[4] = {5208, 5209, 5216, 5215};

bool ValidUnitV(int16_t unitV)
{
    return unitV >= 0 && unitV <= 3;
}

// Direction 1 (imperial to metric) in the metric system, 0 otherwise.
int WayDirection()
{
    return AppUnitWay() == 0 ? 1 : 0;
}

void ReplaceVelInItem(DialogItemTexts& dlg, int id, const Arrow (&arrows)[4])
{
    const int16_t unitV = AppUnitV();
    // An unknown setting leaves the item untouched, whereas the plain text versions fall back to
    // UNITV 0.
    if (!ValidUnitV(unitV)) return;
    std::wstring text = dlg.GetItemText(id);
    ReplaceUnit(text, arrows[unitV].from, arrows[unitV].to);
    dlg.SetItemText(id, text);
}

} // namespace

int ReplaceSubString(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement)
{
    // An empty pattern would match at every position without advancing, and the loop below would
    // never end.
    if (pattern.empty()) return 0;
    size_t at = text.find(pattern);
    if (at == std::wstring::npos) return 0;
    std::wstring out;
    size_t from = 0;
    while (at != std::wstring::npos) {
        out.append(text, from, at - from);
        out += replacement;
        // The search goes on behind the match in the source text, so inserted text is not searched
        // again: replacing "m" by "mm" in "m/m" gives "mm/mm" and stops.
        from = at + pattern.size();
        at = text.find(pattern, from);
    }
    out.append(text, from, std::wstring::npos);
    text = std::move(out);
    return 1;
}

int ReplaceInString(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement)
{
    return ReplaceSubString(text, pattern, replacement);
}

// Direction 1 puts a in place of b, direction 0 puts b in place of a, and other values change
// nothing. The text also stays as it is when either unit text fails to load.
void SwapUnitStrings(std::wstring& text, uint32_t a, uint32_t b, int direction)
{
    std::wstring textA, textB;
    if (!LoadUnit(a, textA) || !LoadUnit(b, textB)) return;
    if (direction == 1)
        ReplaceSubString(text, textB, textA);
    else if (direction == 0)
        ReplaceSubString(text, textA, textB);
}

void SwapUnitDlgItem(DialogItemTexts& dlg, int id, uint32_t a, uint32_t b, int direction)
{
    std::wstring text = dlg.GetItemText(id);
    const std::wstring textA = LoadAppString(a), textB = LoadAppString(b);
    if (direction == 1)
        ReplaceSubString(text, textB, textA);
    else if (direction == 0)
        ReplaceSubString(text, textA, textB);
    dlg.SetItemText(id, text);
}

void ReplaceVelUnitDlgItem(DialogItemTexts& dlg, int id)
{
    ReplaceVelInItem(dlg, id, kVelArrows);
}

void ReplaceVelUnitDlgItemBr(DialogItemTexts& dlg, int id)
{
    ReplaceVelInItem(dlg, id, kVelArrowsBr);
}

void ReplaceVelUnitText(std::wstring& text)
{
    const int16_t unitV = AppUnitV();
    const Arrow& arrow = kVelArrows[ValidUnitV(unitV) ? unitV : 0];
    ReplaceUnit(text, arrow.from, arrow.to);
}

void ReplaceVelUnitTextBr(std::wstring& text)
{
    const int16_t unitV = AppUnitV();
    const uint32_t target = kVelBracketed[ValidUnitV(unitV) ? unitV : 0];
    // Each form other than the target is replaced, so the text may hold whichever unit was set
    // before. With UNITV 1 the target is 5209, and 5208, 5216 and 5215 are turned into it.
    for (uint32_t form : kVelBracketed)
        if (form != target) ReplaceUnit(text, form, target);
}

void ReplaceVelUnitString(std::wstring& text)
{
    ReplaceVelUnitText(text);
}

void ReplaceVelUnitStringBr(std::wstring& text)
{
    ReplaceVelUnitTextBr(text);
}

// In the metric system 5204 becomes 5203, otherwise 5203 becomes 5204. The functions that follow
// work the same way, with the metric number passed first.
void ReplaceWayUnitDlgItem(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5203, 5204, WayDirection());
}
void ReplaceWayUnitDlgItemIn(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5203, 5207, WayDirection());
}
void ReplaceWayUnitDlgItemBr(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5205, 5206, WayDirection());
}
void ReplaceCmUnitDlgItemBr(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5211, 5212, WayDirection());
}
void ReplaceCmUnitTextBr(std::wstring& text)
{
    SwapUnitStrings(text, 5211, 5212, WayDirection());
}
void ReplaceMassUnitDlgItem(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5301, 5302, WayDirection());
}
void ReplaceInertiaUnitDlgItem(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5305, 5306, WayDirection());
}
void ReplaceStiffUnitDlgItem(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5309, 5310, WayDirection());
}
void ReplaceDampUnitDlgItem(DialogItemTexts& dlg, int id)
{
    SwapUnitDlgItem(dlg, id, 5313, 5314, WayDirection());
}
void ReplaceWayUnitString(std::wstring& text)
{
    SwapUnitStrings(text, 5203, 5204, WayDirection());
}
void ReplaceWayUnitStringBr(std::wstring& text)
{
    SwapUnitStrings(text, 5205, 5206, WayDirection());
}
void ReplaceWayUnitStringBrIn(std::wstring& text)
{
    SwapUnitStrings(text, 5205, 5212, WayDirection());
}
void ReplaceMassUnitString(std::wstring& text)
{
    SwapUnitStrings(text, 5303, 5304, WayDirection());
}
// Shares the imperial text 5304 with ReplaceMassUnitString but has its own metric partner, so a
// text converted to imperial by one must return through the same one.
void ReplaceMassUnitString2(std::wstring& text)
{
    SwapUnitStrings(text, 5317, 5304, WayDirection());
}
void ReplaceTorquePowerUnitString(std::wstring& text)
{
    SwapUnitStrings(text, 5318, 5319, WayDirection());
}
void ReplaceInertiaUnitString(std::wstring& text)
{
    SwapUnitStrings(text, 5307, 5308, WayDirection());
}
void ReplaceStiffUnitString(std::wstring& text)
{
    SwapUnitStrings(text, 5311, 5312, WayDirection());
}
void ReplaceDampUnitString(std::wstring& text)
{
    SwapUnitStrings(text, 5315, 5316, WayDirection());
}

void ReplaceAccelUnitDlgItem(DialogItemTexts& dlg, int id)
{
    const KZVLib::CKZVWinApp* app = AppObject();
    if (!app) return;
    std::wstring text = dlg.GetItemText(id);
    app->ReplaceAccelUnitString(text, 0);
    dlg.SetItemText(id, text);
}

// Gives a new movable block with the same bytes, which the caller has to free, or null when there
// is no source or the allocation fails.
fw::HGLOBAL CopyGlobalMemory(fw::HGLOBAL block)
{
    if (!block) return nullptr;
    const size_t size = fw::GlobalSize(block);
    fw::HGLOBAL copy = fw::GlobalAlloc(fw::GMEM_MOVEABLE | fw::GMEM_ZEROINIT, size);
    if (!copy) return nullptr;
    fw::GlobalLockScope source(block), target(copy);
    if (size && source.get() && target.get()) std::memcpy(target.get(), source.get(), size);
    return copy;
}

int IsMouseButtonDown(int button)
{
    // The key state is that of the physical buttons, so with swapped buttons the logical button 1
    // has to be read from the right one.
    const bool swapped = fw::KeyState().ButtonsSwapped();
    int32_t vk;
    if (button == 1)
        vk = swapped ? fw::VK_RBUTTON : fw::VK_LBUTTON;
    else if (button == 2)
        vk = swapped ? fw::VK_LBUTTON : fw::VK_RBUTTON;
    else
        return 0;
    // The top bit means the button is down now and makes the value negative; other bits alone do
    // not count.
    return fw::GetAsyncKeyState(vk) < 0 ? 1 : 0;
}

// Takes half the difference of the cross products over all edges, the first point pairing with the
// last to close the outline. The unit square (0,0), (1,0), (1,1), (0,1) gives sums 2 and 0, hence
// area 1. The absolute value makes the direction of travel irrelevant.
float PolygonArea(const Tensa::Vector2f* points, int n)
{
    if (!points || n <= 2) return 0.0f;
    double sum1 = 0.0, sum2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const Tensa::Vector2f& p = points[i];
        const Tensa::Vector2f& prev = points[i == 0 ? n - 1 : i - 1];
        sum1 += static_cast<double>(p.y) * prev.x;
        sum2 += static_cast<double>(prev.y) * p.x;
    }
    return static_cast<float>(std::fabs(sum1 - sum2) / 2.0);
}

int SolveQuadratic(double a, double b, double c, double& x1, double& x2)
{
    x1 = x2 = 0.0;
    // With a practically zero the equation is linear and both results get the same root: b = 2, c
    // = -6 gives 3 twice. If b vanishes too, the function returns 0 with both results zero.
    if (std::fabs(a) < 1e-6) {
        if (std::fabs(b) < 1e-6) return 0;
        x1 = x2 = -c / b;
        return 1;
    }
    const double p = b / a, q = c / a;
    const double d = std::sqrt(std::fabs(p * p - 4.0 * q));
    // As d is not negative, x1 is never below x2: a = 1, b = -3, c = 2 gives p = -3, q = 2, d = 1
    // and the roots 2 and 1.
    x1 = (d - p) / 2.0;
    x2 = (-p - d) / 2.0;
    return 1;
}
