/*
 * Builds the tables that tie the controls of three pages to members of the diagram's values, and
 * moves single values through them. A page takes its rows from the functions returning vectors and
 * hands a row to the load and store functions, which reach the member through the row's pointer.
 * The tables are rebuilt on each call and hold no values themselves. Ids are unique within one
 * page alone: 1011 is an acceleration in the settings and a speed in the limits.
 */
#include "zeichna/survey/LimitSheetFields.h"

#include <numbers>

namespace Zeichna {

namespace {

using V = LimitMethodValues;
using U = LimitField;

// Row over a double member. A null m leaves both member pointers null, which marks a value the
// page has to load and store itself.
LimitField D(int id, const char* label, double V::*m, U::Unit u, double lo, double hi, int dec, bool neg = false)
{
    return {id, label, m, nullptr, u, lo, hi, dec, neg};
}

LimitField F(int id, const char* label, float V::*m, U::Unit u, double lo, double hi, int dec)
{
    return {id, label, nullptr, m, u, lo, hi, dec, false};
}

} // namespace

// The negated rows have ranges symmetrical about zero, so the same bounds hold for the shown and
// the stored sign.
std::vector<LimitField> LimitSettingFields()
{
    return {D(1139, "x:", &V::m_dPedRestX, U::Length, -1000, 1000, 1, true),
            D(1008, "y:", &V::m_dPedRestY, U::Length, -1000, 1000, 1),
            D(1011, "a min:", &V::m_dAMin, U::Accel, 0, 20, 2),
            D(1012, "a max:", &V::m_dAMax, U::Accel, 0, 20, 2),
            F(1013, "v min:", &V::m_fTolBeforeLower, U::Speed, -100, 100, 1),
            F(1014, "v max:", &V::m_fTolBeforeUpper, U::Speed, -100, 100, 1),
            F(1017, "v min:", &V::m_fTolAfterLower, U::Speed, -100, 100, 1),
            F(1018, "v max:", &V::m_fTolAfterUpper, U::Speed, -100, 100, 1),
            D(1019, "ID_8025", &V::m_dFirstSplinters, U::Length, -1000, 1000, 1, true),
            D(1020, "ID_8026", &V::m_dLastSplinters, U::Length, -1000, 1000, 1, true)};
}

// These bits and those of LimitLimitsFlags share m_nFlags, so a new flag needs a bit that neither
// table uses. The enabled ids refer to rows of the same page.
std::vector<LimitFlag> LimitSettingFlags()
{
    return {{1154, "ID_8013", 0x01, {1013, 1014}},
            {1155, "ID_8016", 0x02, {1017, 1018}},
            {1156, "ID_8024", 0x04, {1019, 1020}}};
}

std::vector<LimitField> LimitLimitsFields()
{
    return {D(1009, "x1:", &V::m_dDist1X1, U::Length, -1000, 1000, 1),
            D(1010, "x2:", &V::m_dDist1X2, U::Length, -1000, 1000, 1),
            D(1015, "x1:", &V::m_dDist2X1, U::Length, -1000, 1000, 1),
            D(1016, "x2:", &V::m_dDist2X2, U::Length, -1000, 1000, 1),
            D(1011, "v1:", &V::m_dVel1V1, U::Speed, 0, 200, 1),
            D(1012, "v2:", &V::m_dVel1V2, U::Speed, 0, 200, 1),
            D(1017, "v1:", &V::m_dVel2V1, U::Speed, 0, 200, 1),
            D(1166, "v2:", &V::m_dVel2V2, U::Speed, 0, 200, 1)};
}

std::vector<LimitFlag> LimitLimitsFlags()
{
    return {{1152, "ID_8002", 0x20, {1009, 1010}},
            {1153, "ID_8015", 0x40, {1015, 1016}},
            {1154, "ID_8028", 0x08, {1011, 1012}},
            {1155, "ID_8029", 0x10, {1017, 1166}}};
}

// The positive minimums keep ranges, grid steps and text height above zero. The rotation is
// bounded in radians, one full turn either way, although its unit is Degrees.
std::vector<LimitField> LimitDiagFields()
{
    // Range, scaling, origin and rotation go through the diagram's setters.
    return {D(1141, "ID_8005", nullptr, U::Length, 0.1, 1000, 1),
            D(1008, "ID_8006", nullptr, U::Speed, 0.1, 200, 1),
            D(1009, "ID_8007", nullptr, U::Length, 0.1, 100, 1),
            F(1010, "ID_8008", &V::m_fDistGridMajor, U::Length, 0.1, 1000, 1),
            F(1013, "", &V::m_fDistGridMinor, U::Length, 0.1, 1000, 1),
            F(1011, "ID_8009", &V::m_fVelGridMajor, U::Speed, 0.1, 100, 1),
            F(1014, "", &V::m_fVelGridMinor, U::Speed, 0.1, 100, 1),
            F(1012, "ID_8010", &V::m_fTextHeight, U::Length, 0.01, 100, 2),
            D(1015, "ID_8018", nullptr, U::Length, -1000, 1000, 2),
            D(1016, "ID_8019", nullptr, U::Length, -1000, 1000, 2),
            D(1017, "ID_8020", nullptr, U::Degrees, -2 * std::numbers::pi, 2 * std::numbers::pi, 1)};
}

// The 0.0 for a row without a member is a placeholder, not a value of the diagram.
double LoadLimitField(const LimitMethodValues& v, const LimitField& field)
{
    if (!field.dmember && !field.fmember) return 0.0;
    const double value = field.dmember ? v.*field.dmember : v.*field.fmember;
    return field.negated ? -value : value;
}

// Undoes the sign change of LoadLimitField: a stored -12.5 in a negated row shows as 12.5, and
// storing 12.5 writes -12.5 again. The row's range is not applied here, so the value has to be
// within it beforehand.
void StoreLimitField(LimitMethodValues& v, const LimitField& field, double value)
{
    if (field.negated) value = -value;
    if (field.dmember)
        v.*field.dmember = value;
    else if (field.fmember)
        v.*field.fmember = static_cast<float>(value);
}

// With m_nFlags at 0x23, switching off 0x20 leaves 0x03.
void StoreLimitFlag(LimitMethodValues& v, const LimitFlag& flag, bool on)
{
    if (on)
        v.m_nFlags |= flag.flag;
    else
        v.m_nFlags &= ~flag.flag;
}

} // namespace Zeichna
