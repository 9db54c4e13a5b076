#pragma once
// A fresh vehicle table with the manoeuvre globals (default friction,
// reaction and ramp times, units, dialog pointers) and a profile in memory.
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicle/CarWindParams.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <vector>

class ManoeuvreTest : public CarTest {
protected:
    ManoeuvreTest()
    {
        fw::SetAppProfile(&profile);
        ResetGlobals();
    }
    ~ManoeuvreTest() override
    {
        ResetGlobals();
        fw::SetAppProfile(nullptr);
    }

    static void ResetGlobals()
    {
        g_dDefMue = 0.8;
        g_dDefReakt = 1.0;
        g_dDefSchwellen = 0.2;
        g_m2Ft = g_Ft2m = 1.0;
        g_bAirDrag = 0;
        g_SeqHelper = SeqHelper();
    }

    // A phase of the type with wheel values 0..9 at `level`.
    static CNewSeq50 Phase(int16_t type, double level = 0.0, double length = 0.0)
    {
        CNewSeq50 p;
        p.type = type;
        for (int i = 0; i < kSeqWheels; ++i) p.values[i] = level;
        p.values[28] = length;
        return p;
    }

    // Appends the phases in order.
    static void Build(CCar& car, const std::vector<CNewSeq50>& phases)
    {
        for (const CNewSeq50& p : phases) car.AddSequence(car.GetNrOfSequences(), p);
    }

    static std::vector<int> Types(const CCar& car)
    {
        std::vector<int> types;
        for (const SeqList* n = car.GetSeqs(); n; n = n->next) types.push_back(n->seq.type);
        return types;
    }

    // A two-axle car of 1200 kg with equal static loads and friction 0.8.
    static CCar& LoadedCar(double cogHeight = 0.0)
    {
        g_nCars = 1;
        CCar& car = g_Cars[0];
        MakeCar(car);
        car.m_nWheels = 4;
        car.m_dMass = 1200.0;
        car.m_dCogHeight = cogHeight;
        for (int i = 0; i < 4; ++i) {
            car.m_dStaticLoad[i] = 1200.0 * 9.81 / 4;
            car.m_Sim.mu[i] = 0.8;
        }
        car.m_dWheelX[0] = car.m_dWheelX[1] = 1.215;
        car.m_dWheelX[2] = car.m_dWheelX[3] = -1.485;
        car.m_dWheelY[0] = car.m_dWheelY[2] = 0.75;
        car.m_dWheelY[1] = car.m_dWheelY[3] = -0.75;
        car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.31;
        return car;
    }

    fw::Profile profile;
};
