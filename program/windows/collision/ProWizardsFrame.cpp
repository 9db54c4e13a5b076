/*
 * Runs a floating window whose tabs come and go by a page mask. The sheet creates its pages once,
 * hides them, and lets UpdatePages put them into the notebook or take them out as the page set
 * reports changes. Activate moves between pages: the page in front may refuse, then the next one
 * is initialized on its first showing and told that it is active. m_active is a place in
 * m_set.pages and also the tab index, so both orders must agree. The frame sizes itself to the
 * sheet and tells its owner once when it goes.
 */
#include "program/windows/collision/ProWizardsFrame.h"

#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/collision/E2UCollP3DWindow.h"
#include "program/windows/collision/E2UCollPDataBase.h"
#include "program/windows/collision/E2UCollPFriction.h"
#include "program/windows/collision/E2UCollPOptions.h"
#include "program/windows/collision/E2UCollPToolPages.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

#include <algorithm>

CProWizardSheet::CProWizardSheet(wxWindow* parent) : wxPanel(parent, wxID_ANY), m_book(new wxNotebook(this, wxID_ANY))
{
    // One object per page for the sheet's whole life, in the table's order.
    m_pages = {new CE2UCollPDataBase(m_book, *this),      new CE2UCollPMoveCar(m_book, *this),
               new CE2UCollPFollowPath(m_book, *this),    new CE2UCollPFriction(m_book, *this),
               new CE2UCollPSequences(m_book, *this),     new CE2UCollPImpact(m_book, *this),
               new CE2UCollPKinematics(m_book, *this, 0), new CE2UCollPKinematics(m_book, *this, 1),
               new CE2UCollPCampos(m_book, *this),        new CE2UCollP3DWindow(m_book, *this),
               new CE2UCollPOptions(m_book, *this)};
    for (WizardPage* page : m_pages) page->Hide();
    m_set.showMask = kWizardDefaultMask;
    m_set.addedMask = 0;
    UpdatePages();
    wxSize size(420, 360);
    for (WizardPage* page : m_pages) size.IncTo(page->GetBestSize());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND);
    SetSizer(sizer);
    SetClientSize(size + wxSize(8, 40));
    // Bound after the first UpdatePages, so pages added during construction do not come through
    // here. Activate sets m_active itself and uses ChangeSelection, which sends no page event, so
    // this handler serves changes made in the notebook itself, such as a click on a tab.
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        if (m_active == e.GetSelection()) return;
        m_active = e.GetSelection();
        if (WizardPage* page = GetPage(m_active)) {
            if (!page->IsInitialized()) page->InitDialog();
            page->OnSetActive();
        }
    });
}

WizardPage* CProWizardSheet::PageOf(int32_t bit) const
{
    for (size_t i = 0; i < kWizardPageOrder.size(); ++i)
        if (kWizardPageOrder[i] == bit) return m_pages[i];
    return nullptr;
}

WizardPage* CProWizardSheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return PageOf(m_set.pages[static_cast<size_t>(index)]);
}

void CProWizardSheet::UpdatePages()
{
    for (const WizardPageSet::Change& c : m_set.Update()) {
        WizardPage* page = PageOf(c.bit);
        if (c.added) {
            m_book->AddPage(page, page->GetLabel());
        } else {
            // Taken out, not destroyed: the sheet keeps the page.
            for (size_t i = 0; i < m_book->GetPageCount(); ++i)
                if (m_book->GetPage(i) == page) {
                    const int index = static_cast<int>(i);
                    // m_active must follow the tabs before RemovePage, which can change the
                    // selection. With tab 3 in front, taking out tab 1 makes it 2; taking out tab
                    // 3 itself leaves -1, no page in front.
                    if (index == m_active)
                        m_active = -1;
                    else if (index < m_active)
                        --m_active;
                    m_book->RemovePage(i);
                    break;
                }
            page->Hide();
        }
    }
    Refresh();
}

int CProWizardSheet::GetActiveIndex() const
{
    return m_active;
}

void CProWizardSheet::Activate(int index)
{
    if (index < 0 || index >= GetPageCount()) return;
    // A page that was not yet initialized has nothing to check and is not asked. A refusal leaves
    // m_active and the notebook as they were.
    if (WizardPage* leaving = GetPage(GetActiveIndex());
        leaving && leaving->IsInitialized() && !leaving->OnKillActive())
        return;
    m_active = index;
    m_book->ChangeSelection(static_cast<size_t>(index));
    WizardPage* page = GetPage(index);
    if (!page->IsInitialized()) page->InitDialog();
    page->OnSetActive();
}

void CProWizardSheet::NextPage()
{
    const int active = GetActiveIndex();
    if (active + 1 < GetPageCount()) Activate(active + 1);
}

void CProWizardSheet::PrevPage()
{
    const int active = GetActiveIndex();
    if (active > 0) Activate(active - 1);
}

void CProWizardSheet::SetActivePage(ui::PropertyPage* page)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == page) {
            Activate(i);
            return;
        }
}

void CProWizardSheet::PostCloseRequest()
{
    wxWindow* frame = GetParent();
    // Queued, because closing destroys the frame and with it the page whose handler may have asked
    // for this; that handler finishes first.
    frame->CallAfter([frame] { frame->Close(); });
}

CProWizardsFrame::CProWizardsFrame() = default;

CProWizardsFrame::~CProWizardsFrame()
{
    Gone();
}

bool CProWizardsFrame::Create(wxWindow* owner, const wxString& title)
{
    if (!wxMiniFrame::Create(owner, wxID_ANY, title, wxPoint(0, 0), wxDefaultSize,
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return false;
    m_pSheet = new CProWizardSheet(this);
    SetClientSize(m_pSheet->GetSize());
    m_pSheet->SetPosition(wxPoint(0, 0));
    const wxBitmap icon = KZVLib::LoadLibraryBitmap(128);
    if (icon.IsOk()) {
        wxIcon large;
        large.CopyFromBitmap(icon);
        SetIcon(large);
    }
    Bind(wxEVT_SHOW, &CProWizardsFrame::OnShow, this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    return true;
}

bool CProWizardsFrame::Destroy()
{
    Gone();
    return wxMiniFrame::Destroy();
}

void CProWizardsFrame::Gone()
{
    // The callback is emptied before it is called, so the owner hears once although both Destroy
    // and the destructor come here.
    if (auto gone = std::exchange(m_onGone, nullptr)) gone();
}

void CProWizardsFrame::OnShow(wxShowEvent& event)
{
    event.Skip();
    // F1 on a control asks for its help.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
    if (!event.IsShown()) return;
    wxWindow* parent = GetParent();
    if (!parent) return;
    // The lower right corner at the parent's client extent, size unchanged.
    const wxSize client = parent->GetClientSize();
    const wxRect rect = GetRect();
    // The frame's own position cancels out: a 400 wide frame at x 50 has GetRight() 449, so a
    // parent client width of 1000 gives 50 + 1000 - 450 = 600, and the frame ends at 999.
    Move(rect.x + client.x - (rect.GetRight() + 1), rect.y + client.y - (rect.GetBottom() + 1));
}
