/*
 * Looks up the permitted range of an automation parameter and words the refusal when a value falls
 * outside it. A constant table ties parameter numbers to shared range constants; the published
 * names come from ParameterDoubleNames. A name is first turned into a number, and that number then
 * goes through the same table search as a direct lookup. Nothing here sets a parameter or changes
 * state, so a caller has to ask before it stores a value.
 */
#include "program/automation/ParameterRanges.h"

#include "kzvlib/CLocaleText.h"
#include "program/automation/ParameterNames.h"

#include <string>

namespace automation {

namespace {

namespace vr = value_ranges;

// The range is borrowed from the constants in value_ranges, so several rows may share one range
// and nothing is freed.
struct Limited {
    int number;
    const ValueRange* range;
    bool indexed = false; // a number of SetParameterDouble_2
};

// One row per number, in the order of the published tables.
constexpr Limited kLimited[] = {
    // Current impact and collision settings.
    {149, &vr::kDefaultFriction},
    {150, &vr::kImpactFriction},
    {151, &vr::kImpactRestitution},
    {152, &vr::kSecondaryRestitution},
    {105, &vr::kPenetrationDepth},
    {626, &vr::kPresetRestitution},
    {627, &vr::kPresetFriction},
    {628, &vr::kPresetSlopeAngle},
    {629, &vr::kPresetPoiHeight},
    {630, &vr::kBodyFriction},
    {631, &vr::kBodyRestitution},
    // Simulation settings.
    {106, &vr::kTimeStep},
    // Body, masses and dimensions.
    {302, &vr::kEmptyMass},
    {216, &vr::kLoadMass},
    {217, &vr::kLoadMass},
    {219, &vr::kLoadMass},
    {262, &vr::kLoadMass},
    {213, &vr::kInertia},
    {212, &vr::kInertia},
    {214, &vr::kInertia},
    {154, &vr::kCogHeight},
    {598, &vr::kCogHeight},
    {303, &vr::kBodyDimension},
    {578, &vr::kBodyDimension},
    {579, &vr::kBodyDimension},
    {514, &vr::kBodyDimension},
    {515, &vr::kBodyDimension},
    {516, &vr::kBodyDimension},
    {517, &vr::kBodyDimension},
    {518, &vr::kBodyDimension},
    {500, &vr::kBodyDimension},
    {501, &vr::kBodyDimension},
    {502, &vr::kBodyDimension},
    {505, &vr::kBodyDimension},
    {575, &vr::kAbsCycleTime},
    // Wheels: suspension springs and dampers.
    {224, &vr::kSpringStiffness},
    {225, &vr::kSpringStiffness},
    {226, &vr::kSpringStiffness},
    {227, &vr::kSpringStiffness},
    {228, &vr::kSpringStiffness},
    {229, &vr::kSpringStiffness},
    {158, &vr::kDamping},
    {159, &vr::kDamping},
    {160, &vr::kDamping},
    {161, &vr::kDamping},
    {162, &vr::kDamping},
    {163, &vr::kDamping},
    // Indexed: the entries of the roll-stiffness table, the slope polygons.
    {611, &vr::kSpringStiffness, true},
    {633, &vr::kSlopeRefHeight, true},
    {634, &vr::kSlopeAngle, true},
    {635, &vr::kSlopeAngle, true},
    {637, &vr::kSoilParameter, true},
    {638, &vr::kSoilParameter, true},
    {639, &vr::kSoilParameter, true},
    {640, &vr::kSoilFriction, true},
    {641, &vr::kSoilFriction, true},
    {642, &vr::kSoilFriction, true},
};

// Falls back to the decimal number, so an error text can still be formed for a number without a
// published name; 149 would then read "149 (149)".
std::string NameOf(int number)
{
    for (const auto& [name, value] : ParameterDoubleNames())
        if (value == number) return name;
    return std::to_string(number);
}

} // namespace

const ValueRange* ParameterRange(int number, bool indexed)
{
    // Number and indexed flag must both match: 611 is found only with indexed true, and 149 only
    // with it false.
    for (const Limited& l : kLimited)
        if (l.number == number && l.indexed == indexed) return l.range;
    return nullptr;
}

const ValueRange* ParameterRangeByName(std::string_view name)
{
    // The name must match exactly, including case. The lookup uses the default indexed = false, so
    // the name of an indexed parameter such as 633 gives null.
    for (const auto& [published, number] : ParameterDoubleNames())
        if (published == name) return ParameterRange(number);
    return nullptr;
}

std::string RefusedParameterValue(int number, double value, bool indexed)
{
    const ValueRange* range = ParameterRange(number, indexed);
    // A number without a row counts as unlimited, so its value is accepted with an empty text.
    if (!range || range->Holds(value)) return {};
    // The temporary string from NameOf lives until the whole call has finished, which keeps its
    // c_str() pointer valid while the text is formatted.
    return KZVLib::FormatC("%s (%d) takes values from %.9g to %.9g; %.9g is refused", NameOf(number).c_str(), number,
                           range->lo, range->hi, value);
}

} // namespace automation
