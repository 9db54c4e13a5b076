#pragma once
// The thumbnails of one catalogue entry's photos, one item each, as tall as
// two thirds of the list's width.
#include "program/windows/collision/EESPhotoDrawing.h"

#include <wx/vlbox.h>

#include <filesystem>
#include <string>
#include <vector>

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

    static int MeasureItem(int listWidth) { return EESPhotoItemHeight(listWidth); }

protected:
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    std::wstring m_strSource;
    std::vector<EESPhotoEntry> m_Entries;
};
