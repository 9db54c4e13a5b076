/*
 * Hosts the three catalogue pages in a floating frame and lets other windows reach it through two
 * link objects. A tab click and SetActivePage take the same steps: the page in front may refuse to
 * be left, then the new page is initialised if need be and told that it is active. The links hold
 * no pointer of their own but test g_pEESFrame at every call, as the frame can go at any time.
 * InstallEESCatalogueWindow has to run before a link can create the frame, because it supplies the
 * owner.
 */
#include "program/windows/collision/EESFrame.h"

#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/model/collision/EESCatalogue.h"
#include "program/windows/collision/PEESPages.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "program/windows/planview/ui/ZoomDlg.h"
#include "zeichna/document/TextureEntry.h"

#include <wx/app.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

CEESFrame* g_pEESFrame = nullptr;

namespace {

// Null outside the time between install and remove; the window link cannot create a frame then.
wxWindow* g_pOwner = nullptr;

} // namespace

CEESSheet::CEESSheet(wxWindow* parent) : wxPanel(parent, wxID_ANY), m_book(new wxNotebook(this, wxID_ANY))
{
    m_pSelection = new CPEESSelection(m_book, *this);
    m_pPicture = new CPEESPicture(m_book, *this);
    m_pSettings = new CPEESSettings(m_book, *this);
    for (int i = 0; i < GetPageCount(); ++i) m_book->AddPage(GetPage(i), GetPage(i)->GetLabel());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_book, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    // A veto keeps the old tab in front. A page that was never initialised has nothing to check
    // and is not asked.
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
        ui::PropertyPage* leaving = GetPage(m_active);
        if (leaving && leaving->IsInitialized() && !leaving->OnKillActive())
            e.Veto();
        else
            e.Skip();
    });
    m_book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        e.Skip();
        if (m_active != e.GetSelection()) Activate(e.GetSelection());
    });
    // The handlers were bound after the pages were added, so none of them has activated the first
    // page; it is started here.
    Activate(0);
}

ui::PropertyPage* CEESSheet::GetPage(int index) const
{
    switch (index) {
    case 0: return m_pSelection;
    case 1: return m_pPicture;
    case 2: return m_pSettings;
    default: return nullptr;
    }
}

// The index changes before the page's own code runs, so a page that asks the sheet during
// InitDialog or OnSetActive already finds itself active.
void CEESSheet::Activate(int index)
{
    ui::PropertyPage* page = GetPage(index);
    if (!page) return;
    m_active = index;
    if (!page->IsInitialized()) page->InitDialog();
    page->OnSetActive();
}

bool CEESSheet::SetActivePage(int index)
{
    if (!GetPage(index)) return false;
    if (index == m_active) return true;
    ui::PropertyPage* leaving = GetPage(m_active);
    if (leaving && leaving->IsInitialized() && !leaving->OnKillActive()) return false;
    // ChangeSelection sends no page events, which is why leaving the old page and activating the
    // new one are done by hand around it.
    m_book->ChangeSelection(static_cast<size_t>(index));
    Activate(index);
    return true;
}

CEESFrame::CEESFrame(wxWindow* owner)
    : wxMiniFrame(owner, wxID_ANY, LoadAppString(kStrEESCatalogue), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    g_pEESFrame = this;
    m_pStatus = CreateStatusBar(1);
    m_pSheet = new CEESSheet(this);
    SetClientSize(m_pSheet->GetBestSize() + wxSize(0, m_pStatus->GetSize().y));
    // Never smaller than it was made.
    SetMinSize(GetSize());
    const wxBitmap icon = KZVLib::LoadLibraryBitmap(kEESIcon);
    if (icon.IsOk()) {
        wxIcon large;
        large.CopyFromBitmap(icon);
        SetIcon(large);
    }
    SetExtraStyle(GetExtraStyle() | wxWS_EX_CONTEXTHELP);
    m_toolWindow = std::make_unique<WxToolWindow>(ToolSlot::EesCatalogueFrame, *this);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Centre();
}

CEESFrame::~CEESFrame()
{
    if (g_pEESFrame == this) g_pEESFrame = nullptr;
}

// wxWidgets deletes a frame later, not within this call. The global is cleared at once so that the
// links see no frame in between and a new one can be made. The flag makes repeated calls harmless,
// and the destructor compares pointers so that it does not clear the global of a newer frame.
bool CEESFrame::Destroy()
{
    if (m_bGone) return true;
    m_bGone = true;
    if (g_pEESFrame == this) g_pEESFrame = nullptr;
    // The tool window refers to this frame and is released now instead of with the delayed
    // deletion.
    m_toolWindow.reset();
    return wxMiniFrame::Destroy();
}

// Owned by the main frame and not by the catalogue, so the picture stays open when the catalogue
// closes. Without an installed owner the application's top window serves.
void OpenCataloguePhoto(void* dib, const std::wstring& title, wxWindow*)
{
    wxWindow* owner = g_pOwner ? g_pOwner : wxTheApp->GetTopWindow();
    auto* zoom = new CZoomDlg(new Zeichna::CTextureEntry(static_cast<HDIB>(dib)), title, owner);
    zoom->Show();
}

namespace {

// The plan view's command 7046: made over the main frame, then shown and hidden.
class EESWindowLink : public ViewWindowLink {
public:
    bool Exists() override { return g_pEESFrame != nullptr; }
    bool IsVisible() override { return g_pEESFrame && g_pEESFrame->IsShown(); }
    bool Create(CColvexView&) override
    {
        // The constructor sets g_pEESFrame, so the result of new needs no storing.
        if (!g_pEESFrame && g_pOwner) new CEESFrame(g_pOwner);
        return g_pEESFrame != nullptr;
    }
    void Show(bool show) override
    {
        if (g_pEESFrame) g_pEESFrame->Show(show);
    }
    void CloseRequest() override
    {
        if (g_pEESFrame) g_pEESFrame->Close();
    }
    void Destroy() override
    {
        if (g_pEESFrame) g_pEESFrame->Destroy();
    }
};

// The forward impact window's way to the catalogue.
class CatalogueLink : public EESCatalogueLink {
public:
    bool FrameExists() override { return g_pEESFrame != nullptr; }
    void ShowFrame() override
    {
        if (g_pEESFrame) g_pEESFrame->Show();
    }
    void SelectManufacturerEES(const std::wstring& maker, double eesKmh) override
    {
        if (g_pEESFrame) g_pEESFrame->GetSheet()->m_pSelection->SelectManufacturerEES(maker, eesKmh);
    }
};

EESWindowLink s_window;
CatalogueLink s_catalogue;

} // namespace

void InstallEESCatalogueWindow(wxWindow* frame)
{
    g_pOwner = frame;
    SetViewWindow(ViewWindowKind::EESCatalogue, &s_window);
    SetEESCatalogueLink(&s_catalogue);
}

// The frame goes first, while the links are still in place. Each slot is emptied only if it still
// holds this file's object, so a link installed by someone else survives.
void RemoveEESCatalogueWindow()
{
    if (g_pEESFrame) g_pEESFrame->Destroy();
    if (&GetViewWindow(ViewWindowKind::EESCatalogue) == &s_window) SetViewWindow(ViewWindowKind::EESCatalogue, nullptr);
    if (&EESCatalogue() == &s_catalogue) SetEESCatalogueLink(nullptr);
    g_pOwner = nullptr;
}
