#include "program/app/ColvexApp.h"

#include "kzvlib/StringNumbers.h"
#include "program/app/ProgramState.h"
#include "program/app/SceneDrawing.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/tools/DrawHandler.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/AppHelpers.h"
#include "program/app/DriverRuleBase.h"
#include "program/collision/OptimizerLink.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/CarContactMesh.h"
#include "program/vehicle/UserDynamics.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"

namespace {

std::wstring ReplaceAll(std::wstring text, std::wstring_view from, std::wstring_view to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

CColvexApp* g_pTheApp = nullptr;
std::function<void()> g_aboutBox;

// The scene drawing is made first, so that the controller, which may hold
// it, goes before it at the end of the run.
Zeichna::DrawHandler& ProgramDrawHandler()
{
    SceneDrawing();
    static Zeichna::DrawHandler handler;
    return handler;
}

// ASCII upper case of the path's extension, with its dot; empty without one.
std::wstring UpperExtension(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return ext;
}

} // namespace

std::wstring g_strModulePath;
std::wstring g_strDxfCarPath;
std::wstring g_strCarDataPath;
Zeichna::DrawHandler& g_DrawHandler = ProgramDrawHandler();

CColvexApp& TheApp()
{
    if (!g_pTheApp) throw std::logic_error("no application object");
    return *g_pTheApp;
}

CColvexApp* AppIfAny()
{
    return g_pTheApp;
}

// The drawing library shares the application's profile while the program runs.
CColvexApp::CColvexApp() : CKZVWinApp(L"Colvex"), m_pPreviousApp(g_pTheApp)
{
    g_pTheApp = this;
    Zeichna::CLibSettings::SetHostApplication(true);
    g_pDriverRuleBase = &m_DriverRules;
    SetOptimizerLink(&ApplicationOptimizerLink());
    // The file handles of the model-file opener start closed; the contact
    // models start off.
    g_bRolloverContact = 0;
    g_bMeshContact = 0;
    g_bContactEvenStep = 0;
}

CColvexApp::~CColvexApp()
{
    if (g_pDriverRuleBase == &m_DriverRules) g_pDriverRuleBase = nullptr;
    if (&Optimizer() == &ApplicationOptimizerLink()) SetOptimizerLink(nullptr);
    Zeichna::CLibSettings::SetHostApplication(false);
    // The drawing controller outlives the application: it must not keep
    // pointing into this object's drawings.
    const Zeichna::CDxfDraw* current = g_DrawHandler.GetDxfPointer();
    if (current == &m_Terrain.m_SlopePolygons || current == &m_Terrain.m_FrictionPolygons)
        g_DrawHandler.SetDxfPointer(nullptr);
    if (g_pTheApp == this) g_pTheApp = m_pPreviousApp;
}

int CColvexApp::BuildDriverRuleBase()
{
    AddDefaultDriverRules(m_DriverRules);
    const DriverModelSettings s = ReadDriverModelSettings(fw::AppProfile());
    for (int i = 0; i < kDriverModelSlots; ++i) {
        CCar& car = g_Cars[i];
        car.m_nDriverModel = s.driverModel;
        const PIDGains* gains[2] = {&s.heading, &s.distance};
        for (int k = 0; k < 2; ++k) {
            car.m_PID[k].coeff[0] = gains[k]->p;
            car.m_PID[k].coeff[1] = gains[k]->i;
            car.m_PID[k].coeff[2] = gains[k]->d;
        }
    }
    return 1;
}

int CColvexApp::InitInstance()
{
    fw::Profile& profile = fw::AppProfile();

    // There is one profile store here; the choice is still kept for the
    // settings dialogs and written back.
    profile.WriteInt(L"REGISTRY", L"USEREGISTRY", profile.GetInt(L"REGISTRY", L"USEREGISTRY", 1));

    // The drawing library starts (and reads its settings) as it is loaded,
    // before the program's unit settings switch its units.
    Zeichna::ZeichnaLibraryMain(nullptr, Zeichna::LibraryProcessAttach);
    ReadUnitSettings(this);

    if (!CKZVWinApp::InitInstance()) return 0;

    // Profiles of 32-bit installations name "...32.dll".
    const std::wstring language =
        ReplaceAll(profile.GetString(L"PARAMETERS", L"LANGUAGE", L"eng64.dll"), L"32", L"64");
    if ((language.empty() || !ChangeLanguage(language, 1)) && !ChangeLanguage(L"lang64.dll", 1)) {
        std::wstring text;
        if (!GetResourceHandler().LoadStringW(KZVLib::kStrLanguageResourcesMissing, text))
            text = L"Unable to load the Language Resources.\nApplication will terminate";
        fw::ShowMessage(text, fw::MB_OK);
        return 0;
    }

    Zeichna::g_LibSettings.LoadDefaults();
    // The user dynamics library of the program folder, when there is one.
    LoadDefaultDynamicsLibrary(std::filesystem::path(GetModulePath()));
    return 1;
}

int CColvexApp::ExitInstance()
{
    g_DynLib.Free();
    Zeichna::g_LibSettings.SaveDefaults();
    return CKZVWinApp::ExitInstance();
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
