/*
 * Stores text values under upper-cased names and answers reads from that table first, then from an
 * installed report lookup. Names are upper-cased on the way in and again for each search, so
 * callers may use any case. The global table starts empty and SetValue does not add names, so Init
 * or Add has to run before values can be stored. Writes to BUSY are additionally passed on as a
 * number to an installed receiver.
 */
#include "program/core/ServerCardata.h"

#include <cctype>
#include <climits>
#include <cstdlib>

CServerCardata g_ServerCardata;

namespace {

// A function-local static is constructed at the first call, so a lookup can be installed even
// during the start-up of another source file.
ReportVariableLookup& Lookup()
{
    static ReportVariableLookup lookup;
    return lookup;
}

void (*g_busyReceiver)(int busy) = nullptr;

std::string Upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a signed char above 127 would give.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The leading decimal number of a text, as the busy flag reads it; 0 without one.
int LeadingInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // A long may be wider than an int, so the value is clamped rather than cut off: "3000000000"
    // gives INT_MAX, while "12abc" gives 12.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

} // namespace

void SetReportVariableLookup(ReportVariableLookup lookup)
{
    Lookup() = std::move(lookup);
}

void SetBusyReceiver(void (*receiver)(int busy))
{
    g_busyReceiver = receiver;
}

bool CServerCardata::Add(const std::string& name)
{
    // Duplicates are not checked for. A name added twice gets two entries, and since reading and
    // writing both stop at the first match, the second stays hidden.
    m_entries.emplace_back(Upper(name), std::string());
    return true;
}

void CServerCardata::Init()
{
    static const char* const kStartNames[] = {
        "SOLUTION",       "WHEELBASE",      "WEIGHT",         "COG_AXLE",        "COG_HEIGHT",
        "MOMENT_YAW",     "MOMENT_ROLL",    "MOMENT_PITCH",   "STIFFNESS_A1L",   "STIFFNESS_A1R",
        "STIFFNESS_A2L",  "STIFFNESS_A2R",  "STIFFNESS_A3L",  "STIFFNESS_A3R",   "SUSPTRAVEL_1L",
        "SUSPTRAVEL_1R",  "SUSPTRAVEL_2L",  "SUSPTRAVEL_2R",  "SUSPTRAVEL_3L",   "SUSPTRAVEL_3R",
        "DAMPING_A1L",    "DAMPING_A1R",    "DAMPING_A2L",    "DAMPING_A2R",     "DAMPING_A3L",
        "DAMPING_A3R",    "ANGLE_SLIP_A1L", "ANGLE_SLIP_A1R", "ANGLE_SLIP_A2L",  "ANGLE_SLIP_A2R",
        "ANGLE_SLIP_A3L", "ANGLE_SLIP_A3R", "POINTS_OC",      "OCC_FRONT",       "OCC_REAR",
        "ROOF_CARGO",     "TRUNK_CARGO",    "COEFF_REST2",    "VEL_PRE_IMP",     "EES",
        "COEFF_REST",     "COEFF_FRICTION", "IMPACT_X",       "IMPACT_Y",        "IMPACT_Z",
        "IMPACT_ANGLE",   "COG_X",          "COG_Y",          "COG_Z",           "VEL",
        "VEL_DIR",        "VEL_Z",          "ANGLE_YAW",      "ANGLE_ROLL",      "ANGLE_PITCH",
        "VEL_YAW",        "VEL_ROLL",       "VEL_PITCH",      "ANGLE_STEER",     "ACC_BRAKE",
        "COEFF_FRICT",    "BUSY",           "TAR_EES",        "TAR_POS_X",       "TAR_POS_Y",
        "TAR_POS_Z",      "TAR_POS_YAW",    "TAR_POS_PITCH",  "TAR_POS_ROLL",    "INTER_POS_X",
        "INTER_POS_Y",    "INTER_POS_Z",    "INTER_POS_YAW",  "INTER_POS_PITCH", "INTER_POS_ROLL",
        "BRAKING_L1",     "BRAKING_R1",     "BRAKING_L2",     "BRAKING_R2",      "BRAKING_L3",
        "BRAKING_R3",     "STEERING_1",     "STEERING_2",     "STEERING_3",      "FYMAX_L1",
        "FYMAX_R1",       "FYMAX_L2",       "FYMAX_R2",       "FYMAX_L3",        "FYMAX_R3",
        "FYSLIP_L1",      "FYSLIP_R1",      "FYSLIP_L2",      "FYSLIP_R2",       "FYSLIP_L3",
        "FYSLIP_R3",      "FY0P_L1",        "FY0P_R1",        "FY0P_L2",         "FY0P_R2",
        "FY0P_L3",        "FY0P_R3",        "SYMAX_L1",       "SYMAX_R1",        "SYMAX_L2",
        "SYMAX_R2",       "SYMAX_L3",       "SYMAX_R3",       "SYSLIP_L1",       "SYSLIP_R1",
        "SYSLIP_L2",      "SYSLIP_R2",      "SYSLIP_L3",      "SYSLIP_R3",       "FXMAX_L1",
        "FXMAX_R1",       "FXMAX_L2",       "FXMAX_R2",       "FXMAX_L3",        "FXMAX_R3",
        "FXSLIP_L1",      "FXSLIP_R1",      "FXSLIP_L2",      "FXSLIP_R2",       "FXSLIP_L3",
        "FXSLIP_R3",      "FX0P_L1",        "FX0P_R1",        "FX0P_L2",         "FX0P_R2",
        "FX0P_L3",        "FX0P_R3",        "SXMAX_L1",       "SXMAX_R1",        "SXMAX_L2",
        "SXMAX_R2",       "SXMAX_L3",       "SXMAX_R3",       "SXSLIP_L1",       "SXSLIP_R1",
        "SXSLIP_L2",      "SXSLIP_R2",      "SXSLIP_L3",      "SXSLIP_R3",       "IWHEEL_L1",
        "IWHEEL_R1",      "IWHEEL_L2",      "IWHEEL_R2",      "IWHEEL_L3",       "IWHEEL_R3",
        "USETMEASY",      "SCREENREFRESH",  "NROFCARS",       "CARNAME",         "PROJECTNAME",
        "STOPPOSVALID",   "INTERPOSVALID",  "TYRE_SA1",       "TYRE_SA2",        "TYRE_SA3",
        "TYRE_SA4",       "TYRE_SA5",       "TYRE_SA6",       "TYRE_WCX1",       "TYRE_WCX2",
        "TYRE_WCX3",      "TYRE_WCX4",      "TYRE_WCX5",      "TYRE_WCX6",       "TYRE_WCY1",
        "TYRE_WCY2",      "TYRE_WCY3",      "TYRE_WCY4",      "TYRE_WCY5",       "TYRE_WCY6",
        "TYRE_WCZ1",      "TYRE_WCZ2",      "TYRE_WCZ3",      "TYRE_WCZ4",       "TYRE_WCZ5",
        "TYRE_WCZ6",      "TYRE_PHI1",      "TYRE_PHI2",      "TYRE_PHI3",       "TYRE_PHI4",
        "TYRE_PHI5",      "TYRE_PHI6"};
    // Appends to what is already there, so a second call without RemoveAll doubles the table.
    for (const char* name : kStartNames) Add(name);
}

bool CServerCardata::SetValue(const std::string& name, const std::string& value)
{
    const std::string key = Upper(name);
    bool found = false;
    for (auto& [entry, text] : m_entries) {
        if (entry != key) continue;
        text = value;
        found = true;
        break;
    }
    // Runs after the table is updated, so a receiver that reads BUSY back sees the new text. It
    // does not depend on found: the receiver is called even when the table has no BUSY entry, and
    // the result is then still false.
    if (key == "BUSY" && g_busyReceiver) g_busyReceiver(LeadingInt(value));
    return found;
}

bool CServerCardata::GetValue(const std::string& name, std::string& value) const
{
    value.clear();
    const std::string key = Upper(name);
    for (const auto& [entry, text] : m_entries) {
        if (entry != key) continue;
        value = text;
        // An entry that exists but is still empty counts as found, so it hides a report variable
        // of the same name.
        return true;
    }
    // The lookup gets the upper-cased key. With none installed, the marker text stands in for its
    // answer, so both cases of an unknown name end in the same test below.
    const std::string answer = Lookup() ? Lookup()(key) : std::string(kValueNotFound);
    if (answer == kValueNotFound) return false;
    value = answer;
    return true;
}

std::string CServerCardata::GetValue(const std::string& name) const
{
    std::string value;
    // The result can be ignored because the other overload clears the value before searching.
    GetValue(name, value);
    return value;
}

// Looks in the table alone, so GetValue can succeed through the report lookup for a name that
// gives false here.
bool CServerCardata::Has(const std::string& name) const
{
    const std::string key = Upper(name);
    for (const auto& [entry, text] : m_entries)
        if (entry == key) return true;
    return false;
}
