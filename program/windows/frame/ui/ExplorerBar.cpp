/*
 * Shows folders as trees that are read from disk only as far as they are opened, with one
 * choicebook page for each tree and a shared preview below. Each item carries its path, and a
 * folder is listed when it is expanded or when the tree is opened down to a given path. A
 * selection travels from the tree up to the bar that contains it, and from there to the preview.
 * The bar owns the image list that all its trees draw with, and fills a page when it is first
 * shown.
 */
#include "program/windows/frame/ui/ExplorerBar.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/WindowTexts.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/windows/frame/ExplorerFolder.h"
#include "program/windows/planview/ui/BmpPreview.h"

#include <wx/artprov.h>
#include <wx/choicebk.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdlib>
#include <vector>

namespace {

// Attached to tree items and deleted by the tree along with them. m_filled records that the folder
// was already listed, even if nothing was found in it.
class PathData : public wxTreeItemData {
public:
    PathData(std::wstring path, bool isFolder) : m_path(std::move(path)), m_isFolder(isFolder) {}
    std::wstring m_path;
    bool m_isFolder;
    bool m_filled = false;
};

// Walks up through all parents because the tree sits in the choicebook, not directly in the bar. A
// tree used elsewhere gets null and simply reports to no one.
COutlookBar* OwnerBar(wxWindow* tree)
{
    for (wxWindow* w = tree->GetParent(); w; w = w->GetParent()) {
        if (auto* bar = dynamic_cast<COutlookBar*>(w)) return bar;
    }
    return nullptr;
}

// Images in the bar's order: folder, other file, drawing, vehicle data,
// project, picture, multibody definition, finite-element model, folder.
wxImageList* MakeImages()
{
    static const wxArtID kArt[] = {
        wxART_FOLDER,    wxART_NORMAL_FILE,     wxART_EDIT,   wxART_REPORT_VIEW, wxART_FILE_OPEN, wxART_MISSING_IMAGE,
        wxART_LIST_VIEW, wxART_EXECUTABLE_FILE, wxART_FOLDER,
    };
    auto* images = new wxImageList(16, 16, true, 8);
    for (const wxArtID& art : kArt) {
        wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_OTHER, wxSize(16, 16));
        // Icons are chosen by position in this list, so a picture that cannot be had is replaced
        // by a blank one; leaving it out would shift all those after it.
        if (!bitmap.IsOk()) bitmap = wxBitmap(16, 16);
        images->Add(bitmap);
    }
    return images;
}

// Caption number 0 marks the explorer page. For the others the page's key stands in when there is
// no handler or the text is empty.
wxString Caption(const ExplorerPage& page)
{
    if (page.caption == 0) return "Explorer";
    std::wstring text;
    if (KZVLib::KZVResourceHandler::pKZVResourceHandler)
        KZVLib::KZVResourceHandler::pKZVResourceHandler->LoadStringW(page.caption, text);
    return text.empty() ? wxString(page.key) : wxString(text);
}

std::wstring HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? wxString::FromUTF8(home).ToStdWstring() : std::wstring();
}

} // namespace

CMyXTShellTreeCtrl::CMyXTShellTreeCtrl(wxWindow* parent, int id, int explorer)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 explorer ? wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_SINGLE
                          : wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE),
      m_explorer(explorer)
{
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CMyXTShellTreeCtrl::OnExpanding, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &CMyXTShellTreeCtrl::OnSelChanged, this);
    // A double click (or Enter) on a file opens it as a file dropped on the program would open.
    Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) {
        const auto* data = static_cast<const PathData*>(GetItemData(event.GetItem()));
        CColvexApp* app = AppIfAny();
        // Skipping the event for a folder leaves the tree's own reaction to a double click in
        // force.
        if (!data || data->m_isFolder || !app) {
            event.Skip();
            return;
        }
        app->OpenDocumentFile(data->m_path);
    });
    Bind(wxEVT_KEY_DOWN, &CMyXTShellTreeCtrl::OnKeyDown, this);
}

wxTreeItemId CMyXTShellTreeCtrl::AddEntry(const wxTreeItemId& parent, const std::wstring& name,
                                          const std::wstring& path, bool isFolder, int icon)
{
    const wxTreeItemId item = AppendItem(parent, name, icon, icon, new PathData(path, isFolder));
    // Gives the folder its expand button before anything below it is read; the reading waits for
    // FillChildren.
    if (isFolder) SetItemHasChildren(item, true);
    return item;
}

// Lists a folder once. The mark is set before the listing, so a second call returns at once, and
// an empty folder loses its expand button. An item without data, such as the explorer page's root,
// is left alone.
void CMyXTShellTreeCtrl::FillChildren(const wxTreeItemId& item)
{
    auto* data = static_cast<PathData*>(GetItemData(item));
    if (!data || data->m_filled) return;
    data->m_filled = true;
    wxBusyCursor wait;
    const auto entries = ListExplorerFolder(data->m_path, m_filter, m_explorer != 0);
    for (const ExplorerEntry& e : entries) AddEntry(item, e.name, e.path, e.isFolder, e.icon);
    if (entries.empty()) SetItemHasChildren(item, false);
}

void CMyXTShellTreeCtrl::PopulateTree(const std::wstring& folder)
{
    Freeze();
    DeleteAllItems();
    const wxTreeItemId root = AddRoot(wxString(), -1, -1, new PathData(folder, true));
    // The root is hidden and cannot be expanded by the user, so its content is filled in directly.
    FillChildren(root);
    Thaw();
    Refresh();
    Update();
}

// Rebuilds everything, so opened folders are closed again and are listed anew when next opened. In
// explorer mode the root has no path of its own and holds "/" and the home folder, the latter left
// out if it is unset or is "/" itself.
void CMyXTShellTreeCtrl::PopulateTreeView()
{
    const std::wstring folder = ExplorerFolderSetting(m_key);
    if (!m_explorer) {
        PopulateTree(folder);
        return;
    }
    Freeze();
    DeleteAllItems();
    const wxTreeItemId root = AddRoot(wxString());
    AddEntry(root, L"/", L"/", true, 0);
    const std::wstring home = HomeFolder();
    if (!home.empty() && home != L"/") AddEntry(root, home, home, true, 0);
    Thaw();
    TunnelTree(folder);
}

// A tree that already has items is left as it is, so changing pages keeps its open folders and
// selection.
void CMyXTShellTreeCtrl::EnsureFilled()
{
    if (GetCount() == 0) PopulateTreeView();
}

void CMyXTShellTreeCtrl::TunnelTree(const std::wstring& path)
{
    // The deepest top-level folder the path lies in: the home folder before "/".
    wxTreeItemId item;
    size_t matched = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId top = GetFirstChild(GetRootItem(), cookie); top.IsOk();
         top = GetNextChild(GetRootItem(), cookie)) {
        const std::wstring& base = static_cast<PathData*>(GetItemData(top))->m_path;
        // The slash test keeps a folder from matching a longer name: for "/home/u2" the base
        // "/home/u" fits as a prefix, but the next character is "2", so it is rejected. For
        // "/home/u/x" both "/" with length 1 and "/home/u" with length 7 match, and the longer
        // wins.
        const bool inside = path == base || (path.compare(0, base.size(), base) == 0 &&
                                             (base.back() == L'/' || path[base.size()] == L'/'));
        if (inside && base.size() >= matched) {
            item = top;
            matched = base.size();
        }
    }
    // An empty path, or one below neither top folder, leaves the tree without a selection.
    if (!item.IsOk()) return;
    for (;;) {
        // The children must exist before the next step can be looked for. Expand then triggers
        // OnExpanding, which finds the folder filled and does not list it again.
        FillChildren(item);
        Expand(item);
        const std::wstring& here = static_cast<PathData*>(GetItemData(item))->m_path;
        if (here.size() >= path.size()) break;
        wxTreeItemId next;
        for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie)) {
            const std::wstring& p = static_cast<PathData*>(GetItemData(c))->m_path;
            // After the equality test a matching prefix means that path is longer than p, so the
            // index is within the string.
            if (path == p || (path.compare(0, p.size(), p) == 0 && path[p.size()] == L'/')) {
                next = c;
                break;
            }
        }
        // If a part of the path is gone or filtered out, the deepest folder found so far is the
        // one selected.
        if (!next.IsOk()) break;
        item = next;
    }
    SelectItem(item);
    EnsureVisible(item);
}

std::wstring CMyXTShellTreeCtrl::GetItemPath(const wxTreeItemId& item) const
{
    // The hidden root is the folder itself, never an item of its own.
    if (!item.IsOk() || item == GetRootItem()) return {};
    const auto* data = static_cast<PathData*>(GetItemData(item));
    return data ? data->m_path : std::wstring();
}

// Gives an empty string for the explorer page too, since its root carries no path.
std::wstring CMyXTShellTreeCtrl::GetShownFolder() const
{
    if (GetCount() == 0 && !GetRootItem().IsOk()) return {};
    const auto* data = static_cast<PathData*>(GetItemData(GetRootItem()));
    return data ? data->m_path : std::wstring();
}

std::wstring CMyXTShellTreeCtrl::GetSelectedFolderPath() const
{
    return GetItemPath(GetSelection());
}

// Searches depth first with its own stack. It reads nothing from disk, so a path below a folder
// not yet opened is not found.
wxTreeItemId CMyXTShellTreeCtrl::FindPath(const std::wstring& path) const
{
    if (GetCount() == 0) return {};
    std::vector<wxTreeItemId> open{GetRootItem()};
    while (!open.empty()) {
        const wxTreeItemId item = open.back();
        open.pop_back();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = GetFirstChild(item, cookie); c.IsOk(); c = GetNextChild(item, cookie)) {
            if (GetItemPath(c) == path) return c;
            open.push_back(c);
        }
    }
    return {};
}

void CMyXTShellTreeCtrl::OnExpanding(wxTreeEvent& event)
{
    // This event comes before the folder opens, so the children are in place when it does;
    // skipping it lets the opening go on.
    FillChildren(event.GetItem());
    event.Skip();
}

void CMyXTShellTreeCtrl::OnSelChanged(wxTreeEvent& event)
{
    // An event without a valid item gives an empty path, which clears both m_currentPath and the
    // preview.
    m_currentPath = GetItemPath(event.GetItem());
    if (COutlookBar* bar = OwnerBar(this)) bar->OnTreeSelection(m_currentPath);
    event.Skip();
}

void CMyXTShellTreeCtrl::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F5) {
        PopulateTreeView();
        return;
    }
    // Other keys must reach the tree, or moving through it by keyboard would stop working.
    event.Skip();
}

COutlookBar::COutlookBar(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "COutlookBar")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_outBar = new wxChoicebook(this, IDC_OUTBAR, wxDefaultPosition, wxSize(300, 400));
    m_images = MakeImages();
    const auto& pages = ExplorerPages();
    for (int i = 0; i < kPageCount; ++i) {
        const ExplorerPage& page = pages[i];
        auto* tree = new CMyXTShellTreeCtrl(m_outBar, page.treeId, page.caption == 0 ? 1 : 0);
        // SetImageList leaves ownership with the caller, which lets all pages share one list; the
        // destructor deletes it.
        tree->SetImageList(m_images);
        tree->SetSetting(L"DIRECTORIES", page.key);
        tree->SetFilter(page.filter);
        m_trees[i] = tree;
        m_outBar->AddPage(tree, Caption(page), false);
    }
    column->Add(m_outBar, 1, wxEXPAND);
    column->Add(new wxStaticText(this, IDC_PREVIEW_LABEL, "ID_332 Vorschau:"), 0, wxEXPAND | wxTOP, 4);
    m_preview = new CBmpPreview(this, IDC_PREVIEW, wxSize(290, 180));
    column->Add(m_preview, 0, wxEXPAND);
    SetSizerAndFit(column);
    KZVLib::SetupWindowTexts(this);
    m_outBar->Bind(wxEVT_CHOICEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        // Page events travel up from child windows, so only those sent by this choicebook itself
        // are acted on. The preview exists by the time the handler is bound, as OnFolderChanged
        // uses it without a check.
        if (event.GetEventObject() == m_outBar) OnFolderChanged(event.GetSelection());
        event.Skip();
    });
    m_outBar->SetSelection(0);
    // Fills the first page even if SetSelection sent no event; if one came, this does nothing
    // more.
    m_trees[0]->EnsureFilled();
}

COutlookBar::~COutlookBar()
{
    // A page never used this run keeps the path of the last one.
    const std::wstring& path = m_trees[kPageCount - 1]->GetCurrentPath();
    // The path is a reference into the last tree, so it must be written before the choicebook, and
    // the tree with it, is deleted.
    if (!path.empty()) fw::AppProfile().WriteString(L"DIRECTORIES", L"EXPLORERPATH", path);
    // The trees draw with the image list: they go first.
    delete m_outBar;
    delete m_images;
}

// Returns null for any index out of range, -1 for no page included; SelectPage and OnFolderChanged
// rely on that.
CMyXTShellTreeCtrl* COutlookBar::GetTree(int page) const
{
    return page >= 0 && page < kPageCount ? m_trees[page] : nullptr;
}

int COutlookBar::GetSelectedPage() const
{
    return m_outBar->GetSelection();
}

void COutlookBar::SelectPage(int page)
{
    if (!GetTree(page)) return;
    // ChangeSelection sends no event; the page change is handled here alike.
    m_outBar->ChangeSelection(page);
    OnFolderChanged(page);
}

void COutlookBar::OnFolderChanged(int page)
{
    CMyXTShellTreeCtrl* tree = GetTree(page);
    if (!tree) return;
    // Filling comes first because it can itself make a selection, which the preview is then set
    // to.
    tree->EnsureFilled();
    m_preview->SetPath(tree->GetSelectedFolderPath());
}

void COutlookBar::OnTreeSelection(const std::wstring& path)
{
    m_preview->SetPath(path);
}
