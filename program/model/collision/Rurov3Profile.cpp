/*
 * Copies a vehicle's crush profile between the data record and the page's working copy and keeps
 * its positions in order. Loading and a change of the point count both end in the same pass that
 * pushes positions apart, while a drag limits one point against its neighbours and the contour.
 */
#include "program/model/collision/Rurov3Profile.h"

#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinStep = 0.1; // [m]

void RaisePositions(Rurov3Profile& p)
{
    // Each step compares with the predecessor as already corrected, so 0, 0.5, 0.5, 0.55 becomes
    // 0, 0.5, 0.6, 0.7.
    for (int i = 1; i < p.count; ++i)
        if (p.L[i - 1] >= p.L[i]) p.L[i] = p.L[i - 1] + kMinStep;
}

} // namespace

Rurov3Profile LoadRurov3Profile(const CRurov3Data& data)
{
    Rurov3Profile p;
    p.count = std::clamp<int32_t>(data.count, 2, CRurov3Data::kMaxPoints);
    for (int k = 0; k < CRurov3Data::kMaxPoints; ++k) {
        p.C[k] = data.C[k];
        p.L[k] = data.L[k];
    }
    RaisePositions(p);
    return p;
}

void StoreRurov3Profile(const Rurov3Profile& p, CRurov3Data& data)
{
    for (int k = 0; k < CRurov3Data::kMaxPoints; ++k) {
        data.C[k] = p.C[k];
        data.L[k] = p.L[k];
    }
    data.count = p.count;
}

void SpreadRurov3Positions(Rurov3Profile& p)
{
    p.count = std::clamp<int32_t>(p.count, 2, CRurov3Data::kMaxPoints);
    RaisePositions(p);
}

double Rurov3Contour(double x, double w, double b)
{
    const double a = w / 2;
    if (!(a > 0) || !(a > x - a)) return 0.0;
    return std::max(std::sqrt(std::fabs(a * a * b * b - b * b * (x - a) * (x - a))) / a, 0.0);
}

void DragRurov3Point(Rurov3Profile& p, int i, double x, double y, double w, double b)
{
    if (i < 0 || i >= p.count) return;
    y = Round(y, 3);
    if (i > 0) x = Round(std::max(x, p.L[i - 1]), 3);
    if (i + 1 < p.count) x = Round(std::min(x, p.L[i + 1]), 3);
    if (i == 0) x = 0.0;
    const double bt = Round(Rurov3Contour(x, w, b), 3);
    y = std::min(y, bt);
    p.L[i] = x;
    // Crush is measured down from the contour at the final x; y was capped there, so the crush
    // cannot turn negative.
    p.C[i] = bt - y;
}
