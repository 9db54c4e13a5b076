#include "program/app/ColvexApp.h"

#include "kzvlib/StringNumbers.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/AppHelpers.h"
#include "program/app/DriverRuleBase.h"
#include "program/collision/OptimizerLink.h"
#include "program/vehicle/Car.h"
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

} // namespace

// The drawing library shares the application's profile while the program runs.
CColvexApp::CColvexApp() : CKZVWinApp(L"Colvex")
{
    Zeichna::CLibSettings::SetHostApplication(true);
    g_pDriverRuleBase = &m_DriverRules;
    SetOptimizerLink(&ApplicationOptimizerLink());
}

CColvexApp::~CColvexApp()
{
    if (g_pDriverRuleBase == &m_DriverRules) g_pDriverRuleBase = nullptr;
    if (&Optimizer() == &ApplicationOptimizerLink()) SetOptimizerLink(nullptr);
    Zeichna::CLibSettings::SetHostApplication(false);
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
