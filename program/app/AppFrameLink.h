#pragma once
// What the application's idle work, help, language switch and file opening
// ask of the main frame. Code without windows cannot call the frame; the
// window layer installs the frame's answers while the program runs. Without
// one there is no main frame.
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
};

AppFrameLink& FrameLink();
// Installs a link (not owned); null restores the one without a frame.
void SetFrameLink(AppFrameLink* link);
