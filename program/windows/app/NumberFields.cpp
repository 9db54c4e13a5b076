/*
 * Moves numbers between variables and dialog edit fields in both directions. While
 * m_bSaveAndValidate is unset, a DDX function writes the variable into the field; otherwise Typed
 * cleans the text, std::from_chars parses it, and the variable is assigned only after the format
 * and range checks have passed. A failed check ends in Refuse, which does not return, so the
 * variable keeps its old value.
 */
#include "program/windows/app/NumberFields.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "program/core/AppHelpers.h"

#include <wx/textctrl.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr uint32_t kStrNotInteger = 61712, kStrIntRange = 61714;
constexpr uint32_t kStrNotANumber = 65067, kStrNumberRange = 61715;

std::wstring Widen(const std::string& s)
{
    // Widens char by char, which is right only for ASCII such as the formatted limits passed here.
    return std::wstring(s.begin(), s.end());
}

std::wstring WithRange(uint32_t id, const std::string& min, const std::string& max)
{
    std::wstring text = LoadAppString(id);
    for (const auto& [key, value] : {std::pair{L"%1", Widen(min)}, std::pair{L"%2", Widen(max)}}) {
        const size_t at = text.find(key);
        if (at != std::wstring::npos) text.replace(at, 2, value);
    }
    return text;
}

[[noreturn]] void Refuse(ui::DataExchange* pDX, const std::wstring& text)
{
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION);
    // Fail must not return, as the callers go on after Refuse without a test of their own.
    pDX->Fail();
}

// The typed text without blanks around it, a comma read as the point; empty
// when it holds other than ASCII.
std::string Typed(wxTextEntry* edit)
{
    std::string text;
    const std::wstring typed = edit->GetValue().ToStdWstring();
    for (const wchar_t c : typed) {
        if (c >= 128) return std::string();
        text += c == L',' ? '.' : static_cast<char>(c);
    }
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // std::from_chars takes no leading plus, so " +3,5 " has to become "3.5" before it is parsed.
    if (text[0] == '+') text.erase(0, 1);
    return text;
}

} // namespace

void DDX_IntRange(ui::DataExchange* pDX, int id, int32_t& value, int32_t min, int32_t max)
{
    auto* edit = dynamic_cast<wxTextEntry*>(pDX->PrepareEditCtrl(id));
    if (!edit) return;
    if (!pDX->m_bSaveAndValidate) {
        edit->ChangeValue(std::to_string(value));
        return;
    }
    const std::string text = Typed(edit);
    // Wider than the target, so that 3000000000 still parses and gets the range message.
    long long read = 0;
    const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || ec != std::errc() || stop != text.data() + text.size())
        Refuse(pDX, LoadAppString(kStrNotInteger));
    if (read < min || read > max) Refuse(pDX, WithRange(kStrIntRange, std::to_string(min), std::to_string(max)));
    value = static_cast<int32_t>(read);
}

void DDX_DoubleRange(ui::DataExchange* pDX, int id, double& value, double min, double max, int decimals)
{
    auto* edit = dynamic_cast<wxTextEntry*>(pDX->PrepareEditCtrl(id));
    if (!edit) return;
    if (!pDX->m_bSaveAndValidate) {
        edit->ChangeValue(KZVLib::FormatC("%.*f", decimals, value));
        return;
    }
    const std::string text = Typed(edit);
    double read = 0;
    const auto [stop, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    // std::from_chars also accepts "inf" and "nan", and a NaN would pass both range comparisons
    // below. The stop test refuses trailing text such as "12x".
    if (text.empty() || ec != std::errc() || stop != text.data() + text.size() || !std::isfinite(read))
        Refuse(pDX, LoadAppString(kStrNotANumber));
    if (read < min || read > max)
        Refuse(pDX, WithRange(kStrNumberRange, KZVLib::FormatC("%.15g", min), KZVLib::FormatC("%.15g", max)));
    value = read;
}
