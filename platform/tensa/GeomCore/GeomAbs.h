#pragma once
// Kinds of curves and orders of continuity as the callers number them.

enum GeomAbs_CurveType {
    GeomAbs_Line = 0,
    GeomAbs_Circle = 1,
    GeomAbs_Ellipse = 2,
    GeomAbs_BSplineCurve = 4,
    GeomAbs_OtherCurve = 5,
};

// The order of the derivatives that are continuous.
enum GeomAbs_Shape {
    GeomAbs_C0 = 0,
    GeomAbs_C1 = 1,
    GeomAbs_C2 = 2,
    GeomAbs_C3 = 3,
    GeomAbs_CN = 4,
};
