#include "program/app/ProgramReset.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/core/AxleLoads.h"
#include "program/app/ColvexApp.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/model/vehicledata/LoadSecuring.h"
#include "program/model/vehicledata/SightLines.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/app/Parameters.h"
#include "program/core/ProgramSettings.h"
#include "program/core/ProgramState.h"
#include "program/app/RecoverFile.h"
#include "program/core/RefreshParams.h"
#include "program/core/RegistryIO.h"
#include "program/core/SceneDrawing.h"
#include "program/app/ToolWindows.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/project/View3DProjectLink.h"
#include "program/app/FrameGlobals.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectHost.h"
#include "program/project/ProjectSupport.h"
#include "program/project/UndoRedo.h"
#include "program/core/RasterImages.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/CarWindParams.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

ProgramResetLinks g_noLinks;
ProgramResetLinks* g_links = &g_noLinks;

constexpr const wchar_t* kSectionParameters = L"PARAMETERS";
// String 5000: the application title, before the project name in the caption.
constexpr uint32_t kStrAppTitle = 5000;
// String 5020: open the recovery file of the run that did not end cleanly?
constexpr uint32_t kStrOfferRecovery = 5020;
// g_nMessageLevel: the recovery offer is shown.
constexpr int32_t kOfferRecoveryMessages = 0x8;
constexpr double kMinCrashDuration = 0.001; // [s]
// The plan view's default tool.
constexpr int32_t kDefaultDrawAction = 12;

int32_t ReadInt(const wchar_t* section, const wchar_t* key, int32_t def)
{
    return fw::AppProfile().GetInt(section, key, def);
}

// A text value in the C locale; a text that reads as not-a-number takes the
// default, which would otherwise pass every later test.
double ReadTextDouble(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    const double value = KZVLib::LeadingDouble(fw::AppProfile().GetString(section, key, def));
    return std::isnan(value) ? KZVLib::LeadingDouble(std::wstring_view(def)) : value;
}

void ResetMultibodySystem()
{
    CMBSystem& mb = *g_pMBSystem;
    mb.Clear();
    mb.m_nOccupantCar = -1;
    // The reset's seat height differs from a new system's 0.5.
    mb.m_SeatOffset[0] = 2.0;
    mb.m_SeatOffset[1] = 0.375;
    mb.m_SeatOffset[2] = 0.4;
    mb.m_dOccupantEndTime = mb.m_dOccupantStartTime = 0.0;
}

void ResetCurrentImpact()
{
    g_LastRurovNo = 0;
    g_LastCalcRurovNo = -1;
    g_CurRurovNo = 0;
    g_RurovCar1 = g_RurovCar2 = -1;
    g_EESInput1 = g_EESInput2 = 0.0;
    g_CoeffRest = 0.1;
    g_CoeffFriction = 0.6;
    g_dSimDirection = 1.0;
    // The impact model takes the angle by atan2: the vector need not be of unit length.
    g_ContactPlaneDir = Tensa::Vector2d(100.0, 0.0);
    g_NewImpactCalculated = 0;
    g_bImpactDrag = 0;
    g_bEditFollowPath = 0;
    g_ImpactPoint = Tensa::Vector3d(0, 0, 0);
    g_ContactPlanePsi = 0.0;
}

// Only at start-up: the slot colours are read again right after this.
void ClearSlotsAtStart()
{
    for (int slot = 0; slot < kMaxCars; ++slot) {
        CCar& car = g_Cars[slot];
        for (uint32_t& c : car.m_Colors) c = 0;
        car.m_BodyColors[0] = car.m_BodyColors[1] = 0;
    }
    if (g_pRefreshParams) {
        g_pRefreshParams->SetRefreshMode(1);
        g_pRefreshParams->m_bShowGrid = 0;
        g_pRefreshParams->m_nGridMode = 0;
    }
    g_bDefaultBodyStyle = 1;
    g_nWheelForceFlags = 0x8002;
    g_bDiagramGrid = 1;
}

void LoadSettings()
{
    LoadParameters();
    if (g_pRegistryIOList) g_pRegistryIOList->LoadAll();
}

void OfferRecovery()
{
    if (!g_bRecoverPending) return;
    if (g_nMessageLevel & kOfferRecoveryMessages) {
        const int answer = fw::Messages().Show(
            fw::MessageRecord{LoadAppString(kStrOfferRecovery), {}, fw::MB_YESNO | fw::MB_ICONQUESTION, g_hwndView});
        if (answer == fw::IDYES) {
            g_bRecoverPending = 0;
            ReadRecoverFile(nullptr);
            TheProjectHost().InvalidatePlanView();
            // The copy has no file of its own: it is saved under a new name,
            // and until then closing or opening another project asks first.
            g_strDocPath.clear();
            g_bModified = 1;
        }
    }
    g_bRecoverPending = 0;
}

} // namespace

void SetProgramResetLinks(ProgramResetLinks* links)
{
    g_links = links ? links : &g_noLinks;
}

ProgramResetLinks& ProgramResetLink()
{
    return *g_links;
}

void InitProgramState(int16_t first, int32_t op)
{
    ProgramResetLinks& links = ProgramResetLink();
    ProjectHost& host = TheProjectHost();

    CColvexApp* app = AppIfAny();

    CloseToolWindows();
    ResetPickStates();
    g_bDataModified = 0;
    if (app) app->m_strAppTitle = LoadAppString(kStrAppTitle);
    host.SetTitle();

    GetProgramSettings()->Load();
    LoadSettings();

    // The loader of the ground-motion table allocates it with new[].
    delete[] g_pGroundMotion;
    g_pGroundMotion = nullptr;
    g_strProjectComments.clear();
    g_TireContactParams.Reset();
    // Building adds the default rules without clearing: a second build would
    // stack them onto the rules start-up took from the rule file. The slots
    // still take the profile's driver settings on every reset.
    if (app && app->m_DriverRules.GetNrOfRules() == 0)
        app->BuildDriverRuleBase();
    else
        SetDriverModelSettings(ReadDriverModelSettings(fw::AppProfile()));

    g_Optimizer.ClearResults();
    g_nMBPickState = 0;
    g_Optimizer.ResetSettings();

    g_strPrintTitle.clear();
    g_strPrintComment1.clear();
    g_strPrintComment2.clear();
    g_strPrintComment3.clear();
    g_strPrintComment4.clear();
    g_strPrintDate.clear();

    g_bSaveEveryStep = ReadInt(kSectionParameters, L"SAVEINTEGRSTEP", 0);
    fw::AppProfile().WriteInt(kSectionParameters, L"SAVEINTEGRSTEP", g_bSaveEveryStep);
    g_bShowEllipsoids = ReadInt(kSectionParameters, L"ROLLOVERDETECTION", 1);

    g_DiaWindows.Reset();
    links.InvalidateDiagramWindows();

    if (CRefreshParams* refresh = g_pRefreshParams) {
        refresh->m_bShowInactiveCars = 1;
        refresh->m_bNoRedraw = 0;
    }
    g_bModified = 0;
    g_bBitmapsChanged = 0;
    g_bRurovFwdDlgOpen = 0;
    g_dSyncOffset = g_dSyncTimeShift = 0.0;
    if (g_pRefreshParams)
        g_pRefreshParams->m_dImpFactor = KZVLib::CKZVWinApp::GetProfileDouble(L"REFRESH", L"IMPFACTOR", 10.0);

    if (g_pRasterImages) g_pRasterImages->RemoveAll();
    Zeichna::CDxfTrafficLight::ResetGlobTrafficLightDefinition();

    g_pLoadSecuring.reset();
    g_strProjectText.clear();

    if (g_pSkyTexturePath) *g_pSkyTexturePath = KZVLib::CKZVWinApp::GetModulePath() + L"sky.jpg";

    links.ReleaseDeviceTextures3D();
    if (app) app->DestroyModelessDlgs();

    ResetMultibodySystem();

    links.ClearFEModel();
    g_DiaWindows.ClearAll();
    g_pCustomVehPositions->RemoveAll();
    g_SightLines.RemoveAll();

    {
        View3DProjectValues view3D = View3DProject().Get();
        ResetLights(view3D.lights);
        View3DProject().Set(view3D);
    }
    links.ResetView3D();

    g_strDocPath.clear();

    if (op != PROJ_OPENSNAPSHOT) links.ClearOccupantReplay();

    g_bAutoSecondaryCollisions = 1;
    g_EndSim = 0;
    g_bSecCollAsPrimary = 1;
    g_bSecCollUseK = 0;
    g_SecCollK = 0.1;
    g_SecCollVSep = 1.3888888888888888; // 5 km/h [m/s]
    g_bSimStopCriterion = 0;

    g_dMaxSimTime = ReadTextDouble(kSectionParameters, L"MAXSIMTIME", L"5.0");

    g_LinBrakeLag = ReadInt(kSectionParameters, L"LINBRAKELAG", 0);
    g_nMabaMode = ReadInt(L"MABA", L"MABAVER", 0);

    g_RurovDuration = ReadTextDouble(L"IMPACT", L"CRASHDURATION", L"0.05");
    if (!(g_RurovDuration > kMinCrashDuration)) g_RurovDuration = kMinCrashDuration;
    fw::AppProfile().WriteString(L"IMPACT", L"CRASHDURATION", fw::FromUtf8(KZVLib::FormatC("%lf", g_RurovDuration)));

    g_dWindTStart = 10.0;
    g_dWindTEnd = 999.0;
    g_vWindVel = Tensa::Vector3d(0, 0, 0);
    g_bAirDrag = 0;

    links.ResetSideView(g_m2Ft);

    g_RurovList.RemoveAll();
    g_bContactEvenStep = 1;
    g_bMeshContact = 0;
    g_bRolloverContact = 0;
    g_ImpactParams.Reset();

    links.ResetCamera3D();
    FreeAllUdsData();
    if (g_pMainFrame) g_ViewParams.Reset();

    if (g_pRefreshParams) {
        const KZVLib::CKZVWinApp* base = KZVLib::GetKZVApp();
        g_pRefreshParams->m_dGridSize = base && base->m_nUnitWay == 1 ? 1.524 : 1.0; // 5 ft or 1 m
    }

    if (g_pCarList) g_pCarList->RemoveAll();
    // Removing marks each slot as changed; an empty project has nothing to save.
    std::fill(std::begin(g_bCarChanged), std::end(g_bCarChanged), 0);

    if (g_pRefreshParams) g_pRefreshParams->m_dTireMarkLimit = 0.95;

    ResetCurrentImpact();

    g_DrawHandler.SetDxfPointer(nullptr);
    g_DrawHandler.SetDxfPointer(&g_DxfDraw);
    g_DrawHandler.SetCurrDrawAction(kDefaultDrawAction);

    g_bCarDragPending = 0;
    g_bSimStarted = 0;
    g_bImpactDlgFromSim = 0;

    g_dCurTimeStep = g_dTimeStep;
    g_nRefreshSteps = 3;

    ClearAllDrawings();
    links.ClearRenderQueue();

    g_DxfDraw.ImportLinetypes(KZVLib::CKZVWinApp::GetModulePath() + L"Colvex.lin");
    g_DrawHandler.LoadDefaults();
    g_DrawHandler.SetActColor(0);
    g_DrawHandler.SetActFillColor(0);

    if (first) ClearSlotsAtStart();

    LoadSettings();

    g_FrictionPolygons.RemoveAll();
    g_SlopePolygons.RemoveAll();
    g_bSlopePolyMode = 0;
    g_bFrictionPolyMode = 0;

    if (g_pRefreshParams)
        for (int i = 0; i < 200; ++i) g_pRefreshParams->m_CurveColors[i] = g_Cars[i % kMaxCars].m_Colors[0];

    host.RefreshSequenceEditor();

    g_strProjectFileName.clear();
    // The title set at the start of the reset still named the project that was open.
    host.SetTitle();

    WriteDataSetAllCars();
    for (int i = 0; i < ListedCarCount(); ++i) links.ResetRecorderWindow(i);

    OfferRecovery();

    g_bUndoOn = ReadInt(kSectionParameters, L"UNDO_ON", 1);
    g_UndoRedo.m_nDepth = ReadInt(kSectionParameters, L"UNDO_STEPS", 10);
}
