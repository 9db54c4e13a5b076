/*
 * Checks the functions that copy tyre data out of a vehicle into an editable sheet and write it
 * back. The vehicles start from the wheel defaults, and expected numbers that a test does not set
 * itself come from there. Edits reach the vehicle only through a Store function, and the force
 * curve is computed from the copy. Wheels are numbered in pairs, 2a for the left and 2a + 1 for
 * the right wheel of axle a, counted from 0.
 */
#include "program/model/vehicledata/TyreSheetData.h"

#include "program/model/vehicle/Car.h"
#include "tests/program/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<CCar> DefaultCar()
{
    auto car = std::make_unique<CCar>();
    car->SetAllWheelsDefaultValues();
    return car;
}

TEST(TyreSheetData, DimensionsTakeTheLeftWheelAndWriteBothWheelsOfTheFirstFiveAxles)
{
    auto car = DefaultCar();
    car->m_nTyreModel = 7;
    // Axle 1 has wheels 2 and 3. The left one is read, so its 0.205 m shows as 205 mm, and the
    // right wheel's 0.3 m is replaced when the sheet is stored.
    car->m_WheelData[2].tireWidth = 0.205;
    car->m_WheelData[3].tireWidth = 0.3;
    car->m_WheelData[2].twinTires = 1;
    car->m_dTireRadius[6] = 0.5;
    TyreDimensions d = LoadTyreDimensions(*car);
    EXPECT_EQ(d.model, 1);
    EXPECT_DOUBLE_EQ(d.width[1], 205);
    EXPECT_EQ(d.dual[1], 1);
    EXPECT_DOUBLE_EQ(d.spacing[1], 0.3);

    d.model = 0;
    d.radius[4] = 0.45;
    d.width[4] = 315;
    d.spacing[4] = 0.35;
    d.radius[6] = 0.9; // beyond the sheet's axles
    StoreTyreDimensions(*car, d);
    EXPECT_EQ(car->m_nTyreModel, 0);
    EXPECT_DOUBLE_EQ(car->m_dTireRadius[4], 0.45);
    EXPECT_DOUBLE_EQ(car->m_dTireRadius[6], 0.5);
    for (int w : {8, 9}) {
        EXPECT_DOUBLE_EQ(car->m_WheelData[w].tireWidth, 0.315);
        EXPECT_DOUBLE_EQ(car->m_WheelData[w].twinSpacing, 0.35);
    }
    EXPECT_DOUBLE_EQ(car->m_WheelData[3].tireWidth, 0.205);
    EXPECT_EQ(car->m_WheelData[3].twinTires, 1);
}

TEST(TyreSheetData, SlipAngleEntriesMapToLeftAndRightWheels)
{
    auto car = DefaultCar();
    SlipAngles a = LoadSlipAngles(*car);
    EXPECT_DOUBLE_EQ(a[0], 10);
    a[2] = 7;
    // The array holds the left wheels first and the right ones from 20 on: entry 2 is wheel 4,
    // entry 22 is wheel 5.
    a[20 + 2] = 8;
    a[5] = 3; // axle 5 is not edited
    StoreSlipAngles(*car, a);
    EXPECT_DOUBLE_EQ(car->m_WheelData[4].maxSlipAngle, 7);
    EXPECT_DOUBLE_EQ(car->m_WheelData[5].maxSlipAngle, 8);
    EXPECT_DOUBLE_EQ(car->m_WheelData[10].maxSlipAngle, 10);
}

TEST(TyreSheetData, EqualWheelsCopyOnlyTheShownDirectionAndTheInertia)
{
    auto car = DefaultCar();
    struct Case {
        const char* name;
        int equal, direction;
        double fmax3Dir1, fmax3Dir0, inertia3;
    } cases[] = {
        {"flag set, direction 1", 1, 1, 1.3, 1.1, 3.5},
        {"flag set, direction 0", 1, 0, 1.1, 1.3, 3.5},
        {"flag clear", 0, 1, 1.1, 1.1, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case: nothing is stored to the vehicle in this loop, so each case
        // starts from a maximum of 1.1 and an inertia of 2.
        TMEasyCopy copy = LoadTMEasy(*car);
        copy.equalWheels = c.equal;
        TMEasyWheelValues v = GetTMEasyValues(copy.params, 0, c.direction);
        EXPECT_DOUBLE_EQ(v.fmax, 1.1);
        v.fmax = 1.3;
        v.inertia = 3.5;
        SetTMEasyValues(copy.params, 0, c.direction, v);
        CopyToAllWheels(copy, 0, c.direction);
        EXPECT_DOUBLE_EQ(GetTMEasyValues(copy.params, 3, 1).fmax, c.fmax3Dir1);
        EXPECT_DOUBLE_EQ(GetTMEasyValues(copy.params, 3, 0).fmax, c.fmax3Dir0);
        // Inertia has one value per wheel, not one per direction, so it is copied whichever
        // direction is shown.
        EXPECT_DOUBLE_EQ(copy.params.inertia[3], c.inertia3);
        EXPECT_DOUBLE_EQ(copy.params.inertia[0], 3.5);
    }
    // Direction 1 is the first set, the lateral one, and comes back from the vehicle.
    TMEasyCopy copy = LoadTMEasy(*car);
    // In order: maximum force, sliding force, initial slope, slip at the maximum, sliding slip,
    // inertia.
    SetTMEasyValues(copy.params, 1, 1, {1.4, 0.9, 12, 0.2, 0.6, 1.5});
    copy.equalWheels = 0;
    StoreTMEasy(*car, copy);
    EXPECT_DOUBLE_EQ(car->m_WheelData[1].fyMax, 1.4);
    EXPECT_DOUBLE_EQ(car->m_WheelData[1].sySlip, 0.6);
    EXPECT_DOUBLE_EQ(car->m_WheelData[1].fxMax, 1.1);
    EXPECT_DOUBLE_EQ(car->m_WheelData[1].inertia, 1.5);
    EXPECT_EQ(car->m_nTyreValue, 0);
}

TEST(TyreSheetData, CurveFollowsTheCopyNotTheVehicle)
{
    auto car = DefaultCar();
    TMEasyCopy copy = LoadTMEasy(*car);
    // By hand: 15 s / (1 + q (q + 15 · 0.21 / 1.1 − 2)), q = s / 0.21, up to
    // the maximum; then 1.1 − 0.1 q² (3 − 2q), q = (s − 0.21) / 0.29.
    const auto points = TMEasyCurvePoints(*car, copy.params, 0, 1);
    // Slip runs from 0 to 0.5 in steps of 0.01, so the index is the slip in hundredths.
    ASSERT_EQ(points.size(), 51u);
    EXPECT_DOUBLE_EQ(points[50].x, 0.5);
    const struct {
        int i;
        double f;
    } expected[] = {{0, 0}, {10, 0.915744}, {21, 1.1}, {30, 1.077080}, {50, 1.0}};
    for (const auto& e : expected) EXPECT_NEAR(points[size_t(e.i)].y, e.f, 5e-6) << e.i;

    struct Case {
        const char* name;
        TMEasyWheelValues v;
        int direction;
        // A negative value means that the point is not checked. At slip 0.30 q is about 0.31 and
        // q² (3 − 2q) about 0.229, so the fall from 1.3 to 1.0 has reached 1.3 − 0.3 · 0.229 =
        // 1.231.
        double at21, at30, at31;
    } cases[] = {
        {"higher maximum", {1.3, 1.0, 15, 0.21, 0.5, 2}, 1, 1.3, 1.3 - 0.3 * 0.229155, -1},
        {"no maximum", {0, 1.0, 15, 0.21, 0.5, 2}, 1, 0, 0, 0},
        {"maximum slip at the sliding slip", {1.1, 1.0, 15, 0.3, 0.3, 2}, 1, -1, 1.1, 1.0},
        {"second set for direction 0", {1.3, 1.0, 15, 0.21, 0.5, 2}, 0, 1.3, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMEasyCopy changed = LoadTMEasy(*car);
        SetTMEasyValues(changed.params, 0, c.direction, c.v);
        const auto p = TMEasyCurvePoints(*car, changed.params, 0, c.direction);
        if (c.at21 >= 0) {
            EXPECT_NEAR(p[21].y, c.at21, 1e-3);
        }
        if (c.at30 >= 0) {
            EXPECT_NEAR(p[30].y, c.at30, 1e-3);
        }
        // With both slips at 0.3 the falling part has no width: the force is 1.1 at point 30 and
        // already 1.0 at point 31.
        if (c.at31 >= 0) {
            EXPECT_NEAR(p[31].y, c.at31, 1e-9);
        }
        for (const auto& pt : p)
            if (c.v.fmax == 0) {
                EXPECT_EQ(pt.y, 0);
            }
        // The other direction keeps the defaults.
        EXPECT_NEAR(TMEasyCurvePoints(*car, changed.params, 0, 1 - c.direction)[21].y, 1.1, 1e-9);
    }
    EXPECT_DOUBLE_EQ(car->m_WheelData[0].fyMax, 1.1);
}

class TyreSheetNames : public AppTest {};

TEST_F(TyreSheetNames, WheelsBeyondTheTenthAreNamedByAxleAndSide)
{
    EXPECT_EQ(TMEasyWheelName(0), Str(190));
    // Wheel 10 is on axle 10 / 2 + 1 = 6, and even numbers are the left side.
    EXPECT_EQ(TMEasyWheelName(10), L"6 L");
    EXPECT_EQ(TMEasyWheelName(39), L"20 R");
}

TEST(TyreSheetData, WheelDiameterFromTheSizeMarking)
{
    // 16 · 25.4 + 2 · 0.65 · 185 = 406.4 + 240.5 = 646.9.
    EXPECT_NEAR(WheelDiameterMm(185, 65, 16), 646.9, 1e-9);
    EXPECT_NEAR(WheelDiameterMm(205, 55, 16), 631.9, 1e-9);
}

} // namespace
