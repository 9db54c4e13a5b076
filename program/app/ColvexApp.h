#pragma once
// The program's application object. For now it brings up the base, the
// profile choice, the unit system and the language file; the remaining
// start-up steps join it with the subsystems they belong to.
#include "fuzzy/ExpertSystem.h"
#include "kzvlib/KZVWinApp.h"
#include "program/app/RefreshParams.h"
#include "program/app/RegistryIO.h"
#include "program/terrain/RoadList.h"
#include "program/terrain/SlopePolygonList.h"

#include <string>

class CColvexApp : public KZVLib::CKZVWinApp {
public:
    CColvexApp();
    ~CColvexApp() override;

    // 1 when start-up may go on; 0 when it must end (the user was told why).
    int InitInstance() override;
    // Writes the drawing defaults back, then runs the base's shut-down.
    int ExitInstance() override;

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

    // The roads outlive the polygons that hold them.
    RoadList m_RoadList;
    // The slope and friction polygons (g_SlopePolygons, g_FrictionPolygons).
    TerrainLists m_Terrain;
    // The fuzzy driver's rule base (g_pDriverRuleBase while the application lives).
    ExpertSystem m_DriverRules;

private:
    // The settings registry outlives every settings object.
    CRegistryIOList m_RegistryIO;
    CRefreshParams m_RefreshParams;
};
