#pragma once
// The main frame's edit modes of friction polygons, slope polygons and
// follow paths: each has a mode flag, a display bit of the plan view and its
// commands. Entering one ends the others.
#include <cstdint>

struct EditFamily {
    int32_t* flag;
    uint32_t displayBit;
    int mode, draw, select;
};

// The family of a mode, draw, select or properties command.
EditFamily EditFamilyOf(int command);
void AddEditDisplayBit(uint32_t bit);
// The drawing the modes choose becomes the tools' drawing.
void SetActiveDrawingAgain();
// Ends every mode, switches this one on and shows it.
void EnterEditMode(const EditFamily& family);

// 7189, 7191: a new polygon tool for the friction or slope polygons.
void DrawPolygonCommand(int command);
// Ticked while the family's mode is on and its polygon tool runs.
bool IsPolygonToolOn(int command);
// 32860, 32862: the properties of the selected polygons; parent owns the dialog.
void PolygonPropertiesCommand(int command, void* parent);
