#pragma once
// Polygon operations of the contact detection: clipping against a convex
// polygon (on growable vectors and on plain arrays) and the area centroid.
// Clip results are closed: the last point repeats the first.
#include "platform/tensa/Vector2.h"
#include "platform/util/PodVector.h"

using PointVector2f = util::PodVector<Tensa::Vector2f>;

// The part of subject inside the convex clip polygon, which must run
// counter-clockwise; closed, or empty.
void ClipPolygonConvex(const PointVector2f& subject, const PointVector2f& clip, PointVector2f& result);
// One cut of a closed polygon to the side where (x - p)·n > 0; the result is not closed.
void ClipPolygonHalfPlane(Tensa::Vector2f p, Tensa::Vector2f n, PointVector2f& polygon);

// The same on plain arrays. result holds at least 2·max(subjectCount,
// clipCount) + 1 points; a result that would not fit leaves it untouched and
// the count 0.
void ClipPolygonConvexArr(const Tensa::Vector2f* subject, const Tensa::Vector2f* clip, int subjectCount, int clipCount,
                          Tensa::Vector2f* result, int* resultCount);
// points holds at least 2·count + 1 points.
void ClipPolygonHalfPlaneArr(Tensa::Vector2f p, Tensa::Vector2f n, Tensa::Vector2f* points, int* count);

// The area centroid; (0, 0) for fewer than three points or no area.
Tensa::Vector2f& CalcPolygonCentroid(Tensa::Vector2f& result, const Tensa::Vector2f* points, int count);

// Twice the signed area of the implicitly closed polygon: positive when it runs counter-clockwise.
double SignedAreaTwice(const PointVector2f& points);
