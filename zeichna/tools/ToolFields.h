#pragma once
// The input-bar fields the drawing tools share: points and lengths in the
// current length unit, angles shown in degrees.
#include "tavlin/DDXVector.h"
#include "zeichna/document/LibSettings.h"
#include "platform/tensa/Units.h"

#include <numbers>

namespace Zeichna::tool_fields {

// Blank, both limits in display units, relative and polar entries.
constexpr uint32_t kFirstPointStyle = 0x362;
// The same, and a value is required.
constexpr uint32_t kNextPointStyle = 0x366;
// Blank allowed.
constexpr uint32_t kValueStyle = 0x02;
// Blank, both limits in display units.
constexpr uint32_t kSizeStyle = 0x60;
constexpr float kCoordinateLimit = 1e6f;
using Tensa::kRadToDeg;

// Whether the field holds a point at all: an edit left empty and untouched
// was never parsed, and there is nothing to take from it.
inline bool HoldsPoint(const Tavlin::DDXFloatVector& field)
{
    return int(field.GetValues().size()) >= field.GetMinimumDimension() && !field.GetValues().empty();
}

inline void SetUpPointField(Tavlin::DDXFloatVector& field, uint32_t style)
{
    field.SetStyle(style);
    field.SetRange(-kCoordinateLimit, kCoordinateLimit);
    field.SetConvFactor(float(g_LibSettings.GetLengthFactor()));
}

// An included angle or a direction, typed in degrees from -360 to 360.
inline void SetUpAngleField(Tavlin::DDXDouble& field)
{
    field.SetStyle(kValueStyle);
    field.SetRange(-2 * std::numbers::pi, 2 * std::numbers::pi);
    field.SetConvFactor(kRadToDeg);
    field.m_value = 0.0;
}

// A length from 0 to a million in the displayed unit.
inline void SetUpSizeField(Tavlin::DDXFloat& field)
{
    field.SetStyle(kSizeStyle);
    field.SetRange(0.0f, kCoordinateLimit);
    field.SetConvFactor(float(g_LibSettings.GetLengthFactor()));
    field.SetFFormat(GetLinearPrecision(), 15);
}

} // namespace Zeichna::tool_fields
