#pragma once
// The modeless windows that the plan view's commands open, toggle or reload,
// built by other parts of the program. Each is reached through one small
// link that its owner installs; without one the window does not exist, and
// the command's own logic (undo step, picks ended, update rule) still runs.
#include <cstdint>

class CColvexView;

enum class ViewWindowKind : int32_t {
    BackwardImpact,   // backward impact calculation (7117)
    KinPathBackwards, // backwards kinematics along a path (7115)
    Optimizer,        // optimiser frame (32833)
    Kinematics,       // kinematics frame (369)
    EESCatalogue,     // energy-equivalent-speed catalogue frame (7046)
    KineticAvoidance, // kinetic avoidance dialog (7090)
    PrintComment,     // print frame and comment window (32815)
    Count
};

class ViewWindowLink {
public:
    virtual ~ViewWindowLink() = default;
    virtual bool Exists() { return false; }
    virtual bool IsVisible() { return false; }
    // Makes the window over the view; false when it could not be made.
    virtual bool Create(CColvexView& view)
    {
        (void)view;
        return false;
    }
    virtual void Show(bool show) { (void)show; }
    // The window's close request (it destroys itself).
    virtual void CloseRequest() {}
    virtual void Destroy() {}
};

// The installed link of a window, else one that has no window.
ViewWindowLink& GetViewWindow(ViewWindowKind kind);
// Not owned; null removes it.
void SetViewWindow(ViewWindowKind kind, ViewWindowLink* link);
