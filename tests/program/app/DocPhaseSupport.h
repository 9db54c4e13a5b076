#pragma once
// The document with one two-axle car (1200 kg, wheelbase 2.7 m, every wheel
// on friction 1) and its automation table, for the state and phase methods.
#include "program/app/ColvexDoc.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/app/DocDispatch.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <new>

class DocPhaseTest : public AutomationTest {
protected:
    DocPhaseTest() : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; }))
    {
        g_LinBrakeLag = 0;
        g_FrictionPolygons.RemoveAll();
        g_nCars = 1;
        Setup(Car(), 0.55);
    }
    ~DocPhaseTest() override
    {
        g_LinBrakeLag = 0;
        g_FrictionPolygons.RemoveAll();
        for (CCar& car : g_Cars) {
            car.~CCar();
            new (&car) CCar();
        }
        g_nCars = 0;
    }

    static CCar& Car() { return g_Cars[0]; }

    // cogHeight 0: a car without centre-of-gravity height.
    static void Setup(CCar& car, double cogHeight)
    {
        CarTest::MakeCar(car);
        car.m_AxleData.cogHeight = cogHeight;
        car.UserToModel();
        car.InitBrakeForceDist();
        for (double& mu : car.m_Sim.mu) mu = 1.0;
    }

    // A phase of the type with its defaults and the level [%] on wheels 0-3.
    static CNewSeq50 Phase(int16_t type, double level = 0.0)
    {
        CNewSeq50 p;
        SetSeqDefaults(p, type);
        for (int i = 0; i < 4; ++i) p.SetFriction(i, level);
        return p;
    }

    // The phases in order, the active one (-1 none) pointed at.
    static void SetPhases(CCar& car, std::initializer_list<CNewSeq50> phases, int active = -1)
    {
        car.FreeAllSeqs();
        int i = 0;
        for (const CNewSeq50& p : phases) car.AddSequence(i++, p);
        SeqList* node = car.GetSeqs();
        for (int k = 0; node && k < active; ++k) node = node->next;
        car.SetActSeq(active >= 0 ? node : nullptr);
    }

    static const CNewSeq50& PhaseAt(int i) { return *Car().GetSeqPointer(i); }

    automation::Json Call(const char* method, automation::Json params)
    {
        return table.Dispatch({{"id", 1}, {"method", method}, {"params", std::move(params)}});
    }

    CColvexDoc& doc;
    automation::AutoTable table;
};
