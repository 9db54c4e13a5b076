/*
 * Places phase dialogs, builds their captions, translates scroll events and moves numbers between
 * edits and variables. The DDX and DDV functions run inside an exchange whose direction is
 * m_bSaveAndValidate: showing formats the number, saving parses and checks it, and bad input gives
 * a message before pDX->Fail stops the exchange. They keep no state between calls.
 */
#include "program/windows/manoeuvres/PhaseDialogSupport.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"

#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr uint32_t kStrNotANumber = 65067;
constexpr uint32_t kStrRangeNumber = 61715;

} // namespace

void MoveBesideSequenceEditor(wxWindow* dialog, wxWindow* editor)
{
    if (!dialog || !editor) return;
    const wxRect edge = editor->GetScreenRect();
    const int width = dialog->GetSize().GetWidth();
    const int screen = fw::DeviceMetrics().Screen().horzRes;
    // With an editor ending at column 1499, a width of 600 and a screen of 1920, 1500 + 300 fits
    // and the dialog starts at 1500; ending at 1699, 1700 + 300 does not, and it goes left.
    if (edge.GetRight() + 1 + width / 2 <= screen)
        dialog->Move(edge.GetRight() + 1, edge.GetTop());
    else
        dialog->Move(std::max(0, edge.GetLeft() - width), edge.GetTop());
}

void BindEscapeToCancel(wxWindow* dialog)
{
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
        auto* target = dynamic_cast<ui::Dialog*>(dialog);
        // Cancel may destroy the dialog, so it runs after this key event has been handled; other
        // keys are passed on.
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && target)
            target->CallAfter([target] { target->OnCancel(); });
        else
            event.Skip();
    });
}

std::wstring PhaseDialogCaption(wxWindow* editor, int command, uint32_t fallback, int car)
{
    std::wstring text;
    if (auto* bars = dynamic_cast<KZVLib::CKZVXTPWindowBase*>(editor)) text = bars->MyGetMenuString(command);
    if (text.empty()) text = LoadAppString(fallback);
    // Menu texts carry their access key.
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    std::wstring name;
    // An invalid vehicle index leaves empty brackets.
    if (IsCarIndex(car)) name = g_Cars[car].GetBoxName();
    return text + L" (" + name + L")";
}

int ScrollRequest(wxScrollEvent& event, int min, int max)
{
    const wxEventType type = event.GetEventType();
    // This event follows a finished scroll that has already been reported, so it needs no request
    // of its own.
    if (type == wxEVT_SCROLL_CHANGED) return -1;
    int request = ui::SB_THUMBTRACK;
    int position = event.GetPosition();
    if (type == wxEVT_SCROLL_LINEUP)
        request = ui::SB_LINEUP;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        request = ui::SB_LINEDOWN;
    else if (type == wxEVT_SCROLL_PAGEUP)
        request = ui::SB_PAGEUP;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        request = ui::SB_PAGEDOWN;
    else if (type == wxEVT_SCROLL_THUMBRELEASE)
        request = ui::SB_THUMBPOSITION;
    else if (type == wxEVT_SCROLL_TOP)
        request = ui::SB_THUMBPOSITION, position = min;
    else if (type == wxEVT_SCROLL_BOTTOM)
        request = ui::SB_THUMBPOSITION, position = max;
    // Covers both thumb requests, which must be numbered from SB_THUMBPOSITION upwards. A position
    // of 120 in 0 to 100 becomes 100 in the high word; a negative one survives as its low 16 bits.
    if (request >= ui::SB_THUMBPOSITION)
        request |= static_cast<int>(static_cast<uint16_t>(std::clamp(position, min, max))) << 16;
    return request;
}

void DDX_Double(ui::DataExchange* pDX, int id, double& value, int decimals)
{
    auto* edit = dynamic_cast<wxTextEntry*>(pDX->PrepareEditCtrl(id));
    if (!edit) return;
    if (!pDX->m_bSaveAndValidate) {
        edit->ChangeValue(decimals < 0 ? KZVLib::FormatC("%.15g", value) : KZVLib::FormatC("%.*f", decimals, value));
        return;
    }
    // The whole text must be one number, blanks around it aside; a comma reads as the point.
    std::string text;
    const std::wstring typed = edit->GetValue().ToStdWstring();
    // A character beyond ASCII becomes '?', which no number contains, so the text is refused.
    for (const wchar_t c : typed) text += c == L',' ? '.' : c < 128 ? static_cast<char>(c) : '?';
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    double read = 0;
    bool ok = first != std::string::npos;
    if (ok) {
        // from_chars takes no leading plus, so it is skipped.
        const char* begin = text.data() + first + (text[first] == '+' ? 1 : 0);
        const char* end = text.data() + last + 1;
        const auto [stop, ec] = std::from_chars(begin, end, read);
        // The number must reach the last non-blank: "1,5" passes, "12 m" does not; isfinite turns
        // away inf and nan, which from_chars reads.
        ok = ec == std::errc() && stop == end && std::isfinite(read);
    }
    if (!ok) {
        fw::ShowMessage(LoadAppString(kStrNotANumber), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = read;
}

void DDV_MinMaxDouble(ui::DataExchange* pDX, double value, double min, double max)
{
    if (!pDX->m_bSaveAndValidate || (value >= min && value <= max)) return;
    std::wstring text = LoadAppString(kStrRangeNumber);
    const std::string lo = KZVLib::FormatC("%.15g", min);
    const std::string hi = KZVLib::FormatC("%.15g", max);
    ReplaceSubString(text, L"%1", std::wstring(lo.begin(), lo.end()));
    ReplaceSubString(text, L"%2", std::wstring(hi.begin(), hi.end()));
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION);
    pDX->Fail();
}
