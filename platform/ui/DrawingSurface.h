#pragma once
// A window that shows a software back buffer. What its owner paints goes into
// the buffer after an invalidation, and every paint shows the buffer; the
// drawing code may also draw straight into the buffer through the surface's
// device (rubber bands, markers), which shows the touched area at once. The
// surface also keeps the mouse capture balanced, moves the pointer and shows
// pop-up menus.
#include "platform/gdi/Surface.h"

#include <wx/window.h>

#include <functional>

class wxDC;

class wxMenu;

namespace ui {

class DrawingSurface : public wxWindow {
public:
    // The owner's picture of the whole window, drawn into the buffer.
    using Redraw = std::function<void(CDC& dc, const RECT& client)>;

    // extraStyle adds window styles such as wxHSCROLL | wxVSCROLL.
    DrawingSurface(wxWindow* parent, int id, const wxSize& size = wxDefaultSize, long extraStyle = 0);
    ~DrawingSurface() override;

    void SetRedraw(Redraw redraw) { m_redraw = std::move(redraw); }
    // The surface as the drawing code uses it.
    gdi::WindowSurface& Surface() { return m_surface; }
    // The buffer as last drawn.
    const gdi::BackBuffer& Buffer() const { return m_buffer; }

    // How often the owner was asked to paint, for the window tests.
    int GetRedrawCount() const { return m_nRedraws; }
    // The area the last release of a device showed.
    RECT GetLastShownArea() const { return m_lastShown; }

    // The menu at a window pixel; true when it was shown.
    bool ShowPopupMenu(wxMenu& menu, POINT pt);
    // The same, answering the command chosen (wxID_NONE for none).
    int ChooseFromPopupMenu(wxMenu& menu, POINT pt);
    // Called when another window took the mouse from a capture of ours.
    void SetCaptureLost(std::function<void()> lost) { m_captureLost = std::move(lost); }

private:
    class Adapter : public gdi::WindowSurface {
    public:
        explicit Adapter(DrawingSurface& owner) : m_owner(owner) {}
        CDC* AcquireDC() override;
        void ReleaseDC(CDC* dc) override;
        void Invalidate() override;
        void SetCapture() override;
        void ReleaseCapture() override;
        bool HasCapture() const override;
        void WarpPointer(POINT pt) override;
        void CreateCaret(int32_t width, int32_t height) override;
        void SetCaretPos(POINT pt) override;
        void ShowCaret() override;
        void HideCaret() override;
        void DestroyCaret() override;

    private:
        DrawingSurface& m_owner;
    };

    RECT Client() const;
    // Makes the buffer the window's size; a new buffer needs the owner's picture.
    void EnsureBuffer();
    void ShowArea(const RECT& area);
    void OnPaint(wxPaintEvent& event);

    Adapter m_surface{*this};
    gdi::BackBuffer m_buffer;
    Redraw m_redraw;
    std::function<void()> m_captureLost;
    bool m_bInvalid = true;
    bool m_bPainting = false;
    int m_nCaptures = 0;
    int m_nRedraws = 0;
    RECT m_lastShown{0, 0, 0, 0};
};

// Shows a back buffer's pixels at the top left of a device context.
void DrawPixels(wxDC& dc, const gdi::Bitmap& pixels);

} // namespace ui
