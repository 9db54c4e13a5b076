#pragma once
// What arcs, circles and ellipses share when they draw and pick themselves:
// how many chords a curve gets at a view's zoom, points stepped round by
// turning, the fill mode, and the chain of straight chords that carries an
// ellipse's band or linetype.
#include "platform/tensa/Ellipse2.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/entities/Segment.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zeichna {

class DrawContext;
class Linetype;
class TravContext;

constexpr int kMostChords = 720;

// floor(angle / step + 0.5), held to [least, 720]; a count that is no
// number (a zero step over a zero angle, an angle that is none) gives least.
inline int ChordCount(double angle, double step, int least)
{
    const double n = std::floor(angle / step + 0.5);
    if (!(n >= least)) return least;
    return n > kMostChords ? kMostChords : static_cast<int>(n);
}

// Calls f(i, cos, sin) for the n + 1 angles start + i·angle/n, turning the
// cosine and sine of one angle into those of the next.
template <class F>
void TurnAngles(double start, double angle, int n, F f)
{
    const double dc = std::cos(angle / n);
    const double ds = std::sin(angle / n);
    double c = std::cos(start);
    double s = std::sin(start);
    for (int i = 0; i <= n; ++i) {
        f(i, c, s);
        const double next = c * dc - s * ds;
        s = s * dc + c * ds;
        c = next;
    }
}

// Pairs (outer, inner) on the rings of those radii about the centre, for
// the n + 1 angles from start on; in the library's scratch buffer of
// two-float points.
Tensa::Vector2f* RingPoints(double cx, double cy, double outer, double inner, double start, double angle, int n);

// The traversal's linetype when its pattern has a length; null draws plain.
const Linetype* PatternOf(const TravContext& ctx);

// 0 outline only, 1 fill only (a fill in the line's own colour and style 0
// seen in perspective), 2 fill and outline.
int FillModeOf(bool filled, const DrawContext& dc, const TravContext& ctx, uint16_t fillStyle);

// Fills the records of the n chords between the n + 1 points: lengths and
// unit directions (a chord below 1e-5 keeps length 0 and its difference).
// With widths (left, right of the direction) each chord gets its edges and
// is joined to the next, the last to the first. Answers the total length.
double BuildChordChain(const Tensa::Vector3f* pts, int n, Segment* chords, bool wide, float left, float right);

// An ellipse (or a stretch of it) as n chords: the n + 1 points at z in the
// library's scratch buffer (valid until the next scratch request) and the
// chord records, allocated for the call.
struct ChordChain {
    int n = 0;
    const Tensa::Vector3f* points = nullptr;
    std::unique_ptr<Segment[]> chords;
    double total = 0.0;
};
ChordChain MakeEllipseChain(const Tensa::Ellipse2f& e, double start, double sweep, int n, float z, bool wide,
                            float left, float right);

// Calls f(i, prev, chord, next) for each chord in turn until it answers true,
// with the linetype (when given) laid on along the whole chain; a closed
// chain's first and last chords are each other's neighbours. Answers
// whether f did.
template <class F>
bool WalkChain(const ChordChain& chain, const Linetype* linetype, double scale, bool centred, bool closed, F f);

// The outline of one wide chord between its neighbours (null at the ends of
// an open chain).
struct ChordBand {
    Tensa::Vector2f corners[4]; // start-left, end-left, start-right, end-right
    bool capStart;
    bool capEnd;
};
ChordBand BandOf(const Segment& chord, const Segment* prev, const Segment* next);
void DrawChordBand(DrawContext& dc, const ChordBand& band, float z, int fillMode);
// The two edges, then the caps when asked; the first that is hit answers.
bool PickChordBand(DrawContext& dc, const ChordBand& band, float z, bool withCaps, const Tensa::Vector2f* pickPoint,
                   float& distance);

// Lays the linetype over the whole chain and cuts each chord's share.
class ChainPattern {
public:
    ChainPattern(const Linetype* linetype, double scale, bool centred, double total);
    void Advance(const Segment& chord);

private:
    const Linetype* m_pLinetype;
    double m_dOffset = 0.0;
    size_t m_nDash = 0;
    size_t m_nDot = 0;
};

template <class F>
bool WalkChain(const ChordChain& chain, const Linetype* linetype, double scale, bool centred, bool closed, F f)
{
    ChainPattern pattern(linetype, scale, centred, chain.total);
    const int n = chain.n;
    const Segment* c = chain.chords.get();
    for (int i = 0; i < n; ++i) {
        pattern.Advance(c[i]);
        const Segment* prev = i > 0 ? &c[i - 1] : (closed ? &c[n - 1] : nullptr);
        const Segment* next = i + 1 < n ? &c[i + 1] : (closed ? &c[0] : nullptr);
        if (f(i, prev, c[i], next)) return true;
    }
    return false;
}

} // namespace Zeichna
