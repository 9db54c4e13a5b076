/*
 * Gathers services that code without windows needs from the application: strings, units, messages,
 * 3D colours and titles. ReadUnitSettings turns the profile's unit choices into the global
 * conversion factors, which other code multiplies by directly. Until it has run, the factors stand
 * for km/h and metric units. Messages go to one installed output and are dropped while there is
 * none.
 */
#include "program/core/AppHelpers.h"

#include "kzvlib/AppObject.h"
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Clock.h"
#include "platform/fw/EventPump.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "program/core/ProgramState.h"
#include "zeichna/document/LibSettings.h"

namespace {

AppMessageOutput* g_messageOutput = nullptr;

// Velocity pairs by UNITV. The mph and ft/s factors are the program's own
// rounded ones (1.6093 km per mile, 0.304 m per foot); stored projects and
// reports were made with them.
struct VelocityPair {
    // The two factors of a pair are reciprocals, so a speed converted for display and back keeps
    // its value apart from rounding.
    double mps2Vel;
    double vel2Mps;
};
constexpr VelocityPair kVelocity[4] = {
    {3.5999999999999996, Tensa::kKmhToMs},
    {2.236997452308457, 0.4470277777777778},
    {1.0, 1.0},
    {3.2894736842105265, 0.304},
};

} // namespace

double g_Mps2Vel = kVelocity[0].mps2Vel, g_Vel2Mps = kVelocity[0].vel2Mps;
double g_m2Ft = 1, g_Ft2m = 1;
double g_m2In = 1, g_In2m = 1;
double g_kg2Lb = 1, g_Lb2kg = 1;
double g_Nm2Ftlb = 1, g_Ftlb2Nm = 1;
double g_Npm2Lbpin = 1, g_Lbpin2Npm = 1;
double g_kg2Slug = 1, g_Slug2kg = 1;
double g_N2Lbf = 1, g_Lbf2N = 1;

KZVLib::CKZVWinApp* AppObject()
{
    return KZVLib::GetKZVApp();
}

std::wstring LoadAppString(uint32_t number)
{
    // The application object has priority; the resource handler serves only while there is none.
    // With neither, the text is empty.
    if (const auto* app = AppObject()) return app->AppMyLoadString(number, 0);
    if (KZVLib::KZVResourceHandler::pKZVResourceHandler)
        return KZVLib::KZVResourceHandler::pKZVResourceHandler->LoadStringW(number);
    return {};
}

int16_t AppUnitV()
{
    return AppObject() ? AppObject()->m_nUnitV : 0;
}

int16_t AppUnitWay()
{
    return AppObject() ? AppObject()->m_nUnitWay : 0;
}

// Sets both directions of each unit together, so they stay reciprocal: 10 m times g_m2Ft gives
// about 32.8 ft. In metric mode the factors are 1, so callers can multiply without asking for the
// unit.
void SetLengthUnitFactors(bool imperial)
{
    if (imperial) {
        g_m2Ft = 3.280839895013123, g_Ft2m = 0.3048;
        g_m2In = 39.37007874015748, g_In2m = 0.0254;
        g_kg2Lb = 2.204634140964307, g_Lb2kg = 0.45359;
        g_Nm2Ftlb = 0.73731, g_Ftlb2Nm = 1.3562816183152269;
        g_Npm2Lbpin = 0.005710174388725831, g_Lbpin2Npm = 175.126;
        g_kg2Slug = 0.06852177964766101, g_Slug2kg = 14.5939;
        g_N2Lbf = 0.2247342517473088, g_Lbf2N = 4.4497;
    } else {
        g_m2Ft = g_Ft2m = g_m2In = g_In2m = g_kg2Lb = g_Lb2kg = g_Nm2Ftlb = g_Ftlb2Nm = 1;
        g_Npm2Lbpin = g_Lbpin2Npm = g_kg2Slug = g_Slug2kg = g_N2Lbf = g_Lbf2N = 1;
    }
}

void ReadUnitSettings(KZVLib::CKZVWinApp* app)
{
    const fw::Profile& profile = fw::AppProfile();

    const auto unitV = static_cast<int16_t>(profile.GetInt(L"PARAMETERS", L"UNITV", 0));
    // The application object keeps the stored number even when it is out of range, while the
    // factors fall back to code 0. A UNITV of 7 therefore leaves m_nUnitV at 7 with km/h factors.
    if (app) app->m_nUnitV = unitV;
    const int velocityCode = (unitV >= 0 && unitV <= 3) ? unitV : 0;
    g_Mps2Vel = kVelocity[velocityCode].mps2Vel;
    g_Vel2Mps = kVelocity[velocityCode].vel2Mps;

    const auto unitWay = static_cast<int16_t>(profile.GetInt(L"PARAMETERS", L"UNITWAY", 0));
    if (app) app->m_nUnitWay = unitWay;
    // Only the value 1 selects imperial units; any other number is metric.
    const bool imperial = unitWay == 1;
    SetLengthUnitFactors(imperial);

    DXFSwitchToUnits(imperial ? 1 : 0, velocityCode);
}

uint32_t PumpMessages(uint32_t milliseconds)
{
    // Unsigned differences keep the wait right across the wrap of the tick count.
    const uint32_t start = fw::Clock().TickCount();
    uint32_t now = start;
    // From a start of 0xFFFFFFF0 to a tick of 0x10 the difference is 0x20, or 32 ms. A wait of 0
    // dispatches nothing and returns the start tick. Event handlers run inside this loop, so state
    // may change before it returns.
    while (now - start < milliseconds) {
        fw::DispatchEvent();
        now = fw::Clock().TickCount();
    }
    return now;
}

int ReadColors3D(Colors3D& colors)
{
    struct Entry {
        // A pointer to member lets one loop fill the different colour fields from the table.
        uint32_t Colors3D::*member;
        const wchar_t* keys[3];
        int defaults[3];
    };
    static const Entry kEntries[] = {
        {&Colors3D::signal, {L"SIGNALR", L"SIGNALG", L"SIGNALB"}, {255, 128, 0}},
        {&Colors3D::lights, {L"LIGHTSR", L"LIGHTSG", L"LIGHTSB"}, {252, 254, 173}},
        {&Colors3D::brake, {L"BRAKER", L"BRAKEG", L"BRAKEB"}, {255, 0, 0}},
        {&Colors3D::bumper, {L"BUMPERR", L"BUMPERG", L"BUMPERB"}, {64, 64, 64}},
        {&Colors3D::window, {L"WINDOWR", L"WINDOWG", L"WINDOWB"}, {0, 255, 255}},
        {&Colors3D::white, {L"WHITER", L"WHITEG", L"WHITEB"}, {192, 192, 192}},
    };
    fw::Profile& profile = fw::AppProfile();
    int result = 1;
    for (const Entry& e : kEntries) {
        uint32_t parts[3];
        // Keeps the low byte of each setting, so 256 becomes 0 and -1 becomes 255, and a part
        // cannot spill into its neighbour when packed.
        for (int k = 0; k < 3; ++k)
            parts[k] = static_cast<uint32_t>(profile.GetInt(L"3DCOLORS", e.keys[k], e.defaults[k])) & 0xFF;
        // Red lies in the lowest byte: the default signal colour 255, 128, 0 packs to 0x0080FF.
        colors.*e.member = parts[0] | parts[1] << 8 | parts[2] << 16;
        // Writing the values back puts defaults for absent keys into the profile, where they can
        // then be edited.
        for (int k = 0; k < 3; ++k)
            result = profile.WriteInt(L"3DCOLORS", e.keys[k], static_cast<int32_t>(parts[k])) ? 1 : 0;
    }
    return result;
}

std::wstring DocumentTitle(const wchar_t* text, const std::wstring& appTitle)
{
    // Only a null text selects the composed title; an empty one is returned as it is.
    if (text) return text;
    return appTitle + L" - " + g_strProjectFileName;
}

void SetAppMessageOutput(AppMessageOutput* output)
{
    // Only the pointer is kept, so the output must outlive its installation; null switches
    // messages off.
    g_messageOutput = output;
}

AppMessageOutput* GetAppMessageOutput()
{
    return g_messageOutput;
}

void ShowAppMessage(const std::wstring& text, bool popup)
{
    if (!g_messageOutput) return;
    if (popup)
        g_messageOutput->ShowPopup(text);
    else
        g_messageOutput->SetStatusText(text);
}
