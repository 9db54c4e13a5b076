/*
 * Checks the texts that g_ValuesWnd writes about vehicles, start and end states, paths, measured
 * profiles, multibody systems and collision energies, together with the formatting helpers in
 * value_report. The fixture loads a generated language file and puts a recording sink into the
 * global writer. Tests set up cars or other global records, call one Write method and compare the
 * recorded groups, including their tab stops and bold flag. Unit switches, the print texts and the
 * collision list are globals too, so they are put back after use.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/Rurov3.h"
#include "program/model/collision/RurovList.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "platform/fw/MessageService.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/project/diagrams/ReportLines.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using reportlines::CountContaining;
using reportlines::HasLineStarting;
using reportlines::Lines;
using reportlines::LineStarting;

// Text n reads "Sn"; the start-values heading is lower case to show the capitals.
class ValueReportTest : public CarTest {
protected:
    ValueReportTest()
    {
        std::string lng;
        // Id 2057 is left out because it follows below with a lower-case text.
        for (int id = 2000; id <= 2120; ++id)
            if (id != 2057) lng += std::to_string(id) + "\tS" + std::to_string(id) + "\n";
        lng += "2057\tstart values\n3231\tS3231\n2911\tS2911\n";
        lng += "5208\t[km/h]\n5209\t[mph]\n5216\t[m/s]\n5215\t[ft/s]\n";
        for (int id = 2912; id <= 2915; ++id) lng += std::to_string(id) + "\tS" + std::to_string(id) + " %.2f\n";
        // The keys passed to KeyText() lie 40000 lower: key 1012 finds S41012. The range ends at
        // 41014, so that key 1099 has no text.
        for (int id = 41000; id <= 41014; ++id) lng += std::to_string(id) + "\tS" + std::to_string(id) + "\n";
        m_folder.Write("test.lng", lng);
        m_app.GetResourceHandler().SetLangDir(m_folder.Wide());
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"test.dll") == 1;
        m_oldHeight = g_ValuesWnd.GetTextFontHeight();
        g_ValuesWnd.SetTextFontHeight(-11);
        g_ValuesWnd.SetSink(&m_sink);
        g_Mps2Vel = 3.5999999999999996;
    }
    ~ValueReportTest() override
    {
        // Must come before the members are destroyed, as the global writer still points at m_sink.
        g_ValuesWnd.SetSink(nullptr);
        g_ValuesWnd.SetTextFontHeight(m_oldHeight);
        g_Mps2Vel = 3.6;
        // The header prints whatever these globals hold, so texts left over would turn up in the
        // header of a later test.
        g_strPrintDate.clear();
        g_strPrintTitle.clear();
        g_strPrintComment2.clear();
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "the test language file did not load"; }

    static CCar& Add(int axles, const wchar_t* name)
    {
        CCar& car = g_Cars[g_nCars++];
        MakeCar(car);
        car.m_AxleData.axles = axles;
        // Only a car with more than two axles has a second axle distance; the 0.0 of the others is
        // what the pair report shows as 0.00 next to 1.35.
        car.m_AxleData.axleDist[1] = axles > 2 ? 1.35 : 0.0;
        car.m_strName = name;
        return car;
    }

    std::wstring Text() const { return m_sink.Text(); }

    test_support::TempFolder m_folder;
    KZVLib::CKZVWinApp m_app;
    RecordingReportSink m_sink;
    bool m_bLoaded = false;
    int m_oldHeight = -11;
};

TEST_F(ValueReportTest, HeaderWritesTheNonEmptyPrintTextsAtItsOwnStops)
{
    g_strPrintDate = L"16.12.2026";
    g_strPrintTitle = L"Crossing";
    g_strPrintComment2 = L"second";
    g_ValuesWnd.WriteHeader();
    ASSERT_EQ(m_sink.groups.size(), 1u);
    // The three texts follow one another without an empty line between them; the empty lines stand
    // before and after the block.
    EXPECT_EQ(m_sink.groups[0].text, L"\r\n\r\n\r\n16.12.2026\r\nCrossing\r\nsecond\r\n\r\n\r\n");
    EXPECT_EQ(m_sink.groups[0].stops, (std::vector<double>{2.0, 5.0, 8.0}));
    EXPECT_FALSE(m_sink.groups[0].bold);
}

TEST_F(ValueReportTest, PairStopsFollowTheFontHeight)
{
    Add(2, L"A");
    // A second index of -1 asks for a single vehicle.
    g_ValuesWnd.WriteVehicleData(0, -1);
    ASSERT_GE(m_sink.groups.size(), 3u);
    EXPECT_TRUE(m_sink.groups[0].bold);
    EXPECT_EQ(m_sink.groups[0].text, L"\r\nS2059\r\n\r\n");
    for (const auto& g : m_sink.groups) EXPECT_EQ(g.stops, (std::vector<double>{13.0, 18.0}));

    m_sink.groups.clear();
    g_ValuesWnd.SetTextFontHeight(-13);
    g_ValuesWnd.WriteVehicleData(0, -1);
    ASSERT_FALSE(m_sink.groups.empty());
    // Stops grow in proportion to the font height, taken from 11: 13 · 13 / 11 = 15.36 and 18 · 13
    // / 11 = 21.27.
    EXPECT_NEAR(m_sink.groups[0].stops[0], 15.363636363636363, 1e-12);
    EXPECT_NEAR(m_sink.groups[0].stops[1], 21.272727272727273, 1e-12);
}

TEST_F(ValueReportTest, VehicleDataColumnsAndAxleLines)
{
    Add(2, L" Alpha ");
    Add(3, L"Beta");
    Add(2, L"Gamma");
    // One car with a third axle is enough for the lines of that axle to appear for both. The pair
    // 0 and 2 further down has two axles each and must lose them.
    g_ValuesWnd.WriteVehicleData(0, 1);
    const std::wstring pair = Text();
    EXPECT_EQ(LineStarting(pair, L"S2008"), L"S2008 \t0.00 \t1.35");
    EXPECT_EQ(LineStarting(pair, L"S2013"), L"S2013 \t4.50 \t4.50");
    EXPECT_EQ(LineStarting(pair, L"S2001"), L"S2001 \t2 \t3");
    // Names lose their outer blanks, and the second column is padded on the left to twelve
    // characters: eight blanks and "Beta".
    EXPECT_EQ(LineStarting(pair, L"S2055"), L"S2055 \tAlpha \t        Beta");
    EXPECT_EQ(LineStarting(pair, L"S2037"), L"S2037 \t1.22 \t1.22"); // 45 % of 2.7 m
    EXPECT_TRUE(HasLineStarting(pair, L"S2022"));                    // wheels 5 and 6 of the third axle
    EXPECT_FALSE(HasLineStarting(pair, L"S2103"));
    EXPECT_FALSE(HasLineStarting(pair, L"S2093"));

    m_sink.groups.clear();
    g_ValuesWnd.WriteVehicleData(2, -1);
    const std::wstring single = Text();
    EXPECT_EQ(LineStarting(single, L"S2013"), L"S2013 \t4.50");
    EXPECT_EQ(LineStarting(single, L"S2036"), L"S2036 \tS3231 \t ");
    // With a single vehicle the text lines keep a blank second column, while number lines such as
    // S2013 end after the first.
    EXPECT_EQ(LineStarting(single, L"S2055"), L"S2055 \tGamma \t ");

    m_sink.groups.clear();
    g_ValuesWnd.WriteVehicleData(0, 2);
    EXPECT_FALSE(HasLineStarting(Text(), L"S2008"));
    EXPECT_FALSE(HasLineStarting(Text(), L"S2022"));
}

TEST_F(ValueReportTest, DatabaseRecordWithKeysAndClampedIndices)
{
    CCar& a = Add(2, L"A");
    // Slot 0 holds the kind that the lookup turns into DB_KZV, slot 1 the number written as
    // RecordID.
    a.m_nValuesAfterTexts[0] = 5;
    a.m_nValuesAfterTexts[1] = 4711;
    a.m_strDriver = L"  Kim ";
    g_ValuesWnd.SetDBaseTypeKeyLookup([](int kind) { return kind == 5 ? std::wstring(L"DB_KZV") : L"-"; });
    g_ValuesWnd.WriteDatabaseRecord(7, -1); // beyond the vehicles: the last one
    // Removed before the first ASSERT, which may leave the test, because the lookup is stored in
    // the global writer and would answer later tests.
    g_ValuesWnd.SetDBaseTypeKeyLookup(nullptr);
    ASSERT_EQ(m_sink.groups.size(), 1u);
    EXPECT_EQ(m_sink.groups[0].text, L"S2055 \tA \t \r\n"
                                     L"S2056 \t         Kim \t            \r\n"
                                     L"Database: \t      DB_KZV \t            \r\n"
                                     L"RecordID: \t        4711 \t            \r\n");
}

// The limit itself does not count: 0.01 writes nothing extra and 0.02 adds six lines. The loaded
// values are recognised by the bracket that follows the tab.
TEST_F(ValueReportTest, LoadedValuesOnlyAboveOneHundredthOfAKilogram)
{
    Add(2, L"A");
    CCar& b = Add(3, L"B");
    struct Case {
        double load;
        size_t lines;
    };
    // Total mass, COG position, COG height and the three moments of inertia.
    for (const Case& c : {Case{0.0, 0u}, Case{0.01, 0u}, Case{0.02, 6u}}) {
        b.m_dLoadMass = c.load;
        m_sink.groups.clear();
        g_ValuesWnd.WriteVehicleData(0, 1);
        EXPECT_EQ(CountContaining(Text(), L"\t("), c.lines) << c.load;
        if (c.lines) {
            // Only B carries a load, yet the bracketed value is written for A as well, so that the
            // columns stay in step.
            EXPECT_EQ(CountContaining(Text(), L") \t("), c.lines) << "both columns";
        }
    }
}

TEST_F(ValueReportTest, CouplingLinesTakeTheTrailersValues)
{
    CCar& tractor = Add(2, L"A");
    CCar& trailer = Add(2, L"B");
    // The two cars have to name each other, tractor to trailer and back, by their index in g_Cars.
    tractor.m_nTowedTrailer = 1;
    trailer.m_nTowingVehicle = 0;
    trailer.m_dDrawbarLength = 1.5;
    trailer.m_dHitchOverhang = 0.8;
    trailer.m_dHitchHeight = 0.45;
    g_ValuesWnd.WriteVehicleData(0, 1);
    EXPECT_EQ(LineStarting(Text(), L"S2093"), L"S2093 \t \t1.50");
    // Overhang and height are stored in the trailer but written in the tractor's column; only the
    // drawbar length stands under the trailer itself.
    EXPECT_EQ(LineStarting(Text(), L"S2094"), L"S2094 \t0.80 \t");
    EXPECT_EQ(LineStarting(Text(), L"S2095"), L"S2095 \t0.45 \t");
}

TEST_F(ValueReportTest, StateValuesLinesFollowTheCogHeights)
{
    CCar& a = Add(2, L"A");
    CCar& b = Add(2, L"B");
    CDataSet sa, sb;
    sa.vel = {10, 0, 0};
    sb.vel = {0, 5, 0};
    // With both heights at zero the last group has five value lines. Raising just one of them to
    // 0.5 brings it to eleven, also for the car that stays at zero.
    a.m_AxleData.cogHeight = b.m_AxleData.cogHeight = 0.0;

    // The last argument picks the heading: 56 gives text 2057 in capitals, 57 gives S2058.
    g_ValuesWnd.WriteStateValues(0, 1, &sa, &sb, 56);
    ASSERT_EQ(m_sink.groups.size(), 4u);
    EXPECT_EQ(m_sink.groups[0].text, L"\r\nSTART VALUES\r\n");
    EXPECT_TRUE(m_sink.groups[0].bold);
    EXPECT_EQ(m_sink.groups[2].text, L"S2049 \t36.00 \t18.00\r\n");
    // Six value lines: the speed in its bold group, five here, then two empty lines.
    EXPECT_EQ(Lines(m_sink.groups[3].text).size(), 5u + 2u);
    // The direction comes from the velocity vector in degrees: (10, 0) is 0.00 and (0, 5) is
    // 90.00.
    EXPECT_EQ(LineStarting(m_sink.groups[3].text, L"S2050"), L"S2050 \t0.00 \t90.00");

    m_sink.groups.clear();
    b.m_AxleData.cogHeight = 0.5;
    g_ValuesWnd.WriteStateValues(0, 1, &sa, &sb, 56);
    ASSERT_EQ(m_sink.groups.size(), 4u);
    EXPECT_EQ(Lines(m_sink.groups[3].text).size(), 11u + 2u);

    m_sink.groups.clear();
    // A missing first set or a negative first index suppresses the whole block. A missing second
    // set, as in the last call, only drops the second column.
    g_ValuesWnd.WriteStateValues(0, 1, nullptr, &sb, 56);
    g_ValuesWnd.WriteStateValues(-1, 1, &sa, &sb, 56);
    EXPECT_TRUE(m_sink.groups.empty());

    g_ValuesWnd.WriteStateValues(0, 1, &sa, nullptr, 57);
    ASSERT_EQ(m_sink.groups.size(), 4u);
    EXPECT_EQ(m_sink.groups[0].text, L"\r\nS2058\r\n");
    EXPECT_EQ(m_sink.groups[2].text, L"S2049 \t36.00\r\n");
}

TEST_F(ValueReportTest, ImperialDimensionsAreInches)
{
    m_app.m_nUnitWay = 1;
    // Set together with m_nUnitWay, as switch and factors are separate. The length of 4.5 m is
    // then written as 4.5 / 0.0254 = 177.17 inches.
    SetLengthUnitFactors(true);
    Add(2, L"A");
    g_ValuesWnd.WriteVehicleData(0, -1);
    SetLengthUnitFactors(false);
    m_app.m_nUnitWay = 0;
    EXPECT_EQ(LineStarting(Text(), L"S2013"), L"S2013 \t177.17");
}

// The limit lies between 0.2 and 0.31 km/h. The last set keeps its zero speed, so the end speed
// line S2913 is missing in both cases.
TEST_F(ValueReportTest, PathSummaryLeavesOutStandingSpeeds)
{
    struct Case {
        double kmh;
        bool written;
    };
    for (const Case& c : {Case{0.2, false}, Case{0.31, true}}) {
        Reset();
        m_sink.groups.clear();
        CCar& car = Add(2, L"A");
        car.SetBoxName(L"1 A");
        car.m_strDriver = L"Kim";
        // The offset must not enter the duration, which is the plain difference 3.25 - 1.0 = 2.25
        // s.
        car.m_dTimeOffset = 0.5;
        CDataSet* first = car.CreateDataSet();
        first->vel = {c.kmh / 3.6, 0, 0};
        first->way = 30.0;
        first->time = 1.0;
        car.AddDataSetAtEnd(first);
        CDataSet* last = car.CreateDataSet();
        // The way falls from 30 to 12.5 m, and the summary still gives it as a positive 17.50.
        last->way = 12.5;
        last->time = 3.25;
        car.AddDataSetAtEnd(last);
        g_ValuesWnd.WritePathSummary();
        const std::wstring text = Text();
        EXPECT_EQ(HasLineStarting(text, L"S2912"), c.written) << c.kmh;
        EXPECT_FALSE(HasLineStarting(text, L"S2913")) << "a standing end";
        EXPECT_EQ(LineStarting(text, L"S2914"), L"S2914 17.50");
        EXPECT_EQ(LineStarting(text, L"S2915"), L"S2915 2.25");
        EXPECT_TRUE(HasLineStarting(text, L"1 A : Kim"));
    }
}

TEST_F(ValueReportTest, Rurov3MeasuringPointsAndProfileKinds)
{
    CCar& car = Add(2, L"A");
    CRurov3Data& r = car.m_Rurov3;
    // A block holds six points, so eight points make a full block and one with two values and four
    // empty columns. Twelve are filled in, and those beyond the count must not be printed.
    r.count = 8;
    for (int i = 0; i < 12; ++i) {
        r.C[i] = 0.1 * (i + 1);
        r.L[i] = 0.25 * i;
    }
    g_ValuesWnd.WriteRurov3Data(0);
    const std::wstring eight = Text();
    ASSERT_EQ(CountContaining(eight, L"C: "), 2u);
    std::vector<std::wstring> c, l;
    for (const std::wstring& line : Lines(eight)) {
        // A find from the back that is limited to position 0 is a test for the start of the line.
        if (line.rfind(L"C: ", 0) == 0) c.push_back(line);
        if (line.rfind(L"L: ", 0) == 0) l.push_back(line);
    }
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(c[0], L"C: \t0.100\t0.200\t0.300\t0.400\t0.500\t0.600 \t[m]");
    // The first point has a dash in place of its distance of zero; the second block begins with a
    // number again.
    EXPECT_EQ(l[0], L"L: \t-\t0.250\t0.500\t0.750\t1.000\t1.250 \t[m]");
    EXPECT_EQ(c[1], L"C: \t0.700\t0.800\t\t\t\t \t[m]");
    EXPECT_EQ(l[1], L"L: \t1.500\t1.750\t\t\t\t \t[m]");
    EXPECT_EQ(m_sink.groups[0].stops.size(), 10u);
    EXPECT_DOUBLE_EQ(m_sink.groups[0].stops[9], 37.0);

    m_sink.groups.clear();
    // Even without points one block is written, with empty columns behind the dash.
    r.count = 0;
    g_ValuesWnd.WriteRurov3Data(0);
    EXPECT_EQ(LineStarting(Text(), L"L: "), L"L: \t-\t\t\t\t\t\t \t[m]");
    EXPECT_EQ(CountContaining(Text(), L"C: "), 1u);

    struct Kind {
        int choice;
        const wchar_t* head;
    };
    // The choice of points alone changes the heading: 0 gives two coefficients, 1 gives four and 5
    // gives six.
    for (const Kind& k : {Kind{0, L"C1, C2: "}, Kind{1, L"C1-C4: "}, Kind{5, L"C1-C6: "}}) {
        m_sink.groups.clear();
        r.test.pointChoice = k.choice;
        g_ValuesWnd.WriteRurov3Data(0);
        EXPECT_TRUE(HasLineStarting(Text(), k.head)) << k.choice;
    }
}

TEST_F(ValueReportTest, Rurov3SlopeInTheUnitSystem)
{
    CCar& car = Add(2, L"A");
    car.m_Rurov3.test.b1 = 10.0;
    g_ValuesWnd.WriteRurov3Data(0);
    EXPECT_EQ(LineStarting(Text(), L"b1: "), L"b1: \t0.4 \t[km/h / cm]");

    m_sink.groups.clear();
    m_app.m_nUnitWay = 1;
    SetLengthUnitFactors(true);
    const double vel = g_Mps2Vel;
    g_Mps2Vel = 2.2369362920544025;
    g_ValuesWnd.WriteRurov3Data(0);
    g_Mps2Vel = vel;
    SetLengthUnitFactors(false);
    m_app.m_nUnitWay = 0;
    EXPECT_EQ(LineStarting(Text(), L"b1: "), L"b1: \t0.6 \t[mph / in]");
}

TEST_F(ValueReportTest, MultibodySystemOnlyWithBodies)
{
    CMBSystem system;
    CMBSystem* const saved = g_pMBSystem;
    g_pMBSystem = &system;
    g_ValuesWnd.WriteMBSystemData();
    EXPECT_TRUE(m_sink.groups.empty());

    CMultiBodyElement* body = system.AddBody();
    body->m_dMass = 75.0;
    body->m_InitVel = {0, 10, 0};
    g_ValuesWnd.WriteMBSystemData();
    // Put back before the ASSERT, since leaving the test early would otherwise keep the global
    // pointing at a local object that is gone.
    g_pMBSystem = saved;
    ASSERT_EQ(m_sink.groups.size(), 4u);
    EXPECT_EQ(LineStarting(m_sink.groups[1].text, L"S2002"), L"S2002 \t75.0");
    EXPECT_EQ(m_sink.groups[2].text, L"S2049 \t36.0\r\n");
    EXPECT_TRUE(m_sink.groups[2].bold);
    EXPECT_EQ(LineStarting(m_sink.groups[3].text, L"S2050"), L"S2050 \t90.0");
}

TEST_F(ValueReportTest, MissingKeyTextShowsTheKeyOnce)
{
    fw::ScopedRecordingMessages messages;
    // The cast relies on the recording service being the current one, which holds only while the
    // scoped object above is alive.
    auto& shown = static_cast<fw::RecordingMessageService&>(fw::Messages()).shown;
    EXPECT_EQ(value_report::KeyText(1012), L"S41012");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(value_report::KeyText(1099), L"ID_1099");
    ASSERT_EQ(shown.size(), 1u);
}

TEST_F(ValueReportTest, TotalEesOverTheStoredCollisions)
{
    g_ValuesWnd.WriteTotalEES();
    EXPECT_TRUE(m_sink.groups.empty()) << "no collision stored";

    Add(2, L"Alpha");
    Add(2, L"Beta");
    CRurovData r;
    // The energies add up, so the speeds combine as squares: 30 and 40 km/h give Alpha √(900 +
    // 1600) = 50, and 10 and 0 leave Beta at 10.
    r.car1 = 0, r.car2 = 1;
    r.ees1 = 30 / 3.6, r.ees2 = 10 / 3.6;
    g_RurovList.SetRurov(0, &r, 0);
    r.ees1 = 40 / 3.6, r.ees2 = 0;
    g_RurovList.SetRurov(1, &r, 0);
    const int16_t last = g_LastRurovNo;
    // The last number is an index and is included: 1 covers records 0 and 1.
    g_LastRurovNo = 1;
    g_ValuesWnd.WriteTotalEES();
    EXPECT_EQ(LineStarting(Text(), L"1 "), L"1  Alpha [km/h]:\t50.0 ");
    EXPECT_EQ(LineStarting(Text(), L"2 "), L"2  Beta [km/h]:\t10.0 ");

    m_sink.groups.clear();
    g_LastRurovNo = 0; // the second record is beyond the last number
    g_ValuesWnd.WriteTotalEES();
    EXPECT_EQ(LineStarting(Text(), L"1 "), L"1  Alpha [km/h]:\t30.0 ");

    m_sink.groups.clear();
    g_LastRurovNo = 1;
    m_app.m_nUnitV = 1;
    const double vel = g_Mps2Vel;
    // Label and value come from different globals, m_nUnitV and this factor. The 50 km/h are 13.89
    // m/s, which gives 31.1 mph.
    g_Mps2Vel = 2.2369362920544025;
    g_ValuesWnd.WriteTotalEES();
    g_Mps2Vel = vel;
    m_app.m_nUnitV = 0;
    g_LastRurovNo = last;
    g_RurovList.RemoveAll();
    EXPECT_EQ(LineStarting(Text(), L"1 "), L"1  Alpha [mph]:\t31.1 ");
}

TEST(ValueReportFormats, FormatTextsTakeTheirValuesOrKeepTheText)
{
    struct Case {
        std::wstring text;
        std::vector<double> values;
        std::wstring result;
    };
    // Values are filled in only if the text has as many number placeholders as there are values.
    // Otherwise the text stays as it is and the values follow after a tab, as with two
    // placeholders for one value or with %s. The 1.25 becomes 1.2 because it is an exact tie and
    // rounds to the even digit.
    const Case cases[] = {
        {L"S1142 %.2f", {1.5}, L"S1142 1.50"},
        {L"v %.1f, %5.2lf %%", {1.25, 2}, L"v 1.2,  2.00 %"},
        {L"two %.2f %.2f", {1.5}, L"two %.2f %.2f \t1.50"},
        {L"name %s", {3}, L"name %s \t3.00"},
        {L"none", {7.126}, L"none \t7.13"},
        {L"100%% sure", {}, L"100% sure"},
    };
    for (const Case& c : cases) EXPECT_EQ(value_report::FillFormatText(c.text, c.values), c.result) << c.text;
}

TEST(ValueReportFormats, CapitalsAndPairLines)
{
    // The umlaut at the end shows that letters outside ASCII are raised as well.
    EXPECT_EQ(value_report::Capitals(L"end values \xe4"), L"END VALUES \xc4");
    // The nearest double to 1.005 lies slightly below it, hence 1.00 and not 1.01. The flag at the
    // end decides whether the second value is written.
    EXPECT_EQ(value_report::PairLine(L"L", 1.005, -2, true), L"L \t1.00 \t-2.00\r\n");
    EXPECT_EQ(value_report::PairLine(L"L", 1.5, -2, false), L"L \t1.50\r\n");
}

} // namespace
