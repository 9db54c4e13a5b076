/*
 * Turns the stretch of road between two cross-sections into flat four-cornered pieces for the edge
 * lines and lane dividers. Each section is given by its left, middle and right point, and every
 * marking's base line is found by measuring across from these. The caller passes the same
 * MarkingState for successive stretches: it carries the running lengths that keep the dash pattern
 * continuous over the joints.
 */
#include "program/model/terrain/RoadParams.h"

#include "zeichna/entities/DxfLine.h"

#include <algorithm>
#include <cmath>

using Tensa::Vector3d;

namespace {

constexpr double kLineHalfWidth = 0.05; // every line is 0.1 m wide
constexpr double kDoubleOffset = 0.1;   // lines of a double marking from the base line
constexpr double kLift = 0.025;         // above the carriageway
// Keeps the divisor of the dash phase above 0 when dash and gap are both 0.
constexpr double kMinPeriod = 0.1;

// A zero vector stays zero, so points that coincide simply give no direction.
Vector3d Unit(const Vector3d& v)
{
    Vector3d u = v;
    if (!u.Normalize()) return Vector3d(0, 0, 0);
    return u;
}

// Whether line `line` (0 or 1) of the marking type is broken.
bool IsBroken(int type, int line)
{
    return type == 1 || (type == 4 && line == 0) || (type == 5 && line == 1);
}

struct Marking {
    Vector3d basePrev, base; // the base segment
    Vector3d across;         // unit direction to the marking's left
    double start;            // running length at basePrev [m]
};

} // namespace

void CRoadParams::AddSegmentMarkings(Zeichna::CDxfDraw& drawing, MarkingState& state, const Vector3d& lPrev,
                                     const Vector3d& pPrev, const Vector3d& rPrev, const Vector3d& l, const Vector3d& p,
                                     const Vector3d& r) const
{
    const uint16_t style = m_bFillAreas ? 0x1004 : 0x1000;
    auto draw = [&](int type, const Marking& m) {
        if (type <= 0 || type > 5) return;
        Vector3d u = m.base - m.basePrev;
        const double length = u.Length();
        u = Unit(u);
        const double s0 = m.start, s1 = s0 + length;
        const double period = std::max<double>(m_fDashLength + m_fDashGap, kMinPeriod);
        const int lines = type >= 3 ? 2 : 1;
        for (int line = 0; line < lines; ++line) {
            const double off = lines == 1 ? 0.0 : line == 0 ? kDoubleOffset : -kDoubleOffset;
            double s = s0;
            // With a dash of 6 and a gap of 9 the period is 15. At s = 20 the phase is 5, so the
            // dash goes on to 21; at s = 28 it is 13, so the next dash runs from 30 to 36, cut at
            // the segment's end. Unbroken lines keep phase 0 and start at once.
            const double phase = IsBroken(type, line) ? s - std::trunc(s / period) * period : 0.0;
            double e;
            if (phase < m_fDashLength) {
                e = s + m_fDashLength - phase;
            } else {
                s = s + period - phase;
                e = s + m_fDashLength;
            }
            s = std::min(s, s1);
            e = std::min(e, s1);
            if (!(s1 > s)) continue;
            const Vector3d bs = m.basePrev + u * (s - s0), be = m.basePrev + u * (e - s0);
            const Vector3d lift(0, 0, kLift);
            const Tensa::Vector3f corners[4] = {
                Tensa::Vector3f(bs + m.across * (off + kLineHalfWidth) + lift),
                Tensa::Vector3f(bs + m.across * (off - kLineHalfWidth) + lift),
                Tensa::Vector3f(be + m.across * (off - kLineHalfWidth) + lift),
                Tensa::Vector3f(be + m.across * (off + kLineHalfWidth) + lift),
            };
            util::ref_ptr<Zeichna::CDxfLine> piece(new Zeichna::CDxfLine(corners, 4, true));
            piece->SetColor(state.colour);
            piece->SetFillColor(state.colour);
            piece->SetStyle(style);
            piece->SetGroupNr(m_nRoadId);
            piece->SetLinetype(drawing.GetDefaultLinetype());
            drawing.AddEntityImpl(piece.get(), false);
        }
    };

    if (m_nLeftEdgeMarking != 0) {
        state.colour = m_crMarkingColour[0];
        draw(m_nLeftEdgeMarking, {lPrev + Unit(pPrev - lPrev) * m_fMarginLeft, l + Unit(p - l) * m_fMarginLeft,
                                  Unit(lPrev - pPrev), state.edgeLeft});
    }
    if (m_nRightEdgeMarking != 0) {
        state.colour = m_crMarkingColour[6];
        draw(m_nRightEdgeMarking, {rPrev + Unit(pPrev - rPrev) * m_fMarginRight, r + Unit(p - r) * m_fMarginRight,
                                   Unit(pPrev - rPrev), state.edgeRight});
    }
    const int dividers = std::clamp(m_nLaneCount - 1, 0, 5);
    double d = m_fMarginLeft;
    for (int k = 0; k < dividers; ++k) {
        // Summed before the marking is tested, so an unmarked divider still shifts the later ones.
        d += m_fLaneWidth[k];
        state.colour = m_crMarkingColour[k + 1];
        if (m_nLaneMarking[k] == 0) continue;
        // Dividers left of the middle point are measured from the left edge, the others from the
        // middle point, so they follow a section that bends there. With h = 4 and d = 7.1 the
        // divider lies 3.1 to the right of p.
        const double h = (pPrev - lPrev).Length();
        Marking m;
        if (h > d) {
            m = {lPrev + Unit(pPrev - lPrev) * d, l + Unit(p - l) * d, Unit(lPrev - pPrev), state.divider[k]};
        } else {
            const double e = d - h;
            m = {pPrev + Unit(rPrev - pPrev) * e, p + Unit(r - p) * e, Unit(pPrev - rPrev), state.divider[k]};
        }
        draw(m_nLaneMarking[k], m);
        state.divider[k] += (m.base - m.basePrev).Length();
    }
    state.edgeLeft += (l - lPrev).Length();
    state.edgeRight += (r - rPrev).Length();
}
