#pragma once
// A small window that shows a drawing of a tool controller: the input bar on
// top, a drawing surface below with one viewport on it. Keys and characters
// go to the current tool, pointer events to the tool as the viewport hands
// them on. The controller outlives the window (declare it first).
#include "platform/tensa/Vector3.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/Viewport.h"

#include <wx/frame.h>

#include <memory>

namespace ui {
class DrawingSurface;
}

namespace Zeichna {

class DrawHandler;
class DrawInputToolBar;

class DrawHostWindow : public wxFrame, private ViewportMenuHost {
public:
    explicit DrawHostWindow(DrawHandler& handler, const wxSize& client = wxSize(320, 240));
    ~DrawHostWindow() override;

    DrawInputToolBar* GetInputBar() const { return m_pBar; }
    ui::DrawingSurface* GetSurface() const { return m_pSurface; }
    Viewport& GetViewport() const { return *m_pView; }
    DrawContextGDI& GetDrawContext() { return m_dc; }
    // The world rectangle (left, top, right, bottom) the surface shows; by
    // default one unit per pixel, y up, the origin at the bottom left.
    void SetWorld(const fRect& world);

private:
    void UpdateMapping();
    Tensa::Vector3f ToWorld(POINT pt) const;
    void Paint(CDC& dc, const RECT& client);
    void OnKeyDown(wxKeyEvent& e);
    void OnKeyUp(wxKeyEvent& e);
    void OnChar(wxKeyEvent& e);
    void OnMouse(wxMouseEvent& e);
    // The chosen command goes through the command router.
    void TrackPopupMenu(uint32_t menuId, POINT pt) override;

    DrawHandler& m_handler;
    DrawContextGDI m_dc;
    std::unique_ptr<Viewport> m_pView;
    DrawInputToolBar* m_pBar = nullptr;
    ui::DrawingSurface* m_pSurface = nullptr;
    fRect m_world;
    bool m_bWorldSet = false;
    // The last key the tool left alone: its character event offers it again
    // with the characters it typed.
    int32_t m_nUnhandledKey = 0;
};

} // namespace Zeichna
