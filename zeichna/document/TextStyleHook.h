#pragma once
// The text-style dialog's own controls beside the font choice: the height of
// new texts (edit 1005 with scroll bar 1006, unit label 1001), their text
// (1007) and their layer (1111). The logic works on the dialog through
// TextStyleWindow, so it runs without a display.
#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfDraw;
class Layer;
class DrawHandler;

enum : int {
    IDC_TEXTSTYLE_UNIT = 1001,
    IDC_TEXTSTYLE_HEIGHT = 1005,
    IDC_TEXTSTYLE_SCROLL = 1006,
    IDC_TEXTSTYLE_TEXT = 1007,
    IDC_TEXTSTYLE_LAYER = 1111,
};

// The messages and codes the hook answers, in the numbers the dialog's
// window layer translates its events to.
enum : uint32_t {
    TSH_INITDIALOG = 0x0110,
    TSH_COMMAND = 0x0111,
    TSH_VSCROLL = 0x0115,
    TSH_MEASUREITEM = 0x002C,
    TSH_DRAWITEM = 0x002B,
    TSH_HELP = 0x0053,
};
enum : int { TSH_IDOK = 1, TSH_IDCANCEL = 2 };
enum : int { TSH_EN_KILLFOCUS = 0x0200, TSH_CBN_SELCHANGE = 1 };
enum : int {
    TSH_SB_LINEUP = 0,
    TSH_SB_LINEDOWN = 1,
    TSH_SB_PAGEUP = 2,
    TSH_SB_PAGEDOWN = 3,
    TSH_SB_THUMBPOSITION = 4,
    TSH_SB_THUMBTRACK = 5,
    TSH_SB_TOP = 6,
    TSH_SB_BOTTOM = 7,
};

// Command message parameter: the control id in the low word, the code in the high one.
constexpr uintptr_t MakeCommandParam(int id, int code)
{
    return (static_cast<uintptr_t>(static_cast<uint16_t>(code)) << 16) | static_cast<uint16_t>(id);
}

// lParam of TSH_MEASUREITEM.
struct TextStyleMeasureItem {
    int controlId = 0;
    uint32_t itemHeight = 0;
};

// What the hook does to the dialog.
class TextStyleWindow {
public:
    // The controller handed in as the dialog's custom data.
    virtual DrawHandler* GetHandler() const = 0;
    virtual std::wstring GetItemText(int id) const = 0;
    virtual void SetItemText(int id, const std::wstring& text) = 0;
    virtual void SetScrollRange(int low, int high) = 0;
    virtual void SetScrollPos(int pos) = 0;
    // The layer combo box: filled with the drawing's layers, its current one.
    virtual void ResetLayers(CDxfDraw* drawing) = 0;
    virtual void SetCurLayer(Layer* layer) = 0;
    virtual Layer* GetCurLayer() const = 0;
    virtual void SetupWindowTexts() = 0;
    virtual void EndDialog(int result) = 0;
    virtual void ShowContextHelp(int controlId) = 0;

protected:
    ~TextStyleWindow() = default;
};

// The height in dialog units (centimetres or inches) as the dialog shows it
// at start: limited to 0.01 to 1000 cm, converted and rounded to 2 decimals.
double TextStyleStartHeight(float metres);
// A typed height read as a number and limited to 0.01 to 1000 (dialog units).
double TextStyleTypedHeight(const std::wstring& text);
// "%.2f".
std::wstring FormatTextStyleHeight(double value);
// The height after a scroll-bar action; the steps stop at 1 and 255. False
// for the actions that change nothing (thumb tracking and position).
bool ScrollTextStyleHeight(double& value, int code);

// 1 for the messages handled (OK and Cancel give 0, so the font dialog goes
// on with them), 0 for all others.
int TextStyleHookProc(TextStyleWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam);

} // namespace Zeichna
