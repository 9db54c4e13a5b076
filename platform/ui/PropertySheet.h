#pragma once
// A dialog of property pages, chosen from tabs or from a list beside them,
// with OK, Cancel and Apply. A page is set up when it is first shown;
// leaving it asks its OnKillActive (a refusal keeps it in front); OK and
// Apply first let the page in front refuse the same way, then hand every page
// that was set up its OnApply, in page order. Apply is enabled while a page
// reports unapplied changes, and the sheet hears every report. F1 sends a
// help request to the control with the focus.
#include "platform/ui/Dialog.h"

#include <vector>

class wxBookCtrlBase;
class wxBookCtrlEvent;

namespace ui {

class PropertySheet : public Dialog {
public:
    // The Apply button's number.
    static constexpr int kApplyId = 0x3021;

    // How the pages are chosen.
    enum class Navigator { Tabs, List };

    // startPage is the page shown first; one beyond the pages shows the first.
    PropertySheet(const wxString& caption, wxWindow* parent, int startPage = 0, Navigator navigator = Navigator::Tabs);
    ~PropertySheet() override;

    // Pages are made with GetBookCtrl() as their parent, then added in order.
    wxWindow* GetBookCtrl() const;
    // Also while the sheet is open.
    void AddPage(PropertyPage* page);
    // Takes the page out of the sheet without destroying it: it stays a
    // hidden child of GetBookCtrl(), and can be added again. Removing the
    // page in front brings the one before it (or the first) to the front.
    void RemovePage(PropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    PropertyPage* GetPage(int index) const;
    // The page in front; while the sheet is not shown, the one it starts on.
    int GetActiveIndex() const;
    PropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    // Brings a page to the front as a click on its tab does; false when the
    // page in front refused to be left.
    bool SetActivePage(int index);

    // Modal through ui::RunModal; IDOK or IDCANCEL.
    int DoModal();
    // What the Apply button does; false, with the refusing page in front,
    // when a page refused.
    bool Apply() { return ApplyPages(); }

    int OnInitDialog() override;
    // Shown first at the size its pages need: the toolkit lays a page out
    // on its first showing, and a page squeezed there warns of every control.
    bool Show(bool show = true) override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // A page's modified flag changed.
    void PageModified();
    // The page at index set or cleared its modified flag.
    virtual void OnPageModified(int index, bool changed) {}
    int IndexOf(const PropertyPage* page) const;

private:
    // Takes the values of the page in front and applies every page set up;
    // false, with the refusing page in front, when one refused.
    bool ApplyPages();
    // The page becomes the one in front and is set up when it was not yet.
    void ShowPage(int index);
    // The page in front gives its values; false when it refused one.
    bool LeaveActivePage();
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    wxBookCtrlBase* m_book;
    std::vector<PropertyPage*> m_pages;
    int m_nStartPage;
    int m_nActivePage = -1;
};

} // namespace ui
