/*
 * Collects three independent helpers: a check of the static spring deflection that notifies the
 * user, a parser for tyre size texts, and the copying of the text members of CarKinParams. The
 * check reads the global vehicles and changes none of them, and the parser works on its argument
 * alone.
 */
#include "program/model/manoeuvres/VehicleChecks.h"

#include "kzvlib/CLocaleText.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint32_t kStrDeflection = 6100;

// Both arrays are taken by reference with the same N, so a pair of different lengths fails to
// compile instead of being copied in part.
template <class T, size_t N>
void CopyArray(T (&target)[N], const T (&source)[N])
{
    std::copy(std::begin(source), std::end(source), target);
}

} // namespace

void CheckStaticDeflection()
{
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    for (int c = 0; c < cars; ++c) {
        const CCar& car = g_Cars[c];
        // At least one axle is checked even if the stored count is 0, and never more than five,
        // which keeps the wheel index at 9 or below.
        const int axles = std::clamp(car.m_AxleData.axles, 1, 5);
        bool flagged = false;
        for (int a = 0; a < axles; ++a) {
            for (const int w : {2 * a, 2 * a + 1}) {
                const double stiffness = car.m_WheelData[w].stiffness;
                // A load of 4000 on a stiffness of 40000 gives 0.1 m and passes, while a load of
                // 1000 gives 0.025 m and is flagged. The floor of 0.1 prevents a division by zero
                // and makes a loaded wheel without stiffness stand out.
                const double deflection = car.m_dStaticLoad[w] / (stiffness > 0.1 ? stiffness : 0.1);
                if (deflection < 0.05 || deflection > 0.5) flagged = true;
            }
        }
        // The flag gathers all wheels first, so a vehicle with several bad wheels still causes a
        // single message.
        if (!flagged) continue;
        ShowAppMessage(LoadAppString(kStrDeflection) + L" " + car.GetBoxName(), true);
        MessageBeep();
    }
}

double ParseTireWidth(const std::wstring& size)
{
    const size_t at = size.find_first_of(L"/ RDBSx-");
    // Without a leading number the default tyre width stands.
    if (at == std::wstring::npos || at == 0) return 0.185;
    const std::wstring number = size.substr(0, at);
    // The number is first taken as millimetres: "185/65-14" gives 0.185 m.
    double width = KZVLib::LeadingDouble(number) / 1000.0;
    // A decimal point marks inches: "7.50-16" gives 0.0075 and then 0.1905 m.
    if (number.find(L'.') != std::wstring::npos) width *= 25.4;
    // A whole number too small for millimetres is taken as inches as well: "7-14" gives 0.007 and
    // then 0.1778 m.
    if (width < 0.05) width *= 25.4;
    return width;
}

// Copies a fixed list of members, so a text member added to the class must be added here too, or
// the target keeps its old text.
void CarKinParams::CopyStrings(CarKinParams& target, const CarKinParams& source)
{
    CopyArray(target.vstDs, source.vstDs);
    CopyArray(target.vstDsEntered, source.vstDsEntered);
    CopyArray(target.vstA, source.vstA);
    CopyArray(target.vstAEntered, source.vstAEntered);
    CopyArray(target.vstDt, source.vstDt);
    CopyArray(target.vstDtEntered, source.vstDtEntered);
    CopyArray(target.vstVPrime, source.vstVPrime);
    CopyArray(target.vstVPrimeEntered, source.vstVPrimeEntered);
    CopyArray(target.vstDv, source.vstDv);
    CopyArray(target.vstDvEntered, source.vstDvEntered);
    CopyArray(target.vstV, source.vstV);
    CopyArray(target.vstSiE, source.vstSiE);
    CopyArray(target.vstTiE, source.vstTiE);
    target.vstTimeOriginBoundary = source.vstTimeOriginBoundary;
    target.vstReactionBoundary = source.vstReactionBoundary;
    target.vstPermittedSpeed = source.vstPermittedSpeed;
    target.vstAvoidDecel = source.vstAvoidDecel;
    target.vstEscapeTime = source.vstEscapeTime;
    target.vstComment = source.vstComment;
    target.vstThresholdTime = source.vstThresholdTime;
    target.vstThresholdEntered = source.vstThresholdEntered;
    target.vstReactionTime = source.vstReactionTime;
    target.vstReactionEntered = source.vstReactionEntered;
}
