#pragma once
// The explorer bar (dialog bar 1008): one page per data folder of the
// program and one explorer page, each a tree that lists its file kinds, and
// below them a preview of the file selected.
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <string>

class wxChoicebook;
class wxImageList;
class CBmpPreview;

class CMyXTShellTreeCtrl : public wxTreeCtrl {
public:
    // explorer 1: "/" and the home folder with every file; 0: the content of
    // the folder set under DIRECTORIES/key, only the kinds of the filter.
    CMyXTShellTreeCtrl(wxWindow* parent, int id, int explorer);

    void SetSetting(const std::wstring& section, const std::wstring& key)
    {
        m_section = section;
        m_key = key;
    }
    void SetFilter(const std::wstring& filter) { m_filter = filter; }
    int IsExplorer() const { return m_explorer; }
    const std::wstring& GetKey() const { return m_key; }

    // Fills the tree from the folder setting (read again each time); F5 runs it.
    void PopulateTreeView();
    // Fills the top level with the folder's content.
    void PopulateTree(const std::wstring& folder);
    // Fills the tree the first time it is shown.
    void EnsureFilled();

    // The path of the item last selected; empty before any.
    const std::wstring& GetCurrentPath() const { return m_currentPath; }
    // The path of the selected item; empty without a selection.
    std::wstring GetSelectedFolderPath() const;
    // The item with that path among the items filled so far; invalid when none.
    wxTreeItemId FindPath(const std::wstring& path) const;
    std::wstring GetItemPath(const wxTreeItemId& item) const;
    // The folder whose content the top level shows; empty before the tree is filled.
    std::wstring GetShownFolder() const;

private:
    wxTreeItemId AddEntry(const wxTreeItemId& parent, const std::wstring& name, const std::wstring& path, bool isFolder,
                          int icon);
    void FillChildren(const wxTreeItemId& item);
    // Opens the tree down to the path, filling the levels on the way.
    void TunnelTree(const std::wstring& path);
    void OnExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    int m_explorer;
    std::wstring m_section = L"DIRECTORIES";
    std::wstring m_key;
    std::wstring m_filter;
    std::wstring m_currentPath;
};

class COutlookBar : public wxPanel {
public:
    enum : int {
        IDD = 7330,
        IDC_OUTBAR = 1787,
        IDC_PREVIEW_LABEL = 1324,
        IDC_PREVIEW = 1281,
        kPageCount = 8,
    };

    COutlookBar(wxWindow* parent, int id);
    // The explorer page's last path goes to DIRECTORIES/EXPLORERPATH.
    ~COutlookBar() override;

    CMyXTShellTreeCtrl* GetTree(int page) const;
    int GetSelectedPage() const;
    // As the user's choice of a page: the preview follows the page's tree.
    void SelectPage(int page);
    CBmpPreview* GetPreview() const { return m_preview; }
    wxChoicebook* GetOutBar() const { return m_outBar; }

    // A tree's selection changed to a file-system object.
    void OnTreeSelection(const std::wstring& path);

private:
    void OnFolderChanged(int page);

    wxChoicebook* m_outBar = nullptr;
    wxImageList* m_images = nullptr;
    CMyXTShellTreeCtrl* m_trees[kPageCount] = {};
    CBmpPreview* m_preview = nullptr;
};
