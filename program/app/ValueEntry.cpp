/*
 * Checks what is typed into numeric dialog fields, reports what is out of range and turns scroll
 * requests and numbers into field text. A field is read as shortened 8-bit text, judged by
 * CheckNumberInRange, whose answer 2222 means accepted, and only then turned into a number. On
 * EN_SETFOCUS the notification handlers remember the field's number, which an emptied field gets
 * back later. A rejected value clears g_bDlgInputValid, and nothing here sets it again, so a
 * dialog has to do that before each round of validation.
 */
#include "program/app/ValueEntry.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVHelp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/app/NumberCheck.h"

#include <algorithm>
#include <cmath>

int g_bDlgInputValid = 1;

namespace {

constexpr uint32_t kStrRange = 6223;
constexpr uint32_t kStrRangeCaption = 1178;
constexpr uint32_t kTaskModal = 0x2000;

// What a field read as 8-bit text holds at most, the terminator included.
constexpr size_t kFieldChars = 16;

// The last valid values of the field that last got the focus: only one field
// has it at a time, so the dialogs share them.
double s_lastValidDouble = 0.0;
int s_lastValidInt = 0;

// The field's text as the 8-bit form the number check reads, "," taken as ".".
std::string FieldText(const ValueDialog* dlg, int id)
{
    // Characters beyond the 15th are dropped before the check, so a longer entry is judged and
    // converted by its first 15 alone.
    std::string text = fw::EncodeCodePage(dlg->GetItemText(id), fw::GetAnsiCodePage());
    if (text.size() > kFieldChars - 1) text.resize(kFieldChars - 1);
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

std::wstring Widen(const std::string& ascii)
{
    // The step through unsigned char keeps a byte above 127 positive; a signed char would widen to
    // a wrong wide character.
    std::wstring out;
    for (const char c : ascii) out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

// The cast cuts toward zero: factor 10 and value 2.57 put the bar at 25. A field without a bar
// passes null.
void MoveBar(ValueScrollBar* bar, int factor, double value)
{
    if (bar) bar->SetScrollPos(static_cast<int>(factor * value), true);
}

} // namespace

void ShowRangeMessage(ValueDialog* dlg, double min, double max, uint32_t extraType)
{
    const std::wstring format = LoadAppString(kStrRange);
    // Preset with the raw text, so that the box has something to show when the limits cannot be
    // put in.
    std::wstring text = format;
    // The language file's text is used as a format only when it takes the two limits.
    KZVLib::FormatDoubles(format, {min, max}, text);
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION | extraType, LoadAppString(kStrRangeCaption),
                    dlg ? dlg->MessageOwner() : nullptr);
}

// Writes value in both outcomes, so a caller has to look at the result or at g_bDlgInputValid to
// tell them apart. With the range 0 to 100 the text "250" gives 100, the message and false; the
// field keeps "250" and the bar stays where it was.
bool ReadEditDouble(ValueDialog* dlg, int id, double min, double max, double* value, ValueScrollBar* bar, int factor)
{
    const std::string text = FieldText(dlg, id);
    const double number = KZVLib::LeadingDouble(std::string_view(text));
    if (CheckNumberInRange(min, max, text.c_str()) == 2222) {
        *value = number;
        MoveBar(bar, factor, *value);
        return true;
    }
    // "nan" reads as no number at all, as it did where these fields come from.
    *value = std::clamp(std::isnan(number) ? 0.0 : number, min, max);
    ShowRangeMessage(dlg, min, max);
    g_bDlgInputValid = 0;
    dlg->FocusItem(id);
    return false;
}

// A rejected text is replaced from *value, not from what was typed: with the range 0 to 10, *value
// 4 and the text "99", the field shows "4.00". The remembered value changes on focus and on
// acceptance only.
bool OnEditDoubleNotify(ValueDialog* dlg, int code, int id, double min, double max, double* value, ValueScrollBar* bar,
                        int factor)
{
    if (code == ui::EN_SETFOCUS) {
        s_lastValidDouble = KZVLib::LeadingDouble(std::string_view(FieldText(dlg, id)));
        return false;
    }
    if (code != ui::EN_KILLFOCUS && code != ui::EN_UPDATE) return false;
    const std::string text = FieldText(dlg, id);
    if (text.empty()) {
        // Setting a text raises no notification, so this cannot call the handler again. *value
        // stays untouched and no message appears.
        dlg->SetItemText(id, Widen(KZVLib::FormatC("%.2f", s_lastValidDouble)));
        return false;
    }
    if (CheckNumberInRange(min, max, text.c_str()) == 2222) {
        *value = KZVLib::LeadingDouble(std::string_view(text));
        s_lastValidDouble = *value;
        MoveBar(bar, factor, *value);
        return true;
    }
    *value = std::clamp(*value, min, max);
    dlg->SetItemText(id, Widen(KZVLib::FormatC("%.2f", *value)));
    ShowRangeMessage(dlg, min, max, kTaskModal);
    g_bDlgInputValid = 0;
    // With the whole text selected, the next key typed replaces the restored number.
    dlg->SelectItemText(id);
    return false;
}

bool OnEditIntValue(ValueDialog* dlg, int code, int id, int min, int max, int* value)
{
    if (code == ui::EN_SETFOCUS) {
        // Taken without a range check. An accepted number does not update it, so until the next
        // EN_SETFOCUS a rejected or emptied field goes back to the number it had on focus.
        s_lastValidInt = KZVLib::LeadingInt(Widen(FieldText(dlg, id)));
        return false;
    }
    if (code != ui::EN_KILLFOCUS && code != 0) return false;
    const std::string text = FieldText(dlg, id);
    if (text.empty()) {
        dlg->SetItemText(id, std::to_wstring(s_lastValidInt));
        return false;
    }
    if (CheckNumberInRange(min, max, text.c_str()) == 2222) {
        *value = KZVLib::LeadingInt(Widen(text));
        return true;
    }
    dlg->SetItemText(id, std::to_wstring(s_lastValidInt));
    ShowRangeMessage(dlg, min, max);
    g_bDlgInputValid = 0;
    return false;
}

// The low word of request is the action, the high word the thumb position. From position 7 with
// max 20, a page down gives 12, and with factor 10 the value is 1.2.
void OnValueScroll(ValueDialog* dlg, uint32_t request, ValueScrollBar* bar, int* pos, int min, int max, int textId,
                   double* value, int factor)
{
    int p = *pos;
    switch (static_cast<int>(request & 0xFFFF)) {
    case ui::SB_LINEUP:
        if (p > min) --p;
        break;
    case ui::SB_LINEDOWN:
        if (p < max) ++p;
        break;
    case ui::SB_PAGEUP:
        // A page step is taken only if it ends strictly inside the limit: with min 0, position 6
        // goes to 1 while position 5 stays. Single steps reach the limit itself.
        if (p - 5 > min) p -= 5;
        break;
    case ui::SB_PAGEDOWN:
        if (p + 5 < max) p += 5;
        break;
    case ui::SB_THUMBPOSITION:
    // The cast to 16 signed bits keeps negative positions: a high word of 0xFFFB gives -5.
    case ui::SB_THUMBTRACK: p = static_cast<int16_t>(request >> 16); break;
    default: break;
    }
    if (bar) bar->SetScrollPos(p, true);
    *pos = p;
    // A factor of 0 would divide by zero; the position then stands for itself.
    *value = factor != 0 ? static_cast<double>(p) / factor : p;
    // The bar, *pos and *value are already up to date here, so a call without a dialog or text
    // field loses only the display.
    if (textId == 0 || !dlg) return;
    if (std::abs(factor) < 2)
        dlg->SetItemText(textId, std::to_wstring(p));
    else
        dlg->SetItemText(textId, Widen(KZVLib::FormatC("%-6.2f", *value)));
}

// Rounds instead of cutting: 2.7 gives "3".
void FormatFixed0(double value, std::wstring& out)
{
    out = Widen(KZVLib::FormatC("%.0f", value));
}

void FormatFixed2(double value, std::wstring& out)
{
    out = Widen(KZVLib::FormatC("%.2f", value));
}

std::wstring Fixed2(double value)
{
    std::wstring text;
    FormatFixed2(value, text);
    return text;
}

void SetColorEditItems(ValueDialog* dlg, int red, int green, int blue, int colour[3])
{
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    dlg->SetItemText(1104, std::to_wstring(red));
    dlg->SetItemText(1105, std::to_wstring(green));
    dlg->SetItemText(1106, std::to_wstring(blue));
}

void ShowContextHelp(int contextType, uint32_t contextId)
{
    constexpr int kHelpOnWindow = 1;
    if (contextType == kHelpOnWindow) KZVLib::AppWinHelp(contextId, KZVLib::HELP_CONTEXTPOPUP);
}
