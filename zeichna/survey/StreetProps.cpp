/*
 * Stores a street section as a vector of floats and draws it as bands around the origin. Generate
 * sets the drawing and the origin, then takes the straight or the curved branch. Both draw the
 * surface, the pavements and the lane markings, whose positions come from ForEachLine. AddBand and
 * AddArcBand turn these parts into lines and hand them to AddRoadEntity, passing colour and flags
 * through members. In the curved branch the surface must come before the pavements, because it
 * stores the m_fTotalWidth they read.
 */
#include "zeichna/survey/StreetProps.h"

#include "kzvlib/CLocaleText.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kMaxChords = 10000000;

// A colour channel as stored: truncated, then taken modulo 256; a channel no
// integer can hold reads as full.
uint32_t Channel(float v)
{
    // Tested before the cast, because converting NaN or a float beyond the integer range is
    // undefined. Within the range, -1 reads as 255 and 300 as 44.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f) return 255;
    return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFF;
}

// The chord length of arcs, read on every call: the engineer may change it
// between two roads.
float BendIncrement()
{
    float s =
        static_cast<float>(KZVLib::LeadingDouble(g_LibSettings.GetProfileString(L"PARAMETERS", L"BENDINCR", L"2.0")));
    s = std::min(s, 100.0f);
    // The negated test also turns NaN into the minimum, so the result lies between 0.1 and 100.
    if (!(s > 0.1f)) s = 0.1f;
    return s;
}

// Rounds to the nearest whole number of chords: a sweep of 1 radian at a step of 0.02 gives 50.
// Quotients below 1, negative ones and NaN give a single chord, and the cap keeps the cast to int
// in range.
int ChordCount(float sweep, float step)
{
    const double q = static_cast<double>(sweep) / static_cast<double>(step);
    if (!(q >= 1.0)) return 1;
    return static_cast<int>(std::min(std::floor(q + 0.5), static_cast<double>(kMaxChords)));
}

} // namespace

StreetProps::StreetProps(const float* values)
{
    SetParams(values);
}

float StreetProps::TotalWidth() const
{
    // The clamp bounds the index into the widths. Entries 0 and 7 count for any number of lanes:
    // two lanes of 3 with edges of 0.5 give 7.
    const int n = std::clamp(m_nLanes, 1, kMaxLanes);
    float t = m_aWidths[0] + m_aWidths[7];
    for (int i = 1; i <= n; ++i) t += m_aWidths[i];
    return t;
}

int StreetProps::GetParams(float* values) const
{
    RoadProps::GetParams(values);
    float* v = values + kBaseValues;
    v[0] = static_cast<float>(m_nLanes);
    for (int i = 0; i < 8; ++i) v[1 + i] = m_aWidths[i];
    for (int i = 0; i < kLines; ++i) v[9 + i] = static_cast<float>(m_aMarkings[i]);
    // This slot is written as 0 and passed over by SetParams; it keeps the later values at their
    // places.
    v[16] = 0.0f;
    v[17] = m_fLength;
    v[18] = m_fRadius;
    v[19] = static_cast<float>(m_bStraight);
    v[20] = static_cast<float>(m_bLeftPavement);
    v[21] = static_cast<float>(m_bRightPavement);
    v[22] = m_fLeftPavementWidth;
    v[23] = m_fRightPavementWidth;
    v[24] = m_fTotalWidth;
    for (int i = 0; i < kLines; ++i) {
        const COLORREF c = m_aLineColors[i];
        v[25 + 3 * i] = static_cast<float>(c & 0xFF);
        v[26 + 3 * i] = static_cast<float>((c >> 8) & 0xFF);
        v[27 + 3 * i] = static_cast<float>((c >> 16) & 0xFF);
    }
    v[46] = static_cast<float>(m_bRounded);
    return kValues;
}

int StreetProps::SetParams(const float* values)
{
    RoadProps::SetParams(values);
    const float* v = values + kBaseValues;
    m_nLanes = LimitedInt(v[0], 1, kMaxLanes, 2);
    for (int i = 0; i < 8; ++i) m_aWidths[i] = Limited(v[1 + i], 0.0f, 100.0f, (i == 0 || i == 7) ? 0.0f : 3.0f);
    for (int i = 0; i < kLines; ++i)
        m_aMarkings[i] = LimitedInt(v[9 + i], MarkNone, MarkBrokenRight, (i == 0 || i == 6) ? MarkNone : MarkBroken);
    m_fLength = Limited(v[17], -20000.0f, 20000.0f, 50.0f);
    m_fRadius = Limited(v[18], 1.0f, 20000.0f, 100.0f);
    m_bStraight = Flag(v[19]);
    m_bLeftPavement = Flag(v[20]);
    m_bRightPavement = Flag(v[21]);
    m_fLeftPavementWidth = Limited(v[22], 0.0f, 60.0f, 1.0f);
    m_fRightPavementWidth = Limited(v[23], 0.0f, 60.0f, 1.0f);
    m_fTotalWidth = Limited(v[24], 0.0f, 800.0f, 0.0f);
    for (int i = 0; i < kLines; ++i)
        m_aLineColors[i] = Channel(v[25 + 3 * i]) | Channel(v[26 + 3 * i]) << 8 | Channel(v[27 + 3 * i]) << 16;
    m_bRounded = Flag(v[46]);
    // A curved section goes once round at most, as the page keeps it.
    const float full = kTwoPi * m_fRadius;
    // Needs the length, the radius and the straight flag already read. The sign survives: at
    // radius 100, a length of -700 becomes about -628.3.
    if (!m_bStraight && std::fabs(m_fLength) > full) m_fLength = std::copysign(full, m_fLength);
    return kValues;
}

void StreetProps::Generate(CDxfDraw& draw)
{
    m_pDraw = &draw;
    if (m_bStraight) {
        m_fOriginX = 0.0f;
        m_fOriginY = 0.0f;
        GenerateStraight();
    } else {
        // Puts the centre one radius to the left, so that the right edge starts at (0, 0). With a
        // width of 8 the section starts between x = -8 and 0, and its start marker lies at x = -4,
        // where ApplyRoad expects it.
        m_fOriginX = -m_fRadius;
        m_fOriginY = 0.0f;
        GenerateCurvedSurface();
        GenerateCurvedMarkings();
        GenerateCurvedPavements();
    }
}

// Height zA belongs to the y1 edge and zB to the y2 edge, so equal y with unequal heights gives a
// standing face. A filled or painted band becomes one closed outline; any other becomes two open
// lines along x, without the short ends.
void StreetProps::AddBand(float x1, float y1, float x2, float y2, float zA, float zB, COLORREF color)
{
    m_nCurFlags = m_bFill ? CDxfObject::StyleFilled : 0;
    m_crCurrent = m_bFill ? color : 0;
    // The exact comparison works because the markings pass this very constant.
    const bool painted = zA == kMarkingZ;
    util::ref_ptr<CDxfLine> line(new CDxfLine);
    line->AddPoint(Tensa::Vector3f(x1, y2, zB), 0.0f);
    line->AddPoint(Tensa::Vector3f(x2, y2, zB), 0.0f);
    if (!m_bFill && !painted) {
        AddRoadEntity(line.get());
        line = new CDxfLine;
    }
    line->AddPoint(Tensa::Vector3f(x2, y1, zA), 0.0f);
    line->AddPoint(Tensa::Vector3f(x1, y1, zA), 0.0f);
    if (m_bFill || painted) line->SetClosed(true);
    AddRoadEntity(line.get());
}

// The band reaches from radius r to r + w, so a negative w grows towards the centre. Unequal
// heights instead give a standing wall at r, one quad per chord, and w is not used. A radius close
// to 0 draws nothing, which also keeps it out of the division for the chord step.
void StreetProps::AddArcBand(float cx, float cy, float a0, float a1, float r, float w, float zA, float zB,
                             COLORREF color)
{
    if (std::fabs(r) < 0.001f) return;
    const float s = BendIncrement();
    const auto at = [&](float a, float rr) {
        return Tensa::Vector3f(cx + rr * std::cos(a), cy + rr * std::sin(a), zA);
    };
    const float sweep = a1 - a0;
    const int count = ChordCount(sweep, s / r);
    const float delta = sweep / static_cast<float>(count);

    if (zA != zB) {
        for (int i = 1; i <= count; ++i) {
            const float b0 = a0 + static_cast<float>(i - 1) * delta;
            // The last chord ends on a1 itself, so that rounding in the multiplied steps cannot
            // leave a gap.
            const float b1 = i == count ? a1 : a0 + static_cast<float>(i) * delta;
            AddWall(cx + r * std::cos(b0), cy + r * std::sin(b0), cx + r * std::cos(b1), cy + r * std::sin(b1), zA, zB,
                    color);
        }
        return;
    }

    const bool painted = zA == kMarkingZ;
    m_nCurFlags = m_bRounded ? 0x0200 : 0;
    if (m_bFill) m_nCurFlags |= CDxfObject::StyleFilled;
    m_crCurrent = m_bFill ? color : 0;
    // Rounded mode enters both end points of an arc twice: 4 chords give 7 points instead of 5.
    const int twice = m_bRounded ? 2 : 1;

    util::ref_ptr<CDxfLine> line(new CDxfLine);
    for (int k = 0; k < twice; ++k) line->AddPoint(at(a0, r), 0.0f);
    for (int i = 1; i < count; ++i) line->AddPoint(at(a0 + static_cast<float>(i) * delta, r), 0.0f);
    for (int k = 0; k < twice; ++k) line->AddPoint(at(a1, r), 0.0f);
    if (!m_bFill && !painted) {
        AddRoadEntity(line.get());
        line = new CDxfLine;
    }
    const float r2 = r + w;
    int count2 = count;
    float delta2 = delta;
    // The second edge gets its own chord count to keep its chords near the same length: with a
    // sweep of 1 and chords of 2, radius 100 takes 50 and radius 92 takes 46. Painted bands keep
    // one count, so their two edges have matching points.
    if (!painted) {
        count2 = ChordCount(sweep, s / r2);
        delta2 = sweep / static_cast<float>(count2);
    }
    for (int k = 0; k < twice; ++k) line->AddPoint(at(a1, r2), 0.0f);
    // Runs back from a1 to a0, so that closing the line gives one outline around the band.
    for (int i = 1; i < count2; ++i) line->AddPoint(at(a1 - static_cast<float>(i) * delta2, r2), 0.0f);
    for (int k = 0; k < twice; ++k) line->AddPoint(at(a0, r2), 0.0f);
    if (m_bFill || painted) line->SetClosed(true);
    AddRoadEntity(line.get());
}

template <class Draw>
void StreetProps::ForEachLine(Draw draw) const
{
    const int n = std::clamp(m_nLanes, 1, kMaxLanes);
    float sum = 0.0f;
    for (int j = n + 1; j >= 1; --j) {
        int line = 0;
        if (j == n + 1) {
            sum += m_aWidths[7];
            line = 6;
        } else {
            sum += m_aWidths[j];
            line = j - 1;
        }
        draw(line, sum);
    }
}

void StreetProps::GenerateStraight()
{
    const float t = TotalWidth();
    m_fTotalWidth = t;
    const float cx = m_fOriginX, cy = m_fOriginY;
    const float xs = cx - m_fLength / 2, xe = cx + m_fLength / 2;
    const float yR = cy - t / 2, yL = cy + t / 2, ym = (yL + yR) / 2;

    // The corners coincide in pairs, so each marker is a stroke of length 1 without width, from
    // 0.5 inside the section's end to 0.5 outside it.
    AddEndMarker(xs + 0.5f, ym, xs + 0.5f, ym, xs - 0.5f, ym, xs - 0.5f, ym);
    AddEndMarker(xe - 0.5f, ym, xe - 0.5f, ym, xe + 0.5f, ym, xe + 0.5f, ym);
    const COLORREF road = g_LibSettings.GetColor(1);
    const COLORREF pavement = g_LibSettings.GetColor(3);
    AddBand(xs, yR, xe, yL, kSurfaceZ, kSurfaceZ, road);
    if (m_bRightPavement) {
        AddBand(xs, yR, xe, yR - m_fRightPavementWidth, kKerbZ, kKerbZ, pavement);
        // Both y values are the same, which makes this the standing kerb face between pavement and
        // surface.
        AddBand(xs, yR, xe, yR, kKerbZ, kSurfaceZ, pavement);
    }
    if (m_bLeftPavement) {
        AddBand(xs, yL, xe, yL + m_fLeftPavementWidth, kKerbZ, kKerbZ, pavement);
        AddBand(xs, yL, xe, yL, kKerbZ, kSurfaceZ, pavement);
    }

    const float mw = m_fMarkWidth;
    const float period = m_fDash + m_fGap;
    ForEachLine([&](int line, float sum) {
        const float yb = yL - sum;
        const COLORREF c = m_aLineColors[line];
        const auto solid = [&](float y1, float y2) { AddBand(xs, y1, xe, y2, kMarkingZ, kMarkingZ, c); };
        const auto broken = [&](float y1, float y2) {
            if (!(period > 0.0f) || !std::isfinite(period)) return;
            for (float x = xs; x < xe;) {
                // The last dash is cut at the end: a length of 50 with dashes of 6 and gaps of 9
                // starts them at -25, -10, 5 and 20, the last only 5 long.
                AddBand(x, y1, std::min(x + m_fDash, xe), y2, kMarkingZ, kMarkingZ, c);
                const float next = x + period;
                // A period too small for the precision of x would leave it unchanged and the loop
                // would not end.
                if (!(next > x)) break;
                x = next;
            }
        };
        switch (m_aMarkings[line]) {
        case MarkSolid: solid(yb - mw / 2, yb + mw / 2); break;
        case MarkBroken: broken(yb - mw / 2, yb + mw / 2); break;
        // The two stripes leave one mark width free between them. Right means lower y here and the
        // larger radius on a curve.
        case MarkDouble:
            solid(yb + mw / 2, yb + 3 * mw / 2);
            solid(yb - 3 * mw / 2, yb - mw / 2);
            break;
        case MarkSolidRight:
            solid(yb - 3 * mw / 2, yb - mw / 2);
            broken(yb + mw / 2, yb + 3 * mw / 2);
            break;
        case MarkBrokenRight:
            solid(yb + mw / 2, yb + 3 * mw / 2);
            broken(yb - 3 * mw / 2, yb - mw / 2);
            break;
        default: break;
        }
    });
}

namespace {

// Comes down to length over radius, in radians: 50 at radius 100 gives 0.5. The radius must not be
// 0.
float SweepOf(float length, float radius)
{
    return (length * 360.0f / (2.0f * kPi * radius)) * kPi / 180.0f;
}

} // namespace

void StreetProps::GenerateCurvedSurface()
{
    const float t = TotalWidth();
    m_fTotalWidth = t;
    const float cx = m_fOriginX, cy = m_fOriginY, r = m_fRadius;
    const float phi = SweepOf(m_fLength, r);
    const float x = cx + r - t / 2;
    AddEndMarker(x, 0.5f, x, 0.5f, x, -0.5f, x, -0.5f);
    const float rm = r - t / 2;
    const float qx = cx + rm * std::cos(phi), qy = cy + rm * std::sin(phi);
    // Half a unit back along the curve's direction at its end, so that this marker too runs from
    // inside the section to outside.
    const float dx = 0.5f * std::sin(phi), dy = -0.5f * std::cos(phi);
    AddEndMarker(qx + dx, qy + dy, qx + dx, qy + dy, qx - dx, qy - dy, qx - dx, qy - dy);
    AddArcBand(cx, cy, 0.0f, phi, r, -t, kSurfaceZ, kSurfaceZ, g_LibSettings.GetColor(1));
}

void StreetProps::GenerateCurvedMarkings()
{
    const float cx = m_fOriginX, cy = m_fOriginY;
    const float phi = SweepOf(m_fLength, m_fRadius);
    // The left edge is the inner one, so distances from ForEachLine add to this radius: at radius
    // 100 and width 7, a distance of 3.5 gives an axis at 96.5.
    const float ri = m_fRadius - TotalWidth();
    const float mw = m_fMarkWidth;
    ForEachLine([&](int line, float sum) {
        const float axis = ri + sum;
        const float rs = axis - mw / 2;
        const COLORREF c = m_aLineColors[line];
        // The angle is taken at the line's own axis, so dashes keep their length along the curve
        // whatever the radius: 6 at radius 100 is 0.06 radians.
        const float dashA = (m_fDash * 360.0f / (2.0f * kPi * axis)) * kPi / 180.0f;
        const float gapA = (m_fGap * 360.0f / (2.0f * kPi * axis)) * kPi / 180.0f;
        const auto solid = [&](float r) { AddArcBand(cx, cy, 0.0f, phi, r, mw, kMarkingZ, kMarkingZ, c); };
        // Lanes wider than the radius put the axis at or behind the centre:
        // no step forward, so no dashes.
        const auto broken = [&](float r) {
            const float step = dashA + gapA;
            if (!(step > 0.0f) || !std::isfinite(step)) return;
            for (float a = 0.0f; a < phi;) {
                AddArcBand(cx, cy, a, std::min(a + dashA, phi), r, mw, kMarkingZ, kMarkingZ, c);
                const float next = a + step;
                if (!(next > a)) break;
                a = next;
            }
        };
        switch (m_aMarkings[line]) {
        case MarkSolid: solid(rs); break;
        case MarkBroken: broken(rs); break;
        case MarkDouble:
            solid(rs - mw);
            solid(rs + mw);
            break;
        case MarkSolidRight:
            solid(rs + mw);
            broken(rs - mw);
            break;
        case MarkBrokenRight:
            solid(rs - mw);
            broken(rs + mw);
            break;
        default: break;
        }
    });
}

void StreetProps::GenerateCurvedPavements()
{
    const float cx = m_fOriginX, cy = m_fOriginY, r = m_fRadius, t = m_fTotalWidth;
    const float phi = SweepOf(m_fLength, r);
    const COLORREF pavement = g_LibSettings.GetColor(3);
    if (m_bLeftPavement) {
        // The left pavement starts at the inner edge and its negative width takes it towards the
        // centre, while the right one grows outwards from r. The kerb faces pass a width of 0,
        // which the wall case does not read.
        AddArcBand(cx, cy, 0.0f, phi, r - t, -m_fLeftPavementWidth, kKerbZ, kKerbZ, pavement);
        AddArcBand(cx, cy, 0.0f, phi, r - t, 0.0f, kKerbZ, kSurfaceZ, pavement);
    }
    if (m_bRightPavement) {
        AddArcBand(cx, cy, 0.0f, phi, r, m_fRightPavementWidth, kKerbZ, kKerbZ, pavement);
        AddArcBand(cx, cy, 0.0f, phi, r, 0.0f, kKerbZ, kSurfaceZ, pavement);
    }
}

} // namespace Zeichna
