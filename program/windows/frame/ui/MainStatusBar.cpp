#include "program/windows/frame/ui/MainStatusBar.h"

#include "program/windows/frame/StatusPanes.h"

#include <wx/slider.h>

#include <algorithm>

CMainStatusBar::CMainStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE | wxCLIP_CHILDREN)
{
    // Numbers above the toolkit's id range are given after the creation.
    SetId(kId);
    // The message takes what the fixed panes leave; the slider pane is 130 wide.
    const int widths[] = {-1, 110, 70, 90, 130};
    SetFieldsCount(static_cast<int>(kStatusPaneIds.size()), widths);
    Bind(wxEVT_SIZE, &CMainStatusBar::OnSize, this);
}

int CMainStatusBar::CommandToIndex(int paneId) const
{
    return StatusPaneIndex(paneId);
}

void CMainStatusBar::SetPaneText(int paneId, const std::wstring& text)
{
    const int index = CommandToIndex(paneId);
    if (index >= 0 && GetStatusText(index) != text) SetStatusText(text, index);
}

std::wstring CMainStatusBar::GetPaneText(int paneId) const
{
    const int index = CommandToIndex(paneId);
    return index >= 0 ? GetStatusText(index).ToStdWstring() : std::wstring();
}

wxRect CMainStatusBar::GetItemRect(int paneId) const
{
    wxRect rect;
    const int index = CommandToIndex(paneId);
    if (index < 0 || !GetFieldRect(index, rect)) return wxRect();
    return rect;
}

void CMainStatusBar::CreateZoomSlider()
{
    if (m_pZoomSlider) return;
    m_pZoomSlider = new wxSlider(this, wxID_ANY, 100, 1, 1000);
    m_pZoomSlider->SetId(kZoomSliderPane);
    m_pZoomSlider->SetToolTip(L"Zoom");
    m_pZoomSlider->SetName(L"&Zoom Slider");
    // The bar is made high enough for the slider: GTK refuses to draw a
    // slider below its natural height and complains at every layout.
    SetMinHeight(m_pZoomSlider->GetBestSize().y + 2 * GetBorderY());
    PlaceZoomSlider();
}

void CMainStatusBar::OnSize(wxSizeEvent& event)
{
    PlaceZoomSlider();
    event.Skip();
}

void CMainStatusBar::PlaceZoomSlider()
{
    if (!m_pZoomSlider) return;
    wxRect rect = GetItemRect(kZoomSliderPane);
    if (rect.IsEmpty()) return;
    // Never below its natural size, even while the frame is still tiny.
    const wxSize natural = m_pZoomSlider->GetBestSize();
    if (rect.height < natural.y) {
        rect.y -= (natural.y - rect.height) / 2;
        rect.height = natural.y;
    }
    rect.width = std::max(rect.width, natural.x);
    m_pZoomSlider->SetSize(rect);
}
