#pragma once
// Stands for the picture preview of the drawing subsystem until its issue
// builds it: a static that draws the picture file whose path it holds,
// scaled to fit; anything that is no picture shows nothing.
#include <wx/panel.h>

#include <string>

class CBmpPreview : public wxPanel {
public:
    CBmpPreview(wxWindow* parent, int id, const wxSize& size);

    void SetPath(const std::wstring& path);
    const std::wstring& GetPath() const { return m_path; }
    // True when the path held a picture that is drawn.
    bool HasPicture() const { return m_image.IsOk(); }

private:
    void OnPaint(wxPaintEvent& event);

    std::wstring m_path;
    wxImage m_image;
};
