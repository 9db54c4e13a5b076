/*
 * Turns a dash pattern and a length into the places of dashes and dots along a line, an arc or a
 * chain of segments. Dashes are stored as pairs of start and end, dots as single positions. Lines
 * and arcs use one calculation, with an arc unrolled to its length and the positions turned back
 * into angles. For a chain, the pattern is laid once over the total length and then cut up segment
 * by segment. The results lie in static buffers, so they hold only until the next calculation.
 */
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"

#include <cmath>

namespace Zeichna {

util::PodVector<float> TravContext::s_patternDashes;
util::PodVector<float> TravContext::s_patternDots;
// Kept apart from the buffers above because these must survive while each segment clears and
// refills those.
util::PodVector<float> TravContext::s_continuousDashes;
util::PodVector<float> TravContext::s_continuousDots;

namespace {

constexpr double kTwoPi = 6.283185307179586;

void AddDash(util::PodVector<float>& dashes, double a, double b)
{
    dashes.PushBack(static_cast<float>(a));
    dashes.PushBack(static_cast<float>(b));
}

} // namespace

// Appends to both lists without clearing them, which is left to the callers. P0 is the unscaled
// length of one pattern, s the scale and L the length to fill.
void TravContext::CalcPattern(const double* elements, size_t count, const double& P0, const double& s, const double& L,
                              bool centred, util::PodVector<float>& dashes, util::PodVector<float>& dots)
{
    if (L < 1e-5) {
        dots.PushBack(0.0f);
        return;
    }
    const double P = s * P0;
    // A pattern a linetype file filled with "nan" or "inf" would never end
    // its walk; such a pattern draws continuous like one of zero length.
    bool usable = count > 0 && std::isfinite(P) && P > 0.0;
    bool hasGap = false;
    for (size_t i = 0; usable && i < count; ++i) {
        const double e = elements[i] * s;
        if (!std::isfinite(e)) usable = false;
        if (e < 0.0) hasGap = true;
    }
    // Beyond 5000 repeats the line becomes one solid dash, which bounds the output. With a scaled
    // pattern length of 0.01 this happens above a length of 50.
    if (!usable || L > 5000.0 * P) {
        AddDash(dashes, 0.0, L);
        return;
    }

    if (!centred) {
        double d = 0.0;
        size_t index = 0;
        // A gap too small to move a large position would stall the walk;
        // a sound pattern never needs more steps than this.
        size_t steps = count * 5002;
        // Lays the pattern from the start and cuts the dash that reaches the end. For {2, -1} and
        // length 7 the dashes are 0 to 2, 3 to 5 and 6 to 7.
        while (L >= d && steps-- > 0) {
            const double e = elements[index] * s;
            if (e < 0.0) {
                d -= e;
            } else if (e > 0.0) {
                const bool cut = d + e >= L;
                const double end = cut ? L : d + e;
                AddDash(dashes, d, end);
                d = end;
                // Without a gap nothing would carry the position past the end.
                if (cut && !hasGap) break;
            } else {
                dots.PushBack(static_cast<float>(d));
            }
            if (++index == count) index = 0;
        }
        return;
    }

    const double r = std::fmod(L, P);
    // The quotient is whole except for rounding errors; adding 0.5 before floor keeps a value just
    // below 2 from becoming 1.
    const double n = std::floor((L - r) / P + 0.5);
    const double f = elements[0] * s;
    // The line is shorter than one pattern, so it gets a dot at each end or one solid dash.
    if (n == 0.0) {
        if (f == 0.0) {
            dots.PushBack(0.0f);
            dots.PushBack(static_cast<float>(L));
        } else {
            AddDash(dashes, 0.0, L);
        }
        return;
    }
    // The remainder and one first element are shared equally by both ends. For {2, -1} and length
    // 7, r is 1 and n is 2, so the end dashes are 1.5 long: 0 to 1.5, 2.5 to 4.5 and 5.5 to 7.
    double d = (r + f) / 2.0;
    if (f == 0.0)
        dots.PushBack(0.0f);
    else
        AddDash(dashes, 0.0, d);
    const auto lay = [&](size_t from) {
        for (size_t i = from; i < count; ++i) {
            const double e = elements[i] * s;
            if (e < 0.0) {
                d -= e;
            } else if (e > 0.0) {
                AddDash(dashes, d, d + e);
                d += e;
            } else {
                dots.PushBack(static_cast<float>(d));
            }
        }
    };
    // The first round starts at element 1 because the opening dash or dot has already taken the
    // place of element 0.
    lay(1);
    for (double k = 1.0; k < n; k += 1.0) lay(0);
    if (f == 0.0)
        dots.PushBack(static_cast<float>(L));
    else
        AddDash(dashes, d, L);
}

void TravContext::CalcLinePattern(const double* elements, size_t count, const double& P0, const double& s,
                                  const double& L, bool centred)
{
    s_patternDashes.Clear();
    s_patternDots.Clear();
    CalcPattern(elements, count, P0, s, L, centred, s_patternDashes, s_patternDots);
}

void TravContext::CalcLinePattern(const Linetype* linetype, const double& s, double L, bool centred)
{
    const double P0 = linetype->GetPatternLength();
    CalcLinePattern(linetype->GetPattern().Data(), linetype->GetPattern().Size(), P0, s, L, centred);
}

void TravContext::CalcCircPattern(const Linetype* linetype, const double& s, double radius, double startAngle,
                                  double endAngle, bool centred)
{
    double sweep = endAngle - startAngle;
    // An arc may pass the zero angle: from 6 to 1 the sweep is -5 + 6.283, about 1.283. Equal
    // angles give a sweep of 0, so a full circle needs angles a full turn apart.
    if (sweep < 0.0) sweep += kTwoPi;
    CalcLinePattern(linetype, s, sweep * radius, centred);
    ConvertToAngles(radius, startAngle);
}

// Works in place on the buffers, so it may run only once after each calculation, and the radius
// must not be 0. At radius 2 and start angle 1, position 3 becomes 2.5.
void TravContext::ConvertToAngles(double radius, double startAngle)
{
    const double k = 1.0 / radius;
    for (float& v : s_patternDashes) v = static_cast<float>(v * k + startAngle);
    for (float& v : s_patternDots) v = static_cast<float>(v * k + startAngle);
}

// Must run before the first segment is asked for, with the summed length of all segments.
void TravContext::CalcContinuousPatternTotal(const Linetype* linetype, const double& s, const double& totalLength,
                                             bool centred)
{
    s_continuousDashes.Clear();
    s_continuousDots.Clear();
    const double P0 = linetype->GetPatternLength();
    CalcPattern(linetype->GetPattern().Data(), linetype->GetPattern().Size(), P0, s, totalLength, centred,
                s_continuousDashes, s_continuousDots);
}

// The caller starts offset and both indexes at 0 and passes them on unchanged from segment to
// segment, in order. An odd dashIndex means that a dash is open. With dashes 0 to 2 and 3 to 5 and
// segments of 4 and 3, the first gets 0 to 2 and 3 to 4, the second 0 to 1.
void TravContext::CalcContinuousPatternForSegment(const double& segmentLength, double& offset, size_t& dashIndex,
                                                  size_t& dotIndex)
{
    s_patternDashes.Clear();
    s_patternDots.Clear();
    // A dash begun on an earlier segment goes on here.
    if (dashIndex & 1) s_patternDashes.PushBack(0.0f);
    while (dashIndex < s_continuousDashes.Size() && s_continuousDashes[dashIndex] - offset <= segmentLength) {
        s_patternDashes.PushBack(static_cast<float>(s_continuousDashes[dashIndex] - offset));
        ++dashIndex;
    }
    if (dashIndex & 1) s_patternDashes.PushBack(static_cast<float>(segmentLength));
    // A dot exactly on a joint goes to the earlier segment, and the advanced index keeps it from
    // being drawn again on the next.
    while (dotIndex < s_continuousDots.Size() && s_continuousDots[dotIndex] - offset <= segmentLength) {
        s_patternDots.PushBack(static_cast<float>(s_continuousDots[dotIndex] - offset));
        ++dotIndex;
    }
    offset += segmentLength;
}

} // namespace Zeichna
