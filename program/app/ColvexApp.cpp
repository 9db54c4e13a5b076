#include "program/app/ColvexApp.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/StringNumbers.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"
#include "platform/util/RefBase.h"
#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/core/MessageBoxes.h"
#include "program/app/AppModelServices.h"
#include "program/app/AppRunCouplings.h"
#include "program/app/AppRunResults.h"
#include "program/app/PrintFrame.h"
#include "program/app/ProgramLinks.h"
#include "program/app/ProgramReset.h"
#include "program/core/ProgramState.h"
#include "program/app/SceneDevice.h"
#include "program/app/UserFolders.h"
#include "program/app/VehicleDbBrowser.h"
#include "program/core/SceneDrawing.h"
#include "program/core/ValueRanges.h"
#include "program/core/ServerCardata.h"
#include "program/model/collision/OptimizerLink.h"
#include "program/project/diagrams/MBDiagramCurves.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/model/multibody/MBEngine.h"
#include "program/project/FileIO.h"
#include "program/project/RastexImageLibrary.h"
#include "program/scene/DxError.h"
#include "program/scene/NoDeviceReason.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarMeshes.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/UserDynamics.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/tools/DrawHandler.h"

#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

CColvexApp* g_pTheApp = nullptr;
std::function<void()> g_aboutBox;
std::function<void(CRoadParams&, SlopePolygonList&)> g_roadSheet;

// The scene drawing is made first, so that the controller, which may hold
// it, goes before it at the end of the run.
Zeichna::DrawHandler& ProgramDrawHandler()
{
    SceneDrawing();
    static Zeichna::DrawHandler handler;
    return handler;
}

bool FileExists(const std::wstring& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(fw::ToUtf8(path)), ec);
}

// The user's data folder made when missing; whether it is there.
bool MakeFolder(const std::wstring& folder)
{
    const std::filesystem::path path(fw::ToUtf8(folder));
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

// The command-line switches that start the program for automation.
bool IsAutomationSwitch(const std::wstring& arg)
{
    if (arg.size() < 2 || (arg[0] != L'-' && arg[0] != L'/')) return false;
    std::wstring name = arg.substr(1);
    for (wchar_t& c : name)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return name == L"automation" || name == L"embedding";
}

constexpr const wchar_t* kRecentFileSection = L"Recent File List";

// The automation table's "BUSY" value sets the busy flag of the document.
void SetDocumentBusy(int busy)
{
    if (CColvexApp* app = AppIfAny())
        if (CColvexDoc* document = app->GetDocument()) document->SetBusy(busy);
}

} // namespace

double TimeStepFromProfile(const std::wstring& text)
{
    const double step = KZVLib::LeadingDouble(text);
    // A value that is no finite number would become every run's step.
    return value_ranges::kTimeStep.Holds(step) ? step : 0.005;
}

std::wstring g_strModulePath;
std::wstring g_strDxfCarPath;
std::wstring g_strCarDataPath;
Zeichna::DrawHandler& g_DrawHandler = ProgramDrawHandler();

CColvexApp& TheApp()
{
    if (!g_pTheApp) throw std::logic_error("no application object");
    return *g_pTheApp;
}

bool CColvexApp::D3DDeviceCreator::CreateDevice(int32_t adapter, int32_t deviceType)
{
    // The OpenGL device needs no hidden window to be created on.
    m_App.m_bDirect3DStarted = true;
    try {
        return dx::InitDirect3D(m_App.m_D3DAdapters, nullptr, static_cast<UINT>(adapter),
                                static_cast<D3DDEVTYPE>(deviceType));
    } catch (const dx::DxError& error) {
        // A capability query the device refused: the program goes on without
        // the device as after any failed creation.
        dx::ReleaseDirect3D(m_App.m_D3DAdapters);
        m_App.m_bDirect3DStarted = false;
        dx::SetNoDeviceReason(error.GetMessage());
        return false;
    }
}

CColvexApp* AppIfAny()
{
    return g_pTheApp;
}

// The drawing library shares the application's profile while the program runs.
CColvexApp::CColvexApp() : CKZVWinApp(L"Colvex"), m_pPreviousApp(g_pTheApp)
{
    g_pTheApp = this;
    SetPictureTextureManager(&m_TextureManager);
    Zeichna::CLibSettings::SetHostApplication(true);
    g_pDriverRuleBase = &m_DriverRules;
    SetOptimizerLink(&ApplicationOptimizerLink());
    if (!g_pOptimizerFrame) g_pOptimizerFrame = &StatusBarOptimizerProgress();
    SetBusyReceiver(&SetDocumentBusy);
    // Automation names the table lacks are report variables; the report lives
    // as long as the program, so the lookup is never taken back.
    SetReportVariableLookup([](const std::string& name) {
        const unsigned codePage = fw::GetAnsiCodePage();
        return fw::EncodeCodePage(g_ValuesWnd.GetVariable(fw::DecodeCodePage(name, codePage)), codePage);
    });
    SetRunResultsLink(&ApplicationRunResults());
    SetRunCouplings(&ApplicationRunCouplings());
    SetImageConversionLibrary(&ApplicationImageLibrary());
    SetModelServices(&ApplicationModelServices());
    SetRecorderFrameLink(&ApplicationRecorderFrame());
    SetDiaMultibodySource(&MultibodyDiagramSource());
    // The file handles of the model-file opener start closed; the contact
    // models start off.
    g_bRolloverContact = 0;
    g_bMeshContact = 0;
    g_bContactEvenStep = 0;
    g_strModulePath.clear();
    g_strDxfCarPath.clear();
    g_strCarDataPath.clear();
}

CColvexApp::~CColvexApp()
{
    // The engine's root goes before the device and the Direct3D object.
    if (&ProgramResetLink() == &ProgramLinks()) SetProgramResetLinks(nullptr);
    // The vehicle table outlives the application: its meshes go with the engine.
    ReleaseAllCarMeshes();
    m_Root.reset();
    if (m_bDirect3DStarted) dx::ReleaseDirect3D(m_D3DAdapters);
    if (g_pDriverRuleBase == &m_DriverRules) g_pDriverRuleBase = nullptr;
    if (&Optimizer() == &ApplicationOptimizerLink()) SetOptimizerLink(nullptr);
    if (g_pOptimizerFrame == &StatusBarOptimizerProgress()) g_pOptimizerFrame = nullptr;
    if (&RunResults() == &ApplicationRunResults()) SetRunResultsLink(nullptr);
    if (&GetRunCouplings() == &ApplicationRunCouplings()) SetRunCouplings(nullptr);
    if (&GetModelServices() == &ApplicationModelServices()) SetModelServices(nullptr);
    if (&RecorderFrame() == &ApplicationRecorderFrame()) SetRecorderFrameLink(nullptr);
    SetDiaMultibodySource(nullptr);
    Zeichna::CLibSettings::SetHostApplication(false);
    // The drawing controller outlives the application: it must not keep
    // pointing into this object's drawings.
    const Zeichna::CDxfDraw* current = g_DrawHandler.GetDxfPointer();
    if (current == &m_Terrain.m_SlopePolygons || current == &m_Terrain.m_FrictionPolygons)
        g_DrawHandler.SetDxfPointer(nullptr);
    if (&TheProjectHost() == this) SetProjectHost(nullptr);
    if (&GetPictureTextureManager() == &m_TextureManager)
        SetPictureTextureManager(m_pPreviousApp ? &m_pPreviousApp->m_TextureManager : nullptr);
    if (g_pTheApp == this) g_pTheApp = m_pPreviousApp;
}

int CColvexApp::BuildDriverRuleBase()
{
    AddDefaultDriverRules(m_DriverRules);
    SetDriverModelSettings(ReadDriverModelSettings(fw::AppProfile()));
    return 1;
}

int CColvexApp::InitInstance()
{
    fw::Profile& profile = fw::AppProfile();
    SetProjectHost(this);
    g_ValuesWnd.SetDBaseTypeKeyLookup(GetDBaseTypeKey);

    dInitODE2(0);
    // The library keeps per-thread data; the GUI thread is the one that steps.
    dAllocateODEDataForThread(dAllocateFlagBasicData);
    m_bOdeStarted = true;
    SetMBEngine(&TheODEEngine());

    // There is one profile store here; the choice is still kept for the
    // settings dialogs and written back.
    profile.WriteInt(L"REGISTRY", L"USEREGISTRY", profile.GetInt(L"REGISTRY", L"USEREGISTRY", 1));

    // The drawing library starts (and reads its settings) as it is loaded,
    // before the program's unit settings switch its units.
    Zeichna::ZeichnaLibraryMain(nullptr, Zeichna::LibraryProcessAttach);
    ReadUnitSettings(this);

    if (!CKZVWinApp::InitInstance()) return 0;

    // Profiles of 32-bit installations name "...32.dll".
    const std::wstring language = ReplaceAll(profile.GetString(L"PARAMETERS", L"LANGUAGE", L"eng64.dll"), L"32", L"64");
    if ((language.empty() || !ChangeLanguage(language, 1)) && !ChangeLanguage(L"lang64.dll", 1)) {
        std::wstring text;
        if (!GetResourceHandler().LoadStringW(KZVLib::kStrLanguageResourcesMissing, text))
            text = L"Unable to load the Language Resources.\nApplication will terminate";
        fw::ShowMessage(text, fw::MB_OK);
        return 0;
    }

    // Without the 3D device the plan view, the files, the runs and the reports
    // still work: the start says nothing, what needs the device says why.
    SceneDeviceCreator* deviceCreator = InstalledSceneDeviceCreator();
    if (!deviceCreator) deviceCreator = &m_D3DDeviceCreator;
    dx::SetNoDeviceReason({});
    if (m_bWorkerStart)
        dx::SetNoDeviceReason(L"a worker draws nothing");
    else if (!deviceCreator->CreateDevice(profile.GetInt(L"DIRECTX9", L"ADAPTER", 0),
                                          profile.GetInt(L"DIRECTX", L"DEVTYPE", 1)) &&
             dx::NoDeviceReason().empty())
        dx::SetNoDeviceReason(L"the 3D device could not be created");

    g_strModulePath = m_strProgramFolder.empty() ? GetModulePath() : m_strProgramFolder;
    if (g_strModulePath.back() != L'/') g_strModulePath += L'/';
    ReadCommandLine();

    g_DrawHandler.LoadDefaults();
    m_nAngVelUnit = profile.GetInt(L"PARAMETERS", L"ANGVELUNIT", 1);
    g_dTimeStep = TimeStepFromProfile(profile.GetString(L"PARAMETERS", L"INTSTEPNORM", L"0.005"));
    const std::wstring printFrame = profile.GetString(L"PARAMETERS", L"PRINTFRAME", L"");
    CheckPrintFrame(printFrame, g_DrawHandler);
    profile.WriteString(L"PARAMETERS", L"PRINTFRAME", printFrame);
    g_bStdPrintFrame = profile.GetInt(L"PARAMETERS", L"USEDEFAULTFRAMES", 1);
    profile.WriteInt(L"PARAMETERS", L"USEDEFAULTFRAMES", g_bStdPrintFrame);

    // The user dynamics library of the program folder, when there is one.
    // The frame's accelerator table 128 holds every key; there is no table 129 to load.
    LoadDefaultDynamicsLibrary(std::filesystem::path(fw::ToUtf8(g_strModulePath)));
    LoadRecentFiles();
    // Saves of an earlier run that was killed may have left their new files;
    // a worker runs beside a program that may be saving.
    if (!m_bWorkerStart) fw::RemoveLeftoverReplacements();
    g_nMabaMode = profile.GetInt(L"MABA", L"MABAVER", 0);
    g_dMabaMaxDisp = KZVLib::LeadingDouble(profile.GetString(L"MABA", L"MAXDISP", L"0.25"));
    WriteProfileDouble(L"MABA", L"MAXDISP", g_dMabaMaxDisp);

    ReadDriverRuleFile();

    if (!m_bWorkerStart) SetUpUserDataFolders(profile, GetModulePath() + L"samples/");
    g_strDxfCarPath = profile.GetString(L"DIRECTORIES", L"DXFCARPATH", DefaultDataFolder(L"DXFCARPATH"));
    g_strCarDataPath = profile.GetString(L"DIRECTORIES", L"CARDATAPATH", DefaultDataFolder(L"CARDATAPATH"));
    ReadColors3D(g_CarPartColors);

    // An add-on installation names its version beside the program.
    const fw::Profile ferrovan(std::filesystem::path(fw::ToUtf8(g_strModulePath)) / "Ferrovan.ini");
    m_nFerrovanVersion = ferrovan.GetInt(L"PARAMETERS", L"FERROVANSVERSION", 0);

    m_nCmdShow = m_bAutomationStart ? kShowMinimized : kShowMaximized;
    m_Documents.OnFileNew();
    if (m_MakeWindows && !m_MakeWindows(*this)) return 0;
    SetProgramResetLinks(&ProgramLinks());
    ::InitProgramState(1, 0);
    if (!m_bAutomationStart) {
        // The file opens as if dropped; only a project that cannot be opened ends the start.
        if (!m_strCommandLineFile.empty() && !OpenDocumentFile(m_strCommandLineFile) &&
            UpperExtension(m_strCommandLineFile) == L".PRO")
            return 0;
        // A project opened here is named in the caption as File > Open names it.
        if (CColvexDoc* document = GetDocument()) {
            const wchar_t* text = g_strProjectFileName.empty() ? m_strAppTitle.c_str() : nullptr;
            document->SetTitle(DocumentTitle(text, m_strAppTitle));
        }
    }

    if (m_OpenAutomation) m_OpenAutomation(*this);
    g_ServerCardata.Init();
    return 1;
}

int CColvexApp::ExitInstance()
{
    g_TireContactParams.photo.Clear();
    if (m_bOdeStarted) {
        if (GetMBEngine() == &TheODEEngine()) SetMBEngine(nullptr);
        TheODEEngine().DestroyWorld();
        dCloseODE();
        m_bOdeStarted = false;
    }
    g_DynLib.Free();
    // The rules as they stand go to the user's data folder (the program's
    // may not be written), never over the file that was read at start.
    if (const std::wstring folder = UserDataFolder(); !m_bWorkerStart && !folder.empty() && MakeFolder(folder))
        m_DriverRules.WriteToFile(folder + L"driver1.fzy");
    fw::Profile& profile = fw::AppProfile();
    profile.WriteInt(L"PARAMETERS", L"ANGVELUNIT", m_nAngVelUnit);
    profile.WriteInt(L"PARAMETERS", L"USEDEFAULTFRAMES", g_bStdPrintFrame);
    if (!m_bWorkerStart) g_DrawHandler.SaveDefaults();
    // The loader of the ground-motion table allocates it with new[].
    delete[] g_pGroundMotion;
    g_pGroundMotion = nullptr;
    SaveRecentFiles();
    if (&TheProjectHost() == this) SetProjectHost(nullptr);
    return CKZVWinApp::ExitInstance();
}

bool CColvexApp::ReadCommandLine()
{
    m_bAutomationStart = false;
    m_strCommandLineFile.clear();
    for (const std::wstring& arg : m_CommandLine) {
        if (IsAutomationSwitch(arg)) m_bAutomationStart = true;
        // A path may begin with "/" here; only the two switches are taken as switches.
        else if (m_strCommandLineFile.empty() && !arg.empty() && arg[0] != L'-')
            m_strCommandLineFile = arg;
    }
    // Started for automation, nothing is opened.
    if (m_bAutomationStart) m_strCommandLineFile.clear();
    m_bShowSplash = !m_bAutomationStart;
    return true;
}

void CColvexApp::ReadDriverRuleFile()
{
    fw::Profile& profile = fw::AppProfile();
    // The rules live in the user's data folder; an older installation left
    // them beside the program, where they are still read but never written.
    const std::wstring folder = UserDataFolder();
    std::wstring standard = folder.empty() ? std::wstring() : folder + L"driver2.fzy";
    const std::wstring beside = g_strModulePath + L"driver2.fzy";
    if (!FileExists(standard) && FileExists(beside)) standard = beside;
    const std::wstring ruleFile = profile.GetString(L"PARAMETERS", L"DRIVERMOD", standard);
    g_dFzMaxFactor = KZVLib::LeadingDouble(profile.GetString(L"PARAMETERS", L"FZMAXING", L"20"));
    BuildDriverRuleBase();
    if (FileExists(ruleFile)) {
        // A file that cannot be read would leave the driver without rules.
        if (!m_DriverRules.ReadFromFile(ruleFile) || m_DriverRules.GetNrOfRules() == 0) BuildDriverRuleBase();
    } else {
        BuildDriverRuleBase();
        if (!m_bWorkerStart && !ruleFile.empty() && (ruleFile != standard || MakeFolder(folder)))
            m_DriverRules.WriteToFile(ruleFile);
    }
}

void CColvexApp::LoadRecentFiles()
{
    const fw::Profile& profile = fw::AppProfile();
    m_RecentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::wstring path = profile.GetString(kRecentFileSection, L"File" + std::to_wstring(i), L"");
        if (UpperExtension(path) == L".PRO" &&
            std::find(m_RecentFiles.begin(), m_RecentFiles.end(), path) == m_RecentFiles.end())
            m_RecentFiles.push_back(path);
    }
}

void CColvexApp::SaveRecentFiles() const
{
    fw::Profile& profile = fw::AppProfile();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const std::wstring key = L"File" + std::to_wstring(i);
        if (size_t(i) <= m_RecentFiles.size())
            profile.WriteString(kRecentFileSection, key, m_RecentFiles[i - 1]);
        else
            profile.DeleteKey(kRecentFileSection, key);
    }
}

std::wstring CColvexApp::LanguageFilePath() const
{
    const auto& handler = GetResourceHandler();
    return handler.GetLangDir() + KZVLib::KZVResourceHandler::LanguageFileName(GetLangFile());
}

void CColvexApp::SetAboutBox(std::function<void()> run)
{
    g_aboutBox = std::move(run);
}

void CColvexApp::OnAppAbout()
{
    if (g_aboutBox) g_aboutBox();
}

std::wstring CColvexApp::GetDocumentFolder() const
{
    return DxfGetDrivePath(g_strDocPath);
}

void CColvexApp::AddToRecentFileList(const std::wstring& path)
{
    if (UpperExtension(path) != L".PRO") return;
    std::erase(m_RecentFiles, path);
    m_RecentFiles.insert(m_RecentFiles.begin(), path);
    if (m_RecentFiles.size() > kRecentFileCount) m_RecentFiles.resize(kRecentFileCount);
}

void CColvexApp::SetRoadSheet(std::function<void(CRoadParams&, SlopePolygonList&)> run)
{
    g_roadSheet = std::move(run);
}

bool CColvexApp::HasRoadSheet()
{
    return static_cast<bool>(g_roadSheet);
}

void CColvexApp::OnNewRoad()
{
    ResetPickStates();
    g_bSlopePolyMode = 1;
    // With the slope-polygon mode set the tools edit the slope polygons.
    g_DrawHandler.SetDxfPointer(&g_SlopePolygons);
    m_RefreshParams.SetRefreshMode(m_RefreshParams.m_RefreshMode | 0x800000u);
    util::ref_ptr<CRoadParams> road(new CRoadParams());
    road->InitDefaultProfiles();
    if (g_roadSheet) g_roadSheet(*road, g_SlopePolygons);
    g_DrawHandler.SetCurrDrawAction(0);
}

int32_t CColvexApp::EditRoad(CRoadParams* road)
{
    if (!road) return 1;
    util::ref_ptr<CRoadParams> copy(new CRoadParams(*road));
    if (g_roadSheet) g_roadSheet(*copy, g_SlopePolygons);
    g_DrawHandler.SetCurrDrawAction(0);
    return 1;
}

Zeichna::CDxfDraw* CColvexApp::SetEditDxf(Zeichna::CDxfDraw* draw, int32_t mode)
{
    m_pEditDxf = draw;
    m_nEditMode = mode;
    if (draw) return g_DrawHandler.SetDxfPointer(draw);
    // Back to the drawing the edit modes choose.
    return SetActiveDxf(GetActiveDxf());
}
