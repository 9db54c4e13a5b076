#pragma once
// What the plan view asks of the window layer beyond its own window: the
// language choice of the first start, the tool windows its creation makes,
// the zoom-and-grid dialog and the frame's scale panes. The windowed start
// installs them; headless runs leave them empty, tests record them.
#include "program/app/ToolWindows.h"
#include "program/core/RasterImages.h"
#include "program/windows/planview/MassbandAction.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PlanViewWindow;

// One tool window of the view's creation: its slot, the caption (a language
// placeholder), the icon by resource name or number, the window style and
// the place and size in pixels.
struct PlanToolWindowSpec {
    ToolSlot slot;
    const wchar_t* caption;
    const wchar_t* iconName;
    int32_t iconId;
    uint32_t style;
    int32_t x, y, cx, cy;
    PlanViewWindow* parent = nullptr; // the view's window
};

// Makes the window hidden; null when it could not be made. The window
// belongs to the window layer (a child of the view) and outlives no view.
using PlanToolWindowFactory = std::function<ToolWindow*(const PlanToolWindowSpec& spec)>;

// What the zoom-and-grid dialog edits.
struct ZoomGridValues {
    double scaleNumber = 0;
    double gridSize = 0;  // [m]
    int32_t gridMode = 0; // 1 draws the grid as lines
    // One element per background picture; empty when there are none, and
    // the dialog then edits scale and grid alone.
    std::vector<RasterImageProps> pictures;
};

struct PlanViewHooks {
    // The language selection dialog; true on OK, with the chosen library ("eng64.dll").
    std::function<bool(std::wstring& library)> selectLanguage;
    // The zoom-and-grid dialog; true on OK with the values changed in place.
    std::function<bool(ZoomGridValues& values)> zoomGridDialog;
    // The tape measure's window.
    MassbandWindowFactory massbandWindow;
    // The picture scaling dialog: true on OK with the length [m] the user entered.
    std::function<bool(double& length)> scaleBitmapDialog;
    // The frame's scale panes follow the zoom.
    std::function<void()> updateScalePanes;
    // Makes the tool windows of the slots that have no factory yet (an empty window).
    PlanToolWindowFactory fallbackToolWindow;
    // The file drop target of the view; the first view of the process registers it.
    std::function<void()> registerDropTarget;
    // The view's destruction ends the event loop.
    std::function<void()> quit;
    // Height of a window caption [pixels], for the recorder window's place.
    int32_t captionHeight = 0;
};

PlanViewHooks& ThePlanViewHooks();

// The factory of one slot's tool window, set by the code that builds that
// window; null puts back the fallback.
void SetPlanToolWindowFactory(ToolSlot slot, PlanToolWindowFactory factory);
const PlanToolWindowFactory& GetPlanToolWindowFactory(ToolSlot slot);
