#pragma once
// Dialog 200, the TIFF options: a working copy of the library's current
// options; OK copies it back with the strip size typed in.
#include "rastex/FormatDialogs.h"
#include "rastex/TifFile.h"

#include <string>

namespace rastex {

enum TifDialogControl : int {
    kTifOk = 1,
    kTifCancel = 2,
    kTifBitsText = 202,
    kTifUncompressed = 203,
    kTifCcittButton = 204,
    kTifPackBitsButton = 205,
    kTifLzwButton = 206,
    kTifStripSize = 207,
    kTifClass = 208,
};

class TifDialog : public FormatDialogModel {
public:
    explicit TifDialog(TifOptions& current);
    int DialogId() const override { return kDlgTIF; }

    // Radio buttons 203 to 206, OK and Cancel; false for other controls.
    bool Command(int control);
    int CheckedCompression() const { return m_checked; }
    bool IsEnabled(int control) const { return control != kTifCcittButton; }
    std::wstring BitsText() const { return std::to_wstring(uint32_t(m_working.bitsPerPixel)); }
    // "B" bilevel, "P" palette, "R" RGB; the template's letter otherwise.
    const wchar_t* ClassText() const;
    const TifOptions& Working() const { return m_working; }

    std::wstring stripSizeText; // control 207

private:
    TifOptions& m_current;
    TifOptions m_working;
    int m_checked = kTifUncompressed;
};

// Shows dialog 200 over the current options: 1 after OK, 0 after Cancel.
int ShowTifDialog();

} // namespace rastex
