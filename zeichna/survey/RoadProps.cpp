/*
 * Provides what the road kinds share: storing the six base values as floats, reading them back
 * within limits, and adding entities to the drawing. A derived kind sets m_pDraw when it
 * generates; until then the adding methods leave the drawing unchanged. Colour and style flags
 * pass through m_crCurrent and m_nCurFlags, which must be set before AddRoadEntity is called, as
 * AddWall does.
 */
#include "zeichna/survey/RoadProps.h"

#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfTrace.h"

#include <cmath>
#include <cstring>

namespace Zeichna {

namespace {

constexpr COLORREF kMarkerRed = 255;

bool Finite(const Tensa::Vector3f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A road is rebuilt from a vector anyone may have written: a point that is
// not a number never reaches the drawing.
bool AllFinite(const Entity* entity)
{
    if (const auto* line = dynamic_cast<const CDxfLine*>(entity)) {
        for (const auto& p : line->GetPoints())
            if (!Finite(p)) return false;
    }
    return true;
}

} // namespace

RoadProps::RoadProps(const RoadProps& other)
    : util::RefBase(), m_bFill(other.m_bFill), m_fGap(other.m_fGap), m_fDash(other.m_fDash),
      m_fOriginX(other.m_fOriginX), m_fOriginY(other.m_fOriginY), m_fMarkWidth(other.m_fMarkWidth)
{}

// The slot order is the stored layout and must match SetParams. The returned count tells how many
// slots the base part takes up.
int RoadProps::GetParams(float* values) const
{
    values[0] = m_fOriginX;
    values[1] = m_fOriginY;
    values[2] = m_fMarkWidth;
    values[3] = static_cast<float>(m_bFill);
    values[4] = m_fGap;
    values[5] = m_fDash;
    return kBaseValues;
}

int RoadProps::SetParams(const float* values)
{
    // The origin is set anew by every generation.
    m_fOriginX = Limited(values[0], -1e6f, 1e6f, 0.0f);
    m_fOriginY = Limited(values[1], -1e6f, 1e6f, 0.0f);
    m_fMarkWidth = Limited(values[2], 0.0f, 10.0f, 0.1f);
    m_bFill = Flag(values[3]);
    m_fGap = Limited(values[4], 0.1f, 200.0f, 9.0f);
    m_fDash = Limited(values[5], 0.1f, 200.0f, 6.0f);
    return kBaseValues;
}

int16_t RoadProps::GetProRecord(float* values) const
{
    // The buffer must hold kProRecordValues floats. It is cleared first because GetParams, which
    // is virtual, may fill only its beginning.
    std::memset(values, 0, sizeof(float) * kProRecordValues);
    GetParams(values);
    return static_cast<int16_t>(GetKind());
}

float RoadProps::Limited(float v, float lo, float hi, float def)
{
    // NaN fails both comparisons below and would otherwise be returned; an infinity is held to the
    // nearer limit.
    if (std::isnan(v)) return def;
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

int RoadProps::LimitedInt(float v, int lo, int hi, int def)
{
    if (std::isnan(v)) return def;
    // Truncation comes before the limits, so 0.9 and -0.9 both read as 0. Comparing as floats
    // keeps the final cast within range.
    const float t = std::trunc(v);
    if (t < static_cast<float>(lo)) return lo;
    if (t > static_cast<float>(hi)) return hi;
    return static_cast<int>(t);
}

void RoadProps::AddRoadEntity(Entity* entity)
{
    // Held before the first exit, so that a freshly made entity that is turned away is released on
    // return.
    const util::ref_ptr<Entity> keep(entity);
    if (!m_pDraw || !AllFinite(entity)) return;
    entity->SetColor(m_crCurrent);
    if (auto* object = dynamic_cast<CDxfObject*>(entity)) {
        object->SetFillColor(m_crCurrent);
        object->SetStyle(static_cast<uint16_t>(m_nCurFlags | CDxfObject::StyleNoOutline));
    }
    entity->SetLinetype(m_pDraw->GetDefaultLinetype());
    m_pDraw->AddEntityImpl(entity, false);
}

void RoadProps::AddWall(float x1, float y1, float x2, float y2, float zA, float zB, COLORREF color)
{
    m_nCurFlags = m_bFill ? CDxfObject::StyleFilled : 0;
    m_crCurrent = color;
    // Runs up one side and down the other, so that the closed outline is a rectangle that does not
    // cross itself.
    const Tensa::Vector3f points[4] = {{x1, y1, zA}, {x1, y1, zB}, {x2, y2, zB}, {x2, y2, zA}};
    AddRoadEntity(new CDxfLine(points, 4, true));
}

void RoadProps::AddEndMarker(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    if (!m_pDraw) return;
    const float c[4][2] = {{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}};
    // AllFinite looks only into lines, so a trace has its corners checked here. It also bypasses
    // AddRoadEntity and so keeps its own red.
    for (const auto& p : c)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return;
    const util::ref_ptr<CDxfTrace> trace(new CDxfTrace);
    trace->SetColor(kMarkerRed);
    for (int i = 0; i < 4; ++i) trace->SetPoint(i, c[i][0], c[i][1], kMarkerZ);
    m_pDraw->AddEntityImpl(trace.get(), false);
}

} // namespace Zeichna
