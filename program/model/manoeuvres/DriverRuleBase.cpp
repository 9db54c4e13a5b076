/*
 * Fills an expert system with the default steering terms and rules, and carries the driver
 * settings from the profile to the vehicle slots. Reading and applying are separate steps:
 * ReadDriverModelSettings only builds a value, and no car changes until SetDriverModelSettings
 * gets it.
 */
#include "program/model/manoeuvres/DriverRuleBase.h"

#include "fuzzy/ExpertSystem.h"
#include "kzvlib/CLocaleText.h"
#include "platform/fw/Profile.h"
#include "program/model/vehicle/Car.h"

#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// One term as four corner points in rising order, which AddDefaultDriverRules pairs with the
// heights 0, 1, 1, 0. Equal middle points make a triangle, and an equal outer pair makes a
// shoulder that starts or ends at full height.
struct TermDef {
    const wchar_t* variable;
    const wchar_t* term;
    double x1, x2, x3, x4;
};

// Neighbouring terms overlap, so more than one rule can apply at once: an alpha of 110 lies within
// both mpos (0 to 135) and lpos (90 to 180).
const TermDef kTerms[] = {
    {L"alpha", L"lpos", 90, 135, 180, 180},
    {L"alpha", L"mpos", 0, 45, 90, 135},
    {L"alpha", L"zero", -45, 0, 0, 45},
    {L"alpha", L"mneg", -135, -90, -45, 0},
    {L"alpha", L"lneg", -180, -180, -135, -90},
    {L"dist", L"lpos", 3, 5, 10, 10},
    {L"dist", L"mpos", 0, 3, 3, 5},
    {L"dist", L"zero", -2, 0, 0, 2},
    {L"dist", L"mneg", -5, -3, -3, 0},
    {L"dist", L"lneg", -10, -10, -5, -3},
    {L"lenk", L"lpos", 30, 40, 50, 50},
    {L"lenk", L"mpos", 15, 25, 25, 35},
    {L"lenk", L"spos", 0, 10, 10, 20},
    {L"lenk", L"zero", -5, 0, 0, 5},
    {L"lenk", L"sneg", -20, -10, -10, 0},
    {L"lenk", L"mneg", -35, -25, -25, -15},
    {L"lenk", L"lneg", -50, -50, -40, -30},
};

// The steering takes the sign of dist but the opposite sign of alpha, so a change of sign
// convention in either input means changing its rules as well. The names must match the terms
// above exactly.
const wchar_t* const kRules[][2] = {
    {L"1", L"if dist = lneg then lenk = lneg"},  {L"2", L"if dist = mneg then lenk = mneg"},
    {L"3", L"if dist = zero then lenk = zero"},  {L"4", L"if dist = mpos then lenk = mpos"},
    {L"5", L"if dist = lpos then lenk = lpos"},  {L"6", L"if alpha = lneg then lenk = lpos"},
    {L"7", L"if alpha = mneg then lenk = mpos"}, {L"8", L"if alpha = mpos then lenk = mneg"},
    {L"9", L"if alpha = lpos then lenk = lneg"}, {L"10", L"if alpha = zero then lenk = zero"},
};

const wchar_t kSection[] = L"DRIVERMODEL";

// A profile text as a number in the C locale; no number gives 0.
double ParseGain(const fw::Profile& profile, const wchar_t* key, const wchar_t* def)
{
    const std::wstring text = profile.GetString(kSection, key, def);
    std::string narrow;
    // Stops at the first character outside ASCII; what was gathered up to there is still parsed.
    for (wchar_t c : text) {
        if (c <= 0 || c > 127) break;
        narrow.push_back(static_cast<char>(c));
    }
    char* end = nullptr;
    // The fixed locale keeps the point as decimal sign; under a locale with a decimal comma "0.5"
    // would be read as 0. Text after the number is ignored, so "40 x" gives 40.
    const double v = strtod_l(narrow.c_str(), &end, KZVLib::CLocale());
    return end == narrow.c_str() ? 0.0 : v;
}

} // namespace

ExpertSystem* g_pDriverRuleBase = nullptr;

void AddDefaultDriverRules(ExpertSystem& rules)
{
    // The terms go in before the rules because the rules refer to them by name.
    for (const TermDef& t : kTerms) rules.AddMSFkt(t.variable, t.term, t.x1, t.x2, t.x3, t.x4, 0, 1, 1, 0);
    for (const auto& r : kRules) rules.AddRule(r[0], r[1]);
}

DriverModelSettings ReadDriverModelSettings(const fw::Profile& profile)
{
    DriverModelSettings s;
    s.driverModel = profile.GetInt(kSection, L"DRIVERMODEL", 0);
    // The default "-0" parses to negative zero, which acts as a gain of 0.
    s.heading = {ParseGain(profile, L"P_PHI", L"-0"), ParseGain(profile, L"I_PHI", L"-0"),
                 ParseGain(profile, L"D_PHI", L"-0")};
    s.distance = {ParseGain(profile, L"P_DIST", L"40"), ParseGain(profile, L"I_DIST", L"0"),
                  ParseGain(profile, L"D_DIST", L"0")};
    return s;
}

void SetDriverModelSettings(const DriverModelSettings& settings)
{
    // The position here is the controller's index in m_PID, so heading must stay first and
    // distance second.
    const PIDGains* gains[2] = {&settings.heading, &settings.distance};
    for (int i = 0; i < kDriverModelSlots; ++i) {
        CCar& car = g_Cars[i];
        car.m_nDriverModel = settings.driverModel;
        for (int k = 0; k < 2; ++k) {
            car.m_PID[k].coeff[0] = gains[k]->p;
            car.m_PID[k].coeff[1] = gains[k]->i;
            car.m_PID[k].coeff[2] = gains[k]->d;
        }
    }
}
