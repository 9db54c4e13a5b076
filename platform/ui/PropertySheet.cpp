/*
 * Runs a dialog whose pages are kept in the same order in m_pages and in the wx book, so one index
 * serves both. A click on a tab and a call of SetActivePage both go through LeaveActivePage, which
 * may refuse, and end in ShowPage, which records the new front page and sets it up on its first
 * showing. m_nActivePage is -1 until OnInitDialog runs, and until then the book's events neither
 * ask nor show a page.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/ui/ComboWidths.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"

#include <wx/button.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

namespace ui {

namespace {

wxBookCtrlBase* MakeBook(wxWindow* parent, PropertySheet::Navigator navigator)
{
    if (navigator == PropertySheet::Navigator::List)
        return new wxListbook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLB_LEFT);
    return new wxNotebook(parent, wxID_ANY);
}

} // namespace

PropertySheet::PropertySheet(const wxString& caption, wxWindow* parent, int startPage, Navigator navigator)
    : Dialog(parent, caption), m_book(MakeBook(this, navigator)), m_nStartPage(startPage)
{
    auto* buttons = MakeOkCancel();
    auto* apply = new wxButton(this, ToWindowId(kApplyId), "Apply");
    // Apply starts disabled; PageModified enables it once a page reports a change.
    apply->Disable();
    buttons->Add(apply, 0, wxALL, 4);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_book, 1, wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizer(column);
    // F1 asks the control with the focus (or the key's control) for its help;
    // the request travels up to its page.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // Other keys, and F1 with a modifier, go on to their usual handling.
        if (e.GetKeyCode() != WXK_F1 || e.HasAnyModifiers()) {
            e.Skip();
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        // With no focus, or a focus in another top-level window, the control the key was sent to
        // stands in.
        if (!focus || wxGetTopLevelParent(focus) != this) focus = dynamic_cast<wxWindow*>(e.GetEventObject());
        if (!focus) return;
        wxHelpEvent help(wxEVT_HELP, focus->GetId(), wxDefaultPosition, wxHelpEvent::Origin_Keyboard);
        help.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(help);
    });
    // The two books send different event types, but both carry a wxBookCtrlEvent, so the same two
    // handlers serve them.
    if (navigator == Navigator::List) {
        m_book->Bind(wxEVT_LISTBOOK_PAGE_CHANGING, &PropertySheet::OnPageChanging, this);
        m_book->Bind(wxEVT_LISTBOOK_PAGE_CHANGED, &PropertySheet::OnPageChanged, this);
    } else {
        m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &PropertySheet::OnPageChanging, this);
        m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &PropertySheet::OnPageChanged, this);
    }
}

PropertySheet::~PropertySheet() = default;

wxWindow* PropertySheet::GetBookCtrl() const
{
    return m_book;
}

void PropertySheet::AddPage(PropertyPage* page)
{
    m_pages.push_back(page);
    m_book->AddPage(page, page->GetLabel(), false);
}

// The leaving page is not asked for OnKillActive, so a removal can't be refused.
void PropertySheet::RemovePage(PropertyPage* page)
{
    const int index = IndexOf(page);
    if (index < 0) return;
    const bool wasActive = index == m_nActivePage;
    m_pages.erase(m_pages.begin() + index);
    // The book's RemovePage only detaches the page; DeletePage would destroy it.
    m_book->RemovePage(static_cast<size_t>(index));
    page->Hide();
    // Before the first showing no page is in front, so there is no index to move.
    if (m_nActivePage < 0) return;
    // With pages 0, 1 and 2 and page 1 in front, removing page 1 shows page 0. Removing page 0
    // instead keeps the same page in front, now under index 0. When the last page goes, the index
    // stays -1.
    if (wasActive) {
        m_nActivePage = -1;
        const int next = index > 0 ? index - 1 : 0;
        if (GetPage(next)) {
            m_book->ChangeSelection(static_cast<size_t>(next));
            ShowPage(next);
        }
    } else if (index < m_nActivePage) {
        --m_nActivePage;
    }
    PageModified();
}

PropertyPage* PropertySheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

int PropertySheet::GetActiveIndex() const
{
    if (m_nActivePage >= 0) return m_nActivePage;
    return m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0;
}

bool PropertySheet::SetActivePage(int index)
{
    if (!GetPage(index)) return false;
    // Before the first showing the index is only remembered; OnInitDialog brings that page up.
    if (m_nActivePage < 0) {
        m_nStartPage = index;
        return true;
    }
    if (index == m_nActivePage) return true;
    if (!LeaveActivePage()) return false;
    // ChangeSelection sends no page events, unlike SetSelection, so the page left is not asked
    // twice and ShowPage has to be called here.
    m_book->ChangeSelection(static_cast<size_t>(index));
    ShowPage(index);
    return true;
}

int PropertySheet::DoModal()
{
    return FromWindowId(RunModal(*this));
}

int PropertySheet::OnInitDialog()
{
    // Shown again, the sheet keeps the page it was left on.
    if (m_nActivePage < 0) m_nActivePage = GetActiveIndex();
    if (GetPage(m_nActivePage)) {
        m_book->ChangeSelection(static_cast<size_t>(m_nActivePage));
        ShowPage(m_nActivePage);
    }
    PageModified();
    Fit();
    return Dialog::OnInitDialog();
}

bool PropertySheet::Show(bool show)
{
    // Only a change from hidden to shown makes room; showing a visible sheet again leaves its
    // size.
    if (show && !IsShown()) MakeRoomForControls(this);
    return Dialog::Show(show);
}

void PropertySheet::ShowPage(int index)
{
    m_nActivePage = index;
    PropertyPage* page = GetPage(index);
    if (!page) return;
    // InitDialog runs once per page, while OnSetActive runs at each showing and so finds the
    // controls set up.
    if (!page->IsInitialized()) page->InitDialog();
    page->OnSetActive();
}

int PropertySheet::IndexOf(const PropertyPage* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page) return static_cast<int>(i);
    return -1;
}

bool PropertySheet::LeaveActivePage()
{
    PropertyPage* leaving = GetActivePage();
    // A page that was never set up has no typed values to give, so it can't refuse.
    return !leaving || !leaving->IsInitialized() || leaving->OnKillActive();
}

void PropertySheet::OnPageChanging(wxBookCtrlEvent& event)
{
    if (m_nActivePage < 0 || LeaveActivePage()) {
        event.Skip();
        return;
    }
    event.Veto();
    // GTK may have switched the tab already; the refusing page comes back.
    const int back = m_nActivePage;
    // The correction waits until the book has finished its own event. The index is copied now, and
    // the selection is touched only if it really moved.
    CallAfter([this, back] {
        if (m_book->GetSelection() != back) m_book->ChangeSelection(static_cast<size_t>(back));
    });
}

void PropertySheet::OnPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    // ShowPage updates m_nActivePage, which until this point still names the page that was left.
    if (m_nActivePage >= 0) ShowPage(event.GetSelection());
}

// The front page gives its values first, then the pages apply in order and stop at the first
// refusal. Pages never set up are skipped, since they hold nothing the user could have changed.
bool PropertySheet::ApplyPages()
{
    PropertyPage* active = GetActivePage();
    if (active && active->IsInitialized() && !active->OnKillActive()) return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        PropertyPage* page = m_pages[static_cast<size_t>(i)];
        if (!page->IsInitialized()) continue;
        if (!page->OnApply()) {
            // Does nothing when the refusing page is already in front; otherwise the front page is
            // asked for OnKillActive once more.
            SetActivePage(i);
            return false;
        }
    }
    // Reached only when every page set up has accepted; after a refusal the sheet clears no flag.
    for (PropertyPage* page : m_pages) page->SetModified(false);
    return true;
}

void PropertySheet::OnOK()
{
    if (ApplyPages()) EndDialog(IDOK);
}

void PropertySheet::OnCancel()
{
    // The pages hear of the cancel before the dialog itself acts on it.
    for (PropertyPage* page : m_pages)
        if (page->IsInitialized()) page->OnCancel();
    Dialog::OnCancel();
}

bool PropertySheet::OnCommand(int code, int id, wxWindow* control)
{
    if (code == BN_CLICKED && id == kApplyId) {
        // The result is not needed here: the sheet stays open either way, and ApplyPages has
        // already dealt with a refusal.
        ApplyPages();
        return true;
    }
    return Dialog::OnCommand(code, id, control);
}

// Works the state out again from all pages, so one page clearing its flag does not disable Apply
// while another is still modified.
void PropertySheet::PageModified()
{
    bool any = false;
    for (const PropertyPage* page : m_pages) any = any || page->IsModified();
    if (wxWindow* apply = FindControl(this, kApplyId)) apply->Enable(any);
}

} // namespace ui
