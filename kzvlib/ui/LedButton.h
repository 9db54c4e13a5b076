#pragma once
// A button that shows a two-state picture (an LED) beside a wrapped text,
// and the picture strip it draws from.
#include <wx/bitmap.h>
#include <wx/control.h>

namespace KZVLib {

// A strip of equally wide pictures side by side.
class CRGBImageList {
public:
    CRGBImageList() = default;
    virtual ~CRGBImageList() = default;

    // Loads the library's strip: the grey shades of button faces take the
    // current system colours and the colour of the top-left pixel becomes
    // transparent. False (nothing loaded) when there is no such bitmap.
    bool Load(int bitmap, int pictureWidth);
    bool IsLoaded() const { return m_bitmap.IsOk(); }
    int GetPictureWidth() const { return m_nWidth; }
    int GetPictureHeight() const { return m_nHeight; }
    // Picture n starts at n times the width in the strip.
    void Draw(wxDC& dc, int picture, const wxPoint& at) const;

private:
    wxBitmap m_bitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

class CLedButton : public wxControl {
public:
    explicit CLedButton(int ownState = 1, int depressed = 0, int centerLed = 1);
    // Puts the button on its dialog and computes the picture's place from
    // its height.
    bool Create(wxWindow* parent, int id, const wxString& label, const wxPoint& pos, const wxSize& size);

    void Init(int ownState, int depressed, int centerLed);
    // Once per button, after Create; a missing bitmap keeps the geometry.
    void SetImage(int bitmap, int pictureWidth);
    // Stores a changed state and redraws at once; the state.
    int Depress(int state);
    int IsDepressed();

    // The check mark of the button, which IsDepressed reads when the state
    // is not the button's own.
    void SetCheck(int check) { m_check = check; }
    int GetCheck() const { return m_check; }

    virtual void PreSubclassWindow();
    // Draws the whole button into the rectangle.
    virtual void DrawItem(wxDC& dc, const wxRect& item);

    int m_nTextOffset = 20;
    int m_nRadius = 0;
    wxPoint m_ptLed;
    wxRect m_rcText;
    int m_bDepressed = 0;
    int m_bCenterLed = 1;
    int m_bOwnState = 1;
    CRGBImageList m_images;
    wxSize m_sizeImage;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    int m_check = 0;
};

} // namespace KZVLib
