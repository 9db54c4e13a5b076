#pragma once
// The status bar at the foot of the main frame: the message pane, the plan
// view's scale, the default friction, the simulation model and the zoom
// slider, each known by its pane id.
#include <wx/statusbr.h>

#include <string>

class wxSlider;

class CMainStatusBar : public wxStatusBar {
public:
    // The framework's status bar id.
    static constexpr int kId = 59393;

    explicit CMainStatusBar(wxWindow* parent);

    // The field of a pane id, -1 for none.
    int CommandToIndex(int paneId) const;
    void SetPaneText(int paneId, const std::wstring& text);
    std::wstring GetPaneText(int paneId) const;
    // The field's rectangle in the bar; empty for an unknown pane.
    wxRect GetItemRect(int paneId) const;

    // Pane 59147; null until the frame adds it.
    wxSlider* GetZoomSlider() const { return m_pZoomSlider; }
    void CreateZoomSlider();

private:
    void OnSize(wxSizeEvent& event);
    void PlaceZoomSlider();

    wxSlider* m_pZoomSlider = nullptr;
};
