/*
 * Gives project code one replaceable ProjectLinks object for reaching vehicles, recorder,
 * multibody system and plan view, and adds two operations on stored results. ProjectLink() returns
 * the object given to SetProjectLinks or else a built-in default, whose methods act on the
 * program's globals. GetResultTimeRange merges the vehicles' times with replay and finite-element
 * times asked of that object. RecalcSequences drives a rerun by sending commands to the project
 * host while the model, time step, refresh and storage settings are temporarily changed.
 */
#include "program/project/ProjectSupport.h"

#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/core/ProjectRead.h"
#include "program/project/diagrams/RecorderWnd.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectHost.h"
#include "program/project/ProjectLinks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicledata/RecorderAccess.h"
#include "program/model/vehicledata/VehicleFiles.h"

#include <algorithm>

namespace {

// Plan view commands of the run besides those the automation sends.
constexpr int32_t kCmdRunBackward = 32792;
constexpr int32_t kCmdRefreshValues = 32805;

ProjectLinks g_noLinks;
// Never null, so ProjectLink() can hand out a reference without a test.
ProjectLinks* g_links = &g_noLinks;
SceneFileWriter g_scenePicture = nullptr;
SceneFileWriter g_sceneDxf = nullptr;

} // namespace

// Either writer may be null; the matching default method then returns false.
void SetPlanViewSceneWriters(SceneFileWriter picture, SceneFileWriter dxf)
{
    g_scenePicture = picture;
    g_sceneDxf = dxf;
}

bool ProjectLinks::DrawScene2DToFile(const std::wstring& path)
{
    return g_scenePicture && g_scenePicture(path);
}

bool ProjectLinks::ExportPlanViewDxf(const std::wstring& path)
{
    return g_sceneDxf && g_sceneDxf(path);
}

std::vector<std::wstring> ProjectLinks::LoadedVehicleModels()
{
    std::vector<std::wstring> files;
    // Vehicles without a loaded model are left out, and two vehicles sharing a model file give its
    // name twice.
    for (int i = 0; i < g_nCars; ++i)
        if (const C3DCarModel* model = g_Cars[i].m_DxfTime.Get3DModel(); model && model->IsLoaded())
            files.push_back(model->GetFileName());
    return files;
}

bool ProjectLinks::WriteCarRecordListText(int fd)
{
    return ::WriteCarRecordListText(fd);
}

bool ProjectLinks::ExportVehicleDataFile(const std::wstring& path, int vehicle)
{
    return ::ExportVehicleDataFile(path, vehicle) == 1;
}

bool ProjectLinks::ReadRecorderValues(int vehicle, const std::wstring& path)
{
    CCar* car = vehicle >= 0 && vehicle < ListedCarCount() ? ListedCar(vehicle) : nullptr;
    // GetUdsValues reports success as 0, unlike the export and definition calls here, which report
    // it as 1. An index out of range gives a null car and so false.
    return car && car->GetUdsValues(path) == 0;
}

void ProjectLinks::RecorderCurrentVehicle(int vehicle)
{
    if (CUDSWndCore* window = RecorderWindow()) window->OnCurrentCarChanged(vehicle);
}

bool ProjectLinks::MultibodyHasBodies()
{
    return g_pMBSystem && !g_pMBSystem->m_Bodies.empty();
}

bool ProjectLinks::ReadMultibodyDefinition(const std::wstring& path, bool replace, const float* start)
{
    // Set before anything can fail, so that a missing multibody system also leaves a reason; only
    // a version refusal changes it below.
    m_nMultibodyRefusal = kStrProReadFailed;
    if (!g_pMBSystem) return false;
    CMBSystem::DefinitionRefusal why = CMBSystem::kDefinitionDamaged;
    // The flag is inverted on the way: replace becomes 0, adding becomes 1.
    if (g_pMBSystem->ReadDefinitionFile(path, replace ? 0 : 1, start, &why) == 1) return true;
    if (why == CMBSystem::kDefinitionVersion) m_nMultibodyRefusal = kStrProVersionUnsupported;
    return false;
}

bool ProjectLinks::WriteMultibodyDefinition(const std::wstring& path)
{
    return g_pMBSystem && g_pMBSystem->WriteDefinitionFile(path) == 1;
}

void SetProjectLinks(ProjectLinks* links)
{
    // Only the pointer is stored, so the object must outlive its use; null brings back the
    // default.
    g_links = links ? links : &g_noLinks;
}

ProjectLinks& ProjectLink()
{
    return *g_links;
}

void ProjectLinks::CenterDxfDrawing(Zeichna::CDxfDraw& drawing)
{
    ::CenterDxfDrawing(drawing);
}

void GetResultTimeRange(double& earliest, double& latest)
{
    // Start values lie outside any real time, so the first result found replaces both. A vehicle
    // with results from 0.5 to 4 and an offset of -1 contributes -0.5 to 3.
    earliest = 3.4e38;
    latest = -3.4e38;
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        if (!car) continue;
        if (const CDataSet* first = car->GetFirstPos()) earliest = std::min(earliest, first->time + car->m_dTimeOffset);
        if (const CDataSet* last = car->GetLastPos()) latest = std::max(latest, last->time + car->m_dTimeOffset);
    }
    // If the replay call leaves these at 0, a project without results ends up as 0 to 0 instead of
    // the inverted start values.
    double first = 0.0, last = 0.0;
    ProjectLink().GetReplayTimeRange(first, last);
    earliest = std::min(earliest, first);
    latest = std::max(latest, last);
    if (ProjectLink().GetFEResultTimeRange(first, last)) {
        // Finite-element times are divided by 1000 to match the seconds used elsewhere: 250
        // becomes 0.25.
        earliest = std::min(earliest, first / 1000.0);
        latest = std::max(latest, last / 1000.0);
    }
}

bool RecalcSequences()
{
    constexpr uint32_t kStrRecalcStoredResults = 5300;
    ProjectHost& host = TheProjectHost();
    const int32_t model = g_nSimModel;
    g_nSimModel = 1;
    SimStatusBackup statuses;
    statuses.Save();

    bool stored = false;
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        // A current set other than the initial one shows that the vehicle has moved on from its
        // start and holds results.
        if (car && car->IsActive() && car->m_pCurrentSet != car->m_pInitialSet) stored = true;
    }
    if (stored) {
        if (fw::ShowMessage(LoadAppString(kStrRecalcStoredResults), fw::MB_YESNO | fw::MB_ICONQUESTION, L"Info",
                            g_hwndView) != fw::IDYES) {
            // The backup covers only the statuses, so the model is put back by hand.
            g_nSimModel = model;
            return false; // the backup puts the statuses back
        }
        host.SendCommand(kCmdPlanViewStartPos);
    }

    // Saved after the question, so that declining has only the model to put back.
    const double step = g_dCurTimeStep;
    const int32_t refresh = g_nRefreshSteps;
    const int32_t storage = g_SaveInter;
    g_dCurTimeStep = 0.005;
    g_nRefreshSteps = 3;
    g_SaveInter = 20;
    g_bCollisionDetection = 0;

    host.HideDiagrams();
    fw::ShowWaitCursor();
    // The order matters: old results are reset first, and the return to the start position between
    // the runs lets the backward run begin where the forward one did.
    for (int32_t command : std::initializer_list<int32_t>{kCmdResetSimulation, kCmdRunForward, kCmdPlanViewStartPos,
                                                          kCmdRunBackward, kCmdPlanViewStartPos})
        host.SendCommand(command);
    host.ShowDiagrams();

    host.SendCommand(kCmdRefreshValues);
    g_dCurTimeStep = step;
    g_nRefreshSteps = refresh;
    g_SaveInter = storage;
    g_nSimModel = model;
    // Restored only after both runs, and before the last command takes the plan view back to the
    // start.
    statuses.Restore();
    host.SendCommand(kCmdPlanViewStartPos);
    fw::ShowArrowCursor();
    return true;
}
