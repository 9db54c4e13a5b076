/*
 * Holds the terms of one variable, derives their centroids and the range that inputs are clamped
 * to, and picks the term fitting a value best. New points should come in through AddTerm, which
 * refreshes centroids and range.
 */
#include "fuzzy/MembershipFkt.h"

#include <algorithm>
#include <cmath>
#include <new>

void MSTerm::CalcCentroid()
{
    // Integrates x*y and y over the segments, each as y = m*x + b. Points 0 1 2 3 with heights 0 1
    // 1 0 give moment 3 and area 2, so centroid 1.5.
    double moment = 0, area = 0;
    for (int i = 0; i < 3; ++i) {
        const double xa = x[i], xb = x[i + 1];
        // A vertical segment adds no area and would divide by zero.
        if (std::fabs(xa - xb) <= 1e-6) continue;
        const double m = (y[i] - y[i + 1]) / (xa - xb);
        const double b = y[i] - m * xa;
        moment += b / 2 * (xb * xb - xa * xa) + m / 3 * (xb * xb * xb - xa * xa * xa);
        area += b * (xb - xa) + m / 2 * (xb * xb - xa * xa);
    }
    centroid = std::fabs(area) > 1e-6 ? moment / area : 0;
}

MSTerm* MembershipFkt::AddTerm(const std::wstring& termName, const double xs[4], const double ys[4])
{
    MSTerm* term = GetTerm(termName);
    // A known term is changed in place, so rules linked to it keep a valid pointer.
    if (!term) {
        try {
            auto created = std::make_unique<MSTerm>();
            created->name = termName;
            terms.push_back(std::move(created));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        term = terms.back().get();
    }
    for (int i = 0; i < 4; ++i) {
        term->x[i] = xs[i];
        term->y[i] = ys[i];
    }
    for (auto& t : terms) t->CalcCentroid();
    UpdateRange();
    return term;
}

MSTerm* MembershipFkt::GetTerm(const std::wstring& termName) const
{
    for (const auto& t : terms)
        if (t->name == termName) return t.get();
    return nullptr;
}

void MembershipFkt::UpdateRange()
{
    lower = 1e38;
    upper = -1e38;
    for (const auto& t : terms) {
        lower = std::min(lower, t->x[0]);
        upper = std::max(upper, t->x[3]);
    }
    // GetMembership counts a point only when it lies strictly above a segment's left end, so a
    // value clamped to x1 itself would get degree 0.
    lower += 1e-5;
    upper -= 1e-5;
}

std::wstring MembershipFkt::GetBestTerm(double v)
{
    SetValue(v);
    double best = 0;
    std::wstring bestName;
    for (auto& t : terms) {
        const double d = t->GetMembership();
        // Starting at 0 with >= names the last term even when no term applies; the name stays
        // empty only without terms.
        if (d >= best) {
            best = d;
            bestName = t->name;
        }
    }
    return bestName;
}

double NiceTickStep(double r, int n)
{
    if (n == 0 || std::fabs(r) < 1e-6) return 1;
    // The magnitude only: a negative range would never reach the range 1..10.
    const double b = std::fabs(r / n);
    double c = 1;
    if (!std::isfinite(b)) return 1;
    while (b * c < 1) c = 10 * c;
    if (b > 10)
        while (b * c > 10) c = 0.1 * c;
    if (std::fabs(c) <= 1e-6) return 1;
    // A range of 300 in 5 parts gives b = 60, c = 0.1 and q = 6, so the step is 5 / 0.1 = 50.
    const double q = b * c;
    if (q >= 5) return 5 / c;
    if (q >= 2) return 2 / c;
    return 1 / c;
}
