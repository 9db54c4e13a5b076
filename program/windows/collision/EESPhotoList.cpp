/*
 * Lists an entry's photos and paints them on demand. Fill looks up the photos, after which the
 * list box asks for item heights and draws the items it needs. The source must be set before Fill,
 * as both the lookup and the drawing use it.
 */
#include "program/windows/collision/EESPhotoList.h"

#include "platform/gdi/RasterDevice.h"
#include "platform/ui/Notify.h"

#include <wx/dc.h>
#include <wx/image.h>

CEESPhotoList::CEESPhotoList(wxWindow* parent, int id)
    : wxVListBox(parent, ui::ToWindowId(id), wxDefaultPosition, wxSize(150, 200), wxBORDER_SUNKEN)
{}

// An empty name empties the list and leaves nothing selected.
void CEESPhotoList::Fill(const std::wstring& pict)
{
    m_Entries = pict.empty() ? std::vector<EESPhotoEntry>() : EESPhotoSet(EESPictureDirs(), pict, m_strSource);
    SetItemCount(m_Entries.size());
    SetSelection(m_Entries.empty() ? wxNOT_FOUND : 0);
    RefreshAll();
}

EESPhotoEntry CEESPhotoList::GetSelectedEntry() const
{
    const int selected = GetSelection();
    if (selected < 0 || selected >= static_cast<int>(m_Entries.size())) return {};
    return m_Entries[size_t(selected)];
}

wxCoord CEESPhotoList::OnMeasureItem(size_t) const
{
    // The height follows the client width: 150 gives items of 100.
    return MeasureItem(GetClientSize().x);
}

void CEESPhotoList::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t) const
{
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

void CEESPhotoList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    // An image needs at least one pixel each way, so an empty rectangle is left out.
    if (n >= m_Entries.size() || rect.width < 1 || rect.height < 1) return;
    // Drawn on the program's own device, then shown.
    gdi::RasterDevice device(rect.width, rect.height);
    DrawEESPhotoItem(device, RECT{0, 0, rect.width, rect.height}, m_Entries[n], m_strSource, IsSelected(n));
    const gdi::Bitmap* pixels = device.Target();
    pixels->Flush();
    wxImage image(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            // Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight: 0xFF8000
            // gives 255, 128, 0.
            const uint32_t p = pixels->Pixel(x, y);
            image.SetRGB(x, y, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    dc.DrawBitmap(wxBitmap(image), rect.GetPosition());
}
