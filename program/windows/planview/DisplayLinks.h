#pragma once
// What the plan view's display commands reach in parts built elsewhere: the
// default-settings dialog and the render window of the view's Direct3D
// drawing. Each owner installs its link (PlanViewLinks.h); without one the
// dialog is cancelled at once and there is no render window.
#include "platform/fw/MessageService.h"
#include "platform/util/PointRect.h"
#include "program/windows/planview/PlanViewLinks.h"

#include <cstdint>

// The default-settings dialog.
class PlanViewSettingsLink {
public:
    virtual ~PlanViewSettingsLink() = default;
    // Runs the dialog with its Direct3D choice preset from directX; the
    // choice comes back in directX whatever the dialog's result (IDOK, IDCANCEL).
    virtual int DefaultSettingsDialog(int32_t& directX)
    {
        (void)directX;
        return fw::IDCANCEL;
    }
};

// The render window the view draws into while its Direct3D drawing is on.
class PlanViewRenderLink {
public:
    virtual ~PlanViewRenderLink() = default;
    // The window's rectangle in client pixels; a new size makes the device
    // objects again.
    virtual void SetRenderRect(const RECT& rect) { (void)rect; }
};
