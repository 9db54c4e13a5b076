#pragma once
// The damage page's copy of a vehicle's crush profile and the rules it keeps
// while the user types or drags: positions rise by at least 0.1 m where they
// are corrected, and a dragged point stays between its neighbours and below
// the undamaged front.
#include "program/model/collision/Rurov3.h"

struct Rurov3Profile {
    double C[CRurov3Data::kMaxPoints] = {}; // crush [m]
    double L[CRurov3Data::kMaxPoints] = {}; // position across the width [m]
    int32_t count = 2;                      // points in use, 2..12
};

// The vehicle's profile as the page takes it: at least two points, each
// position in use that does not rise beyond its predecessor moved 0.1 m past it.
Rurov3Profile LoadRurov3Profile(const CRurov3Data& data);
void StoreRurov3Profile(const Rurov3Profile& profile, CRurov3Data& data);

// After the point count changed: the same correction, in index order, so a
// moved point pushes the next. Points beyond the count are left alone.
void SpreadRurov3Positions(Rurov3Profile& profile);

// Depth of the undamaged front at x [m]: half an ellipse over the width w
// with depth b; 0 at and beyond w.
double Rurov3Contour(double x, double w, double b);

// Point i dragged to the world position (x, y): rounded to mm, held between
// its neighbours (the first point at 0) and no higher than the front.
void DragRurov3Point(Rurov3Profile& profile, int i, double x, double y, double w, double b);
