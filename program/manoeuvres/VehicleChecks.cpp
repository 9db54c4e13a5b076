/*
 * Holds three separate vehicle helpers: a warning about implausible static spring deflection, the
 * reading of a tyre width from its size text, and the copying of the kinematics texts and flags
 * between vehicles.
 */
#include "program/manoeuvres/VehicleChecks.h"

#include "kzvlib/CLocaleText.h"
#include "program/app/AppHelpers.h"
#include "program/app/MessageBoxes.h"
#include "program/vehicle/Car.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint32_t kStrDeflection = 6100;

template <class T, size_t N>
void CopyArray(T (&target)[N], const T (&source)[N])
{
    std::copy(std::begin(source), std::end(source), target);
}

} // namespace

void CheckStaticDeflection()
{
    // Both counts are clamped, so a bad value cannot lead the loops outside the arrays.
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    for (int c = 0; c < cars; ++c) {
        const CCar& car = g_Cars[c];
        const int axles = std::clamp(car.m_AxleData.axles, 1, 5);
        bool flagged = false;
        for (int a = 0; a < axles; ++a) {
            // Axle a owns wheels 2a and 2a + 1, so axle 2 has wheels 4 and 5.
            for (const int w : {2 * a, 2 * a + 1}) {
                const double stiffness = car.m_WheelData[w].stiffness;
                // The floor of 0.1 prevents a division by zero. A load of 4000 on a stiffness of
                // 40000 gives 0.1 and passes; on 100000 it gives 0.04 and is flagged.
                const double deflection = car.m_dStaticLoad[w] / (stiffness > 0.1 ? stiffness : 0.1);
                if (deflection < 0.05 || deflection > 0.5) flagged = true;
            }
        }
        // One message for each vehicle, however many of its wheels are out of range.
        if (!flagged) continue;
        ShowAppMessage(LoadAppString(kStrDeflection) + L" " + car.GetBoxName(), true);
        MessageBeep();
    }
}

double ParseTireWidth(const std::wstring& size)
{
    // The width is the text before the first separator: "195/65 R15" gives 195 and so 0.195 m. A
    // text with no separator at all gets the default.
    const size_t at = size.find_first_of(L"/ RDBSx-");
    // Without a leading number the default tyre width stands.
    if (at == std::wstring::npos || at == 0) return 0.185;
    const std::wstring number = size.substr(0, at);
    double width = KZVLib::LeadingDouble(number) / 1000.0;
    // A decimal point marks inches: "7.00-16" gives 0.007 · 25.4 = 0.178 m.
    if (number.find(L'.') != std::wstring::npos) width *= 25.4;
    // A whole number too small for millimetres is taken as inches too: "6-15" gives 0.152 m.
    if (width < 0.05) width *= 25.4;
    return width;
}

// Copies member by member, so a new member of these groups needs its own line here.
void CarKinParams::CopyStrings(CarKinParams& target, const CarKinParams& source)
{
    CopyArray(target.texts1, source.texts1);
    CopyArray(target.flags1, source.flags1);
    CopyArray(target.texts2, source.texts2);
    CopyArray(target.flags2, source.flags2);
    CopyArray(target.texts3, source.texts3);
    CopyArray(target.flags3, source.flags3);
    CopyArray(target.texts4, source.texts4);
    CopyArray(target.flags4, source.flags4);
    CopyArray(target.texts5, source.texts5);
    CopyArray(target.flags5, source.flags5);
    CopyArray(target.texts6, source.texts6);
    CopyArray(target.flags6, source.flags6);
    CopyArray(target.numbers, source.numbers);
    CopyArray(target.texts7, source.texts7);
    target.flag7 = source.flag7;
    target.text8 = source.text8;
    target.flag8 = source.flag8;
}
