#pragma once
// The program's one application object: it holds the program-wide state that
// lives exactly as long as it does, runs the start-up and shut-down, and
// answers the few commands of its own. Program-wide values that already live
// in their owners' files (the vehicle table, the scene drawing, the impact
// lists, ...) stay there; the list of members below names where.
#include "fuzzy/ExpertSystem.h"
#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexDoc.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/core/RegistryIO.h"
#include "program/app/SceneDevice.h"
#include "program/app/ToolWindows.h"
#include "program/project/ProjectHost.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Root.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/render3d/RenderDevice.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/document/TextureEntry.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CRoadParams;
class SlopePolygonList;
namespace Zeichna {
class CDxfDraw;
class DrawHandler;
} // namespace Zeichna

// The command ids the application object answers itself.
constexpr int32_t kCmdAppAbout = 57664;
constexpr int32_t kCmdNewRoad = 32852;

class CCar;

// What the application needs of the windows for the project host; the
// windowed start fills it, headless runs leave it empty.
struct AppWindowLinks {
    std::function<ProjectOwnerKind(void*)> ownerKind;
    std::function<void(void*, int)> endDialog;
    std::function<void(int32_t)> postCommand;
    std::function<void(int32_t)> sendCommand;
    std::function<void()> invalidatePlanView;
    std::function<void()> fillCarCombo;
    std::function<bool(int max, int& count)> askLoadCount;
    // The 3D window while it exists: loads the project's photograph.
    std::function<void(const std::wstring& file)> loadTexture3D;
};

// The application is the project host from its start to its end.
class CColvexApp : public KZVLib::CKZVWinApp, public ProjectHost {
public:
    CColvexApp();
    ~CColvexApp() override;
    CColvexApp(const CColvexApp&) = delete;
    CColvexApp& operator=(const CColvexApp&) = delete;

    // 1 when start-up may go on; 0 when it must end (the user was told why).
    int InitInstance() override;
    // Runs the shut-down; the base's result.
    int ExitInstance() override;

    // The command line as start-up reads it: one project file, or a start for
    // automation ("-Automation", "-Embedding", also with "/", in any case).
    void SetCommandLine(std::vector<std::wstring> args) { m_CommandLine = std::move(args); }
    // The folder whose files start-up reads and writes (driver rules, add-on
    // settings, user dynamics); the program's own folder unless set.
    void SetProgramFolder(std::wstring folder) { m_strProgramFolder = std::move(folder); }
    // Started as a worker of the optimiser: the settings are a copy in memory,
    // and the start touches no file and makes no 3D device.
    void SetWorkerStart() { m_bWorkerStart = true; }
    // Started for automation or embedding: minimised, no splash, nothing opened.
    bool IsAutomationStart() const { return m_bAutomationStart; }

    // Automation: publishes every vehicle keyword's value of vehicle car in
    // g_ServerCardata; sets one value by its exact upper-case keyword.
    // Vehicle indices outside 0 to 31 are ignored.
    void GetCarParam(int car);
    void SetCarParam(const char* keyword, int car, double value);
    // Interprets one automation command; false for a text that holds none.
    bool OnDDECommand(const std::wstring& command);
    // Adds the default driver terms and rules to the driver rule base (never
    // clearing it) and gives every vehicle slot the profile's driver model and
    // PID gains. Returns 1.
    int BuildDriverRuleBase();

    // The language file that stands for the library in use.
    std::wstring LanguageFilePath() const;

    // Makes the drawing the one the tools edit and remembers the mode; with
    // null, puts back the drawing the edit modes choose. Returns the
    // drawing library's answer, or the previous drawing for null.
    Zeichna::CDxfDraw* SetEditDxf(Zeichna::CDxfDraw* draw, int32_t mode);
    // The about box; the window layer installs the dialog that runs it.
    void OnAppAbout();
    static void SetAboutBox(std::function<void()> run);
    // Starts a new road on the slope polygons; edits a fresh copy of a road.
    // The window layer installs the road property sheet that runs modally.
    void OnNewRoad();
    int32_t EditRoad(CRoadParams* road);
    static void SetRoadSheet(std::function<void(CRoadParams& road, SlopePolygonList& polygons)> run);
    static bool HasRoadSheet();

    // The drive and folder of the current project file.
    std::wstring GetDocumentFolder() const;

    // The values window, the diagram windows and the recorder window.
    int32_t ShowValuesWnd(int32_t showCode);
    int32_t EnableValuesWnd(int32_t enable);
    void SetValuesText(std::wstring text);
    void UpdateValuesWnd();
    int32_t ShowDiagrams(int32_t showCode);
    int32_t ShowUdsWnd(int32_t showCode);

    // The main frame and the plan view are made with the document, before the
    // program state's first reset (which may offer the recovery copy); the
    // windowed start gives the maker, headless runs have none.
    void SetWindowMaker(std::function<bool(CColvexApp&)> make) { m_MakeWindows = std::move(make); }
    // Opens the automation socket as the class factories are registered,
    // after the windows and before the name/value table is filled.
    void SetAutomationOpener(std::function<void(CColvexApp&)> open) { m_OpenAutomation = std::move(open); }

    // How the main window is first shown, and whether the splash screen is.
    int32_t m_nCmdShow = kShowMaximized;
    bool m_bShowSplash = true;

    // Keeps the recent-file list to project files.
    void AddToRecentFileList(const std::wstring& path) override;
    const std::vector<std::wstring>& RecentFiles() const { return m_RecentFiles; }

    // The project host (program/project/ProjectHost.h).
    void InitProgramState(int32_t first, int32_t op) override;
    // The document's title becomes the application title and the project's file name.
    void SetTitle() override;
    std::wstring GetProgramDirectory() override;
    // The folder of the project file, and that folder with the project's name (vehicle models and pictures).
    std::wstring GetProjectDirectory() const { return ::GetProjectDirectory(); }
    std::wstring GetProjectDataDirectory() const { return ::GetProjectDataDirectory(); }
    ProjectOwnerKind OwnerKind(void* owner) override;
    void EndDialog(void* owner, int result) override;
    void PostCommand(int32_t id) override;
    void SendCommand(int32_t id) override;
    bool IsForwardImpactDialogVisible() override;
    void CloseImpactAndSequenceWindows() override;
    void RefreshForwardImpactDialog() override;
    void RefreshSequenceEditor() override;
    void InvalidatePlanView() override;
    void LoadTexture3D(const std::wstring& file) override;
    void FillCarCombo() override;
    void DestroyVehicleDialogs() override;
    void HideDiagrams() override;
    void ShowDiagrams() override;
    bool AskLoadCount(int max, int& count) override;
    AppWindowLinks m_WindowLinks;
    std::function<bool(CColvexApp&)> m_MakeWindows;
    std::function<void(CColvexApp&)> m_OpenAutomation;

    // The one document and its holder.
    CSingleDocHolder& Documents() { return m_Documents; }
    CColvexDoc* GetDocument() { return m_Documents.GetDocument(); }

    // Members in construction order. The adapter list comes before the scene
    // engine's root; start-up makes the device on it unless a test installed
    // a creator of its own (program/app/SceneDevice.h).
    dx::AdapterList m_D3DAdapters;
    // Goes first in the destructor: before the device and the Direct3D object.
    std::optional<dx::Root> m_Root{std::in_place};
    class D3DDeviceCreator : public SceneDeviceCreator {
    public:
        explicit D3DDeviceCreator(CColvexApp& app) : m_App(app) {}
        bool CreateDevice(int32_t adapter, int32_t deviceType) override;

    private:
        CColvexApp& m_App;
    };
    D3DDeviceCreator m_D3DDeviceCreator{*this};
    bool m_bDirect3DStarted = false; // the Direct3D object and device are this application's to release
    // The drawing library's 3D device from construction on; it outlives the
    // texture entries below, which give their textures back through it.
    refact::RenderDevice m_RenderDevice{[this] { return GetProgramDirectory(); }};
    Zeichna::CTextureManager m_TextureManager;
    // The background pictures (g_pRasterImages); they hold entries of the
    // texture manager above, so they go first.
    RasterImageList m_RasterImages;
    void* m_pAnimExport = nullptr; // the document's 2D animation export
    int32_t m_bRunning = 0;        // the simulation run loops
    // g_ImpactParams (program/model/collision/RurovList.h), g_Cars
    // (program/model/vehicle/Car.h).
    // The vehicles in use; published in g_pCarList while the application lives.
    CarList m_CarList;
    // The settings registry outlives every settings object.
    CRegistryIOList m_RegistryIO;
    // g_pMBSystem (program/model/multibody/MBSystem.h), never null. The table
    // dialogs and modeless dialogs are slots of m_ToolWindows.
    CRefreshParams m_RefreshParams; // g_pRefreshParams
    // g_DxfDraw (program/core/SceneDrawing.h); g_strDocPath
    // (ProgramState.h); g_strModulePath, g_strDxfCarPath, g_strCarDataPath below.
    int32_t m_bOpenFlag = 1;    // the document's open operations
    int32_t m_bFrameFlag = 0;   // the main frame
    std::wstring m_strAppTitle; // filled by the program state reset
    // g_nMabaMode, g_dMabaMaxDisp (program/model/vehicle/Car.h); g_dTimeStep
    // (ForwardRun.h); g_DiaWindows, g_UndoRedo, g_RurovList, g_ServerCardata
    // in their owners' files.

    // --- Idle work, messages, help, language and opening files ---
    // Idle work when the queue has run empty; true when more is wanted.
    bool OnIdle(int32_t count);
    // What becomes of an exception that left an event handler; called while
    // it is handled, with the event's window id and type (0 when unknown).
    enum class AfterException { GoOn, EndProgram };
    AfterException ProcessWndProcException(std::exception_ptr error, int windowId, int eventType);
    // The text of the "Error!" box for an exception of that class.
    static std::wstring UnhandledErrorText(const std::string& className, int windowId, int eventType);
    // The help file a language library has for a help command; winHelp for
    // those whose context numbers are control help ids of dialog bar 1006.
    struct HelpFile {
        std::wstring name;
        bool winHelp = false;
    };
    static HelpFile HelpFileFor(const std::wstring& languageLibrary, uint32_t command);
    // The manual of a help file: "help/<name without extension>/" in the program folder.
    std::wstring HelpManualFolder(const std::wstring& helpFile);
    // Opens the manual's page for the context in the user's browser.
    void WinHelp(uint32_t data, uint32_t command);
    // startUp: the program is starting; no message on failure, no window touched.
    int ChangeLanguage(const std::wstring& file, int startUp) override;
    // Closes every modeless tool dialog.
    void DestroyModelessDlgs();
    // The drawing the editing tools work on; never null.
    Zeichna::CDxfDraw* GetActiveDxf();
    // Makes the drawing the tools' current one; the previous one.
    Zeichna::CDxfDraw* SetActiveDxf(Zeichna::CDxfDraw* drawing);
    void RedrawAll();
    void InvalidateView(bool erase);
    // The traffic-sign symbol libraries in the drawing library's data folder.
    void InstallSymbolLibs();
    // Opens a file by its extension (ASCII upper-cased): vehicle -1 for none,
    // point (x, y) in drawing coordinates or null. A project file's document,
    // else the active one (null without a main frame).
    CColvexDoc* OpenFileByExt(const std::wstring& path, int vehicle, const float* point);
    CColvexDoc* OpenDocumentFile(const std::wstring& path);

private:
    void ReadSceneDrawing(const std::wstring& path, const float* point);
    void ReadVehicleDrawing(CCar& car, int vehicle, const std::wstring& path);
    bool HasMainFrame() const;
    void* MainWindowHandle() const;
    void InvalidateMainFrame();
    void RefreshValuesWindow();
    CColvexDoc* ActiveDocument();
    CColvexDoc* OpenProjectDocument(const std::wstring& path);
    void SaveAllModified();
    // A context number of the help: control help ids of dialog bar 1006 are
    // numbers above 0x10000.
    uint32_t ContextHelpId(uint32_t data) const;

public:
    // The roads outlive the polygons that hold them.
    RoadList m_RoadList;
    // The slope and friction polygons (g_SlopePolygons, g_FrictionPolygons).
    TerrainLists m_Terrain;
    // The wheel-load factor is g_dFzMaxFactor (program/model/vehicle/Car.h).
    // The fuzzy driver's rule base (g_pDriverRuleBase while the application lives).
    ExpertSystem m_DriverRules;
    Zeichna::CDxfDraw* m_pEditDxf = nullptr; // the explicit edit drawing of SetEditDxf
    int32_t m_nEditMode = -1;                // the mode given to SetEditDxf
    int32_t m_bViewSwitches[2] = {1, 1};     // the plan view, its printing and pictures
    // g_pMainFrame (program/app/FrameGlobals.h); the values window is a
    // slot of m_ToolWindows.
    ToolWindowTable m_ToolWindows;
    // g_nMessageLevel (ProgramState.h); g_TireContactParams
    // (program/vehicledata); g_DrawHandler below; the 3D colours are
    // g_CarPartColors (program/model/vehicle/CarDrawingUtils.h), which colour the bodies.
    // "Ferrovan.ini" PARAMETERS/FERROVANSVERSION, 0 without one.
    int32_t m_nFerrovanVersion = 0;

private:
    bool ReadCommandLine();
    void ReadDriverRuleFile();
    void LoadRecentFiles();
    void SaveRecentFiles() const;

    std::vector<std::wstring> m_CommandLine;
    std::wstring m_strProgramFolder;
    std::wstring m_strCommandLineFile;
    bool m_bAutomationStart = false;
    bool m_bWorkerStart = false;
    bool m_bOdeStarted = false;
    bool m_bDiagramsWereVisible = false;
    std::vector<std::wstring> m_RecentFiles;
    CSingleDocHolder m_Documents;
    CColvexApp* m_pPreviousApp = nullptr;
};

// The living application object. TheApp() needs one; AppIfAny() is null
// when there is none (headless tools, tests between applications).
CColvexApp& TheApp();
CColvexApp* AppIfAny();

// The program folder, the vehicle drawing folder and the vehicle data folder,
// each with a trailing separator; empty until start-up.
extern std::wstring g_strModulePath;
extern std::wstring g_strDxfCarPath;
extern std::wstring g_strCarDataPath;
// The plan view's tool controller, for the program's whole run.
extern Zeichna::DrawHandler& g_DrawHandler;

// PARAMETERS/INTSTEPNORM as start-up takes it: a finite step from 1e-5 to
// 0.01 s, both included; 0.005 otherwise.
double TimeStepFromProfile(const std::wstring& text);

// Recent-file entries kept by the profile ("Recent File List", "File1" to "File4").
constexpr int kRecentFileCount = 4;
