/*
 * Runs the text-style dialog's own controls: it fills them from the DrawHandler, keeps the height
 * edit and the scroll bar in step, and writes the values back on OK. TextStyleHookProc receives
 * every message and reaches the controls through TextStyleWindow, so no state is kept here between
 * calls. The handler holds the height in metres while the edit shows dialog units, and the
 * conversion takes place on filling and on OK. Until OK the height lives as text in the edit and
 * is parsed again for each action.
 */
#include "zeichna/document/TextStyleHook.h"

#include "tavlin/CLocale.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace Zeichna {

namespace {

constexpr double kMinHeight = 0.01;
constexpr double kMaxHeight = 1000;
constexpr int kMaxStep = 255;
constexpr size_t kMaxTextLength = 256;

// Reads the number at the start of the text and ignores what follows, so "12abc" gives 12. Text
// without a number, infinity and NaN give 0, which LimitTyped then raises to 0.01.
double LeadingNumber(const std::wstring& text)
{
    const std::wstring head = text.substr(0, kMaxTextLength);
    const double v = wcstod_l(head.c_str(), nullptr, Tavlin::CLocale());
    return std::isfinite(v) ? v : 0.0;
}

double LimitTyped(double v)
{
    if (v > kMaxHeight) v = kMaxHeight;
    // Written as a negated comparison so that NaN also ends at the minimum.
    if (!(v > kMinHeight)) v = kMinHeight;
    return v;
}

int ScrollPosOf(double v, int low, int high)
{
    // The limits come before the cast because converting a double outside the range of int is
    // undefined. Within them the fraction is cut off: 12.7 gives 12.
    if (!(v >= low)) return low;
    if (v >= high) return high;
    return static_cast<int>(v);
}

int CommandId(uintptr_t wParam)
{
    return static_cast<int>(wParam & 0xFFFF);
}
int CommandCode(uintptr_t wParam)
{
    return static_cast<int>((wParam >> 16) & 0xFFFF);
}

void InitDialog(TextStyleWindow& window)
{
    DrawHandler* handler = window.GetHandler();
    window.ResetLayers(handler ? handler->m_pDxf : nullptr);
    window.SetupWindowTexts();
    // Without a handler the layer list is still reset, with null, but no values are filled in.
    if (!handler) return;
    window.SetCurLayer(handler->m_pTextLayer);
    std::wstring unit = window.GetItemText(IDC_TEXTSTYLE_UNIT);
    g_LibSettings.GetUnitTextString2(&unit, 1);
    window.SetItemText(IDC_TEXTSTYLE_UNIT, unit);
    const double v = TextStyleStartHeight(handler->m_fActTextHeight);
    window.SetItemText(IDC_TEXTSTYLE_HEIGHT, FormatTextStyleHeight(v));
    window.SetScrollRange(1, 1000);
    window.SetScrollPos(ScrollPosOf(v, 0, 1000));
    if (!handler->m_strTextContents.empty()) window.SetItemText(IDC_TEXTSTYLE_TEXT, handler->m_strTextContents);
}

void TakeValues(TextStyleWindow& window)
{
    DrawHandler* handler = window.GetHandler();
    if (!handler) return;
    // Dividing by the factor turns dialog units into centimetres, so the limits below apply to
    // centimetres. With a factor of 1, "250" is stored as 2.5 metres.
    double v = LeadingNumber(window.GetItemText(IDC_TEXTSTYLE_HEIGHT)) / g_LibSettings.GetCmToInFactor();
    v = LimitTyped(v);
    handler->m_fActTextHeight = static_cast<float>(v / 100);
    handler->m_strTextContents = window.GetItemText(IDC_TEXTSTYLE_TEXT);
    handler->m_pTextLayer = window.GetCurLayer();
}

} // namespace

double TextStyleStartHeight(float metres)
{
    double v = static_cast<double>(metres) * 100;
    // NaN fails both comparisons and ends at the minimum, as does a height of 0.
    if (!(v > kMinHeight && v < kMaxHeight)) v = v >= kMaxHeight ? kMaxHeight : kMinHeight;
    return Round(v * g_LibSettings.GetCmToInFactor(), 2);
}

double TextStyleTypedHeight(const std::wstring& text)
{
    return LimitTyped(LeadingNumber(text));
}

std::wstring FormatTextStyleHeight(double value)
{
    wchar_t buffer[64];
    // swprintf takes no locale argument, so the calling thread's locale is switched for the call
    // and put back afterwards. LeadingNumber parses with the same locale, so the text reads back.
    const locale_t old = uselocale(Tavlin::CLocale());
    std::swprintf(buffer, 64, L"%.2f", value);
    uselocale(old);
    return buffer;
}

bool ScrollTextStyleHeight(double& value, int code)
{
    switch (code) {
    // Up raises the height and down lowers it, held at the ends: a page up from 250 gives 255, a
    // page down from 5 gives 1.
    case TSH_SB_LINEUP: value = std::min(value + 1, double(kMaxStep)); return true;
    case TSH_SB_PAGEUP: value = std::min(value + 10, double(kMaxStep)); return true;
    case TSH_SB_LINEDOWN: value = std::max(value - 1, 1.0); return true;
    case TSH_SB_PAGEDOWN: value = std::max(value - 10, 1.0); return true;
    case TSH_SB_TOP: value = kMaxStep; return true;
    case TSH_SB_BOTTOM: value = 1; return true;
    default: return false;
    }
}

int TextStyleHookProc(TextStyleWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case TSH_INITDIALOG: InitDialog(window); return 1;
    case TSH_COMMAND: {
        const int id = CommandId(wParam);
        const int code = CommandCode(wParam);
        if (id == TSH_IDOK) {
            // The controls are read before EndDialog; Cancel skips this step and leaves the
            // handler as it was.
            TakeValues(window);
            window.EndDialog(TSH_IDOK);
            return 0;
        }
        if (id == TSH_IDCANCEL) {
            window.EndDialog(TSH_IDCANCEL);
            return 0;
        }
        if (id == IDC_TEXTSTYLE_HEIGHT && code == TSH_EN_KILLFOCUS) {
            // Leaving the edit replaces what was typed by the limited, formatted number.
            const double v = TextStyleTypedHeight(window.GetItemText(IDC_TEXTSTYLE_HEIGHT));
            window.SetItemText(IDC_TEXTSTYLE_HEIGHT, FormatTextStyleHeight(v));
            window.SetScrollPos(ScrollPosOf(v, 1, kMaxStep));
            return 1;
        }
        if (id == IDC_TEXTSTYLE_LAYER && code == TSH_CBN_SELCHANGE) {
            if (DrawHandler* handler = window.GetHandler()) handler->m_bTextLayerChosen = 1;
            return 1;
        }
        return 0;
    }
    case TSH_VSCROLL: {
        double v = LeadingNumber(window.GetItemText(IDC_TEXTSTYLE_HEIGHT));
        // Actions that return false leave both the text and the scroll position alone.
        if (ScrollTextStyleHeight(v, static_cast<int>(wParam & 0xFFFF))) {
            window.SetItemText(IDC_TEXTSTYLE_HEIGHT, FormatTextStyleHeight(v));
            window.SetScrollPos(ScrollPosOf(v, 1, kMaxStep));
        }
        return 1;
    }
    case TSH_MEASUREITEM: {
        auto* item = reinterpret_cast<TextStyleMeasureItem*>(lParam);
        if (!item || item->controlId != IDC_TEXTSTYLE_LAYER) return 0;
        item->itemHeight = 15;
        return 1;
    }
    case TSH_HELP: window.ShowContextHelp(static_cast<int>(lParam)); return 1;
    default: return 0;
    }
}

} // namespace Zeichna
