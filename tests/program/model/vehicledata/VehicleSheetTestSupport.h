#pragma once
// A vehicle table for the vehicle sheet's tests: plain cars and trailers in
// their start positions, and a way to take one out of it.
#include "program/core/AppHelpers.h"
#include "program/model/vehicledata/VehicleSheetData.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

class VehicleSheetTest : public CarTest {
protected:
    ~VehicleSheetTest() override { SetMetric(); }

    // n vehicles, each a two-axle car as CarTest makes it.
    static void MakeCars(int n)
    {
        g_nCars = static_cast<int16_t>(n);
        for (int i = 0; i < n; ++i) MakeCar(g_Cars[i]);
    }
    // The vehicle has run on: its current data set is not its first.
    static void LeaveStart(CCar& car)
    {
        CDataSet* first = car.CreateDataSet();
        car.AddDataSetAtEnd(first);
        car.SetCurrentPos(first);
        CDataSet* later = car.CreateDataSet();
        car.AddDataSetAtEnd(later);
        car.SetCurrentPos(later);
    }
    static void SetMetric() { SetUnits(false); }
    static void SetUnits(bool imperial)
    {
        if (imperial) {
            g_m2Ft = 3.280839895013123, g_m2In = 39.37007874015748, g_kg2Lb = 2.204634140964307;
            g_Nm2Ftlb = 0.73731, g_Npm2Lbpin = 0.005710174388725831, g_kg2Slug = 0.06852177964766101;
            g_N2Lbf = 0.2247342517473088;
        } else {
            g_m2Ft = g_m2In = g_kg2Lb = g_Nm2Ftlb = g_Npm2Lbpin = g_kg2Slug = g_N2Lbf = 1;
        }
    }
};
