#pragma once
// The picture shown while the program starts: centred, topmost, without a
// frame; it goes after three seconds or at the first key or mouse click.
#include <wx/bitmap.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/timer.h>

namespace KZVLib {

class CSplashWnd : public wxFrame {
public:
    // The splash window, or null when one is shown already or the bitmap
    // is missing.
    static CSplashWnd* ShowSplashScreen(int bitmap, wxWindow* parent);
    static void InitTimer(int unused = 0);
    static void HideSplashScreen();
    // 1 when the event is a key or button press that hides the splash
    // (the event is consumed); 0 otherwise.
    static int PreTranslateAppMessage(const wxEvent& event);
    static void EnableSplashScreen(int) {}
    // While the program filters events itself it hands them to
    // PreTranslateAppMessage in its own order, and the splash adds no filter.
    static void SetFilteredByApp(bool byApp);
    // The splash window while one exists.
    static CSplashWnd* GetSplashWnd();

    ~CSplashWnd() override;

    const wxBitmap& GetPicture() const { return m_bitmap; }
    const wxTimer& GetTimer() const { return m_timer; }
    wxTimer& GetTimer() { return m_timer; }

    static constexpr int kTimerId = 1;
    static constexpr int kTimerMs = 3000;

private:
    CSplashWnd() = default;
    bool Create(int bitmap, wxWindow* parent);
    void OnPaint(wxPaintEvent& event);

    // The splash takes the key and button presses of every window while it
    // is shown.
    class PressFilter : public wxEventFilter {
        int FilterEvent(wxEvent& event) override;
    };

    wxBitmap m_bitmap;
    wxTimer m_timer;
    PressFilter m_filter;
    bool m_filtering = false;
};

} // namespace KZVLib
