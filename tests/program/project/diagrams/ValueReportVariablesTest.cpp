/*
 * Checks the text that g_ValuesWnd gives for references such as <<2START_V>>: an optional vehicle
 * or collision number, then a name. The fixture puts two vehicles, a multibody system and unit
 * factors into the program's globals. Each test then fills in data sets, collisions or kinematics
 * results and compares the returned strings, rounding included. Because those objects are global,
 * the fixture saves or clears what the tests touch. The last test reads the same names through the
 * automation table, which takes narrow strings and reports success separately.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "program/app/ColvexApp.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/core/ServerCardata.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The answer for a name that is not in the vocabulary. It differs from "?", which stands for a
// value that cannot be given, for instance because the vehicle has no data set.
const std::wstring kNotFound = L"<<Value not found>>";

// Holds bare pointers, so both texts must outlive the row. String literals do, and so does
// kNotFound.c_str(), because that string is a namespace constant.
struct Case {
    const wchar_t* reference;
    const wchar_t* answer;
};

// Two vehicles, Alpha and Beta, in metric units with km/h; the factors and
// every global a test fills are put back afterwards.
class ReportVariablesTest : public CarTest {
protected:
    // The default initialisers of m_savedSystem and m_saved have already run when this body
    // starts, so they hold the values from before these assignments. With a length factor of 1,
    // metres print as metres; the speed factor turns 10 m/s into 36 km/h.
    ReportVariablesTest()
    {
        g_Mps2Vel = 3.5999999999999996;
        g_m2Ft = g_m2In = 1.0;
        g_pMBSystem = &m_system;
        Alpha = &Add(L"Alpha");
        Beta = &Add(L"Beta");
    }
    // The body runs before the members are destroyed, so g_pMBSystem stops pointing at m_system
    // while that object still exists. Collisions, pedestrian results and TEMP values are reset to
    // defaults rather than saved.
    ~ReportVariablesTest() override
    {
        g_Mps2Vel = m_saved[0];
        g_m2Ft = m_saved[1];
        g_m2In = m_saved[2];
        g_pMBSystem = m_savedSystem;
        g_RurovList.RemoveAll();
        g_KinPedData = KinPedData();
        for (double& r : g_ValuesWnd.m_dTemp) r = 0;
    }

    // Fills the next free slot of g_Cars and raises the count last, so g_nCars is still the
    // zero-based index while the names are made. The box name counts from one: the second vehicle
    // becomes "2 Beta", the text IMP_CAR2 answers with.
    static CCar& Add(const wchar_t* name)
    {
        CCar& car = g_Cars[g_nCars];
        MakeCar(car);
        car.m_strName = name;
        car.m_strBoxName = std::to_wstring(g_nCars + 1) + L" " + name;
        ++g_nCars;
        return car;
    }

    // Appends a data set, so calls for one vehicle must come in order of time. The distance
    // travelled is simply taken from pos.x. The returned pointer lets a test set further fields,
    // such as the angles.
    static CDataSet* AddSet(CCar& car, double t, Tensa::Vector3d pos, Tensa::Vector3d vel)
    {
        CDataSet* set = car.CreateDataSet();
        set->time = t;
        set->way = pos.x;
        set->pos = pos;
        set->vel = vel;
        car.AddDataSetAtEnd(set);
        // Only the first set becomes the initial position; later ones leave it alone.
        if (!car.GetInitialPos()) car.SetInitialPos(set);
        return set;
    }

    // The collision number is zero-based here, while references count from one: number 0 is read
    // by <<1IMP_REST>>.
    static void StoreCollision(int no, double restitution)
    {
        CRurovData r;
        r.car1 = 0;
        r.car2 = 1;
        r.coeffRest = restitution;
        g_RurovList.SetRurov(no, &r, 0);
    }

    // A body whose history runs from rest at t = 0 to (10, 0, 0) m/s at t = 2 s.
    CMultiBodyElement& AddBody(double x)
    {
        CMultiBodyElement& body = *m_system.AddBody();
        CMBBodyState s;
        s.m_Pos = {x, 0, 0};
        body.m_History.push_back(s);
        // push_back has copied the first state, so s can be reused. The position is left as it
        // was, which means a body answers with the same x at whatever time it is read, although
        // its velocity rises.
        s.m_dTime = 2;
        s.m_Vel = {10, 0, 0};
        body.m_History.push_back(s);
        return body;
    }

    static std::wstring Get(const std::wstring& reference) { return g_ValuesWnd.GetVariable(reference); }

    // The trace adds the reference to a failure message, and EXPECT_EQ lets the remaining rows run
    // after a mismatch.
    static void Expect(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reference);
            EXPECT_EQ(Get(c.reference), c.answer);
        }
    }

    CCar* Alpha = nullptr;
    CCar* Beta = nullptr;
    CMBSystem m_system;
    // These initialisers must read the globals before the constructor body overwrites them. The
    // destructor relies on the order of m_saved: speed, feet, inches.
    CMBSystem* m_savedSystem = g_pMBSystem;
    const double m_saved[3] = {g_Mps2Vel, g_m2Ft, g_m2In};
};

TEST_F(ReportVariablesTest, ReferencesAreParsedAndEvaluatedInOrder)
{
    // Both vehicles need a set so that <<START_XX>> gets as far as the name lookup and is reported
    // as not found. Without a set the answer would be "?", as the next test shows.
    AddSet(*Alpha, 0, {}, {});
    AddSet(*Beta, 0, {}, {});
    Alpha->m_dMass = 1234.5;
    // Restitutions run from 0.10 to 0.50 over more collisions than there are vehicles, which makes
    // the clamp visible: <<5IMP_REST>> is cut to 2 and reads 0.20, not 0.50.
    for (int no = 0; no < 5; ++no) StoreCollision(no, 0.1 * (no + 1));
    g_ValuesWnd.m_dTemp[7] = -1.234;
    // Vehicle numbers are forced into 1 to 2: 0 gives Alpha, 9 gives Beta, and so does a number
    // too large for 32 bits. Case, blanks and braces in a name do not matter. Texts of four
    // characters or fewer, such as NAME without brackets or an empty <<>>, come back unchanged,
    // while the longer bare TOTALMASS is evaluated.
    Expect({
        {L"<<NAME>>", L"Alpha"},
        {L"<<0NAME>>", L"Alpha"},
        {L"<< nAmE >>", L"Alpha"},
        {L"<<N{A}ME>>", L"Alpha"},
        {L"<<2NAME>>", L"Beta"},
        {L"<<9NAME>>", L"Beta"},
        {L"<<99999999999NAME>>", L"Beta"},
        {L"<<2 NAME>>", L"Beta"},
        {L"<<     >>", L"?"},
        {L"<<2>>", L"?"},
        {L"<<#12#>>", L"12"},
        {L"<<#abc#>>", L"ABC"},
        {L"<<#NAME#>>", L"Alpha"},
        {L"<<#TEMP1#>>", L"TEMP1"},
        {L"<<TEMP3>>", L"0.00"},
        {L"<<TEMP7>>", L"-1.23"},
        {L"<<TEMPX>>", kNotFound.c_str()},
        {L"<<+>>", L"+"},
        {L"<<->>", L"-"},
        {L"<<*>>", kNotFound.c_str()},
        {L"<<>>", L"<<>>"},
        {L"NAME", L"NAME"},
        {L"I1", L"I1"},
        {L"TOTALMASS", L"1234.5"},
        // The number is clamped by the vehicle count before it names a collision.
        {L"<<5IMP_REST>>", L"0.20"},
        {L"<<1IMP_REST>>", L"0.10"},
        {L"<<START_XX>>", kNotFound.c_str()},
        {L"<<KIN_FOO>>", kNotFound.c_str()},
        {L"<<KIN_PED_FOO>>", kNotFound.c_str()},
    });
    // EvalVariable takes a bare name and a zero-based vehicle index. A negative index or an empty
    // name each lead to "?" even when the other argument is valid.
    EXPECT_EQ(g_ValuesWnd.EvalVariable(L"NAME", -1), L"?");
    EXPECT_EQ(g_ValuesWnd.EvalVariable(L"", 0), L"?");
}

TEST_F(ReportVariablesTest, MissingObjectsAnswerWithAQuestionMark)
{
    // The object is looked for before the rest of the name is judged, so even the unknown IMP_XX
    // and START_XX answer "?" here instead of the not-found text.
    Expect({
        {L"<<1IMP_REST>>", L"?"},
        {L"<<IMP_XX>>", L"?"},
        {L"<<START_V>>", L"?"},
        {L"<<END_X>>", L"?"},
        {L"<<CUR_V>>", L"?"},
        {L"<<START_XX>>", L"?"},
        {L"<<MBCUR_V>>", L"?"},
        {L"<<MBCUR_XX>>", L"?"},
    });
    // Only Alpha gets a set. Its 10 m/s read as 36.0 km/h, while reference number 2 still answers
    // "?" because Beta's own history is empty and Alpha's is not used in its place.
    AddSet(*Alpha, 0, {}, {10, 0, 0});
    EXPECT_EQ(Get(L"<<START_V>>"), L"36.0");
    EXPECT_EQ(Get(L"<<2START_V>>"), L"?");

    // Without a multibody system at all.
    g_pMBSystem = nullptr;
    // The destructor restores the saved pointer, so the null does not reach later tests.
    EXPECT_EQ(Get(L"<<MBCUR_V>>"), L"?");
}

TEST_F(ReportVariablesTest, DimensionsInInchesAndCouplingsInFeet)
{
    Alpha->m_dLength = 4.5;
    Alpha->m_dDrawbarLength = 1.5;
    // With both factors at 1 the two kinds of length look alike. Only after the factors change do
    // they part: 4.5 m times 39.37 is 177.17 in, and 1.5 m times 3.281 is 4.92 ft.
    Expect({{L"LENGTH", L"4.50"}, {L"DRAWBARLEN", L"1.50"}});
    g_m2In = 39.37007874015748;
    g_m2Ft = 3.280839895013123;
    Expect({{L"LENGTH", L"177.17"}, {L"DRAWBARLEN", L"4.92"}});
}

// Each value worked out by hand from what the fixture stores.
TEST_F(ReportVariablesTest, ValuesComeFromTheirObjects)
{
    // The angle is set after the set was added, through the returned pointer. 4 rad less a full
    // turn is -2.283 rad, or -130.8 degrees.
    AddSet(*Alpha, 0, {0, 0, 0}, {10, 0, 0})->phi = {0, 0, 4.0};
    // Kept in a variable because the collision below refers to this same set. Its velocity points
    // along y, hence END_PHIVEL of 90 degrees.
    CDataSet* late = AddSet(*Alpha, 2, {20, 4, 0}, {0, 10, 0});
    AddSet(*Beta, 0, {}, {});
    // Display time 0.5 + 0.5 = 1 s is 0.5 s into Alpha's history.
    Alpha->m_dTimeOffset = 0.5;
    // Half a second is a quarter of the way between the sets at 0 s and 2 s: x is 20 / 4 = 5 m,
    // and vx has dropped from 10 to 7.5 m/s, or 27 km/h.
    Alpha->m_dLocalTime = 0.5;
    Alpha->m_dMass = 1000;
    Beta->m_dMass = 1500;
    // A percentage of the wheelbase: 40 % of the 2.70 m that WBASE1 reports is the expected 1.08
    // m.
    Alpha->m_AxleData.cogPos = 40;
    // Wheel index 3 is read as RR1 and index 2 as LR1, so different values on the two would expose
    // a mix-up of left and right.
    Alpha->m_WheelData[3].stiffness = 25000;
    Alpha->m_WheelData[2].maxSlipAngle = 0.2;
    Alpha->m_dPermissibleSpeed = 50 / 3.6;

    // KIN_PREIMPACT_T is the sum of the three times set here, 1 + 0.8 + 0.2 = 2.00 s. The angle of
    // 0.5 rad comes out as 28.6 degrees.
    CarKinParams& k = Alpha->m_KinParams;
    k.preValues[0] = -8;   // A
    k.preValues[5] = 1;    // TB
    k.preValues[6] = 0.8;  // TR
    k.preValues[7] = 0.2;  // TS
    k.preValues[8] = 20;   // V0
    k.collValues[5] = 0.5; // PHI [rad]
    // The non-zero entries add up to 2.0 + 1.5 + 0.8 + 0.2 + 0.3 = 4.80 s, Alpha's KIN_AST_T. Beta
    // gets the same numbers, so its answer of 2.00 can come only from the flag set below.
    const double accStop[19] = {0, 0, 0, 0, 0, 2.0, 1.5, 0.8, 0.2, 0, 0, 0, 0, 0, 0, 0.3};
    std::copy(std::begin(accStop), std::end(accStop), k.accStopValues);
    std::copy(std::begin(accStop), std::end(accStop), Beta->m_KinParams.accStopValues);
    Beta->m_KinParams.accStopFlags[2] = 1; // pure acceleration: TA is the whole time

    // There is one set of pedestrian results for the whole program, so the vehicle number in
    // <<2KIN_PED_SVZUL>> makes no difference. Entry 0 is a speed and is converted, 10 m/s to 36.00
    // km/h.
    g_KinPedData.results[0] = 10;
    g_KinPedData.results[11] = 12.34;
    g_KinPedData.carIndex = 3;

    CRurovData r;
    r.car1 = 0;
    r.car2 = 1;
    // 3000 and 4000 form a 3-4-5 triangle: the magnitude is 5000 and the direction atan(4/3) =
    // 53.13 degrees.
    r.impulse[0] = 3000;
    r.impulse[1] = 4000;
    r.preVel1[0] = 10;
    r.ees1 = 10;
    r.contactPlaneDir[1] = 1;
    // The pointer and the serial number of a set go together. Only the first pair is given, so
    // IMP_TIME2 answers "?", while IMP_TIME1 is the set's 2 s plus Alpha's offset of 0.5 s.
    r.dataSet1 = late;
    r.dataSetSerial1 = late->serial.Get();
    g_RurovList.SetRurov(0, &r, 0);

    // Each x tells which body answered. If the body count were the limit, <<9MBCUR_SX>> would read
    // 3.0.
    AddBody(1);
    AddBody(2);
    AddBody(3);

    Expect({
        {L"<<START_PHI3>>", L"-130.8"}, // 4 rad brought into [-pi, pi)
        {L"<<END_PHIVEL>>", L"90.0"},
        {L"<<END_VY>>", L"36.00"},
        {L"<<END_V>>", L"36.0"},
        {L"<<CUR_TIME>>", L"1.000"},
        {L"<<CUR_X>>", L"5.00"},
        {L"<<CUR_DIST>>", L"5.00"},
        {L"<<CUR_VX>>", L"27.00"},
        {L"<<KIN_PREIMPACT_T>>", L"2.00"},
        {L"<<KIN_PREIMPACT_VB>>", L"69.1"}, // (20 - 8 * 0.2 / 2) m/s
        {L"<<KIN_PREIMPACT_VALLOWED>>", L"50.0"},
        {L"<<KIN_AST_T>>", L"4.80"},
        {L"<<2KIN_AST_T>>", L"2.00"},
        {L"<<KIN_COLL_PHI>>", L"28.6"},
        {L"<<KIN_PED_VR>>", L"36.00"},
        {L"<<2KIN_PED_SVZUL>>", L"12.34"},
        {L"<<KIN_PED_ICAR>>", L"3"},
        {L"<<AXLES>>", L"2"},
        {L"<<COGPOS>>", L"1.08"},
        {L"<<WBASE1>>", L"2.70"},
        {L"<<TRWIDTH2>>", L"1.50"},
        {L"<<ELAST_RR1>>", L"25000.00"},
        {L"<<LATSLIP_LR1>>", L"0.20"},
        {L"<<GLOBFRICTION>>", L"0.800"},
        {L"<<IMP_IMPFORCE>>", L"5000.00"},
        {L"<<IMP_IMPFORCE_PHI>>", L"53.13"},
        {L"<<IMP_V1PRE>>", L"36.00"},
        {L"<<IMP_PHI>>", L"90.00"},
        {L"<<IMP_DEFENERGY>>", L"50000.00"}, // 0.5 * 1000 kg * (10 m/s)^2
        {L"<<IMP_TIME1>>", L"2.50"},
        {L"<<IMP_TIME2>>", L"?"},
        {L"<<IMP_CAR2>>", L"2 Beta"},
        // Bodies at vehicle 0's display time, 1 s: half of 10 m/s.
        {L"<<MBCUR_V>>", L"18.0"},
        {L"<<2MBCUR_SX>>", L"2.0"},
        {L"<<9MBCUR_SX>>", L"2.0"}, // clamped by the two vehicles, not the three bodies
    });
}

// The names of the vocabulary, as the report's documentation lists them.
const wchar_t* const kVocabulary[] = {
    L"TEMP0",
    L"TEMP1",
    L"TEMP2",
    L"TEMP3",
    L"TEMP4",
    L"TEMP5",
    L"TEMP6",
    L"TEMP7",
    L"TEMP8",
    L"TEMP9",
    L"+",
    L"-",
    L"GLOBFRICTION",
    L"NAME",
    L"DRIVER",
    L"MASS",
    L"TOTALMASS",
    L"KIN_PED_AFKT",
    L"KIN_PED_AM",
    L"KIN_PED_AVERM",
    L"KIN_PED_SBE",
    L"KIN_PED_SF1",
    L"KIN_PED_SF2",
    L"KIN_PED_SKE",
    L"KIN_PED_TR",
    L"KIN_PED_TS",
    L"KIN_PED_VE",
    L"KIN_PED_VF",
    L"KIN_PED_VZUL",
    L"KIN_PED_ICAR",
    L"KIN_PED_IPED",
    L"KIN_PED_VR",
    L"KIN_PED_VB",
    L"KIN_PED_VK",
    L"KIN_PED_DVK",
    L"KIN_PED_SR",
    L"KIN_PED_SS",
    L"KIN_PED_SRK",
    L"KIN_PED_TB",
    L"KIN_PED_TRK",
    L"KIN_PED_VFTRK",
    L"KIN_PED_SFRK",
    L"KIN_PED_SVZUL",
    L"KIN_PED_TVZUL",
    L"KIN_PED_DSVZM",
    L"KIN_PED_DTF",
    L"KIN_PED_SAK",
    L"KIN_PED_TAK",
    L"KIN_PED_AVR",
    L"KIN_PED_AVZ",
    L"KIN_PED_VKTH",
    L"KIN_COLL_S",
    L"KIN_COLL_A",
    L"KIN_COLL_VP",
    L"KIN_COLL_V",
    L"KIN_COLL_EES",
    L"KIN_COLL_DV",
    L"KIN_COLL_PHI",
    L"KIN_COLL_PHIP",
    L"KIN_COLL_K",
    L"KIN_PREIMPACT_A",
    L"KIN_PREIMPACT_S",
    L"KIN_PREIMPACT_SB",
    L"KIN_PREIMPACT_SR",
    L"KIN_PREIMPACT_SS",
    L"KIN_PREIMPACT_TB",
    L"KIN_PREIMPACT_TR",
    L"KIN_PREIMPACT_TS",
    L"KIN_PREIMPACT_T",
    L"KIN_PREIMPACT_V0",
    L"KIN_PREIMPACT_V1",
    L"KIN_PREIMPACT_VB",
    L"KIN_PREIMPACT_VALLOWED",
    L"KIN_PREIMPACT_V1ALLOWED",
    L"KIN_PREIMPACT_AV",
    L"KIN_PREIMPACT_TRV",
    L"KIN_PREIMPACT_VV",
    L"KIN_PREIMPACT_SV",
    L"KIN_AST_AA",
    L"KIN_AST_AB",
    L"KIN_AST_S",
    L"KIN_AST_SA",
    L"KIN_AST_SB",
    L"KIN_AST_TA",
    L"KIN_AST_TB",
    L"KIN_AST_TR",
    L"KIN_AST_TS",
    L"KIN_AST_V0",
    L"KIN_AST_V1",
    L"KIN_AST_VMAX",
    L"KIN_AST_VR",
    L"KIN_AST_VS",
    L"KIN_AST_VB",
    L"KIN_AST_TK",
    L"KIN_AST_SR",
    L"KIN_AST_SS",
    L"KIN_AST_SK",
    L"KIN_AST_T",
    L"START_V",
    L"START_PHI1",
    L"START_PHI2",
    L"START_PHI3",
    L"START_PHIVEL",
    L"START_W1",
    L"START_W2",
    L"START_W3",
    L"START_X",
    L"START_Y",
    L"START_Z",
    L"START_VX",
    L"START_VY",
    L"START_VZ",
    L"END_V",
    L"END_PHI1",
    L"END_PHI2",
    L"END_PHI3",
    L"END_PHIVEL",
    L"END_W1",
    L"END_W2",
    L"END_W3",
    L"END_X",
    L"END_Y",
    L"END_Z",
    L"END_VX",
    L"END_VY",
    L"END_VZ",
    L"CUR_V",
    L"CUR_PHI1",
    L"CUR_PHI2",
    L"CUR_PHI3",
    L"CUR_PHIVEL",
    L"CUR_W1",
    L"CUR_W2",
    L"CUR_W3",
    L"CUR_X",
    L"CUR_Y",
    L"CUR_Z",
    L"CUR_VX",
    L"CUR_VY",
    L"CUR_VZ",
    L"CUR_TIME",
    L"CUR_DIST",
    L"CUR_STANGLE_LF",
    L"CUR_STANGLE_RF",
    L"CUR_STWANGLE",
    L"CUR_AX",
    L"CUR_AY",
    L"CUR_AZ",
    L"MBCUR_V",
    L"MBCUR_VX",
    L"MBCUR_VY",
    L"MBCUR_VZ",
    L"MBCUR_A",
    L"MBCUR_AX",
    L"MBCUR_AY",
    L"MBCUR_AZ",
    L"MBCUR_S",
    L"MBCUR_SX",
    L"MBCUR_SY",
    L"MBCUR_SZ",
    L"LENGTH",
    L"WIDTH",
    L"HEIGHT",
    L"OVERHANG",
    L"AXLES",
    L"WBASE1",
    L"WBASE2",
    L"WBASE3",
    L"WBASE4",
    L"TRWIDTH1",
    L"TRWIDTH2",
    L"TRWIDTH3",
    L"TRWIDTH4",
    L"TRWIDTH5",
    L"OCCFRONT",
    L"OCCREAR",
    L"TRUNKCARGO",
    L"ROOFCARGO",
    L"COGPOS",
    L"COGHEIGHT",
    L"I1",
    L"I2",
    L"I3",
    L"ELAST_LF",
    L"ELAST_RF",
    L"ELAST_LR1",
    L"ELAST_RR1",
    L"ELAST_LR2",
    L"ELAST_RR2",
    L"ELAST_LR3",
    L"ELAST_RR3",
    L"ELAST_LR4",
    L"ELAST_RR4",
    L"DAMP_LF",
    L"DAMP_RF",
    L"DAMP_LR1",
    L"DAMP_RR1",
    L"DAMP_LR2",
    L"DAMP_RR2",
    L"DAMP_LR3",
    L"DAMP_RR3",
    L"DAMP_LR4",
    L"DAMP_RR4",
    L"LATSLIP_LF",
    L"LATSLIP_RF",
    L"LATSLIP_LR1",
    L"LATSLIP_RR1",
    L"LATSLIP_LR2",
    L"LATSLIP_RR2",
    L"LATSLIP_LR3",
    L"LATSLIP_RR3",
    L"LATSLIP_LR4",
    L"LATSLIP_RR4",
    L"DRAWBARLEN",
    L"HITCHOVERH",
    L"HITCHHEIGHT",
    L"IMP_CAR1",
    L"IMP_DRIVER1",
    L"IMP_CAR2",
    L"IMP_DRIVER2",
    L"IMP_TIME1",
    L"IMP_TIME2",
    L"IMP_V1PRE",
    L"IMP_V1POST",
    L"IMP_DELTAV1",
    L"IMP_EES1",
    L"IMP_DEF1",
    L"IMP_V2PRE",
    L"IMP_V2POST",
    L"IMP_DELTAV2",
    L"IMP_EES2",
    L"IMP_DEF2",
    L"IMP_REST",
    L"IMP_VSEP",
    L"IMP_MY",
    L"IMP_PIMPX",
    L"IMP_PIMPY",
    L"IMP_PIMPZ",
    L"IMP_PHI",
    L"IMP_PSI",
    L"IMP_DEFENERGY",
    L"IMP_IMPFORCE",
    L"IMP_IMPFORCE_X",
    L"IMP_IMPFORCE_Y",
    L"IMP_IMPFORCE_Z",
    L"IMP_IMPFORCE_PHI",
};

TEST_F(ReportVariablesTest, EveryNameAnswersOnAModelHoldingItsObjects)
{
    // Guards the table itself: the loop below would still pass if a row were dropped by mistake.
    ASSERT_EQ(std::size(kVocabulary), 246u);
    // Both vehicles need a history, because the collision names ending in 2 read Beta's data as
    // well as Alpha's.
    for (CCar* car : {Alpha, Beta}) {
        AddSet(*car, 0, {}, {5, 0, 0});
        AddSet(*car, 1, {5, 0, 0}, {5, 0, 0});
    }
    CRurovData r;
    r.car1 = 0;
    r.car2 = 1;
    r.dataSet1 = Alpha->GetLastPos();
    r.dataSetSerial1 = Alpha->GetLastPos()->serial.Get();
    r.dataSet2 = Beta->GetLastPos();
    r.dataSetSerial2 = Beta->GetLastPos()->serial.Get();
    g_RurovList.SetRurov(0, &r, 0);
    AddBody(0);
    // At its end, where a search would leave the cursor.
    Alpha->m_dLocalTime = 1.0;
    const CDataSet* cursor = Alpha->GetAnimCursor();
    // A precondition for the check at the end: the cursor still stands on the first set although
    // the local time is that of the last, so a read that moved it would be noticed.
    ASSERT_EQ(cursor, Alpha->GetFirstPos());
    const CDataSet* current = Alpha->GetCurrentPos();

    // Only asks that each name is known and has a value; the values themselves are checked in the
    // tests above.
    for (const wchar_t* name : kVocabulary) {
        SCOPED_TRACE(name);
        const std::wstring answer = Get(std::wstring(L"<<") + name + L">>");
        EXPECT_NE(answer, kNotFound);
        EXPECT_NE(answer, L"?");
    }
    // Near misses: one letter too many, or an index just past the last. They show that names are
    // matched whole. MBCUR_XX is the exception that answers "?" even though a body exists.
    Expect({
        {L"<<NAMES>>", kNotFound.c_str()},
        {L"<<TEMP10>>", kNotFound.c_str()},
        {L"<<START_VV>>", kNotFound.c_str()},
        {L"<<IMP_CAR3>>", kNotFound.c_str()},
        {L"<<LATSLIP_RR5>>", kNotFound.c_str()},
        {L"<<START_XX>>", kNotFound.c_str()},
        {L"<<MBCUR_XX>>", L"?"},
    });
    // Reading changes nothing.
    EXPECT_EQ(Alpha->GetAnimCursor(), cursor);
    EXPECT_EQ(Alpha->GetCurrentPos(), current);
}

TEST_F(ReportVariablesTest, AutomationReadsThemThroughItsNameTable)
{
    CColvexApp app;
    Alpha->m_dMass = 1234.5;
    CServerCardata table;
    table.Init();
    // Reused for every call on purpose. After "Beta" has been read, the failed lookup must empty
    // it, so a caller cannot mistake an old value for a new one.
    std::string value;
    EXPECT_TRUE(table.GetValue("totalmass", value));
    EXPECT_EQ(value, "1234.5");
    EXPECT_TRUE(table.GetValue("2NAME", value));
    EXPECT_EQ(value, "Beta");
    EXPECT_FALSE(table.GetValue("NOSUCHNAME", value));
    EXPECT_EQ(value, "");
    // The global table is asked without a call to Init in this test, and must agree with the local
    // one.
    EXPECT_TRUE(g_ServerCardata.GetValue("TOTALMASS", value));
    EXPECT_EQ(value, "1234.5");
}

} // namespace
