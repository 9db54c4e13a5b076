#pragma once
// A linguistic variable and its terms, each term a polyline through four
// points (x1, y1) .. (x4, y4).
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
