/*
 * Turns clicks in the EPS options dialog into a consistent set of options and starts the export
 * with them. Command edits a working copy, IsChecked and IsEnabled derive the buttons' state from
 * it, and only kEpsOk copies it into the record given by reference. ConvertDIBtoEPS uses the
 * single record g_epsOptions and resets it to the defaults first, so choices from an earlier call
 * do not come back.
 */
#include "rastex/EpsDialog.h"

#include "platform/fw/MessageService.h"
#include "rastex/DibAccess.h"

namespace {
EpsOptions g_epsOptions;
} // namespace

namespace rastex {

EpsOptions& CurrentEpsOptions()
{
    return g_epsOptions;
}

EpsOptions DefaultEpsOptions()
{
    EpsOptions o;
    o.version = uint16_t(ConvertEPSGetVersion());
    o.level = 1;
    o.printable = 1;
    o.previewKind = 1;
    o.gray = 1;
    o.compression = 1;
    o.frame = 1;
    return o;
}

// The preview kind opens as 1 whatever the record holds; the other fields keep the record's
// values.
EpsDialog::EpsDialog(EpsOptions& record) : m_record(record), m_working(record)
{
    m_working.previewKind = 1;
}

// Grey output goes with black-and-white previews only, so a colour kind falls back to the kind of
// the same size: 3 becomes 1 and 4 becomes 2.
void EpsDialog::GreyPreviewRule()
{
    if (m_working.previewKind == 3) m_working.previewKind = 1;
    if (m_working.previewKind == 4) m_working.previewKind = 2;
}

bool EpsDialog::Command(int control)
{
    switch (control) {
    case kEpsOk: m_record = m_working; return true;
    case kEpsCancel: return true;
    case kEpsPrintable:
        m_working.printable = 1;
        if (m_working.gray) GreyPreviewRule();
        return true;
    case kEpsSimple: m_working.printable = 0; return true;
    case kEpsPreviewBwQuarter:
    case kEpsPreviewBwFull:
    case kEpsPreviewColorQuarter:
    // The four preview controls are numbered consecutively, so 1006 - 1004 + 1 gives kind 3.
    // Renumbering them would break this and IsChecked.
    case kEpsPreviewColorFull: m_working.previewKind = control - kEpsPreviewBwQuarter + 1; return true;
    case kEpsLevel1:
        // LZW needs Level 2, so choosing Level 1 drops it, just as kEpsLzw below raises the level.
        m_working.level = 1;
        m_working.compression = 1;
        return true;
    case kEpsLevel2: m_working.level = 2; return true;
    case kEpsGrayscale:
        m_working.gray = 1;
        if (m_working.printable) GreyPreviewRule();
        return true;
    case kEpsColor: m_working.gray = 0; return true;
    case kEpsNoCompression: m_working.compression = 1; return true;
    case kEpsLzw:
        m_working.compression = 2;
        m_working.level = 2;
        return true;
    case kEpsFrame: m_working.frame = m_working.frame ? 0 : 1; return true;
    default: return false;
    }
}

bool EpsDialog::IsChecked(int control) const
{
    const EpsOptions& w = m_working;
    switch (control) {
    case kEpsPrintable: return w.printable != 0;
    case kEpsSimple: return w.printable == 0;
    case kEpsPreviewBwQuarter:
    case kEpsPreviewBwFull:
    case kEpsPreviewColorQuarter:
    case kEpsPreviewColorFull: return w.previewKind == control - kEpsPreviewBwQuarter + 1;
    case kEpsLevel1: return w.level == 1;
    case kEpsLevel2: return w.level != 1;
    case kEpsGrayscale: return w.gray != 0;
    case kEpsColor: return w.gray == 0;
    case kEpsNoCompression: return w.compression != 2;
    case kEpsLzw: return w.compression == 2;
    case kEpsFrame: return w.frame != 0;
    default: return false;
    }
}

bool EpsDialog::IsEnabled(int control) const
{
    switch (control) {
    case kEpsPreviewBwQuarter:
    case kEpsPreviewBwFull: return m_working.printable != 0;
    case kEpsPreviewColorQuarter:
    case kEpsPreviewColorFull: return m_working.printable != 0 && m_working.gray == 0;
    default: return true;
    }
}

} // namespace rastex

int ConvertDIBtoEPS(const wchar_t* path, HDIB dib)
{
    if (!dib) {
        rastex::Warn(L"Keine DIB vorhanden!");
        return 0;
    }
    g_epsOptions = rastex::DefaultEpsOptions();
    rastex::EpsDialog dialog(g_epsOptions);
    if (rastex::FormatDialogs().Show(dialog) != fw::IDOK) return 0;
    // Brings the working copy into g_epsOptions before it is handed to the writer.
    dialog.Command(rastex::kEpsOk);
    return ConvertDIBtoEPSEx(path, dib, &g_epsOptions);
}
