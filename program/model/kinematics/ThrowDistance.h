#pragma once
// The collision speed of a vehicle that struck a pedestrian, from its braking
// distance after the collision with the momentum given to the pedestrian, and
// the empirical throw-distance curves it is read against.
#include <vector>

struct CarKinParams;

// The page's values in the order the first vehicle's record keeps them.
enum ThrowValue {
    ThrowCarMass,
    ThrowPedMass,
    ThrowImpactPercent,
    ThrowDistanceX,
    ThrowBrakingDistance,
    ThrowAMin,
    ThrowAMax,
    ThrowVPrimeMin,
    ThrowVPrimeMax,
    ThrowDvMin,
    ThrowDvMax,
    ThrowVkMin,
    ThrowVkMax,
    ThrowMarkSpeed,
    ThrowValueCount
};

struct ThrowPage {
    int braked = 0; // 0 braked at the collision, 1 immediately after it
    double values[ThrowValueCount] = {};
    double tolerance[2] = {}; // lower, upper [m/s]
};

// Fills the six results from the inputs.
void CalcThrowDistance(ThrowPage& page);

ThrowPage LoadThrowPage(const CarKinParams& kin);
void StoreThrowPage(const ThrowPage& page, CarKinParams& kin);

// One line of a curve: throw distance [m] against speed [m/s].
struct ThrowSegment {
    float x0, y0, x1, y1;
};

// The curve shifted by shiftKmh; single precision as the curves were fitted.
std::vector<ThrowSegment> ThrowDistanceCurve(int braked, double aMin, double aMax, double shiftKmh);
