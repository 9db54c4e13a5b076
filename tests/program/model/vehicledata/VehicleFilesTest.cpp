/*
 * Checks the export of a vehicle to an XML file or a text report, and the import of the XML, using
 * the global cars g_Cars[0] and g_Cars[1]. The fixture gives both cars two axles with distinct
 * values; a test then alters a car, calls Export and searches the text, or passes hand-written XML
 * to Import and looks at the car's fields. The file extension selects the format. Import reports 1
 * for an accepted file and 0 for a refused one, and a refused file must leave the car as it was.
 */
#include "program/model/vehicledata/VehicleFiles.h"

#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Tests change the cars in place, so values must be set before Export or Import is called. Car 1
// is prepared as well because the round trip reads into it.
class VehicleFiles : public CarTest {
protected:
    VehicleFiles()
    {
        g_nCars = 2;
        for (int i = 0; i < 2; ++i) SetAxles(g_Cars[i], 2);
    }
    // MakeCar runs first so that the values set here are the ones that remain. Each axle has two
    // wheels, and values rise with the index, so a mix-up shows: wheel 3 has stiffness 10003.
    // Later checks rely on these numbers.
    static void SetAxles(CCar& car, int axles)
    {
        MakeCar(car);
        car.m_AxleData.axles = axles;
        car.m_nWheels = static_cast<uint8_t>(2 * axles);
        for (int a = 0; a < axles; ++a) {
            car.m_AxleData.track[a] = 1.5 + 0.01 * a;
            car.m_AxleData.axleDist[a] = 2.7 + 0.1 * a;
            car.m_dTireRadius[a] = 0.3;
        }
        for (int w = 0; w < 2 * axles; ++w) car.m_WheelData[w].stiffness = 10000.0 + w;
    }
    std::string Export(const std::string& name, int vehicle = 0)
    {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns a string.
        EXPECT_EQ(ExportVehicleDataFile(folder.Wide(name), vehicle), 1);
        return folder.Read(name);
    }
    int Import(const std::string& body, int vehicle = 0)
    {
        folder.Write("in.xml", body);
        return ImportVehicleXml(folder.Wide("in.xml"), vehicle);
    }
    // Searching for an opening such as "<Trackwidth" counts the numbered elements whatever their
    // number, and skips the closing tags, which start with "</".
    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    test_support::TempFolder folder;
};

TEST_F(VehicleFiles, AxleLoopsInTheXmlAndTheReport)
{
    struct Case {
        int axles;
        int trackWidths, wheelbases, springBlocks, dualTyres;
        bool secondWheelbase;
    };
    // One axle has no wheelbase, six have five. The spring and damper lines of the report stop at
    // five axles, giving 2 * 5 = 10 lines, while the XML has 2 * 6 = 12 elasticities and the tyre
    // lines cover all six axles.
    for (const Case& c : {Case{1, 1, 0, 1, 1, false}, Case{6, 6, 5, 5, 6, true}}) {
        SCOPED_TRACE(c.axles);
        SetAxles(g_Cars[0], c.axles);
        const std::string xml = Export("v.xml");
        EXPECT_EQ(Count(xml, "<Trackwidth"), c.trackWidths);
        EXPECT_EQ(Count(xml, "<Wheelbase"), c.wheelbases);
        EXPECT_EQ(Count(xml, "<Elasticity"), 2 * c.axles);
        const std::string report = Export("v.txt");
        EXPECT_EQ(Count(report, "Elastizitaet "), 2 * c.springBlocks);
        EXPECT_EQ(Count(report, "Daempfung "), 2 * c.springBlocks);
        // The colon is part of the search text so that the unnumbered label does not also match
        // the numbered ones such as "Achsabstand45:".
        EXPECT_EQ(Count(report, "Achsabstand:"), c.secondWheelbase ? 1 : 0);
        EXPECT_EQ(Count(report, "Achsabstand45:"), c.axles > 4 ? 1 : 0);
        EXPECT_EQ(Count(report, "Achsabstand56:"), 0);
        EXPECT_EQ(Count(report, "DUELTIRE:"), c.dualTyres);
        // Every CR LF contains one LF, so equal counts mean that no line ends in a bare LF.
        EXPECT_EQ(Count(report, "\r\n"), Count(report, "\n"));
    }
}

// With 18 gears the XML ends at GearRatio16. The report has 16 gear lines even when the car has
// only three gears.
TEST_F(VehicleFiles, GearsStopAtSixteen)
{
    g_Cars[0].m_Engine.gearCount = 18;
    const std::string xml = Export("v.XML");
    EXPECT_EQ(Count(xml, "<GearRatio"), 16);
    EXPECT_NE(xml.find("<GearRatio16>"), std::string::npos);
    g_Cars[0].m_Engine.gearCount = 3;
    EXPECT_EQ(Count(Export("v.rep"), "Gang :"), 16);
}

TEST_F(VehicleFiles, ReportLines)
{
    CCar& car = g_Cars[0];
    car.m_AxleData.emptyMass = 1500.0;
    car.m_bABS = 1;
    car.m_AxleData.absCycleTime = 0.1;
    car.m_nType = 11;
    std::string report = Export("a.txt");
    // rfind with position 0 tests only the start of the text, so the type line must be the very
    // first and the axle count the second.
    EXPECT_EQ(report.rfind("FAHRZEUGTYP: PEDESTRIAN\r\nAnzahl der Achsen:2\r\n", 0), 0u);
    EXPECT_NE(report.find("\r\nLeergewicht total:1.500000e+03 kg\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nABS: 1.000000e-01 SEK\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nSchwerpunktshoehe:5.500000e+02 mm\r\n"), std::string::npos);
    car.m_nType = 12;
    // The cycle time is still 0.1 here; the flag alone decides whether the ABS line is written.
    car.m_bABS = 0;
    report = Export("a.txt");
    EXPECT_EQ(report.rfind("FAHRZEUGTYP: PKW\r\n", 0), 0u);
    EXPECT_EQ(report.find("ABS:"), std::string::npos);
}

TEST_F(VehicleFiles, TheXmlFileRoundTrips)
{
    CCar& car = g_Cars[0];
    car.m_nType = 1;
    car.m_bABS = 1;
    car.m_AxleData.absCycleTime = 0.1;
    // Seven significant digits again: the file holds 4.123457e+00, which reads back as the same
    // double, so exact comparison works.
    car.m_dLength = 4.123457;
    car.m_Engine.gearCount = 5;
    car.m_Engine.ratio[5] = 0.8123;
    car.m_dContPlaneAngle = -1.25;
    VehShapeParams shape;
    shape.type = 2;
    // At most seven significant digits, as "%e" writes them.
    const double dist[7] = {0.1234567, 1.234567, 12.34567, 4.5, -0.7654321, 1e-7, 9.999999e5};
    const double height[8] = {0.35, 0.5, 0.7428571, 1.285714, 0.35, 0.5, 1.285714, 0.3809524};
    std::copy(dist, dist + 7, shape.dist);
    std::copy(height, height + 8, shape.height);
    car.m_Shape = shape;
    ASSERT_EQ(WriteVehicleXml(folder.Wide("v.xml"), 0), 1);

    // Car 1 still has its fixture values, so matches in the fields changed above come from the
    // file and not from memory shared with car 0.
    ASSERT_EQ(ImportVehicleXml(folder.Wide("v.xml"), 1), 1);
    const CCar& read = g_Cars[1];
    EXPECT_EQ(read.m_nType, 1);
    EXPECT_EQ(read.m_bABS, 1);
    EXPECT_EQ(read.m_AxleData.absCycleTime, 0.1);
    EXPECT_EQ(read.m_dLength, 4.123457);
    EXPECT_EQ(read.m_Engine.ratio[5], 0.8123);
    EXPECT_EQ(read.m_dContPlaneAngle, -1.25);
    EXPECT_EQ(read.m_WheelData[3].stiffness, 10003.0);
    EXPECT_EQ(read.m_dTireRadius[1], 0.3);
    EXPECT_EQ(read.GetVehicleShape().type, 2);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(read.GetVehicleShape().dist[i], shape.dist[i]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read.GetVehicleShape().height[i], shape.height[i]);
}

// The reader looks for elements in a fixed order and moves only forward. Length stands before Type
// here, so it is passed over and the car keeps 4.5; the import still counts as a success.
TEST_F(VehicleFiles, ElementsAreFoundInTheirOrderOnly)
{
    CCar& car = g_Cars[0];
    ASSERT_EQ(Import("<Vehicle><Geometry><Length>9</Length><Type>4</Type><Axles>3</Axles></Geometry>"
                     "<Suspension><Elasticity01>1</Elasticity01><Elasticity06>6</Elasticity06></Suspension>"
                     "</Vehicle>"),
              1);
    EXPECT_EQ(car.m_nType, 4);
    EXPECT_EQ(car.m_dLength, 4.5);
    EXPECT_EQ(car.m_AxleData.axles, 3);
    // The file gives no wheel count; it follows from the axles, 2 * 3 = 6. Elasticity06 therefore
    // belongs to the last wheel, index 5.
    EXPECT_EQ(car.m_nWheels, 6);
    EXPECT_EQ(car.m_WheelData[0].stiffness, 1.0);
    // Elasticity02 is absent, so wheel 1 keeps the value from the fixture.
    EXPECT_EQ(car.m_WheelData[1].stiffness, 10001.0);
    EXPECT_EQ(car.m_WheelData[5].stiffness, 6.0);

    // Track widths beyond the axle count are passed over.
    ASSERT_EQ(Import("<Vehicle><Geometry><Axles>2</Axles><Axleproperties><Trackwidth01>2</Trackwidth01>"
                     "<Wheelbase01>3</Wheelbase01><Trackwidth02>2.5</Trackwidth02><Trackwidth03>7</Trackwidth03>"
                     "</Axleproperties></Geometry></Vehicle>"),
              1);
    // Element numbers start at 1 and array indices at 0, so Trackwidth02 lands in track[1].
    EXPECT_EQ(car.m_AxleData.track[1], 2.5);
    EXPECT_EQ(car.m_AxleData.track[2], 0.0);
}

TEST_F(VehicleFiles, ExportByExtension)
{
    EXPECT_EQ(Export("a.Xml").rfind("<?xml", 0), 0u);
    EXPECT_EQ(Export("a.txt").rfind("FAHRZEUGTYP:", 0), 0u);
    // The folder "none" does not exist, so the file cannot be created; both formats report this as
    // 2.
    EXPECT_EQ(ExportVehicleDataFile(folder.Wide("none/a.txt"), 0), 2);
    EXPECT_EQ(ExportVehicleDataFile(folder.Wide("none/a.xml"), 0), 2);
}

TEST_F(VehicleFiles, RefusesDamagedFilesAndLeavesTheVehicle)
{
    // Valid values come before the fault on purpose. If the reader stored them as it went, the car
    // would end up with type 4 and length 9 instead of 0 and 4.5.
    const std::string head = "<Vehicle><Geometry><Type>4</Type><Length>9</Length>";
    const std::string tail = "</Geometry></Vehicle>";
    // Deep nesting would exhaust the stack of a reader that calls itself once per level without a
    // limit.
    std::string deep = "<Vehicle><Geometry><Type>";
    for (int i = 0; i < 10000; ++i) deep += "<Type>";
    for (int i = 0; i < 10000; ++i) deep += "</Type>";
    deep += "</Type>" + tail;
    // 100u << 20 is 104,857,600 digits in a single element.
    std::string huge = head + "<Width>" + std::string(100u << 20, '1') + "</Width>" + tail;
    // The late fault keeps only the first 11 characters of tail, "</Geometry>", so a complete
    // geometry block is read before the bad shape type turns up. Nothing from that block may reach
    // the car either.
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"not well-formed", "<Vehicle><Geometry></Vehicle>"},
        {"cut in the middle", head + "<Axles>2</Ax"},
        {"no Vehicle root", "<Car><Geometry><Type>4</Type></Geometry></Car>"},
        {"nested 10,000 levels", deep},
        {"100 MB of one element", huge},
        {"an external entity",
         "<!DOCTYPE Vehicle [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>" + head + "<Width>&x;</Width>" + tail},
        {"NaN", head + "<Width>nan</Width>" + tail},
        {"1e999", head + "<Width>1e999</Width>" + tail},
        {"text for a number", head + "<Width>wide</Width>" + tail},
        {"a real for an int", head + "<ABS>1.5</ABS>" + tail},
        {"Axles 0", head + "<Axles>0</Axles>" + tail},
        {"Axles 21", head + "<Axles>21</Axles>" + tail},
        {"Axles x", head + "<Axles>x</Axles>" + tail},
        {"a late fault",
         head + tail.substr(0, 11) + "<VehicleShape><VehShapeType>q</VehShapeType></VehicleShape></Vehicle>"},
    };
    huge.clear();
    CCar& car = g_Cars[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The car is not reset between cases, so each case depends on the earlier ones having
        // changed nothing; after a failure, look at the first case reported.
        EXPECT_EQ(Import(c.body), 0);
        EXPECT_EQ(car.m_nType, 0);
        EXPECT_EQ(car.m_dLength, 4.5);
        EXPECT_EQ(car.m_dWidth, 1.8);
        EXPECT_EQ(car.m_AxleData.axles, 2);
        EXPECT_EQ(car.m_nWheels, 4);
    }
    // A file that does not exist gives the same result as a damaged one.
    EXPECT_EQ(ImportVehicleXml(folder.Wide("missing.xml"), 0), 0);
    EXPECT_EQ(car.m_nType, 0);
}

} // namespace
