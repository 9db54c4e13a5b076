#pragma once
// Dialog 1000, the EPS options: a working copy of the library's record that
// the controls change and OK copies back. Which buttons are checked and
// enabled follows from the copy.
#include "rastex/EpsFile.h"
#include "rastex/FormatDialogs.h"

namespace rastex {

enum EpsDialogControl : int {
    kEpsOk = 1,
    kEpsCancel = 2,
    kEpsVersion = 1001,
    kEpsPrintable = 1002,
    kEpsSimple = 1003,
    kEpsPreviewBwQuarter = 1004,
    kEpsPreviewBwFull = 1005,
    kEpsPreviewColorQuarter = 1006,
    kEpsPreviewColorFull = 1007,
    kEpsLevel1 = 1008,
    kEpsLevel2 = 1009,
    kEpsGrayscale = 1010,
    kEpsColor = 1011,
    kEpsNoCompression = 1012,
    kEpsLzw = 1013,
    kEpsFrame = 1014,
};

class EpsDialog : public FormatDialogModel {
public:
    // Takes the working copy from the record, as the dialog opens.
    explicit EpsDialog(EpsOptions& record);
    int DialogId() const override { return kDlgEPS; }

    // A click on a control; false for a control the dialog does not handle.
    // OK copies the working copy into the record; Cancel leaves it.
    bool Command(int control);
    bool IsChecked(int control) const;
    bool IsEnabled(int control) const;
    const wchar_t* VersionText() const { return L"1.0"; }
    const EpsOptions& Working() const { return m_working; }

private:
    void GreyPreviewRule();
    EpsOptions& m_record;
    EpsOptions m_working;
};

} // namespace rastex
