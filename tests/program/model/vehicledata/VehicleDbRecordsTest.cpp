/*
 * Checks how one database row becomes a vehicle: number texts are split, units converted, and
 * missing or impossible values replaced by defaults. Some tests fill a KzvRecord and apply it
 * directly, others write a small table to a file and go through the reader for that format. Both
 * ways end in the global g_Cars[kSlot], which has to be reset before a further load so that
 * nothing of the previous one shows through. Problems are reported on two paths, message boxes for
 * a missing mass or centre of gravity and popups for a reset drive train, and the fixture records
 * both.
 */
#include "program/model/vehicledata/VehicleDbRecords.h"

#include "program/app/VehicleDbLoad.h"
#include "program/app/VehicleDbTables.h"
#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/VehicleChecks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/DbfVehicleFiles.h"
#include "tests/program/model/vehicledata/DbfTestFiles.h"
#include "tests/program/model/vehicledata/VehicleDbTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using dbf_test::DbfBytes;
using dbf_test::Field;
using dbf_test::Record;

// Counted from 0, so this is the third vehicle.
constexpr int kSlot = 2;

class RecordingOutput : public AppMessageOutput {
public:
    bool SetStatusText(const std::wstring&) override { return true; }
    void ShowPopup(const std::wstring& text) override { popups.push_back(text); }
    std::vector<std::wstring> popups;
};

struct DrawingRead {
    std::wstring path;
    bool sideView;
};
// The drawing reader set below captures nothing, so it needs a place outside the fixture to note
// its calls. The list outlives each test, which is why the constructor empties it.
std::vector<DrawingRead> g_reads;

class VehicleDbRecords : public vehicledb_test::VehicleDbTest {
protected:
    VehicleDbRecords()
    {
        SetAppMessageOutput(&m_output);
        g_reads.clear();
        // Notes the path and the kind of view and reports success without opening the drawing.
        SetVehicleDrawingReader([](CCar&, const std::wstring& path, int, bool side) {
            g_reads.push_back({path, side});
            return true;
        });
        InitWertByIndex(L"", kSlot, 0, 1);
    }
    ~VehicleDbRecords() override
    {
        // m_output goes away with this object, so its address must be withdrawn first.
        SetAppMessageOutput(nullptr);
        DbfClose();
        InitWertByIndex(L"", kSlot, 0, 1);
    }

    CCar& Car() { return g_Cars[kSlot]; }
    // The texts of the message boxes in the order shown. They add up until a test clears
    // m_messages.service.shown.
    std::vector<std::wstring> Boxes() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : m_messages.service.shown) texts.push_back(m.text);
        return texts;
    }
    // A row every value of which can be taken without a message.
    static KzvRecord Complete()
    {
        KzvRecord r;
        r.manufacturer = L"VW";
        r.tradeName = L"Golf";
        r.type = L"1K";
        r.drive = L"Front";
        r.width = L"1.76";
        r.track = L"1.54";
        r.wheelbase = L"2.58";
        r.gears = L"5";
        r.finalDrive = L"3.65";
        r.gearRatios = L"3.78 2.12 1.36 1.03 0.84";
        r.torqueCurve = L"80 120 150 170 180 185 180 175 170 160 150 140";
        r.maxSpeed = L"190";
        r.emptyMass = 1250;
        r.length = 4.2;
        r.height = 1.48;
        r.frontOverhang = 0.85;
        // Distance behind the front axle in metres. Over the wheelbase it gives the position in
        // percent: 1.03 / 2.58 = 39.9.
        r.cogDistance = 1.03;
        r.axles = 2;
        r.powerKW = 75;
        r.ratedRpm = 5000;
        r.maxRpm = 6200;
        r.kind = 10;
        return r;
    }

    RecordingOutput m_output;
};

TEST(TireRadius, FromSizeTexts)
{
    EXPECT_NEAR(TireRadiusFromSize(L"185/65R15"), 0.31075, 1e-9);
    // 16 · 25.4 / 2 + 0.55 · 205 = 203.2 + 112.75 = 315.95 mm.
    EXPECT_NEAR(TireRadiusFromSize(L"205/55R16"), 0.31595, 1e-9);
    EXPECT_NEAR(TireRadiusFromSize(L"  185/65R15 //, 88H"), 0.31075, 1e-9);
    // No rim mark: the aspect ratio and rim of the older tables' defaults.
    const double w = ParseTireWidth(L"185");
    // 0.82 is the aspect ratio, and 0.1651 m is half of a 13 inch rim: 13 · 25.4 / 2 = 165.1 mm.
    EXPECT_NEAR(TireRadiusFromSize(L"185"), 0.82 * w + 0.1651, 1e-9);
}

TEST_F(VehicleDbRecords, RowValues)
{
    struct Case {
        const char* name;
        // Plain function pointers, so the lambdas in the table cannot capture anything from the
        // test.
        void (*change)(KzvRecord&);
        void (*check)(const CCar&);
    };
    const Case cases[] = {
        {"two tracks", [](KzvRecord& r) { r.track = L"1.5 1.45"; },
         [](const CCar& c) {
             // Given two tracks, axle 1 takes the second and the axles after it fall back to the
             // first.
             const double want[] = {1.5, 1.45, 1.5, 1.5, 1.5};
             for (int a = 0; a < 5; ++a) EXPECT_EQ(c.m_AxleData.track[a], want[a]) << a;
         }},
        {"three tracks", [](KzvRecord& r) { r.track = L"1.5 1.45 2"; },
         [](const CCar& c) {
             // Given three, the axles after them repeat the third instead of the first.
             const double want[] = {1.5, 1.45, 2, 2, 2};
             for (int a = 0; a < 5; ++a) EXPECT_EQ(c.m_AxleData.track[a], want[a]) << a;
         }},
        {"two axle distances", [](KzvRecord& r) { r.wheelbase = L"3.2 1.35"; },
         [](const CCar& c) {
             // The gaps between axles that have no number of their own take the last one given.
             const double want[] = {3.2, 1.35, 1.35, 1.35};
             for (int a = 0; a < 4; ++a) EXPECT_EQ(c.m_AxleData.axleDist[a], want[a]) << a;
         }},
        {"one axle distance", [](KzvRecord& r) { r.wheelbase = L"2.6"; },
         [](const CCar& c) {
             for (int a = 0; a < 4; ++a) EXPECT_EQ(c.m_AxleData.axleDist[a], 2.6) << a;
         }},
        {"seven gears", [](KzvRecord& r) { r.gears = L"7"; },
         [](const CCar& c) { EXPECT_EQ(c.m_Engine.gearCount, 6); }},
        {"gears in words", [](KzvRecord& r) { r.gears = L"5-Gang"; },
         [](const CCar& c) { EXPECT_EQ(c.m_Engine.gearCount, 5); }},
        {"all-wheel rule last", [](KzvRecord& r) { r.drive = L"front zusch. allrad"; },
         [](const CCar& c) { EXPECT_EQ(c.m_Engine.frontShare, 0.3); }},
        {"rear drive", [](KzvRecord& r) { r.drive = L"Heck"; },
         [](const CCar& c) { EXPECT_EQ(c.m_Engine.frontShare, 0.0); }},
        {"tyre size", [](KzvRecord& r) { r.tyreSize = L"185/65R15"; },
         [](const CCar& c) {
             // Wheel 39 belongs to the twentieth axle, so the width has gone well beyond the two
             // axles in use.
             EXPECT_NEAR(c.m_dTireRadius[0], 0.31075, 1e-9);
             EXPECT_EQ(c.m_WheelData[39].tireWidth, ParseTireWidth(L"185/65R15"));
         }},
        {"gear ratios", [](KzvRecord&) {},
         [](const CCar& c) {
             // Entry 0 is the final drive and gear g is entry g. The row gives five gears, so
             // entry 6 and those checked after it hold 1.
             EXPECT_EQ(c.m_Engine.ratio[0], 3.65);
             EXPECT_EQ(c.m_Engine.ratio[2], 2.12);
             EXPECT_EQ(c.m_Engine.ratio[6], 1.0);
             EXPECT_EQ(c.m_Engine.ratio[16], 1.0);
             // From kilowatts to metric horsepower: 75 / 0.736 = 101.9.
             EXPECT_NEAR(c.m_Engine.power, 75 / 0.736, 1e-9);
             // The twelve torque numbers fill points 1 to 12; the points next to them on both
             // sides are 0.
             EXPECT_EQ(c.m_Engine.curve[0], 0.0);
             EXPECT_EQ(c.m_Engine.curve[1], 80.0);
             EXPECT_EQ(c.m_Engine.curve[12], 140.0);
             EXPECT_EQ(c.m_Engine.curve[13], 0.0);
             EXPECT_NEAR(c.m_AxleData.cogPos, 1.03 / 2.58 * 100, 1e-9);
             EXPECT_EQ(c.m_strName, L"VW-Golf - 1K");
             EXPECT_EQ(c.m_nType, 0);
         }},
        {"star-marked torque", [](KzvRecord& r) { r.torqueCurve = L"*1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"; },
         [](const CCar& c) {
             // Each number equals its place in the text, so the results tell which were used:
             // points 2 to 7 stand at places 2, 4.5, 7, 9.5, 12 and 14.5. A half place is the mean
             // of its neighbours, (4 + 5) / 2 = 4.5.
             const double want[] = {0, 0, 2, 4.5, 7, 9.5, 12, 14.5, 0};
             for (int p = 0; p < 9; ++p) EXPECT_EQ(c.m_Engine.curve[p], want[p]) << p;
         }},
        {"short star-marked torque", [](KzvRecord& r) { r.torqueCurve = L"*1 2 3 4"; },
         [](const CCar& c) {
             EXPECT_EQ(c.m_Engine.curve[2], 2.0);
             EXPECT_EQ(c.m_Engine.curve[3], 2.0); // (4 + missing 0) / 2
             EXPECT_EQ(c.m_Engine.curve[4], 0.0);
         }},
        {"motorcycle", [](KzvRecord& r) { r.kind = 12; }, [](const CCar& c) { EXPECT_EQ(c.m_nType, 4); }},
        {"truck", [](KzvRecord& r) { r.kind = 9; }, [](const CCar& c) { EXPECT_EQ(c.m_nType, 1); }},
        {"trailer with two axles", [](KzvRecord& r) { r.kind = 11; },
         [](const CCar& c) {
             // Kind 11 gives type 6 with two axles and type 5 with one. The position is 50
             // although the row has a distance of 1.03 m.
             EXPECT_EQ(c.m_nType, 6);
             EXPECT_EQ(c.m_AxleData.cogPos, 50.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the slot, so a value left by the previous case cannot satisfy the check.
        InitWertByIndex(L"", kSlot, 0, 1);
        m_messages.service.shown.clear();
        m_output.popups.clear();
        KzvRecord r = Complete();
        c.change(r);
        ApplyKzvValues(r, kSlot);
        c.check(Car());
        // The unchanged row causes no message, so one that appears here comes from the changed
        // value.
        EXPECT_TRUE(m_messages.service.shown.empty());
        EXPECT_TRUE(m_output.popups.empty());
    }
}

TEST_F(VehicleDbRecords, ResetTyresStayWithoutASize)
{
    for (const wchar_t* size : {L"-1", L""}) {
        InitWertByIndex(L"", kSlot, 0, 1);
        // Taken right after the reset, so the test does not depend on what the default size is.
        const double radius = Car().m_dTireRadius[0];
        const double width = Car().m_WheelData[0].tireWidth;
        KzvRecord r = Complete();
        r.tyreSize = size;
        ApplyKzvValues(r, kSlot);
        EXPECT_EQ(Car().m_dTireRadius[0], radius);
        EXPECT_EQ(Car().m_WheelData[0].tireWidth, width);
    }
}

TEST_F(VehicleDbRecords, DriveTrainResetIsReported)
{
    KzvRecord r = Complete();
    // This text holds no number at all, whereas 5-Gang in the table above still gives 5.
    r.gears = L"keine Angabe";
    ApplyKzvValues(r, kSlot);
    EXPECT_EQ(Car().m_Engine.gearCount, 5); // the check's default
    ASSERT_EQ(m_output.popups.size(), 1u);
    EXPECT_EQ(m_output.popups[0], LoadAppString(kStrDriveTrainReset) + L"VW-Golf - 1K");
}

TEST_F(VehicleDbRecords, OneTorqueNumberGivesTheComputedCurve)
{
    KzvRecord r = Complete();
    r.torqueCurve = L"250";
    ApplyKzvValues(r, kSlot);
    // Starts from the loaded engine, so both curves rest on the same power and speeds. The check
    // on point 5 makes sure that two empty curves do not pass as equal.
    CarEngineData expected = Car().m_Engine;
    expected.CalcTorqueCurve();
    EXPECT_NE(Car().m_Engine.curve[5], 0.0);
    for (int p = 0; p < kEngineCurvePoints; ++p) EXPECT_EQ(Car().m_Engine.curve[p], expected.curve[p]) << p;
}

TEST_F(VehicleDbRecords, MissingMassAndCentreOfGravity)
{
    KzvRecord r = Complete();
    // 0 counts as not given: 1500 kg is put in and one box tells of it.
    r.emptyMass = 0;
    ApplyKzvValues(r, kSlot);
    EXPECT_EQ(Car().m_AxleData.emptyMass, 1500.0);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{LoadAppString(kStrNoEmptyMass)});

    m_messages.service.shown.clear();
    InitWertByIndex(L"", kSlot, 0, 1);
    r = Complete();
    r.kind = 11;
    // With one axle a missing distance is reported as well, but the position becomes 0 and not 50.
    r.axles = 1;
    r.cogDistance = 0;
    ApplyKzvValues(r, kSlot);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{LoadAppString(kStrNoCogDistance)});
    EXPECT_EQ(Car().m_nType, 5);
    EXPECT_EQ(Car().m_AxleData.cogPos, 0.0);
}

// Rows that cannot be taken as they stand: the vehicle takes the defaults and
// never more axles than it holds.
TEST_F(VehicleDbRecords, DamagedRows)
{
    std::wstring manyNumbers;
    for (int i = 0; i < 10000; ++i) manyNumbers += std::to_wstring(i % 300) + L" ";
    const double nan = std::nan("");
    struct Case {
        const char* name;
        void (*change)(KzvRecord&);
        // The axle count the vehicle must end with: 0 and NaN give 2, and counts above 20 give 20.
        int axles;
    };
    const Case cases[] = {
        {"no axles", [](KzvRecord& r) { r.axles = 0; }, 2},
        {"21 axles", [](KzvRecord& r) { r.axles = 21; }, 20},
        {"huge axle count", [](KzvRecord& r) { r.axles = 1e300; }, 20},
        {"axles not a number", [](KzvRecord& r) { r.axles = std::nan(""); }, 2},
        {"negative mass and lengths",
         [](KzvRecord& r) {
             r.emptyMass = -5;
             r.length = -4;
             r.height = -1;
             r.frontOverhang = -1;
             r.cogDistance = -1;
         },
         2},
        {"masses not numbers",
         [](KzvRecord& r) {
             r.emptyMass = std::nan("");
             r.length = std::nan("");
             r.cogDistance = std::nan("");
             r.maxRpm = std::nan("");
             // 1e300 does not fit an int, and converting such a value is undefined in C++, so a
             // limit has to be applied before any conversion.
             r.ratedRpm = 1e300;
         },
         2},
        {"long torque text", [](KzvRecord&) {}, 2},
    };
    (void)nan;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitWertByIndex(L"", kSlot, 0, 1);
        KzvRecord r = Complete();
        c.change(r);
        // change is a plain function pointer and cannot capture manyNumbers, so this text is set
        // by the name of the case.
        if (std::string(c.name) == "long torque text") r.torqueCurve = manyNumbers;
        ApplyKzvValues(r, kSlot);
        const CCar& car = Car();
        EXPECT_EQ(car.m_AxleData.axles, c.axles);
        EXPECT_LE(car.m_nWheels, 2 * kMaxAxles);
        // Comparisons with NaN are false, so these checks also fail on a value that is not a
        // number.
        EXPECT_GT(car.m_AxleData.emptyMass, 0.0);
        EXPECT_GT(car.m_dLength, 0.0);
        EXPECT_GE(car.m_dHeight, 0.0);
        EXPECT_GT(car.m_dFrontOverhang, 0.0);
        EXPECT_TRUE(std::isfinite(car.m_AxleData.cogPos));
        EXPECT_GE(car.m_Engine.maxRpm, 1000);
        EXPECT_LE(car.m_Engine.ratedRpm, 20000);
    }
}

TEST_F(VehicleDbRecords, DrawingNamesStayInTheirFolders)
{
    m_folder.Write("dxf/golf.dxf", "0\nEOF\n");
    m_folder.Write("dxf/Golf2.DXF", "0\nEOF\n");
    m_folder.Write("dxf-fhs/seite/golf_s.dxf", "0\nEOF\n");
    // This file exists, so an empty list of reads shows that the name was turned down and not
    // merely that nothing was there.
    m_folder.Write("secret.dxf", "0\nEOF\n");
    m_profile.WriteString(L"DIRECTORIES", L"DXFCARPATH", m_folder.Wide("dxf"));
    struct Case {
        // One or more names separated by blanks, looked up in the DXFCARPATH folder without regard
        // to case: golf2.dxf finds Golf2.DXF. A name that is not found does not stop the ones
        // after it.
        const wchar_t* plan;
        // Looked up in dxf-fhs/seite, which lies beside the plan folder.
        const wchar_t* side;
        std::vector<std::string> read; // file names read, in order, "s:" for a side view
    };
    const Case cases[] = {
        {L"golf.dxf golf2.dxf", L"golf_s.dxf", {"golf.dxf", "Golf2.DXF", "s:golf_s.dxf"}},
        {L"../secret.dxf", L"..\\..\\secret.dxf", {}},
        {L"/etc/passwd C:\\x.dxf", L"", {}},
        {L"missing.dxf golf.dxf extra.dxf", L"", {"golf.dxf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.plan));
        g_reads.clear();
        InitWertByIndex(L"", kSlot, 0, 1);
        KzvRecord r = Complete();
        r.planDrawings = c.plan;
        r.sideDrawings = c.side;
        ApplyKzvValues(r, kSlot);
        std::vector<std::string> read;
        for (const DrawingRead& d : g_reads)
            read.push_back((d.sideView ? "s:" : "") + std::filesystem::path(d.path).filename().string());
        EXPECT_EQ(read, c.read);
    }
}

// The older files through the dBASE reader.
class OlderRecords : public VehicleDbRecords {
protected:
    // Writes a dBASE file with one record, opens it and makes that record the current one, from
    // which the Read functions then take their fields. An ASSERT that fails here ends only this
    // helper, not the calling test.
    void Load(const std::string& fileName, const std::vector<Field>& fields, const std::vector<std::string>& values)
    {
        m_folder.Write(fileName, DbfBytes(fields, {Record{values}}));
        g_strVehicleDBDir = m_folder.Wide(fileName);
        ASSERT_TRUE(OpenVehicleDatabaseFile(m_folder / fileName).has_value());
        ASSERT_TRUE(DbfReadRecord(1));
    }
};

TEST_F(OlderRecords, KindOneWithoutCentreOfGravity)
{
    Load("DRUMSEL.DBF",
         {{"HERSTELLER"},
          {"VERKBEZ"},
          {"L_GEW"},
          {"SPURWEITE"},
          {"RADSTAND"},
          {"L_S_VA"},
          {"LAENGE"},
          {"GETRIEBE"},
          {"N_MAX"},
          {"LEISTUNG"},
          {"N_NENN"},
          {"V_MAX"},
          {"GA"},
          {"G1"},
          {"G2"}},
         {"OPEL", "Astra", "1100", "1.45", "2.6", "0", "4.1", "2", "6000", "73.6", "5200", "180", "3.9", "3.5", "2.1"});
    // The blanks around the name are gone in OPEL-Astra below. The last argument is the quiet
    // flag; 0 lets the box through.
    ReadDbfRecord(nullptr, L" Astra  ", kSlot, 0);
    const CCar& car = Car();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{LoadAppString(kStrNoCogDistance)});
    // A distance of 0 counts as not given, so the box appears and the middle of the wheelbase, 50
    // %, is used.
    EXPECT_EQ(car.m_AxleData.cogPos, 50.0);
    EXPECT_EQ(car.m_AxleData.track[4], 1.45);
    EXPECT_EQ(car.m_Engine.gearCount, 2);
    EXPECT_NEAR(car.m_Engine.power, 100.0, 1e-9);
    EXPECT_EQ(car.m_Engine.ratio[2], 2.1);
    EXPECT_EQ(car.m_strName, L"OPEL-Astra");
}

TEST_F(OlderRecords, UsSpecificationVan)
{
    Load("SPE2005.DBF",
         {{"MAKE", 'C', 20}, {"MODEL"}, {"CW"}, {"TWF"}, {"TWR"}, {"WB"}, {"WDIST"}, {"OL"}, {"OW"}, {"OH"}, {"F1"}},
         {"FORD VAN TRUCK", "E150", "2100", "170", "168", "270", "56/44", "411", "200", "210", "80"});
    ReadDbfRecord(nullptr, L"E150", kSlot, 1);
    const CCar& car = Car();
    EXPECT_EQ(car.m_nType, 1);
    // WDIST holds the front and rear shares in percent: 44 % on the rear axle puts the centre 0.44
    // · 2.70 m behind the front one. The lengths in this record are in centimetres.
    EXPECT_NEAR(car.m_AxleData.cogPos, 44.0, 1e-9); // 1.188 m of 2.70 m
    const VehShapeParams& s = car.GetVehicleShape();
    EXPECT_EQ(s.type, 2);
    const double dist[] = {0.05, 0.06, 0.18, 0.72, 0.03, 0.06, 0.06};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(s.dist[i], dist[i], 1e-12) << i;
    EXPECT_NEAR(s.height[2], 1.2, 1e-12);
    EXPECT_NEAR(s.height[3], 1.35, 1e-12);
    EXPECT_NEAR(s.height[6], 1.35, 1e-12);
    EXPECT_NEAR(s.height[7], 0.4, 1e-12);
    EXPECT_TRUE(m_messages.service.shown.empty()); // quiet
}

TEST_F(OlderRecords, AdacGearsAndDrive)
{
    // This reader holds the gear count between 3 and 6, so 2 becomes 3 and 8 becomes 6.
    for (const auto& [gears, want] : {std::pair{"2", 3}, std::pair{"8", 6}}) {
        InitWertByIndex(L"", kSlot, 0, 1);
        Load("ADAC97.DBF",
             {{"AMARKE"},
              {"AMODELL"},
              {"TLEERGEW"},
              {"TBREITE"},
              {"TRADST"},
              {"TLAENGE"},
              {"AGANGANZ"},
              {"TANTRIEB"},
              {"TREIFEN"},
              {"KLASSE"}},
             {"AUDI", "A4", "-5", "1770", "2650", "4500", gears, "Allrad", "205/55R16", " Motorrad "});
        ReadAdacRecord(nullptr, L"A4", kSlot, 0);
        EXPECT_EQ(Car().m_Engine.gearCount, want);
        EXPECT_EQ(Car().m_Engine.frontShare, 0.5);
        // The record has no track field; 1.47 m is 0.30 m less than the width of 1770 mm.
        EXPECT_NEAR(Car().m_AxleData.track[0], 1.47, 1e-12);
        EXPECT_NEAR(Car().m_dTireRadius[0], 0.31595, 1e-9);
        EXPECT_EQ(Car().m_nType, 4);
        EXPECT_EQ(Car().m_AxleData.emptyMass, 1500.0);
    }
    // The boxes of both passes add up, so only the first one is compared.
    EXPECT_EQ(Boxes().front(), LoadAppString(kStrNoEmptyMass));
}

TEST_F(OlderRecords, SelvanAlwaysReportsTheDriveTrain)
{
    Load("DATUSE.DBF", {{"HERSTELLER"}, {"TYPE"}, {"LEERGEW"}, {"SCHWERPKT"}, {"RADSTANDM"}},
         {"FIAT", "Panda", "800", "100", "220"});
    ReadSelvanRecord(nullptr, L"Panda", kSlot, 0);
    // The record has no gear or engine fields, and the report comes once.
    ASSERT_EQ(m_output.popups.size(), 1u);
    EXPECT_EQ(m_output.popups[0], LoadAppString(kStrDriveTrainReset) + L"FIAT-Panda");
    EXPECT_NEAR(Car().m_AxleData.cogPos, 100.0 / 220.0 * 100.0, 1e-9);
}

// Older records whose fields hold what no vehicle can have: the finish's
// defaults stand in, and nothing comes out negative or not a number.
TEST_F(OlderRecords, DamagedFields)
{
    struct Case {
        const char* name;
        std::vector<std::string> values; // L_GEW, SPURWEITE, RADSTAND, L_S_VA, LAENGE, GETRIEBE, N_MAX
    };
    // 9e999 is larger than a double can hold, and 1e308 is so close to the limit that adding two
    // of them already overflows. The results must be finite all the same.
    const Case cases[] = {
        {"texts", {"x", "wide", "long", "?", "abc", "six", "fast"}},
        {"negative", {"-5", "-1.5", "-2.6", "-1", "-4", "-3", "-6000"}},
        {"huge", {"9e999", "1e308", "1e308", "1e308", "1e308", "1e99", "1e99"}},
        {"empty", {"", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitWertByIndex(L"", kSlot, 0, 1);
        m_messages.service.shown.clear();
        std::vector<std::string> values = {"OPEL", "Astra"};
        values.insert(values.end(), c.values.begin(), c.values.end());
        Load("DRUMSEL.DBF",
             {{"HERSTELLER"},
              {"VERKBEZ"},
              {"L_GEW"},
              {"SPURWEITE"},
              {"RADSTAND"},
              {"L_S_VA"},
              {"LAENGE"},
              {"GETRIEBE"},
              {"N_MAX"}},
             values);
        ReadDbfRecord(nullptr, L"Astra", kSlot, 0);
        const CCar& car = Car();
        EXPECT_GT(car.m_AxleData.emptyMass, 0.0);
        EXPECT_TRUE(std::isfinite(car.m_AxleData.emptyMass));
        EXPECT_GT(car.m_dLength, 0.0);
        EXPECT_GT(car.m_AxleData.axleDist[0], 0.0);
        EXPECT_GT(car.m_AxleData.track[0], 0.0);
        EXPECT_TRUE(std::isfinite(car.m_AxleData.cogPos));
        EXPECT_GE(car.m_Engine.gearCount, 1);
        EXPECT_LE(car.m_Engine.gearCount, 16);
        EXPECT_LE(car.m_AxleData.axles, kMaxAxles);
        EXPECT_FALSE(m_messages.service.shown.empty());
    }
}

TEST_F(OlderRecords, JapaneseRowEndsInTheMiddle)
{
    vehicledb_test::MakeDatabase(m_folder / "kzvjapan2011.db",
                                 "CREATE TABLE KZVJapan2000 (NO INTEGER, MANUFACTURER TEXT, NAME TEXT, TYPE TEXT,"
                                 " CurbVehicleWeightKg TEXT, LengthMM TEXT, TreadsF_RMM TEXT, MaxPowerPS TEXT);"
                                 "INSERT INTO KZVJapan2000 VALUES (4, ' TOYOTA ', 'HIACE', 'light duty truck', '1900',"
                                 " '4695', '1655/1650', '150');");
    g_strVehicleDBDir = m_folder.Wide("kzvjapan2011.db");
    // The flag suppresses the box, not the replacement: both passes must give the same vehicle.
    for (int quiet : {0, 1}) {
        InitWertByIndex(L"", kSlot, 0, 1);
        m_messages.service.shown.clear();
        ReadRecordByKind(kDbKindJapan, nullptr, L"HIACE ", kSlot, 4, quiet);
        EXPECT_EQ(Car().m_AxleData.cogPos, 50.0);
        EXPECT_EQ(Boxes().size(), quiet ? 0u : 1u);
        EXPECT_EQ(Car().m_nType, 1);
        EXPECT_EQ(Car().m_AxleData.emptyMass, 1900.0);
        // The table has no overhang column; a fifth of the length of 4695 mm is taken.
        EXPECT_NEAR(Car().m_dFrontOverhang, 4.695 / 5, 1e-12);
        // Front and rear track in millimetres, split at the slash.
        EXPECT_EQ(Car().m_AxleData.track[0], 1.655);
        EXPECT_EQ(Car().m_AxleData.track[1], 1.65);
        EXPECT_EQ(Car().m_strName, L"TOYOTA-HIACE");
    }
    // A number no row has: nothing is read, the reset vehicle's values stay.
    InitWertByIndex(L"", kSlot, 0, 1);
    const double resetMass = Car().m_AxleData.emptyMass;
    ReadRecordByKind(kDbKindJapan, nullptr, L"x", kSlot, 99, 1);
    EXPECT_EQ(Car().m_AxleData.emptyMass, resetMass);
    // The name passed in is used even so, and the manufacturer before the dash stays empty.
    EXPECT_EQ(Car().m_strName, L"-x");
}

TEST_F(VehicleDbRecords, TableRowIntoTheVehicle)
{
    vehicledb_test::MakeDatabase(
        m_folder / "kzv 2013.db",
        "CREATE TABLE PKW (Kennummer INTEGER, Hersteller TEXT, VerkBez TEXT, Typ TEXT,"
        " Spurweite TEXT, Radstand TEXT, LGewicht TEXT, AnzAchs TEXT, L_S_VA REAL, Laenge REAL,"
        " GetrGaenge TEXT, ReifenDim TEXT);"
        "INSERT INTO PKW VALUES (1, 'BMW', '320i', 'E90', '1,5 1,51', '2,76', 'x', 'x', 1.3,"
        " 4.5, '6', ' -1 205/55R16');");
    CDaoKZVDBase table;
    ASSERT_TRUE(table.Open(nullptr));
    // The numbers are texts with decimal commas. The x entries count as missing and give two axles
    // and 1500 kg, and in the tyre text the -1 is passed over for the size after it.
    ApplyKZVRecord(table, kSlot);
    EXPECT_EQ(Car().m_AxleData.track[1], 1.51);
    EXPECT_EQ(Car().m_AxleData.axleDist[0], 2.76);
    EXPECT_EQ(Car().m_AxleData.axles, 2);
    EXPECT_EQ(Car().m_AxleData.emptyMass, 1500.0);
    EXPECT_NEAR(Car().m_dTireRadius[0], 0.31595, 1e-9);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{LoadAppString(kStrNoEmptyMass)});
}

} // namespace
