/*
 * Hosts the three kinematics pages in a small tool window and ties that window to the plan view.
 * The frame owns a sheet, the sheet a notebook with the pages, and sizes pass from the pages
 * outwards. g_pKinematicsFrame is the shared state: the frame sets and clears it, and the window
 * link consults it on each call. InstallKinematicsWindow has to register the link before the view
 * can open the window through it.
 */
#include "program/windows/kinematics/KinematicsFrame.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/ToolFramePlacement.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/windows/kinematics/KinVstPage.h"
#include "program/windows/kinematics/KinPageSupport.h"
#include "program/windows/kinematics/KinPedDistPage.h"
#include "program/windows/kinematics/KinPedestrianPage.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ViewWindowLinks.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

#include <cstdio>
#include <cstdlib>

CKinematicsFrame* g_pKinematicsFrame = nullptr;

namespace {

// Parent for the frame when there is no plan view window; set on installation and cleared on
// removal.
wxWindow* g_pOwner = nullptr;

enum : uint32_t { kStrCaption = 136, kStrPedestrian = 6334, kStrThrowDistance = 41412 };

std::wstring Text(uint32_t id)
{
    return LoadAppString(id);
}

} // namespace

CKinematicsSheet::CKinematicsSheet(wxWindow* parent) : wxPanel(parent, wxID_ANY), m_book(new wxNotebook(this, wxID_ANY))
{
    m_pPedestrian = new CPKinPedestrian(m_book, Text(kStrPedestrian));
    m_pVst = new CPKinVst(m_book);
    m_pPedDist = new CPKinPedDist(m_book, Text(kStrThrowDistance));
    m_strCaption = Text(kStrCaption);
    // The v-s-t page is the first tab.
    for (ui::PropertyPage* page :
         {static_cast<ui::PropertyPage*>(m_pVst), static_cast<ui::PropertyPage*>(m_pPedestrian),
          static_cast<ui::PropertyPage*>(m_pPedDist)})
        m_book->AddPage(page, page->GetLabel());
    wxSize size(360, 300);
    // A first estimate, as the pages get their controls later in OnInitDialog, where the same
    // calculation is repeated. IncTo only enlarges, so 360 by 300 remains the minimum.
    for (int i = 0; i < GetPageCount(); ++i) size.IncTo(GetPage(i)->GetBestSize());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND);
    SetSizer(sizer);
    SetClientSize(size + wxSize(8, 40));
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
}

int CKinematicsSheet::GetPageCount() const
{
    return static_cast<int>(m_book->GetPageCount());
}

wxWindow* CKinematicsSheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_book->GetPage(static_cast<size_t>(index));
}

void CKinematicsSheet::OnInitDialog()
{
    // The cast holds because the constructor adds nothing but property pages to the notebook.
    // InitDialog leads to each page's own OnInitDialog, which creates its controls.
    for (int i = 0; i < GetPageCount(); ++i) static_cast<ui::PropertyPage*>(GetPage(i))->InitDialog();
    // The pages have their controls now: the sheet and the frame take their size.
    wxSize size(360, 300);
    for (int i = 0; i < GetPageCount(); ++i) size.IncTo(GetPage(i)->GetBestSize());
    SetClientSize(size + wxSize(8, 40));
    if (GetParent()) GetParent()->SetClientSize(GetSize());
    // Both windows show values of the collision; the forward impact goes.
    if (ToolWindows().IsShown(ToolSlot::ForwardImpactDlg)) ToolWindows().Get(ToolSlot::ForwardImpactDlg)->Close();
}

CKinematicsFrame::CKinematicsFrame(wxWindow* parent)
    : wxMiniFrame(parent, wxID_ANY, Text(kStrCaption), wxPoint(0, 0), wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // Set before the sheet is built, so that code run while the pages initialise already finds the
    // frame.
    g_pKinematicsFrame = this;
    m_pSheet = new CKinematicsSheet(this);
    SetClientSize(m_pSheet->GetSize());
    m_pSheet->SetPosition(wxPoint(0, 0));
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
    const wxBitmap icon = KZVLib::LoadLibraryBitmap(128);
    if (icon.IsOk()) {
        wxIcon large;
        large.CopyFromBitmap(icon);
        SetIcon(large);
    }
    m_pSheet->OnInitDialog();
    BindKinHelpKey(this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    // The same key is used in PlaceOver and StorePosition; all three must agree for a stored
    // position to be found again.
    BindToolFramePlacement(*this, L"KINEMATICSDLG");
}

CKinematicsFrame::~CKinematicsFrame()
{
    // Covers a frame deleted without Destroy(). The comparison matters because a newer frame may
    // have registered itself by the time this one is deleted.
    if (g_pKinematicsFrame == this) g_pKinematicsFrame = nullptr;
}

void CKinematicsFrame::PlaceOver(const wxRect& view)
{
    PlaceToolFrameOver(*this, view, L"KINEMATICSDLG");
}

void CKinematicsFrame::StorePosition()
{
    StoreToolFramePosition(*this, L"KINEMATICSDLG");
}

bool CKinematicsFrame::Destroy()
{
    // Destroy can be called again while deletion is pending; the flag keeps the position from
    // being stored twice.
    if (m_bGone) return true;
    m_bGone = true;
    StorePosition();
    // wxWidgets deletes a top-level window later, from idle processing. Clearing the pointer now
    // makes Exists() false at once, and Create can open a new frame in the meantime.
    if (g_pKinematicsFrame == this) g_pKinematicsFrame = nullptr;
    return wxMiniFrame::Destroy();
}

namespace {

// Holds no pointer of its own but looks at the global on each call, since the user can close the
// frame at any time. Without a frame, the calls that act on it do nothing.
class KinematicsWindowLink : public ViewWindowLink {
public:
    bool Exists() override { return g_pKinematicsFrame != nullptr; }
    bool IsVisible() override { return g_pKinematicsFrame && g_pKinematicsFrame->IsShown(); }
    bool Create(CColvexView&) override
    {
        if (g_pKinematicsFrame) return true;
        wxWindow* parent = g_hwndView ? static_cast<wxWindow*>(g_hwndView) : g_pOwner;
        // The result of new is not kept: the constructor enters the frame in g_pKinematicsFrame,
        // and wxWidgets deletes it after Destroy().
        new CKinematicsFrame(parent);
        return g_pKinematicsFrame != nullptr;
    }
    void Show(bool show) override
    {
        if (g_pKinematicsFrame) g_pKinematicsFrame->Show(show);
    }
    void CloseRequest() override
    {
        // Close() goes through the close event, whose handler calls Destroy(); the method below
        // takes the direct way.
        if (g_pKinematicsFrame) g_pKinematicsFrame->Close();
    }
    void Destroy() override
    {
        if (g_pKinematicsFrame) g_pKinematicsFrame->Destroy();
    }
};

KinematicsWindowLink s_link;

} // namespace

void InstallKinematicsWindow(wxWindow* owner)
{
    g_pOwner = owner;
    SetViewWindow(ViewWindowKind::Kinematics, &s_link);
}

void RemoveKinematicsWindow()
{
    if (g_pKinematicsFrame) g_pKinematicsFrame->Destroy();
    // Unregisters the link only if it is still the one installed, so a link set by someone else in
    // between stays in place.
    if (&GetViewWindow(ViewWindowKind::Kinematics) == &s_link) SetViewWindow(ViewWindowKind::Kinematics, nullptr);
    g_pOwner = nullptr;
}
