#pragma once
// The thumbnails of one catalogue entry's photos, one item each, as tall as
// two thirds of the list's width.
#include "platform/gdi/GdiTypes.h"
#include "program/collision/EESCatalogueData.h"
#include "rastex/Dib.h"

#include <wx/vlbox.h>

#include <filesystem>
#include <string>
#include <vector>

namespace gdi {
class Device;
}

// Reads a catalogue picture; null for a missing or damaged file and for one
// whose header declares more pixels than a photo has (refused before reading).
HDIB LoadCataloguePicture(const std::filesystem::path& file);

class CEESPhotoList : public wxVListBox {
public:
    CEESPhotoList(wxWindow* parent, int id);

    void SetSource(const std::wstring& source) { m_strSource = source; }
    const std::wstring& GetSource() const { return m_strSource; }
    // The entry's photos below the picture folders of the settings; the first selected.
    void Fill(const std::wstring& pict);
    // The selected item's photo; an empty base when none is selected.
    EESPhotoEntry GetSelectedEntry() const;
    const std::vector<EESPhotoEntry>& Entries() const { return m_Entries; }

    static int MeasureItem(int listWidth) { return listWidth * 24 / 36; }
    // One item: its thumbnail fitted into the item less a pixel, a white
    // frame, and a black one when selected.
    static void DrawItem(gdi::Device& dc, const RECT& item, const EESPhotoEntry& entry, const std::wstring& source,
                         bool selected);

protected:
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    std::wstring m_strSource;
    std::vector<EESPhotoEntry> m_Entries;
};
