#pragma once
// The picture window: one picture fitted into its frame, zoomed in and out
// by tenths, scrolled, copied to the clipboard and adjusted in its colours.
// Any number may be open; all of them can be closed at once.
#include "kzvlib/ui/KZVXTPWindowBase.h"
#include "platform/util/RefBase.h"
#include "program/core/ClipboardPictures.h"
#include "program/windows/planview/ZoomView.h"
#include "zeichna/document/TextureEntry.h"

#include <memory>
#include <string>
#include <vector>

class wxScrollBar;
class wxScrollEvent;
class ToolWindow;
namespace ui {
class DrawingSurface;
}

class CZoomDlg : public KZVLib::CKZVXTPWindowBase {
public:
    enum : int {
        IDD = 257,
        IDC_FRAME = 1037,
        ID_ZOOM_IN = 303,
        ID_ZOOM_OUT = 304,
        ID_COPY = 32806,
        ID_COPY_NOTIFY = 32811,
        ID_COLORS = 32809,
        ID_CLOSE = 107,
        ID_CLOSE_ALL = 7016,
        ID_NOTIFY_FRAME = 346,
    };

    CZoomDlg(Zeichna::CTextureEntry* picture, const std::wstring& title, wxWindow* parent);
    ~CZoomDlg() override;
    int OnInitDialog() override;

    // Destroys every picture window (deferred by the toolkit).
    static void CloseAll();
    static CZoomDlg* GetFirst() { return s_first; }
    CZoomDlg* GetNext() const { return m_pNext; }

    void OnCommandId(int id);
    // The commands OnCommandId carries out; it leaves every other alone.
    static const std::vector<int>& HandledCommands();
    bool IsCommandEnabled(int id) const;
    ClipboardResult CopyToClipboard();
    ZoomView& View() { return m_view; }
    Zeichna::CTextureEntry* GetPicture() const { return m_pPicture.get(); }
    wxScrollBar* GetScrollBar(bool horizontal) const { return horizontal ? m_hBar : m_vBar; }
    ui::DrawingSurface* GetFrame() const { return m_frame; }
    // A scroll request with the platform's codes.
    void OnScrollRequest(bool horizontal, uint32_t code, int thumb);

private:
    void Paint(CDC& dc, const RECT& client);
    void UpdateCommands();
    void ShowBars();
    void OnScroll(wxScrollEvent& event);

    CZoomDlg* m_pNext = nullptr;
    CZoomDlg* m_pPrev = nullptr;
    std::wstring m_strTitle;
    ZoomView m_view;
    util::ref_ptr<Zeichna::CTextureEntry> m_pPicture;
    ui::DrawingSurface* m_frame = nullptr;
    wxScrollBar* m_hBar = nullptr;
    wxScrollBar* m_vBar = nullptr;
    std::unique_ptr<ToolWindow> m_tool;

    static CZoomDlg* s_first;
};
