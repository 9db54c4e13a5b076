#pragma once
// Dialogs and report labels are written with metric unit names; these
// functions exchange them for the names of the user's units. Also a few small
// numeric and input functions that many subsystems share.
#include "platform/fw/GlobalMemory.h"
#include "platform/tensa/Vector2.h"

#include <cstdint>
#include <string>

// The texts of a dialog's items by id; the window layer implements it over its dialogs.
class DialogItemTexts {
public:
    virtual ~DialogItemTexts() = default;
    virtual std::wstring GetItemText(int id) const = 0;
    virtual void SetItemText(int id, const std::wstring& text) = 0;
};

// Replaces every occurrence of pattern; a replacement is never searched
// again. 1 when the pattern occurred, else 0 and the text is unchanged.
int ReplaceSubString(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);
int ReplaceInString(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);

// Direction 1 replaces text b by text a, 0 text a by text b, when both load.
void SwapUnitStrings(std::wstring& text, uint32_t a, uint32_t b, int direction);
// The same on a dialog item; a text that does not load counts as empty.
void SwapUnitDlgItem(DialogItemTexts& dlg, int id, uint32_t a, uint32_t b, int direction);

// By the velocity unit.
void ReplaceVelUnitDlgItem(DialogItemTexts& dlg, int id);
void ReplaceVelUnitDlgItemBr(DialogItemTexts& dlg, int id);
void ReplaceVelUnitText(std::wstring& text);
void ReplaceVelUnitTextBr(std::wstring& text);
void ReplaceVelUnitString(std::wstring& text);
void ReplaceVelUnitStringBr(std::wstring& text);

// By the length unit system.
void ReplaceWayUnitDlgItem(DialogItemTexts& dlg, int id);
void ReplaceWayUnitDlgItemIn(DialogItemTexts& dlg, int id);
void ReplaceWayUnitDlgItemBr(DialogItemTexts& dlg, int id);
void ReplaceCmUnitDlgItemBr(DialogItemTexts& dlg, int id);
void ReplaceCmUnitTextBr(std::wstring& text);
void ReplaceMassUnitDlgItem(DialogItemTexts& dlg, int id);
void ReplaceInertiaUnitDlgItem(DialogItemTexts& dlg, int id);
void ReplaceStiffUnitDlgItem(DialogItemTexts& dlg, int id);
void ReplaceDampUnitDlgItem(DialogItemTexts& dlg, int id);
void ReplaceWayUnitString(std::wstring& text);
void ReplaceWayUnitStringBr(std::wstring& text);
void ReplaceWayUnitStringBrIn(std::wstring& text);
void ReplaceMassUnitString(std::wstring& text);
void ReplaceMassUnitString2(std::wstring& text);
void ReplaceTorquePowerUnitString(std::wstring& text);
void ReplaceInertiaUnitString(std::wstring& text);
void ReplaceStiffUnitString(std::wstring& text);
void ReplaceDampUnitString(std::wstring& text);
// The acceleration unit names, through the application base.
void ReplaceAccelUnitDlgItem(DialogItemTexts& dlg, int id);

// A new movable, zero-initialised block with a copy of the contents; null for
// null or when the memory cannot be had.
fw::HGLOBAL CopyGlobalMemory(fw::HGLOBAL block);

// 1 when the logical left (1) or right (2) button is down now, honouring
// swapped buttons; 0 for any other argument.
int IsMouseButtonDown(int button);

// The enclosed area of the implicitly closed polygon; 0 for n <= 2.
float PolygonArea(const Tensa::Vector2f* points, int n);

// Roots of a*x^2 + b*x + c = 0; 0 (both roots 0) when a and b vanish. A
// negative discriminant gives the real part plus and minus the magnitude of
// the imaginary part, on purpose.
int SolveQuadratic(double a, double b, double c, double& x1, double& x2);
