#pragma once
// A linguistic variable and its terms, each term a polyline through four
// points (x1, y1) .. (x4, y4).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {
class DrawContext;
}

class MSTerm {
public:
    // Degree of membership at the term's input value; cached until the next
    // SetValue or ResetActivation.
    double GetMembership();
    void CalcCentroid();
    void Draw(Zeichna::DrawContext& dc) const;

    double activation = 0;
    double centroid = 0;
    double inputValue = 0;
    int32_t evaluated = 0;
    std::wstring name;
    double x[4] = {0, 0, 0, 0};
    double y[4] = {0, 0, 0, 0};
};

class MembershipFkt {
public:
    // Adds the term or replaces its points; null when memory runs out.
    MSTerm* AddTerm(const std::wstring& termName, const double xs[4], const double ys[4]);
    MSTerm* GetTerm(const std::wstring& termName) const;
    void SetValue(double v);
    void ResetActivation();
    double Defuzzify();
    void UpdateRange();
    // Name of the term that describes v best (ties to the later term).
    std::wstring GetBestTerm(double v);

    void Draw(Zeichna::DrawContext& dc, int left, int top, int right, int bottom) const;
    void DrawAxes(Zeichna::DrawContext& dc, double lo, double hi) const;

    double value = 0;
    double lower = 0;
    double upper = 0;
    std::vector<std::unique_ptr<MSTerm>> terms;
    std::wstring name;
};

// Tick step for about n parts of the range r: 1, 2 or 5 times a power of ten.
double NiceTickStep(double r, int n);

// The steps of an inference are defined here, so that a driver step runs
// through them without calls from one file into the next.

inline double MSTerm::GetMembership()
{
    if (evaluated) return activation;
    const double v = inputValue;
    double degree = 0;
    for (int i = 0; i < 3; ++i) {
        if (x[i] < v && v <= x[i + 1]) {
            if (std::fabs(x[i] - x[i + 1]) > 1e-6) degree = y[i] + (y[i] - y[i + 1]) / (x[i] - x[i + 1]) * (v - x[i]);
            break;
        }
    }
    degree = std::clamp(degree, 0.0, 1.0);
    activation = degree;
    evaluated = 1;
    return degree;
}

inline void MembershipFkt::SetValue(double v)
{
    if (v < lower) v = lower;
    if (v > upper) v = upper;
    value = v;
    for (auto& t : terms) {
        t->inputValue = v;
        t->evaluated = 0;
    }
}

inline void MembershipFkt::ResetActivation()
{
    for (auto& t : terms) {
        t->activation = 0;
        t->evaluated = 0;
    }
}

inline double MembershipFkt::Defuzzify()
{
    double sum = 0, total = 0;
    for (const auto& t : terms) {
        sum += t->centroid * t->activation;
        total += t->activation;
    }
    value = std::fabs(total) > 1e-6 ? sum / total : 0;
    return value;
}
