#include "zeichna/entities/Binomial.h"
#include "zeichna/entities/WideSegment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zeichna;
using V2d = Tensa::Vector2d;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A straight piece as the line builds it: direction first, then the offsets.
Segment Straight(V2d a, V2d b, float left, float right)
{
    Segment s;
    V2d d = b - a;
    d.Normalize();
    s.direction = s.endDirection = d;
    s.length = (b - a).Length();
    OffsetSegment(s, a, b, left, right, left, right);
    return s;
}

void ExpectPoint(const Tensa::Vector2f& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
}

} // namespace

TEST(WideSegment, ArcFromBulge)
{
    Segment tiny;
    EXPECT_EQ(ArcFromBulge(tiny, V2d(0, 0), V2d(2, 0), 0.5e-6), 1e-6);
    EXPECT_EQ(tiny.flags, 0u);
    EXPECT_EQ(tiny.radius, 0.0);

    // A half circle below the chord, counter-clockwise about (1, 0).
    Segment ccw;
    EXPECT_NEAR(ArcFromBulge(ccw, V2d(0, 0), V2d(2, 0), 1.0), 2 * kPi, 1e-12);
    EXPECT_EQ(ccw.flags, uint32_t{Segment::Arc});
    EXPECT_NEAR(ccw.radius, 1.0, 1e-12);
    EXPECT_NEAR(ccw.centerX, 1.0, 1e-12);
    EXPECT_NEAR(ccw.centerY, 0.0, 1e-12);
    EXPECT_NEAR(ccw.startAngle, kPi, 1e-12);

    Segment cw;
    ArcFromBulge(cw, V2d(0, 0), V2d(2, 0), -1.0);
    EXPECT_EQ(cw.flags, uint32_t{Segment::Arc | Segment::Clockwise});
    EXPECT_LT(cw.endAngle, cw.startAngle);
    EXPECT_NEAR(cw.endAngle, 0.0, 1e-12);

    // Bulge 1/3 on a chord of 6: radius 5 (the included angle 4·atan(1/3)
    // has sine 3/5 at its half), centre 4 below the chord's middle.
    Segment third;
    ArcFromBulge(third, V2d(0, 0), V2d(6, 0), 1.0 / 3.0);
    EXPECT_NEAR(third.radius, 5.0, 1e-12);
    EXPECT_NEAR(third.centerX, 3.0, 1e-12);
    EXPECT_NEAR(third.centerY, 4.0, 1e-12);
}

TEST(WideSegment, OffsetSegmentCornersAndOrder)
{
    Segment narrow;
    OffsetSegment(narrow, V2d(1, 2), V2d(3, 4), 0, 0, 0, 0);
    EXPECT_EQ(narrow.flags & Segment::Wide, 0u);
    ExpectPoint(narrow.edge1Start, 1, 2);
    ExpectPoint(narrow.edge2End, 3, 4);

    const Segment s = Straight(V2d(0, 0), V2d(4, 0), 1, 2);
    EXPECT_TRUE(s.IsWide());
    ExpectPoint(s.startNormal, 0, 1);
    ExpectPoint(s.edge1Start, 0, 1);
    ExpectPoint(s.edge1End, 4, 1);
    ExpectPoint(s.edge2Start, 0, -2);
    ExpectPoint(s.edge2End, 4, -2);

    // A clockwise arc takes the right widths first; its normals point away
    // from the centre (1, 0).
    Segment cw;
    ArcFromBulge(cw, V2d(0, 0), V2d(2, 0), -1.0);
    OffsetSegment(cw, V2d(0, 0), V2d(2, 0), 0.1f, 0.2f, 0.1f, 0.2f);
    EXPECT_FLOAT_EQ(cw.outerWidthStart, 0.2f);
    EXPECT_FLOAT_EQ(cw.innerWidthEnd, 0.1f);
    ExpectPoint(cw.startNormal, -1, 0);
    ExpectPoint(cw.edge1Start, -0.2, 0);
    ExpectPoint(cw.edge2End, 2 - 0.1, 0);
}

TEST(WideSegment, JoinsOfStraightPieces)
{
    // A right-angle turn with widths 1 before and 2 after: mitred at the
    // crossings of the edges y = 1 with x = 2 and y = -1 with x = 6.
    Segment a = Straight(V2d(0, 0), V2d(4, 0), 1, 1);
    const Segment b = Straight(V2d(4, 0), V2d(4, 4), 2, 2);
    JoinSegments(a, V2d(4, 0), b);
    EXPECT_EQ(a.flags & (Segment::NotJoined | Segment::FourPointJoin | Segment::NextIsArc), 0u);
    ExpectPoint(a.edge1JoinedEnd, 2, 1);
    ExpectPoint(a.edge2JoinedEnd, 6, -1);
    ExpectPoint(a.edge1NextStart, 2, 1);
    ExpectPoint(a.edge2NextStart, 6, -1);

    // A 10° turn with both widths changing: the edges end on the line
    // through the joint along the normals' sum, which bisects them at 95°;
    // an edge at distance w from its own centre line meets it w·tan 5° aside.
    const double t5 = std::tan(5 * kPi / 180);
    const double c10 = std::cos(10 * kPi / 180), s10 = std::sin(10 * kPi / 180);
    Segment c = Straight(V2d(0, 0), V2d(10, 0), 1, 1);
    const Segment d = Straight(V2d(10, 0), V2d(10 + 10 * c10, 10 * s10), 2, 3);
    JoinSegments(c, V2d(10, 0), d);
    EXPECT_EQ(c.flags & Segment::FourPointJoin, uint32_t{Segment::FourPointJoin});
    ExpectPoint(c.edge1JoinedEnd, 10 - t5, 1);
    ExpectPoint(c.edge2JoinedEnd, 10 + t5, -1);
    ExpectPoint(c.edge1NextStart, 10 - 2 * t5, 2);
    ExpectPoint(c.edge2NextStart, 10 + 3 * t5, -3);

    // The same turn with one width kept is mitred.
    Segment e = Straight(V2d(0, 0), V2d(10, 0), 1, 1);
    JoinSegments(e, V2d(10, 0), Straight(V2d(10, 0), V2d(10 + 10 * c10, 10 * s10), 1, 3));
    EXPECT_EQ(e.flags & (Segment::FourPointJoin | Segment::NotJoined), 0u);

    // Turning back by more than 151°, and running straight on (parallel
    // edges), give the plain join.
    Segment f = Straight(V2d(0, 0), V2d(4, 0), 1, 1);
    const Segment back = Straight(V2d(4, 0), V2d(0, 0.5), 2, 2);
    JoinSegments(f, V2d(4, 0), back);
    EXPECT_EQ(f.flags & Segment::NotJoined, uint32_t{Segment::NotJoined});
    ExpectPoint(f.edge1JoinedEnd, 4, 1);
    EXPECT_EQ(f.edge1NextStart, back.edge1Start);
    Segment g = Straight(V2d(0, 0), V2d(4, 0), 1, 1);
    JoinSegments(g, V2d(4, 0), Straight(V2d(4, 0), V2d(8, 0), 1, 1));
    EXPECT_EQ(g.flags & Segment::NotJoined, uint32_t{Segment::NotJoined});

    // A narrow piece is left alone.
    Segment narrow = Straight(V2d(0, 0), V2d(4, 0), 0, 0);
    JoinSegments(narrow, V2d(4, 0), b);
    EXPECT_EQ(narrow.flags, 0u);
}

TEST(WideSegment, JoinsWithArcs)
{
    // An arc ending upwards at (2, 0), then a wide straight piece going down
    // (a turn of 180°): the straight edges x = 2.5 and x = 1.75 are cut by
    // the arc's end normal, the x axis.
    Segment arc;
    ArcFromBulge(arc, V2d(0, 0), V2d(2, 0), 1.0);
    arc.endDirection = V2d(0, 1);
    OffsetSegment(arc, V2d(0, 0), V2d(2, 0), 0.1f, 0.1f, 0.1f, 0.1f);
    const Segment down = Straight(V2d(2, 0), V2d(2, -3), 0.5f, 0.25f);
    JoinSegments(arc, V2d(2, 0), down);
    EXPECT_EQ(arc.flags & Segment::NotJoined, 0u);
    ExpectPoint(arc.edge1JoinedEnd, 2.5, 0);
    ExpectPoint(arc.edge2JoinedEnd, 1.75, 0);
    ExpectPoint(arc.edge2NextStart, 1.75, 0);

    // A straight piece into an arc that turns only a little: plain join, and
    // the piece learns that an arc follows.
    Segment in = Straight(V2d(-3, 0), V2d(0, 0), 0.1f, 0.1f);
    Segment next;
    ArcFromBulge(next, V2d(0, 0), V2d(2, 0), 1.0);
    next.direction = V2d(0, -1);
    OffsetSegment(next, V2d(0, 0), V2d(2, 0), 0.1f, 0.1f, 0.1f, 0.1f);
    JoinSegments(in, V2d(0, 0), next);
    EXPECT_EQ(in.flags & (Segment::NotJoined | Segment::NextIsArc), uint32_t{Segment::NotJoined | Segment::NextIsArc});
}

TEST(BinomialTable, RowTwentyFive)
{
    const double* row = Bin[25];
    double sum = 0;
    for (int j = 0; j <= 25; ++j) {
        EXPECT_EQ(row[j], row[25 - j]);
        sum += row[j];
    }
    EXPECT_EQ(sum, 33554432.0); // 2^25
    EXPECT_EQ(row[1], 25.0);
    EXPECT_EQ(row[12], 5200300.0); // 25! / (12! 13!)
    EXPECT_EQ(row[13], 5200300.0);
    for (int j = 0; j <= 25; ++j) {
        if (j != 12 && j != 13) {
            EXPECT_LT(row[j], row[12]);
        }
    }
}
