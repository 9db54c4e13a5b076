#pragma once
// Customisation (command 35001): which command bars are shown, and the
// layout of the frame's creation back. The toolkit's keyboard, menu and
// category pages have no counterpart here.
#include "kzvlib/ui/KZVDialog.h"

class CMainFrame;
class wxCheckListBox;

class CCustomizeBarsDlg : public wxDialog {
public:
    enum : int { IDC_BARS = 1001, IDC_RESTORE = 1002 };

    explicit CCustomizeBarsDlg(CMainFrame* frame);
    wxCheckListBox* GetBarList() const { return m_list; }
    // OK: every listed bar shown or hidden as ticked.
    void Apply();

private:
    void Fill();

    CMainFrame* m_frame;
    wxCheckListBox* m_list;
    std::vector<int> m_barIds;
};

// Runs the dialog over the frame's bars.
void RunCustomizeBars(CMainFrame* frame);
