#pragma once
// Customisation (command 35001): which command bars are shown, and the
// layout of the frame's creation back. The toolkit's keyboard, menu and
// category pages have no counterpart here.
#include "kzvlib/ui/KZVDialog.h"

#include <functional>

class CMainFrame;
class wxCheckListBox;
namespace ui {
class CommandBars;
}

// The bars a window lets the user show and hide, and how.
struct CustomizeBarsTarget {
    ui::CommandBars* bars = nullptr;
    std::function<void(int barId, bool show)> show;
    // The layout the window was made with; without one there is no reset.
    std::function<void()> restore;
};

class CCustomizeBarsDlg : public wxDialog {
public:
    enum : int { IDC_BARS = 1001, IDC_RESTORE = 1002 };

    explicit CCustomizeBarsDlg(CMainFrame* frame);
    CCustomizeBarsDlg(wxWindow* parent, CustomizeBarsTarget target);
    wxCheckListBox* GetBarList() const { return m_list; }
    // OK: every listed bar shown or hidden as ticked.
    void Apply();

private:
    void Fill();

    CustomizeBarsTarget m_target;
    wxCheckListBox* m_list;
    std::vector<int> m_barIds;
};

// Runs the dialog over the frame's bars.
void RunCustomizeBars(CMainFrame* frame);
// The same over another window's bars.
void RunCustomizeBars(wxWindow* parent, CustomizeBarsTarget target);

namespace KZVLib {
class CKZVXTPWindowBase;
}
// A tool window's bars: a bar shown or hidden in place, then the bars laid out again.
CustomizeBarsTarget ToolWindowBarsTarget(KZVLib::CKZVXTPWindowBase& window, std::function<void()> restore);
