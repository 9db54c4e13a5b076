#pragma once
// The photo catalogue's floating window: a mini frame owned by the main
// frame with the sheet of the selection, picture and settings pages, and the
// entry selected on the first that the others show.
#include <wx/minifram.h>
#include <wx/panel.h>

#include <memory>
#include <string>

class wxNotebook;
class wxStatusBar;
class CPEESSelection;
class CPEESPicture;
class CPEESSettings;
class WxToolWindow;
namespace ui {
class PropertyPage;
}

class CEESSheet : public wxPanel {
public:
    explicit CEESSheet(wxWindow* parent);

    int GetPageCount() const { return 3; }
    ui::PropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return m_active; }
    // Brings a page to the front as its tab does; false when the page in
    // front refused to be left.
    bool SetActivePage(int index);

    CPEESSelection* m_pSelection;
    CPEESPicture* m_pPicture;
    CPEESSettings* m_pSettings;

    // The entry selected on the selection page.
    std::wstring m_strPict;
    double m_dEES = 0; // as the list shows it, in the user's velocity unit
    std::wstring m_strSource;

private:
    void Activate(int index);

    wxNotebook* m_book;
    int m_active = -1;
};

class CEESFrame : public wxMiniFrame {
public:
    explicit CEESFrame(wxWindow* owner);
    ~CEESFrame() override;
    bool Destroy() override;

    CEESSheet* GetSheet() const { return m_pSheet; }

private:
    CEESSheet* m_pSheet = nullptr;
    wxStatusBar* m_pStatus = nullptr;
    std::unique_ptr<WxToolWindow> m_toolWindow;
    bool m_bGone = false;
};

// The one catalogue frame; null while there is none.
extern CEESFrame* g_pEESFrame;

// The plan view's command 7046 and the forward impact window reach the frame
// through their links.
void InstallEESCatalogueWindow(wxWindow* frame);
void RemoveEESCatalogueWindow();

// A zoom window owned by the main frame on the picture, which it takes over.
void OpenCataloguePhoto(void* dib, const std::wstring& title, wxWindow* from);

enum : unsigned { kStrEESCatalogue = 40840 };
enum : int { kEESIcon = 128 };
