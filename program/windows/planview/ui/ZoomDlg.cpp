/*
 * Shows one picture in a window of its own, with a menu, a tool bar and two scroll bars. Commands
 * and scroll requests change the zoom view's state and invalidate the drawing surface; the next
 * paint then asks that state where the picture goes. Painting also finds out whether the scroll
 * bars have to change, and in that case leaves the layout and the drawing for later. The open
 * windows form a doubly linked list through a static head, which each window joins in its
 * constructor and leaves in its destructor, so that all can be closed together.
 */
#include "program/windows/planview/ui/ZoomDlg.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Notify.h"
#include "program/windows/app/WxToolWindow.h"
#include "program/core/PictureFunctions.h"
#include "program/windows/planview/ui/ConBriColorDlg.h"
#include "program/project/ImageFiles.h"

#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <cstring>
#include <utility>

CZoomDlg* CZoomDlg::s_first = nullptr;

namespace {

// The window in the tool-window table, so that closing the tool windows closes it.
class ZoomToolWindow : public WxToolWindow {
public:
    explicit ZoomToolWindow(CZoomDlg& owner) : WxToolWindow(ToolSlot::Magnifier, owner) {}
    void Close() override { m_window.Destroy(); }
};

ui::CommandBarControl Button(int id, const wchar_t* caption)
{
    ui::CommandBarControl c;
    c.id = id;
    c.type = ui::BarControlType::Button;
    c.caption = caption;
    return c;
}

} // namespace

CZoomDlg::CZoomDlg(Zeichna::CTextureEntry* picture, const std::wstring& title, wxWindow* parent)
    : CKZVXTPWindowBase(IDD, parent), m_strTitle(title), m_pPicture(picture)
{
    m_frame = new ui::DrawingSurface(this, ui::ToWindowId(IDC_FRAME), wxSize(400, 300));
    m_frame->SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    m_hBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_vBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_frame, 1, wxEXPAND);
    row->Add(m_vBar, 0, wxEXPAND);
    GetContentSizer()->Add(row, 1, wxEXPAND);
    GetContentSizer()->Add(m_hBar, 0, wxEXPAND);
    // Tracking events are not bound, so dragging the thumb moves the picture only when the thumb
    // is released.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
                                                      wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBRELEASE})
        Bind(type, &CZoomDlg::OnScroll, this);
    // Bound without an id, this receives the menu events that reach the window. They are not
    // skipped, so an id that OnCommandId doesn't know ends here.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommandId(event.GetId()); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });

    // New windows go in at the head, so GetFirst returns the newest one and GetNext leads to older
    // ones.
    m_pNext = s_first;
    if (s_first) s_first->m_pPrev = this;
    s_first = this;
    m_tool = std::make_unique<ZoomToolWindow>(*this);
}

CZoomDlg::~CZoomDlg()
{
    // The tool window entry refers to this window, so it goes first, while the window is still
    // whole.
    m_tool.reset();
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else if (s_first == this)
        s_first = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
}

int CZoomDlg::OnInitDialog()
{
    CKZVXTPWindowBase::OnInitDialog();
    // Showing the window again sets it up again; the bars are made once.
    if (GetCommandBars()) return 1;
    ui::CommandBars* bars = InitCommandBars();
    ui::CommandBar& menu = bars->AddBar(L"ID_213");
    ui::CommandBarControl file;
    file.id = 187;
    file.type = ui::BarControlType::Popup;
    file.caption = L"ID_213";
    for (const auto& [id, caption] :
         {std::pair{ID_COPY, L"Copy"}, std::pair{ID_COPY_NOTIFY, L"Copy to the report"},
          std::pair{ID_COLORS, L"Colours"}, std::pair{ID_CLOSE, L"Close"}, std::pair{ID_CLOSE_ALL, L"Close all"}})
        file.controls.push_back(Button(id, caption));
    // The popup is copied into the bar here, so its entries must be complete before this line;
    // later changes to the local one would not show.
    menu.controls.push_back(file);
    ui::CommandBar& tools = bars->AddBar(L"ID_213");
    for (const auto& [id, caption] : {std::pair{ID_ZOOM_IN, L"+"}, std::pair{ID_ZOOM_OUT, L"-"},
                                      std::pair{ID_COPY, L"Copy"}, std::pair{ID_COLORS, L"Colours"}})
        tools.controls.push_back(Button(id, caption));
    bars->RecalcLayout();
    // The tips the window names belong to other buttons; they show nothing here.
    for (const auto& [id, text] : {std::pair{40010, 627}, std::pair{40007, 628}, std::pair{40009, 626},
                                   std::pair{40008, 625}, std::pair{119, 629}})
        SetTooltipText(id, std::to_wstring(text));
    SetTitle(wxString(m_strTitle));
    // A DIB stored top-down has a negative height, so the absolute value is taken: -600 counts as
    // 600 rows. Without a picture the size is 0 by 0.
    m_view.SetPicture(m_pPicture ? m_pPicture->GetDibWidth() : 0,
                      m_pPicture ? std::abs(m_pPicture->GetDibHeight()) : 0);
    m_hBar->SetScrollbar(0, 1, 1, 1);
    m_vBar->SetScrollbar(0, 1, 1, 1);
    m_hBar->Hide();
    m_vBar->Hide();
    // This size is set before KeepPlacement; in the other order it would override a position or
    // size applied there.
    SetSize(640, 520);
    RepositionBars();
    ui::KeepPlacement(this, "CZoomDlg");
    UpdateCommands();
    return 1;
}

void CZoomDlg::CloseAll()
{
    for (CZoomDlg* w = s_first; w;) {
        // The successor is read before Destroy, because a destroyed window unlinks itself and its
        // own link may no longer be read.
        CZoomDlg* next = w->m_pNext;
        w->Destroy();
        w = next;
    }
}

bool CZoomDlg::IsCommandEnabled(int id) const
{
    // Only the two zoom commands depend on the state, namely on whether a further step is
    // possible. Any other id counts as enabled, even one this window doesn't handle.
    if (id == ID_ZOOM_IN) return m_view.CanZoomIn();
    if (id == ID_ZOOM_OUT) return m_view.CanZoomOut();
    return true;
}

void CZoomDlg::UpdateCommands()
{
    for (const int id : {ID_ZOOM_IN, ID_ZOOM_OUT})
        const_cast<CZoomDlg*>(this)->MyEnableMenuItem(id, IsCommandEnabled(id) ? 1 : 0);
}

const std::vector<int>& CZoomDlg::HandledCommands()
{
    // These ids mirror the cases of OnCommandId, so a command added to one has to be added to the
    // other.
    static const std::vector<int> ids = {ID_ZOOM_IN, ID_ZOOM_OUT, ID_COPY,     ID_COPY_NOTIFY,
                                         ID_COLORS,  ID_CLOSE,    ID_CLOSE_ALL};
    return ids;
}

void CZoomDlg::OnCommandId(int id)
{
    switch (id) {
    case ID_ZOOM_IN:
        // The limit is tested here too, so a command that arrives while its button is disabled
        // changes nothing.
        if (m_view.CanZoomIn()) m_view.ZoomIn();
        break;
    case ID_ZOOM_OUT:
        if (m_view.CanZoomOut()) m_view.ZoomOut();
        break;
    case ID_COPY: CopyToClipboard(); break;
    case ID_COPY_NOTIFY:
        CopyToClipboard();
        ui::CommandRouter::Instance().Route(ID_NOTIFY_FRAME);
        break;
    case ID_COLORS: {
        CConBriColorDlg dialog(m_pPicture.get(), this);
        dialog.DoModal();
        break;
    }
    // Closing returns at once: the refresh after the switch is meant for a window that stays open.
    // Close all includes this window as well.
    case ID_CLOSE: Destroy(); return;
    case ID_CLOSE_ALL: CloseAll(); return;
    default: return;
    }
    UpdateCommands();
    m_frame->Surface().Invalidate();
}

ClipboardResult CZoomDlg::CopyToClipboard()
{
    ClipboardPictureService* clipboard = GetClipboardPictureService();
    // This starting value stands when there is no clipboard service, so that case also ends in the
    // message about opening the clipboard.
    ClipboardResult result = ClipboardResult::CannotOpen;
    HDIB picture = m_pPicture ? m_pPicture->GetHDib() : nullptr;
    PictureFunctions* functions = GetPictureFunctions();
    HDIB copy = nullptr;
    if (picture) {
        if (functions) {
            copy = functions->CopyDIB(picture);
        } else {
            // Without the picture functions the block is duplicated byte for byte at its full
            // allocated size. Both locks end with the inner scope, before the copy is used.
            const size_t n = fw::GlobalSize(picture);
            copy = fw::GlobalAlloc(fw::GHND, n);
            if (copy) {
                fw::GlobalLockScope from(picture), to(copy);
                std::memcpy(to.get(), from.get(), n);
            }
        }
    }
    if (clipboard && copy) {
        // The lock ends with this block and the copy is freed just below, so the service must be
        // finished with the pointer when SetDib returns.
        fw::GlobalLockScope lock(copy);
        result = clipboard->SetDib(this, lock.get(), fw::GlobalSize(copy));
    } else if (clipboard)
        result = ClipboardResult::Done; // nothing to put there
    fw::GlobalFree(copy);
    if (result == ClipboardResult::CannotOpen)
        fw::ShowMessage(L"Cannot open the Clipboard");
    else if (result == ClipboardResult::CannotSet)
        fw::ShowMessage(L"Unable to set Clipboard data");
    return result;
}

void CZoomDlg::OnScroll(wxScrollEvent& event)
{
    const bool horizontal = event.GetEventObject() == m_hBar;
    if (!horizontal && event.GetEventObject() != m_vBar) return;
    const uint32_t code = ui::ScrollRequestOf(event.GetEventType());
    OnScrollRequest(horizontal, code, event.GetPosition());
}

void CZoomDlg::OnScrollRequest(bool horizontal, uint32_t code, int thumb)
{
    // False means that nothing moved, so neither the bar nor the picture needs refreshing.
    if (!m_view.Scroll(horizontal, code, thumb)) return;
    // The range goes with the position: a bar whose range the toolkit has not
    // taken yet would clamp the thumb.
    (horizontal ? m_hBar : m_vBar)->SetScrollbar(m_view.Position(horizontal), 1, m_view.RangeMax(horizontal) + 1, 1);
    m_frame->Surface().Invalidate();
}

void CZoomDlg::ShowBars()
{
    for (const bool horizontal : {true, false}) {
        wxScrollBar* bar = horizontal ? m_hBar : m_vBar;
        const int32_t max = m_view.RangeMax(horizontal);
        // With a thumb of size 1, a range of max + 1 makes max the last position: for max 40 the
        // range is 41 and positions run from 0 to 40. At max 0 there is nothing to scroll and the
        // bar is hidden.
        bar->SetScrollbar(m_view.Position(horizontal), 1, max + 1, 1);
        bar->Show(max > 0);
    }
    Layout();
}

void CZoomDlg::Paint(CDC& dc, const RECT& client)
{
    // One pixel on each side stays free as a white border: a client area of 400 by 300 leaves a
    // frame of 398 by 298.
    const RECT frame{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    dc.FillSolidRect(client, 0xFFFFFF);
    const bool barsChanged = m_view.UpdateScrollBars();
    if (barsChanged) {
        // The frame changes size with the bars: the picture waits for the next paint.
        CallAfter([this] {
            ShowBars();
            m_frame->Surface().Invalidate();
        });
        return;
    }
    if (!m_pPicture) return;
    HDIB dib = m_pPicture->GetHDib();
    if (!dib) return;
    // This rectangle is relative to the frame's corner, not to the client area. The fit works in
    // the same coordinates, and the frame's offset is added to all four sides afterwards; a left
    // edge of 10 becomes 11 when the client area starts at 0.
    const RECT place = m_view.PictureRect(frame.right - frame.left, frame.bottom - frame.top);
    RECT drawn = FitImageRect(place, m_view.PictureWidth(), m_view.PictureHeight(), false);
    drawn.left += frame.left;
    drawn.right += frame.left;
    drawn.top += frame.top;
    drawn.bottom += frame.top;
    // A zoomed or scrolled picture can reach past the frame, and the clip keeps it off the border.
    // It is lifted again after drawing so that it doesn't limit later output on this context.
    dc.IntersectClipRect(frame);
    StretchDIBToDC(dc.GetSafeHdc(), drawn, dib);
    dc.SelectClipRgn(nullptr);
}
