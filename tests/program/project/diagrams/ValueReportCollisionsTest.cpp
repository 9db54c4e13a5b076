/*
 * Checks the text report on collisions between two vehicles, line by line. A collision comes
 * either from the record list, through WriteCollision, or from the impact being worked on, through
 * WriteCurrentImpact; the first uses the data sets stored with the record, the second the
 * vehicles' present state and the global impulse and impact point. Both write groups of text to a
 * sink, and the tests find a line by its opening label. A language table written by the fixture
 * turns text ids into such labels, so it must be loaded before anything is reported. Sink, units
 * and impact values are global and are restored afterwards.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/tensa/Units.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/project/diagrams/ReportLines.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using reportlines::Lines;
using reportlines::LineStarting;

using Tensa::kDegToRad;

// Text n reads "Sn"; units in brackets where the sections swap them.
class ValueReportCollisionsTest : public CarTest {
protected:
    ValueReportCollisionsTest()
    {
        // One text per line, as id, tab and text. Units stand in brackets in the texts because the
        // report replaces the bracketed part when it converts.
        std::string lng = "108\tS108 [kN/m]\n129\tS129\n290\tS290\n291\tS291\n6302\tS6302\n40220\tS40220\n";
        lng += "2068\tS2068 [Ns]\n5208\t[km/h]\n5209\t[mph]\n5205\t[m]\n5206\t[ft]\n";
        // 2068 is left out, as it was written above with its unit and must not appear twice.
        for (int id = 2055; id <= 2102; ++id)
            if (id != 2068) lng += std::to_string(id) + "\tS" + std::to_string(id) + "\n";
        // The same table under the two language libraries' names.
        for (const char* name : {"test.lng", "eng64.lng", "ger64.lng"}) m_folder.Write(name, lng);
        // The folder is set before the file, which is looked up in it by name.
        m_app.GetResourceHandler().SetLangDir(m_folder.Wide());
        // The result is only kept here: a fatal gtest assertion cannot be used in a constructor,
        // so SetUp checks it.
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"test.dll") == 1;
        g_ValuesWnd.SetTextFontHeight(-11);
        g_ValuesWnd.SetSink(&m_sink);
        // The double just below 3.6. A separation speed of 2 m/s must still print as 7.2.
        g_Mps2Vel = 3.5999999999999996;
        // Tests overwrite the global impulse and impact point, so both are saved here for the
        // destructor.
        m_impulse = {g_ImpactImpulse[0], g_ImpactImpulse[1], g_ImpactImpulse[2]};
        m_point = g_ImpactPoint;
    }
    ~ValueReportCollisionsTest() override
    {
        // The sink is a member of the fixture, so the global report window must let go of it
        // before it is destroyed.
        g_ValuesWnd.SetSink(nullptr);
        g_Mps2Vel = 3.6;
        g_RurovList.RemoveAll();
        for (int i = 0; i < 3; ++i) g_ImpactImpulse[i] = m_impulse[i];
        g_ImpactPoint = m_point;
        SetLengthUnitFactors(false);
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_bLoaded) << "the test language file did not load";
        // The spaces round the first name are there on purpose: the report prints it as 1 A.
        Add(1000, L" 1 A ", L"Kim");
        Add(1500, L"2 B", L"Lou");
    }

    // A vehicle with one data set at the impact, 2 s into the project.
    static void Add(double mass, const wchar_t* box, const wchar_t* driver)
    {
        CCar& car = g_Cars[g_nCars++];
        MakeCar(car);
        car.m_dMass = mass;
        car.SetBoxName(box);
        car.m_strDriver = driver;
        // The report adds this offset to the time of the data set: 0.5 + 1.5 is printed as 2.00.
        car.m_dTimeOffset = 0.5;
        CDataSet* set = car.CreateDataSet();
        set->time = 1.5;
        car.AddDataSetAtEnd(set);
    }

    // A stored collision of vehicles 0 and 1 at their data sets; impulse along +x.
    static CRurovData Record()
    {
        CRurovData r;
        r.car1 = 0, r.car2 = 1;
        r.contactPlaneDir[0] = 1;
        r.impactPoint[0] = 1, r.impactPoint[1] = 2, r.impactPoint[2] = 0.5;
        r.coeffRest = 0.1;
        r.separationSpeed = 2;
        r.impulse[0] = 1000;
        r.ees1 = r.ees2 = 5;
        r.deformation1 = r.deformation2 = 0.3;
        r.deformationEnergy = 20000;
        return r;
    }
    // Takes the record by value, so the caller's copy stays without data sets. With sets, both
    // vehicles must already have one, as the first is dereferenced for its serial; pointer and
    // serial are stored together, so the record names one particular data set.
    static void Store(int no, CRurovData r, bool withSets = true)
    {
        if (withSets) {
            r.dataSet1 = g_Cars[r.car1].GetFirstPos();
            r.dataSet2 = g_Cars[r.car2].GetFirstPos();
            r.dataSetSerial1 = r.dataSet1->serial.Get();
            r.dataSetSerial2 = r.dataSet2->serial.Get();
        }
        g_RurovList.SetRurov(no, &r, 0);
    }
    // Empties the sink and the record list first, so the text belongs to this record alone and the
    // record has index 0.
    std::wstring Collision(const CRurovData& r)
    {
        m_sink.groups.clear();
        g_RurovList.RemoveAll();
        Store(0, r);
        g_ValuesWnd.WriteCollision(0);
        return m_sink.Text();
    }

    test_support::TempFolder m_folder;
    KZVLib::CKZVWinApp m_app;
    RecordingReportSink m_sink;
    bool m_bLoaded = false;
    Tensa::Vector3d m_impulse, m_point;
};

TEST_F(ValueReportCollisionsTest, CollisionGroupsAndCommonLines)
{
    const std::wstring text = Collision(Record());
    ASSERT_EQ(m_sink.groups.size(), 6u);
    const bool bold[] = {true, false, true, false, false, false};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m_sink.groups[i].bold, bold[i]) << i;
        // The group at index 4 has a single tab stop at 14.5; the others have two, one for each
        // vehicle's column.
        const std::vector<double> stops = i == 4 ? std::vector<double>{14.5} : std::vector<double>{13.0, 18.0};
        EXPECT_EQ(m_sink.groups[i].stops, stops) << i;
    }
    // The heading counts from 1, so record 0 is number 1.
    EXPECT_EQ(m_sink.groups[0].text, L"\r\n\r\n1.S2060\r\n");
    EXPECT_EQ(LineStarting(text, L"S2055"), L"S2055 \t1 A \t2 B");
    EXPECT_EQ(LineStarting(text, L"S2056"), L"S2056 \tKim \tLou");
    EXPECT_EQ(LineStarting(text, L"t [s]:"), L"t [s]: \t2.00 \t2.00");
    EXPECT_EQ(LineStarting(text, L"S2063"), L"S2063 \t0.10");
    // 2 m/s times the speed factor of 3.6.
    EXPECT_EQ(LineStarting(text, L"S6302"), L"S6302 [km/h]: \t7.2");
    EXPECT_EQ(LineStarting(text, L"S2068"), L"S2068 [Ns] \t1000.00");
    EXPECT_EQ(LineStarting(text, L"S2096"), L"S2096 \t31250.00"); // (1000 + 1500) / 2 * 25 J
}

TEST_F(ValueReportCollisionsTest, CollisionLinesByRecord)
{
    // One change to the standard record and the line that must come of it. The imperial flag
    // switches the units for this case only, and mass2 is the mass of the second vehicle.
    struct Case {
        const char* name;
        std::function<void(CRurovData&)> change;
        const wchar_t* head;
        const wchar_t* line; // "<none>" when the line is left out
        bool imperial = false;
        double mass2 = 1500;
    };
    // Energy is half of m * EES²: 1000 kg at 10 m/s gives 50 kJ. Stiffness is m * EES² / depth²:
    // 1000 * 100 / 0.25 gives 400 kN/m, and 1500 * 25 / 0.09 gives 416.67. A depth of 0.001 m
    // counts as none and prints 0.00. For the contact plane only the direction matters, so (0, -2)
    // gives -90 degrees. The plastic ratio is the speed change over the speed from the energy, 5 /
    // 10 and 8 / 10.
    const Case cases[] = {
        {"energy of each vehicle in kJ", [](CRurovData& r) { r.ees1 = 10, r.ees2 = 0; }, L"S40220",
         L"S40220 \t50.00 \t0.00"},
        {"crash stiffness", [](CRurovData& r) { r.ees1 = 10, r.deformation1 = 0.5; }, L"S108",
         L"S108 [kN/m] \t400.00 \t416.67"},
        {"crash stiffness imperial", [](CRurovData& r) { r.ees1 = 10, r.deformation1 = 0.5; }, L"S108",
         L"S108 [lb/in] \t2283.30 \t2378.44", true},
        {"no stiffness without depth", [](CRurovData& r) { r.ees1 = 10, r.deformation1 = 0.001; }, L"S108",
         L"S108 [kN/m] \t0.00 \t416.67"},
        {"depths shown", [](CRurovData&) {}, L"S2073", L"S2073 \t0.30 \t0.30"},
        {"EES fixed by the user", [](CRurovData& r) { r.eesInput1 = -5; }, L"S2073", L"<none>"},
        {"no depth", [](CRurovData& r) { r.deformation2 = 0; }, L"S2073", L"<none>"},
        {"separation speed not given", [](CRurovData& r) { r.separationSpeed = -1; }, L"S6302", L"<none>"},
        {"separation speed 0", [](CRurovData& r) { r.separationSpeed = 0; }, L"S6302", L"S6302 [km/h]: \t0.0"},
        {"no contact plane", [](CRurovData& r) { r.contactPlaneDir[0] = r.contactPlaneDir[1] = 0; }, L"S2067",
         L"<none>"},
        {"contact plane", [](CRurovData& r) { r.contactPlaneDir[0] = 0, r.contactPlaneDir[1] = -2; }, L"S2067",
         L"S2067 \t-90.00"},
        // Two equal masses: v1 = v2 = sqrt(2 E / 2000) = 10 m/s.
        {"plastic ratio", [](CRurovData& r) { r.deformationEnergy = 100000, r.deltaV1 = 5, r.deltaV2 = 8; }, L"S2083",
         L"S2083 \t0.50 \t0.80", false, 1000},
        {"no plastic ratio without EES", [](CRurovData& r) { r.deformationEnergy = 100000, r.ees2 = 0; }, L"S2083",
         L"<none>"},
        {"no plastic ratio without energy", [](CRurovData& r) { r.deformationEnergy = 0; }, L"S2083", L"<none>"},
        {"impulse imperial", [](CRurovData&) {}, L"S2068", L"S2068 [lb-s] \t224.73", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRurovData r = Record();
        // Set for each case, so that the 1000 kg of the plastic ratio does not carry over to the
        // next one.
        g_Cars[1].m_dMass = c.mass2;
        c.change(r);
        // The unit system and the length factors are separate globals and must be switched
        // together; both go back before the checks.
        m_app.m_nUnitWay = c.imperial ? 1 : 0;
        SetLengthUnitFactors(c.imperial);
        const std::wstring text = Collision(r);
        m_app.m_nUnitWay = 0;
        SetLengthUnitFactors(false);
        EXPECT_EQ(LineStarting(text, c.head), c.line);
        // Cases with zero depth, energy or EES could lead to a division by zero, so the whole text
        // is searched and not just the line in question.
        EXPECT_EQ(text.find(L"nan"), std::wstring::npos);
        EXPECT_EQ(text.find(L"inf"), std::wstring::npos);
    }
}

// The impulse gets a vertical part and the contact plane a tilt, so the lines on heights and the
// third dimension have something to show.
TEST_F(ValueReportCollisionsTest, PlaneImpactHasNoHeights)
{
    CRurovData r = Record();
    r.impulse[2] = 500;
    r.contactPlanePsi = 0.1;
    std::wstring text = Collision(r);
    for (const wchar_t* head : {L"S2091", L"S2092", L"S2102"}) EXPECT_NE(LineStarting(text, head), L"<none>") << head;
    EXPECT_EQ(LineStarting(text, L"S2091"), L"S2091 \t0.50");

    // One vehicle with a centre of gravity at height 0 is enough to drop these lines, though the
    // other still has its height.
    g_Cars[1].m_AxleData.cogHeight = 0;
    text = Collision(r);
    for (const wchar_t* head : {L"S2091", L"S2092", L"S2102"}) EXPECT_EQ(LineStarting(text, head), L"<none>") << head;
}

TEST_F(ValueReportCollisionsTest, MissingRecordsAndDataSetsWriteNothing)
{
    CRurovData r = Record();
    // Record 0 has no data sets, while record 1 is complete; the vehicles are the same, so only
    // the sets make the difference.
    Store(0, r, false);
    Store(1, r);
    g_ValuesWnd.WriteCollision(0);
    EXPECT_TRUE(m_sink.groups.empty());
    // Index 2 is just past the last record and -1 lies before the first.
    g_ValuesWnd.WriteCollision(2);
    g_ValuesWnd.WriteCollision(-1);
    EXPECT_TRUE(m_sink.groups.empty());
    g_ValuesWnd.WriteCollision(1);
    ASSERT_FALSE(m_sink.groups.empty());
    EXPECT_EQ(m_sink.groups[0].text, L"\r\n\r\n2.S2060\r\n");

    // A history that has let go of the stored data set since.
    m_sink.groups.clear();
    // The record still holds pointer and serial of a data set that is gone, so the report has to
    // notice this before it reads the set.
    g_Cars[1].RemoveAllDataSets();
    g_ValuesWnd.WriteCollision(1);
    EXPECT_TRUE(m_sink.groups.empty());

    // A record of a vehicle no longer in use.
    g_RurovList.RemoveAll();
    r.car2 = 5;
    // Stored directly, because Store would ask vehicle 5 for a data set while only two vehicles
    // are in use.
    g_RurovList.SetRurov(0, &r, 0);
    g_ValuesWnd.WriteCollision(0);
    EXPECT_TRUE(m_sink.groups.empty());
}

// Impulse (600, 0, 800): its normal (0, 0.6, 0.8); impact point (1, 2, 0.5)
// and vehicle 1 at (0, 0, 0.5): 0.6 * 2 + 0.8 * dz.
TEST_F(ValueReportCollisionsTest, LeverArmsOnFlatAndRaisedGround)
{
    // Both vehicles give the same arm although they stand 1 m apart in x, since the normal has no
    // x part.
    CRurovData r = Record();
    r.impulse[0] = 600, r.impulse[2] = 800;
    // Positions are set twice: the stored collision reads them from the data sets, the current
    // impact from the dynamic state.
    g_Cars[0].GetFirstPos()->pos = {0, 0, 0.5};
    g_Cars[1].GetFirstPos()->pos = {1, 0, 0.5};
    g_Cars[0].GetDynParams().SetPos(0, 0, 0.5);
    g_Cars[1].GetDynParams().SetPos(1, 0, 0.5);
    g_ImpactImpulse[0] = 600, g_ImpactImpulse[1] = 0, g_ImpactImpulse[2] = 800;
    g_ImpactPoint = {1, 2, 0.5};

    EXPECT_EQ(LineStarting(Collision(r), L"S2070"), L"S2070 \t1.20 \t1.20");
    m_sink.groups.clear();
    g_ValuesWnd.WriteCurrentImpact(0, 1);
    EXPECT_EQ(LineStarting(m_sink.Text(), L"S2070"), L"S2070 \t1.20 \t1.20");

    // A level square 0.1 m high under the impact point: dz = 0.1.
    RoadList roads;
    // The square covers x 0 to 2 and y 1 to 3. The impact point (1, 2) lies inside and both
    // vehicles, at y = 0, outside, so only the point is raised: 0.6 * 2 + 0.8 * 0.1 = 1.28.
    SlopePolygon* square = g_SlopePolygons.AddPolygon(0.8, 0, 0, {0, 0, 1}, 0.1);
    for (const auto& [x, y] : {std::pair{0.0, 1.0}, {2.0, 1.0}, {2.0, 3.0}, {0.0, 3.0}}) square->AddPoint(x, y);
    EXPECT_EQ(LineStarting(Collision(r), L"S2070"), L"S2070 \t1.28 \t1.28");
    m_sink.groups.clear();
    g_ValuesWnd.WriteCurrentImpact(0, 1);
    EXPECT_EQ(LineStarting(m_sink.Text(), L"S2070"), L"S2070 \t1.28 \t1.28");
}

TEST_F(ValueReportCollisionsTest, DirectionsOfForceAndTheEnglishLibrary)
{
    struct Case {
        const wchar_t* library;
        double heading1; // deg; vehicle 2 heads at 60 deg throughout
        const wchar_t* line;
    };
    // acos(cos psi1), negative for a heading to the left of +x; vehicle 2
    // takes the opposite impulse: acos(-cos 60) = 120.
    const Case cases[] = {
        {L"test.dll", -30, L"S2071 \t30.00 \t120.00"},  {L"test.dll", 30, L"S2071 \t-30.00 \t120.00"},
        {L"ENG64.DLL", -30, L"S2071 \t150.00 \t60.00"}, {L"ENG64.DLL", 30, L"S2071 \t-150.00 \t60.00"},
        {L"ger64.dll", -30, L"S2071 \t30.00 \t120.00"}, {L"ger64.dll", 30, L"S2071 \t-30.00 \t120.00"},
    };
    g_Cars[1].GetFirstPos()->phi.z = 60 * kDegToRad;
    g_Cars[1].GetDynParams().SetPhi(0, 0, 60 * kDegToRad);
    g_ImpactImpulse[0] = 1000, g_ImpactImpulse[1] = 0, g_ImpactImpulse[2] = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.library) + " " + std::to_string(c.heading1));
        // Loaded anew for each case, since the report looks at the name of the library in use; all
        // three files hold the same texts.
        ASSERT_EQ(m_app.GetResourceHandler().SetLangFile(c.library), 1);
        g_Cars[0].GetFirstPos()->phi.z = c.heading1 * kDegToRad;
        EXPECT_EQ(LineStarting(Collision(Record()), L"S2071"), c.line);

        // The current impact shows the angles as they are, in any language.
        g_Cars[0].GetDynParams().SetPhi(0, 0, c.heading1 * kDegToRad);
        m_sink.groups.clear();
        g_ValuesWnd.WriteCurrentImpact(0, 1);
        EXPECT_EQ(LineStarting(m_sink.Text(), L"S2071"),
                  c.heading1 < 0 ? L"S2071 \t30.00 \t120.00" : L"S2071 \t-30.00 \t120.00");
    }
}

TEST_F(ValueReportCollisionsTest, ZeroImpulseWritesNoDirectionsAndNoNan)
{
    struct Case {
        const char* name;
        double impulse[3];
        std::vector<const wchar_t*> present, absent;
    };
    // Without an impulse no line about it may appear. A purely vertical one has a size and a lever
    // arm but no direction in the plane, so S2071 is missing; S2069 is not checked there. The
    // sideways one has them all.
    const Case cases[] = {
        {"none", {0, 0, 0}, {}, {L"S2068", L"S2069", L"S2070", L"S2071", L"S2102"}},
        {"vertical", {0, 0, 500}, {L"S2068", L"S2070"}, {L"S2071"}},
        {"sideways", {0, 300, 0}, {L"S2068", L"S2069", L"S2070", L"S2071"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRurovData r = Record();
        // The same impulse goes into the record and the globals, so both ways of reporting meet
        // the same case.
        for (int i = 0; i < 3; ++i) r.impulse[i] = g_ImpactImpulse[i] = c.impulse[i];
        const std::wstring stored = Collision(r);
        m_sink.groups.clear();
        g_ValuesWnd.WriteCurrentImpact(0, 1);
        const std::wstring current = m_sink.Text();
        for (const std::wstring& text : {stored, current}) {
            EXPECT_EQ(text.find(L"nan"), std::wstring::npos);
            for (const wchar_t* head : c.present) EXPECT_NE(LineStarting(text, head), L"<none>") << head;
            for (const wchar_t* head : c.absent) EXPECT_EQ(LineStarting(text, head), L"<none>") << head;
        }
    }
}

TEST_F(ValueReportCollisionsTest, CurrentImpactIsOneGroupWithoutConversion)
{
    m_app.m_nUnitWay = 1;
    SetLengthUnitFactors(true);
    g_ImpactImpulse[0] = 300, g_ImpactImpulse[1] = 400, g_ImpactImpulse[2] = 0;
    g_ImpactPoint = {1, 2, 0.5};
    g_ValuesWnd.WriteCurrentImpact(0, 1);
    g_ValuesWnd.WriteCurrentImpact(0, 7); // no such vehicle
    SetLengthUnitFactors(false);
    m_app.m_nUnitWay = 0;
    // A single group also shows that the call with vehicle 7 wrote nothing.
    ASSERT_EQ(m_sink.groups.size(), 1u);
    EXPECT_FALSE(m_sink.groups[0].bold);
    const std::wstring text = m_sink.groups[0].text;
    // rfind with position 0 matches only at the start, so this fixes the opening lines, blank ones
    // included.
    EXPECT_EQ(text.rfind(L"S2060\r\n\r\n\r\nS2055 \t1 A \t2 B\r\nS2056 \tKim \tLou\r\n\r\n", 0), 0u);
    EXPECT_EQ(LineStarting(text, L"S2065"), L"S2065 \t3.28"); // feet
    EXPECT_EQ(LineStarting(text, L"S2091"), L"S2091 \t1.64");
    EXPECT_EQ(LineStarting(text, L"S2068"), L"S2068 [Ns] \t500.00");
    EXPECT_EQ(LineStarting(text, L"S2069"), L"S2069 \t53.13");
}

} // namespace
