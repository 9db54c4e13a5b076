#pragma once
// The main frame's command bars as they are created: captions, sides,
// toolbar buttons with their group lines, the accelerators and the tooltip
// texts. Data only; the frame builds its bars from it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/CommandBars.h"

// A toolbar resource: its command ids in order, 0 for a group line.
struct ToolbarResource {
    int number;
    std::vector<int> buttons;
};
// Null for a number that is no toolbar of ours.
const ToolbarResource* FindToolbarResource(int number);

enum class FrameBarKind { Toolbar, DialogBar, InputBar };

struct FrameBarSpec {
    uint32_t caption;   // language text
    int captionLetters; // " I" (1) or " II" (2) after it; 0 for none
    ui::BarPosition position;
    int row;      // row on its side at creation
    int resource; // toolbar resource; 0 for the bars that hold a window
    FrameBarKind kind;
    int barId; // the dialog and input bars' own ids; 0: one of the range
};

// The creation order; toolbar 259 stands in for 128 when the add-on
// version is not 0.
std::vector<FrameBarSpec> FrameBarTable(int ferrovanVersion);

// The bar ids of the bars that carry a window of their own.
enum : int { kKinematicsBarId = 1006, kExplorerBarId = 1008, kInputBarId = 1011 };
// The frame's own controls in its toolbars.
enum : int {
    kSaveInterCombo = 4000,
    kTimeSlider = 4001,
    kTimeEdit = 4002,
    kCarCombo = 4003,
    kLayerCombo = 4005,
    kLineColourButton = 7308,
};

// Builds a toolbar's controls from its resource and puts the frame's own
// controls into the toolbars that carry them (combo 4000, slider 4001 and
// edit 4002 in toolbar 141, layer combo 4005 after toolbar 419, vehicle
// combo 4003 after toolbar 353).
std::vector<ui::CommandBarControl> ToolbarControls(int resource);

// Accelerator table 128.
struct FrameAccelerator {
    enum : int { Ctrl = 1, Shift = 2 };
    int modifiers;
    int key; // 'A'.. for letters, 1001..1012 for F1..F12, 127 for Delete
    int command;
};
const std::vector<FrameAccelerator>& FrameAccelerators();
enum : int { kKeyF1 = 1001, kKeyDelete = 127 };

// The tooltip pairs (command, text), in the order they are set.
const std::vector<std::pair<int, uint32_t>>& FrameTooltipTexts();

// The text that names a command on its button and in lists: its first
// tooltip text, 0 for a command without one.
uint32_t ToolCaptionText(int command);
