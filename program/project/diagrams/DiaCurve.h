#pragma once
// One curve of a diagram: values in the order of the vehicle's stored steps,
// with the legend name, the unit text and the vehicle it belongs to.
#include <cstdint>
#include <string>
#include <vector>

class CCar;

struct CDiaCurve {
    int32_t m_bSecondAxis = 0; // 1: scaled on the right-hand y axis
    int32_t m_bVisible = 1;    // kept across rebuilds while the curve count stays
    std::wstring m_strName;
    std::wstring m_strUnit;
    CCar* m_pCar = nullptr; // not owned; null for curves without phase lines
    std::vector<double> m_Values;

    void AddValue(double value) { m_Values.push_back(value); }
    // Limits the value to the single-precision range first: the curves are
    // drawn and exported in floats. A NaN is kept.
    void SetValue(size_t index, double value);
};

using CDiaCurveArray = std::vector<CDiaCurve>;

// The value as SetValue stores it.
double LimitToFloatRange(double value);
