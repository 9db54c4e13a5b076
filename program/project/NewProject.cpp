/*
 * Empties the current project in a fixed order: it asks about unsaved changes, closes the
 * dependent windows, resets the listed vehicles and the program state, and last restarts the undo
 * history.
 */
#include "program/project/FileIO.h"

#include "platform/fw/MessageService.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectHost.h"
#include "program/project/ProjectSupport.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"

#include <algorithm>
#include <iterator>

namespace {

// g_nMessageLevel: ask before unsaved changes are dropped.
constexpr int32_t kAskSaveChanges = 0x10;

// A nonzero entry of g_bCarChanged counts even when its slot is not in the vehicle list.
bool ChangesUnsaved()
{
    return g_bModified || g_bDataModified ||
           std::any_of(std::begin(g_bCarChanged), std::end(g_bCarChanged), [](int32_t c) { return c != 0; });
}

} // namespace

int NewProject()
{
    ProjectHost& host = TheProjectHost();
    if (ChangesUnsaved() && (g_nMessageLevel & kAskSaveChanges)) {
        const int answer = QuestionBoxCancel(kStrSaveChanges);
        // Saving is only posted as a command, so nothing may be reset here; 0 tells the caller
        // that the project still stands.
        if (answer == fw::IDYES) {
            host.PostCommand(kCmdProjectSaveAs);
            return 0;
        }
        // Only a plain No goes on without saving.
        if (answer != fw::IDNO) return 0;
    }
    host.CloseImpactAndSequenceWindows();
    host.DestroyVehicleDialogs();
    host.InvalidatePlanView();
    for (int i = 0; i < ListedCarCount(); ++i)
        if (CCar* car = ListedCar(i)) car->InitRurov(i);
    host.InitProgramState(0, 0);
    WriteDataSetAllCars();
    g_UndoRedo.Reset();
    return 1;
}
