#pragma once
// The window a render window of the 3D engine presents into: the drawing
// device hands it each finished picture, the canvas shows the last one
// whenever the toolkit asks it to paint.
#include "platform/d3d/GLDevice.h"

#include <wx/glcanvas.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ui {

class D3DCanvas : public wxGLCanvas, public d3d::PresentWindow {
public:
    D3DCanvas(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
    ~D3DCanvas() override;

    // The HWND the device's present parameters name.
    HWND Handle() { return d3d::WindowHandleOf(this); }

    void ClientSize(uint32_t& width, uint32_t& height) const override;
    void ShowPicture(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch) override;

    // Paints the last picture and reads the canvas's own pixels back
    // (32-bit A8R8G8B8, rows top first). GUI thread only; false when the
    // canvas cannot draw yet.
    bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height);
    // The size of the last presented picture.
    wxSize PictureSize() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    bool DrawPicture();
    static void ReleaseContext();

    std::unique_ptr<wxGLContext> m_context;
    mutable std::mutex m_lock;
    std::vector<uint8_t> m_picture;
    uint32_t m_pictureWidth = 0, m_pictureHeight = 0;
    std::atomic<uint32_t> m_width{0}, m_height{0};
};

} // namespace ui
