#pragma once
// Vehicles built in code with a few hand-made data sets, a language file in
// which text n reads "Sn", metric units and the diagram settings put back
// around each test.
#include "kzvlib/KZVWinApp.h"
#include "program/model/collision/Optimizer.h"
#include "program/core/AppHelpers.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <string>

namespace dia_test {

class DiaTest : public CarTest {
protected:
    DiaTest()
    {
        std::string lng;
        for (const int id :
             {40025, 41905, 41906, 41935, 5128, 5129, 5130, 5131, 5147, 5151, 5152, 5153, 5170, 5171, 5172})
            lng += std::to_string(id) + "\tS" + std::to_string(id) + "\n";
        m_folder.Write("test.lng", lng);
        m_app.GetResourceHandler().SetLangDir(m_folder.Wide());
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"test.dll") == 1;
        Units(0);
        DiaXAxis() = 0;
    }
    ~DiaTest() override
    {
        Units(0);
        DiaXAxis() = 0;
        g_Optimizer.g_OptResults = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "the test language file did not load"; }

    // 0 metric, 1 imperial (feet, pound-force, mph).
    void Units(int way)
    {
        m_app.m_nUnitWay = static_cast<int16_t>(way);
        m_app.m_nUnitV = static_cast<int16_t>(way);
        g_Mps2Vel = way ? 2.2369362920544025 : 3.6;
        g_m2Ft = way ? 3.280839895013123 : 1.0;
        g_N2Lbf = way ? 0.2247342517473088 : 1.0;
    }

    // Vehicle slot i with the wheels, named "Car<i>".
    static CCar& AddCar(int wheels)
    {
        const int i = g_nCars++;
        CCar& car = g_Cars[i];
        MakeCar(car);
        car.m_nWheels = static_cast<uint8_t>(wheels);
        car.m_strName = L"Car" + std::to_wstring(i);
        return car;
    }

    // A data set at time t, appended to the vehicle's history.
    static CDataSet& AddSet(CCar& car, double t)
    {
        CDataSet* set = car.CreateDataSet();
        set->time = t;
        set->wheels = car.m_nWheels;
        car.AddDataSetAtEnd(set);
        return *set;
    }

    test_support::TempFolder m_folder;
    KZVLib::CKZVWinApp m_app;
    bool m_bLoaded = false;
};

} // namespace dia_test
