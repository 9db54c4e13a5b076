/*
 * Lets the user edit a copy of the TIFF options and writes it back only on OK. The radio buttons
 * change the working copy through Command, while the strip size stays text until OK parses it.
 * ShowTifDialog binds the dialog to the library's current options and commits after the dialog is
 * accepted.
 */
#include "rastex/TifDialog.h"

#include "platform/fw/MessageService.h"

#include <cwchar>

namespace rastex {

TifDialog::TifDialog(TifOptions& current) : m_current(current), m_working(current)
{
    // Shown unsigned, so -1 appears as 4294967295, and OK turns that text back into -1.
    stripSizeText = std::to_wstring(uint32_t(m_working.stripSize));
    switch (m_working.compression) {
    case kTifCcitt: m_checked = m_working.bitsPerPixel == 1 ? kTifCcittButton : kTifUncompressed; break;
    case kTifLzw: m_checked = kTifLzwButton; break;
    case kTifPackBits: m_checked = kTifPackBitsButton; break;
    default: m_checked = kTifUncompressed; break;
    }
}

const wchar_t* TifDialog::ClassText() const
{
    switch (m_working.bitsPerPixel) {
    case 4:
    case 8: return L"P";
    case 24: return L"R";
    default: return L"B";
    }
}

bool TifDialog::Command(int control)
{
    switch (control) {
    case kTifUncompressed: m_working.compression = kTifNoCompression; break;
    case kTifCcittButton: m_working.compression = kTifCcitt; break;
    case kTifPackBitsButton: m_working.compression = kTifPackBits; break;
    case kTifLzwButton: m_working.compression = kTifLzw; break;
    case kTifOk: {
        // Digits only, as an unsigned number; anything else keeps the current size.
        const std::wstring& t = stripSizeText;
        uint64_t v = 0;
        bool number = !t.empty();
        for (wchar_t c : t) {
            // v is at most UINT32_MAX before each step, so the multiplication cannot overflow 64
            // bits; 4294967296 is rejected.
            if (c < L'0' || c > L'9' || (v = v * 10 + uint64_t(c - L'0')) > UINT32_MAX) {
                number = false;
                break;
            }
        }
        m_working.stripSize = number ? int32_t(uint32_t(v)) : m_current.stripSize;
        m_current = m_working;
        return true;
    }
    case kTifCancel: return true;
    default: return false;
    }
    if (control != kTifOk && control != kTifCancel) m_checked = control;
    return true;
}

int ShowTifDialog()
{
    TifDialog dialog(CurrentTifOptions());
    // Any other result leaves the options untouched.
    if (FormatDialogs().Show(dialog) != fw::IDOK) return 0;
    dialog.Command(kTifOk);
    return 1;
}

} // namespace rastex
