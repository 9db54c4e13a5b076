#pragma once
// What the application's idle work, help, language switch and file opening,
// and the finite-element document's runs, ask of the main frame. Code without
// windows cannot call the frame; the window layer installs the frame's answers
// while the program runs. Without one there is no main frame.
#include <cstdint>
#include <string>

class AppFrameLink {
public:
    virtual ~AppFrameLink() = default;
    virtual bool HasMainFrame() { return false; }
    // The frame's window, as the readers take their owner; null without one.
    virtual void* Window() { return nullptr; }
    virtual bool IsToolBarVisible(int barId)
    {
        (void)barId;
        return false;
    }
    // Clears the frame's pick-pending flag; whether it was set.
    virtual bool TakePickPending() { return false; }
    // The frame's pick-pending flag, left as it is.
    virtual bool IsPickPending() { return false; }
    virtual void UpdateStatusPanes() {}
    virtual void Invalidate() {}
    virtual void InvalidateActiveView(bool erase) { (void)erase; }
    // Menu 102 in the language now loaded.
    virtual void ReloadMenu() {}
    // The vehicle chosen in the frame's vehicle box.
    virtual int ComboCarIndex() { return 0; }
    // Saves the frame's picture as the path's extension says.
    virtual void SaveWindowImage(const std::wstring& path) { (void)path; }
    // The command bars were saved or loaded: the frame finds its time edit
    // and time slider in them again.
    virtual void CommandBarsReloaded() {}
    // Shows or hides a command bar; nothing when the frame has no such bar.
    virtual void ShowToolBar(int barId, bool show) { (void)barId, (void)show; }
    // The same for the bar made from a toolbar resource.
    virtual void ShowToolbarResource(int resource, bool show) { (void)resource, (void)show; }
    // The time edit's time [s]; with read false the value it last took.
    virtual double GetTimeEdit(bool read)
    {
        (void)read;
        return 0.0;
    }
    // The slider and the edit show t, limited to the stored results.
    virtual void SetTimeSlider(double t) { (void)t; }
    // The time edit alone shows t [s], repainted at once when asked.
    virtual void SetTimeEdit(double t, bool repaint) { (void)t, (void)repaint; }
    // Every vehicle to the time of the edit, and the windows that follow it.
    virtual void GotoTime(int scrollCode, bool redraw) { (void)scrollCode, (void)redraw; }
    // The simulation-parameters button shows the vehicles' activation.
    virtual void UpdateSimButton() {}
    // The menu bar: the text of the item at a place of a top-level menu (a
    // pop-up keeps its entries), a top-level menu greyed or not, and the bar
    // shown as it now stands. Places count from 0; nothing without a menu or
    // where the place holds no item.
    virtual bool HasMenu() { return false; }
    virtual void SetMenuItemText(int menu, int item, const std::wstring& text) { (void)menu, (void)item, (void)text; }
    virtual void EnableMenu(int menu, bool enable) { (void)menu, (void)enable; }
    virtual void DrawMenuBar() {}
};

AppFrameLink& FrameLink();
// Installs a link (not owned); null restores the one without a frame.
void SetFrameLink(AppFrameLink* link);
