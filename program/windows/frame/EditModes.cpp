/*
 * Switches the plan view into editing friction polygons, slope polygons or follow paths, and runs
 * the polygon tool for the first two. A command number is mapped to its family, whose flag points
 * at the global mode variable, so writing through it changes the mode itself. The modes are reset
 * first, then the flag is set, and then the active drawing is set again.
 */
#include "program/windows/frame/EditModes.h"

#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/terrain/DrawPolyAction.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "zeichna/tools/DrawHandler.h"

namespace {

// The drawing tool's number of the polygon tool.
constexpr int32_t kPolygonTool = 5;
// The style bits a new polygon may keep.
constexpr uint16_t kPolygonStyleMask = 0xFD87;

bool IsFriction(int command)
{
    return command == 7188 || command == 7189 || command == 32859 || command == 32860;
}

} // namespace

EditFamily EditFamilyOf(int command)
{
    switch (command) {
    case 7188:
    case 7189:
    case 32859:
    case 32860: return {&g_bFrictionPolyMode, 0x200000, 7188, 7189, 32859};
    case 7190:
    case 7191:
    case 32861:
    case 32862: return {&g_bSlopePolyMode, 0x800000, 7190, 7191, 32861};
    // Any number not listed above counts as a follow-path command; there is no error result.
    default: return {&g_bEditFollowPath, 0x2000000, 7194, 7195, 32863};
    }
}

void AddEditDisplayBit(uint32_t bit)
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | bit);
}

void SetActiveDrawingAgain()
{
    if (CColvexApp* app = AppIfAny()) app->SetActiveDxf(app->GetActiveDxf());
}

void EnterEditMode(const EditFamily& family)
{
    // Has to come before the flag is set, as it ends every mode, this one included.
    ResetPickStates();
    *family.flag = 1;
    AddEditDisplayBit(family.displayBit);
    SetActiveDrawingAgain();
}

void DrawPolygonCommand(int command)
{
    EnterEditMode(EditFamilyOf(command));
    // The mask clears the bits 0x0278 of the current style and leaves the others as they are.
    g_DrawHandler.SetActStyle(static_cast<uint16_t>(g_DrawHandler.GetActStyle() & kPolygonStyleMask));
    g_DrawHandler.SetActSplineMode(0);
    SlopePolygonList& target = IsFriction(command) ? g_FrictionPolygons : g_SlopePolygons;
    g_DrawHandler.SetAction(new SlopePolygonList::DrawPolyAction(&g_DrawHandler, &target), kPolygonTool);
}

bool IsPolygonToolOn(int command)
{
    // Both tests are needed: friction and slope polygons share tool number 5, and only the flag
    // tells them apart.
    return *EditFamilyOf(command).flag && g_DrawHandler.GetCurrDrawAction() == kPolygonTool;
}

void PolygonPropertiesCommand(int command, void* parent)
{
    // Unlike EnterEditMode, this path leaves the display bits alone.
    ResetPickStates();
    *EditFamilyOf(command).flag = 1;
    SetActiveDrawingAgain();
    g_DrawHandler.PropertiesDlg(parent);
}
