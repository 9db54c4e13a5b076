/*
 * Calculates a range of collision speeds from the braking distance and supplies the throw-distance
 * curves for the diagram. Values pass from CarKinParams into a ThrowPage, are completed in place
 * by CalcThrowDistance and are copied back by StoreThrowPage. Numbers that are not finite become 0
 * on loading and again in the calculation.
 */
#include "program/model/kinematics/ThrowDistance.h"

#include "program/model/kinematics/CarKinParams.h"

#include <algorithm>
#include <cmath>

namespace {

double Finite(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

// A value from a file beyond any deceleration or speed shift there is would
// not even fit the curves' single precision.
float Bounded(double x)
{
    // Finite must come first, since clamp would let a NaN through; an infinity therefore becomes
    // 0, not the limit.
    return static_cast<float>(std::clamp(Finite(x), -1e6, 1e6));
}

} // namespace

void CalcThrowDistance(ThrowPage& p)
{
    double* v = p.values;
    for (int i = 0; i < ThrowValueCount; ++i) v[i] = Finite(v[i]);
    for (double& t : p.tolerance) t = Finite(t);
    const double sb = v[ThrowBrakingDistance];
    v[ThrowVPrimeMin] = std::sqrt(std::fabs(2 * v[ThrowAMin] * sb));
    v[ThrowVPrimeMax] = std::sqrt(std::fabs(2 * v[ThrowAMax] * sb));
    const double mStar = v[ThrowCarMass] > 0.1 ? v[ThrowCarMass] : 0.1;
    // the impact factor is entered in percent
    const double k = v[ThrowImpactPercent] / 100 * v[ThrowPedMass] / mStar + 1;
    v[ThrowVkMin] = Finite(k * v[ThrowVPrimeMin]);
    v[ThrowDvMin] = Finite(v[ThrowVkMin] - v[ThrowVPrimeMin]);
    v[ThrowVkMax] = Finite(k * v[ThrowVPrimeMax]);
    v[ThrowDvMax] = Finite(v[ThrowVkMax] - v[ThrowVPrimeMax]);
    for (int i = ThrowVPrimeMin; i <= ThrowVkMax; ++i) v[i] = Finite(v[i]);
}

ThrowPage LoadThrowPage(const CarKinParams& kin)
{
    ThrowPage p;
    // Any stored mode other than 1 loads as 0.
    p.braked = kin.throwBrakedMode == 1 ? 1 : 0;
    for (int i = 0; i < ThrowValueCount; ++i) p.values[i] = Finite(kin.throwValues[i]);
    for (int i = 0; i < 2; ++i) p.tolerance[i] = Finite(kin.throwSpeedTolerances[i]);
    return p;
}

void StoreThrowPage(const ThrowPage& p, CarKinParams& kin)
{
    kin.throwBrakedMode = p.braked;
    std::copy(std::begin(p.values), std::end(p.values), kin.throwValues);
    std::copy(std::begin(p.tolerance), std::end(p.tolerance), kin.throwSpeedTolerances);
}

std::vector<ThrowSegment> ThrowDistanceCurve(int braked, double aMin, double aMax, double shiftKmh)
{
    const float shift = Bounded(shiftKmh);
    const float mean = (std::fabs(Bounded(aMax)) + std::fabs(Bounded(aMin))) / 2;
    // The floor serves only the division; the linear term keeps the true mean.
    const float meanStar = mean > 0.01f ? mean : 0.01f;
    auto sx = [&](float b) {
        if (braked == 1) return 0.00452f * b * b + 0.071f * b + 2.5f + 1.64e-5f * b * b * b;
        // A mean of 6 m/s² at 50 km/h gives 11.3 + 5.3 ≈ 16.6 m.
        return 0.0271f * b * b / meanStar + 0.0178f * mean * b;
    };
    std::vector<ThrowSegment> curve;
    float previous = sx(5);
    for (int i = 6; i <= 99; ++i) {
        const float b = static_cast<float>(i);
        const float x = sx(b);
        // The shift moves only the speed, not the distance, and the 20 km/h limit applies to the
        // shifted speed: without a shift the curve starts at b = 20, with +5 at b = 15.
        if (previous > 0 && b - 1 + shift >= 20)
            curve.push_back({previous, (b - 1 + shift) / 3.6f, x, (b + shift) / 3.6f});
        previous = x;
    }
    return curve;
}
