/*
 * Tests the vehicle text format at three levels: the reader that splits lines into key and value,
 * ReadVehicleTextFile, which applies them to a record in g_Cars, and LoadVehicleFile, which
 * chooses the text reader or the XML importer by extension. Once the lines are read, further steps
 * fill in missing wheel values, inertia and shape, so several results depend on the whole file and
 * not on the order of its lines. The reader works on the existing record without clearing it
 * first, so presets and earlier reads in the same test shine through.
 */
#include "program/model/vehicle/VehicleTextFile.h"

#include "AppTestSupport.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicle/SimHelpers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Files.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using test_support::TempFolder;
using test_support::WriteFile;

// The passenger-car defaults a vehicle has before its file is read.
class VehicleTextFile : public AppTest {
protected:
    VehicleTextFile()
    {
        // Record 1 is the one all reads of this fixture go to. Values that a file does not mention
        // can be checked against these presets.
        CCar& car = g_Cars[1];
        car.m_AxleData.axles = 2;
        car.m_AxleData.emptyMass = 1000.0;
        car.m_AxleData.axleDist[0] = 2.5;
        car.m_AxleData.cogPos = 50.0;
        car.m_dLength = 4.0;
        car.m_dWidth = 1.8;
        car.m_nType = 4;
        SetBeepHandler([] { ++g_beeps; });
        g_beeps = 0;
        SetAppMessageOutput(&output);
    }
    // The output object is a member and the handlers are global, so they are unhooked before the
    // members go. The importer is cleared for every test although just one installs it.
    ~VehicleTextFile() override
    {
        SetBeepHandler(nullptr);
        SetAppMessageOutput(nullptr);
        SetVehicleXmlImporter(nullptr);
    }

    // Returns the live record, not a copy: a second Read in the same test also changes what an
    // earlier reference shows. The result 0 is expected even for a file that breaks off at a bad
    // line.
    CCar& Read(const std::string& text)
    {
        EXPECT_EQ(ReadVehicleTextFile(text, 1), 0);
        return g_Cars[1];
    }

    struct Output : AppMessageOutput {
        bool SetStatusText(const std::wstring&) override { return false; }
        void ShowPopup(const std::wstring& text) override { popups.push_back(text); }
        std::vector<std::wstring> popups;
    } output;
    // Static, so that the beep handler can count without capturing the fixture.
    static inline int g_beeps = 0;
};

TEST(VehicleTextLine, SplitsKeyAndValueAndUpperCasesTheKey)
{
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::string key, value;
    };
    // The result is 0 for a pair, 1 for a line without a colon and -1 when nothing but blanks is
    // left. A colon on the following line does not rescue the first one, but a value may follow
    // several lines later. A comment with a colon comes back as a pair with the key COMMENT, and a
    // lone # counts as blank. The key is upper-cased, umlaut bytes included, while the value keeps
    // its case.
    const std::vector<Case> cases = {
        {"plain", "Laenge: 4520\n", 0, "LAENGE", "4520"},
        {"crlf value", "ABS: 0.1\r\nX: 1", 0, "ABS", "0.1"},
        {"value on the next line", "LAENGE:\r\n  \r\n 4520\n", 0, "LAENGE", "4520"},
        {"leading junk and control bytes", "\n\n  -- key\x01 a: v", 0, "KEY A", "v"},
        {"CP437 umlauts", "G\x81\x84\x94x: 1\n", 0, "G\x9A\x8E\x99X", "1"},
        {"comment", "# LAENGE: 4520\n", 0, "COMMENT", "4520"},
        {"no colon", "LAENGE 4520\nBREITE: 1\n", 1, "", ""},
        {"end before the colon", "LAENGE", 1, "", ""},
        {"only blank lines", " \r\n\n# \n", -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleTextLineReader reader(c.bytes);
        ASSERT_EQ(reader.ReadVehicleTextLine(), c.result);
        // Key and value mean something only for a pair, so the empty strings in the other rows are
        // not compared.
        if (c.result == 0) {
            EXPECT_EQ(reader.Key(), c.key);
            EXPECT_EQ(reader.Value(), c.value);
        }
    }
}

TEST_F(VehicleTextFile, KeysReachTheirTargets)
{
    CCar& car = Read("ANZAHL DER ACHSEN: 3\n"
                     "laenge: 4520\r\n"
                     "BREITE : 1790 \n"
                     "SCHWERPUNKTSHOEHE: 550\n"
                     "ELASTIZITAET 2. ACHSE RE: 30000\n"
                     "DAEMPFUNG 1. ACHSE LI: 2500\n"
                     "UEBERSETZUNG 12.GANG: 0.8\n"
                     "UEBERSETZUNG 3.GANG: 1.4\n"
                     "RADRADIUS [MM]: 300\n"
                     "TIRERAD: 2 320\n"
                     "DUELTIRE: 1 1.7\n"
                     "Impact Params Cont. Plane: 1 90\n"
                     "FAHRZEUGTYP: lkw\n");
    EXPECT_EQ(car.m_AxleData.axles, 3);
    // The file gives lengths in millimetres and the record holds metres: 4520 becomes 4.52.
    EXPECT_DOUBLE_EQ(car.m_dLength, 4.52);
    EXPECT_DOUBLE_EQ(car.m_dWidth, 1.79);
    EXPECT_DOUBLE_EQ(car.m_AxleData.cogHeight, 0.55);
    EXPECT_DOUBLE_EQ(car.m_AxleData.loadedCogHeight, 0.55);
    // Wheels are numbered in pairs, left before right: axle 2 on the right is (2 - 1) * 2 + 1 = 3,
    // and axle 1 on the left is 0. The gear number, in contrast, is used as the index unchanged.
    EXPECT_DOUBLE_EQ(car.m_WheelData[3].stiffness, 30000.0);
    EXPECT_DOUBLE_EQ(car.m_WheelData[0].damping, 2500.0);
    EXPECT_DOUBLE_EQ(car.m_Engine.ratio[12], 0.8);
    EXPECT_DOUBLE_EQ(car.m_Engine.ratio[3], 1.4);
    EXPECT_DOUBLE_EQ(car.m_dTireRadius[0], 0.3);
    // The general radius of 300 goes to the axles, and TIRERAD replaces it for the one it names.
    // That index counts from 0, so 2 is the third axle.
    EXPECT_DOUBLE_EQ(car.m_dTireRadius[2], 0.32);
    // Axle index 1 covers the wheels 2 and 3, and the 1.7 in the file is cut to 1.
    EXPECT_EQ(car.m_WheelData[2].twinTires, 1);
    EXPECT_EQ(car.m_WheelData[3].twinTires, 1);
    EXPECT_EQ(car.m_WheelData[0].twinTires, 0);
    EXPECT_EQ(car.m_bFixedContactPlane, 1);
    EXPECT_DOUBLE_EQ(car.m_dContPlaneAngle, M_PI / 2);
    EXPECT_EQ(car.m_nType, 1);
    // Missing wheel values become 10; the roll inertia was missing, so all three are estimated.
    EXPECT_DOUBLE_EQ(car.m_WheelData[39].stiffness, 10.0);
    EXPECT_DOUBLE_EQ(car.m_WheelData[0].maxSlipAngle, 10.0);
    EXPECT_GT(car.m_AxleData.inertia[2], 0.0);
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(VehicleTextFile, ValuesAreBoundedAsTheFileRulesSay)
{
    struct Case {
        const char* text;
        int axles;
        double emptyMass;
    };
    // The number of axles is held between 1 and 20. The case with the mass comes last because the
    // record keeps its 0.1, and the first two cases expect the preset 1000.
    for (const Case& c : {Case{"ANZAHL DER ACHSEN: 0\n", 1, 1000.0}, Case{"ANZAHL DER ACHSEN: 25\n", 20, 1000.0},
                          Case{"ANZAHL DER ACHSEN: 1\nLEERGEWICHT TOTAL: 0\n", 1, 0.1}}) {
        SCOPED_TRACE(c.text);
        CCar& car = Read(c.text);
        EXPECT_EQ(car.m_AxleData.axles, c.axles);
        EXPECT_DOUBLE_EQ(car.m_AxleData.emptyMass, c.emptyMass);
    }
    // Indices outside the engine curve are moved to its ends, 50 to 41 and -3 to 0, whereas axle
    // indices outside the range are ignored.
    CCar& car = Read("MOFN: 50 123.5\nMOFN: -3 77\n");
    EXPECT_DOUBLE_EQ(car.m_Engine.curve[41], 123.5);
    EXPECT_DOUBLE_EQ(car.m_Engine.curve[0], 77.0);
}

// A value that is not finite reads as one that does not parse: the plain
// values become 0, the "%d %lf" pairs and number lists leave their targets.
TEST_F(VehicleTextFile, ValuesThatAreNotFiniteReadAsNoNumber)
{
    struct Field {
        const char* line;
        double (*get)(const CCar&);
    };
    const Field fields[] = {
        {"LAENGE: ", [](const CCar& c) { return c.m_dLength; }},
        {"LEERGEWICHT TOTAL: ", [](const CCar& c) { return c.m_AxleData.emptyMass; }},
        {"TRAEGHEITSMOMENT2: ", [](const CCar& c) { return c.m_AxleData.inertia[1]; }},
        {"ELASTIZITAET 1. ACHSE LI: ", [](const CCar& c) { return c.m_WheelData[0].stiffness; }},
        {"ABS: ", [](const CCar& c) { return c.m_AxleData.absCycleTime; }},
        {"MOFN: 3 ", [](const CCar& c) { return c.m_Engine.curve[3]; }},
        {"DUELTIRE: 0 ", [](const CCar& c) { return double(c.m_WheelData[1].twinTires); }},
        {"TIRERAD: 1 ", [](const CCar& c) { return c.m_dTireRadius[1]; }},
        {"TIREWIDTH: 1 ", [](const CCar& c) { return c.m_WheelData[2].tireWidth; }},
        {"VS Lengths: 1.5 ", [](const CCar& c) { return c.GetVehicleShape().dist[1]; }},
        {"Impact params restitution: 1 ", [](const CCar& c) { return c.m_dRestitution; }},
        {"Impact params cont. plane: 1 ", [](const CCar& c) { return c.m_dContPlaneAngle; }},
    };
    for (const Field& f : fields) {
        // The reading of x serves as the reference, since a fixed number would not fit each field:
        // an empty mass of 0, for instance, is raised to 0.1 afterwards.
        const double unparsed = f.get(Read(std::string(f.line) + "x\n"));
        for (const char* v : {"nan", "NAN(1)", "inf", "-inf", "infinity", "1e999", "-1e999"}) {
            SCOPED_TRACE(std::string(f.line) + v);
            const double got = f.get(Read(std::string(f.line) + v + "\n"));
            // Comparing alone would pass if both readings were infinite, so finiteness is checked
            // as well. 1e999 is an ordinary number in form but overflows a double.
            EXPECT_TRUE(std::isfinite(got));
            EXPECT_EQ(got, unparsed);
        }
    }
}

TEST_F(VehicleTextFile, CogDistanceOverridesThePercentageWhereverItStands)
{
    // 1250 of 2500 is 50 percent, and it wins over the 30 that comes later in the file. The
    // wheelbase also follows the distance, so the percentage can be worked out only after the last
    // line.
    CCar& car = Read("SCHWERPUNKTSABSTAND: 1250\nACHSABSTAND: 2500\nSCHWERPUNKTSLAGE: 30\n");
    EXPECT_DOUBLE_EQ(car.m_AxleData.cogPos, 50.0);
    // A wheelbase of 0 cannot be divided by; the position becomes 0 instead.
    EXPECT_DOUBLE_EQ(Read("SCHWERPUNKTSABSTAND: 1250\nACHSABSTAND: 0\n").m_AxleData.cogPos, 0.0);
}

TEST_F(VehicleTextFile, ShapeFromTheFileOrTheDefaultShape)
{
    // These lengths are taken as they stand, without the division by 1000. Heights missing from
    // the file stay 0, because the default shape is used only when the file has no shape at all.
    CCar& car = Read("vs lengths: 0.9 1 1.1 1.2 1.3 1.4 1.5\nVEHICLE SHAPE: 3\n");
    EXPECT_EQ(car.GetVehicleShape().type, 3);
    EXPECT_DOUBLE_EQ(car.GetVehicleShape().dist[6], 1.5);
    EXPECT_DOUBLE_EQ(car.GetVehicleShape().height[0], 0.0);
    // Without a shape in the file the defaults follow from length and height.
    const CCar& plain = Read("LAENGE: 4110\n");
    EXPECT_EQ(plain.GetVehicleShape().type, 0);
    EXPECT_DOUBLE_EQ(plain.GetVehicleShape().dist[2], 35 * plain.m_dLength / 137);
}

TEST_F(VehicleTextFile, TypeTextIsUpperCasedAndUnknownLeavesTheType)
{
    EXPECT_EQ(Read("FAHRZEUGTYP: anh. gelenkt\n").m_nType, 6);
    // The read before left 6 here, so the preset is put back to show that an unknown type keeps
    // it.
    g_Cars[1].m_nType = 4;
    EXPECT_EQ(Read("FAHRZEUGTYP: Bus\n").m_nType, 4);
    // Without the key the text is "PKW".
    EXPECT_EQ(Read("LAENGE: 4000\n").m_nType, 0);
}

TEST_F(VehicleTextFile, UmlautKeysMatchNothing)
{
    // The length is known as LAENGE, spelled with AE. The key with the umlaut byte is passed over
    // and the preset of 4.0 remains.
    CCar& car = Read("L\x84NGE: 9000\nGR\x94SSE: 3\n");
    EXPECT_DOUBLE_EQ(car.m_dLength, 4.0);
}

TEST_F(VehicleTextFile, MissingRollInertiaEstimatesAllThree)
{
    // Without the roll value the two given ones are discarded too, so the three always belong
    // together. The estimate uses the mass of 1500, although that line comes after the inertia
    // lines.
    CCar& car = Read("TRAEGHEITSMOMENT2: 1234\nTRAEGHEITSMOMENT3: 2345\nLEERGEWICHT TOTAL: 1500\n");
    double roll = 0, pitch = 0, yaw = 0;
    EstimateInertia(4, 1500.0, 2.5, 4.0, 1.8, &roll, &pitch, &yaw);
    EXPECT_DOUBLE_EQ(car.m_AxleData.inertia[1], pitch);
    EXPECT_DOUBLE_EQ(car.m_AxleData.inertia[2], yaw);
    EXPECT_NE(car.m_AxleData.inertia[2], 2345.0);

    // With the roll value present no estimate is made, and the given yaw value survives.
    CCar& given = Read("TRAEGHEITSMOMENT1: 500\nTRAEGHEITSMOMENT3: 2345\n");
    EXPECT_DOUBLE_EQ(given.m_AxleData.inertia[0], 500.0);
    EXPECT_DOUBLE_EQ(given.m_AxleData.inertia[2], 2345.0);
}

TEST_F(VehicleTextFile, AxleIndicesOutsideTheRecordTouchNothing)
{
    CCar& car = g_Cars[1];
    // These presets reveal a stray write: they must read the same after indices just outside 0 to
    // 19.
    car.m_dTireRadius[19] = 0.25;
    car.m_dWheelDoubles[0] = 7.0;
    car.m_dInertia[2] = 8.0;
    car.m_WheelData[39].twinTires = 0;
    Read("DUELTIRE: 20 1\nDUELTIRE: -1 1\nTIRERAD: 20 400\nTIRERAD: -1 400\n"
         "TIREWIDTH: 20 0.3\nDUELSPACING: -1 0.1\nRADRADIUS [MM]: 250\n");
    for (int w = 0; w < kMaxWheels; ++w) EXPECT_EQ(car.m_WheelData[w].twinTires, 0) << w;
    // The general radius of 250 sets each axle to 0.25, so a 0.4 from one of the TIRERAD lines
    // would stand out.
    for (int a = 0; a < kMaxAxles; ++a) EXPECT_DOUBLE_EQ(car.m_dTireRadius[a], 0.25) << a;
    EXPECT_DOUBLE_EQ(car.m_dWheelDoubles[0], 7.0);
    EXPECT_DOUBLE_EQ(car.m_WheelData[39].tireWidth, 0.0);
    EXPECT_DOUBLE_EQ(car.m_WheelData[0].twinSpacing, 0.0);
}

TEST_F(VehicleTextFile, LineWithoutColonStopsButKeepsWhatWasRead)
{
    // A comment needs a colon to be skipped. The third line has none, so reading stops there with
    // a message and the width keeps its preset.
    CCar& car = Read("# a comment: ignored\nLAENGE: 4520\n# no colon here\nBREITE: 2000\n");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, Str(1138));
    EXPECT_DOUBLE_EQ(car.m_dLength, 4.52);
    EXPECT_DOUBLE_EQ(car.m_dWidth, 1.8);
    // The steps after the lines still ran.
    EXPECT_DOUBLE_EQ(car.m_WheelData[0].stiffness, 10.0);
}

TEST_F(VehicleTextFile, InvalidDriveTrainIsReportedAndReset)
{
    // The name is set before reading because the message appends it to its text.
    g_Cars[1].m_strName = L"Golf";
    CCar& car = Read("ANZAHL DER GAENGE: 99\n");
    CarEngineData defaults;
    // Compared with a fresh object, so the test holds for whatever number of gears is the default.
    EXPECT_EQ(car.m_Engine.gearCount, defaults.gearCount);
    ASSERT_EQ(output.popups.size(), 1u);
    EXPECT_EQ(output.popups[0], Str(3050) + L"Golf");
    EXPECT_EQ(g_beeps, 1);
}

TEST_F(VehicleTextFile, LoadRoutesByExtensionAndReportsFailure)
{
    TempFolder dir;
    const std::string text = "LAENGE: 4520\n";
    WriteFile(dir.Path() / "car.fzg", text);
    // A load returns 1 on success and 2 on failure, be it a missing file or a record number out of
    // range.
    EXPECT_EQ(LoadVehicleFile(fw::FromUtf8((dir.Path() / "car.fzg").string()), 1), 1);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_dLength, 4.52);

    // Put back so that a later 4.52 could come only from the text reader running again.
    g_Cars[1].m_dLength = 4.0;
    EXPECT_EQ(LoadVehicleFile(fw::FromUtf8((dir.Path() / "missing.fzg").string()), 1), 2);
    EXPECT_EQ(LoadVehicleFile(fw::FromUtf8((dir.Path() / "car.fzg").string()), 40), 2);
    // An XML file never reaches the text reader, whatever it holds.
    WriteFile(dir.Path() / "car.Xml", text);
    const std::wstring xml = fw::FromUtf8((dir.Path() / "car.Xml").string());
    // No importer is set yet, so an XML file fails outright. Its content would be valid for the
    // text reader, which makes the unchanged length the proof that it was not used. The extension
    // is matched regardless of case.
    EXPECT_EQ(LoadVehicleFile(xml, 1), 2);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_dLength, 4.0);
    // Static, so that the importer below can store the path without capturing anything.
    static std::wstring seen;
    SetVehicleXmlImporter([](const std::wstring& p, int i) {
        seen = p;
        return i == 1;
    });
    EXPECT_EQ(LoadVehicleFile(xml, 1), 1);
    EXPECT_EQ(seen, xml);
    // The importer reports false for record 2, which the loader turns into 2, the same result as
    // for an unreadable file.
    EXPECT_EQ(LoadVehicleFile(xml, 2), 2);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_dLength, 4.0);
}

} // namespace
