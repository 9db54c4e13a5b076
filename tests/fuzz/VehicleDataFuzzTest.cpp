// What comes into a vehicle or beside it from files of its own: recorder
// files, the older dBASE vehicle databases, vehicle XML files and multibody
// definitions. A file read gives rows within their limits, records within
// the table, indices within the lists they name and only finite numbers; a
// refused one changes nothing.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/DbfReader.h"
#include "program/model/vehicledata/DbfVehicleFiles.h"
#include "program/model/vehicledata/DbfWriter.h"
#include "program/model/vehicledata/VehicleDbRecords.h"
#include "program/model/vehicledata/VehicleFiles.h"
#include "tests/program/model/vehicledata/DbfTestFiles.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Resets a vehicle in place by ending its life and constructing it anew at the same address.
// References to a place in g_Cars, such as those the checks hold, stay usable.
void FreshCar(CCar& car)
{
    car.~CCar();
    new (&car) CCar();
}

// Number fields of text a writer made: a value that is no finite number is
// written as nan or inf.
bool WritesNonFinite(const std::string& text)
{
    // Works on a lower-case copy cut into whole words. Thus Width="-NaN" becomes width and -nan
    // and is found, while a name that merely contains inf, such as info, is not.
    std::string words = text;
    for (char& c : words) {
        // The cast is needed because tolower is undefined for negative values, which a plain char
        // can have for bytes above 127.
        c = char(std::tolower(static_cast<unsigned char>(c)));
        if (std::string_view("<>=\"'(),;\t\r\n").find(c) != std::string_view::npos) c = ' ';
    }
    std::istringstream in(words);
    for (std::string w; in >> w;) {
        // Reading with >> gives words of at least one character, so w[0] exists. A word that is
        // just a sign becomes empty and matches nothing.
        if (w[0] == '-' || w[0] == '+') w.erase(0, 1);
        if (w == "nan" || w == "inf" || w == "infinity") return true;
    }
    return false;
}

// The recorder reader has to accept whatever bytes it gets, so the check is about what it leaves
// in the vehicle: a limited number of samples, column indices in range and finite values.
TEST(Fuzz, RecorderFiles)
{
    test_support::TempFolder dir;
    // An empty handler keeps the reader from sounding a beep in case after case; the end of the
    // test takes it out again.
    SetBeepHandler([] {});
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        const double t = 0.01 * i;
        // Each row has nine columns, in the order of the nine names in the description line below.
        // Row 10, for example, has time 0.1, then 0.4, -0.025, 0.1, 40, status 2, 0.2, 0.01 and
        // 0.01.
        rows += std::to_string(t) + " " + std::to_string(0.5 - t) + " " + std::to_string(-0.25 * t) + " " +
                std::to_string(0.01 * i) + " " + std::to_string(50.0 - i) + " " + std::to_string(i % 8) + " " +
                std::to_string(2.0 * t) + " " + std::to_string(t * t) + " " + std::to_string(0.1 * t) + "\n";
    }
    const std::string description = "[DATADESCRIPTION]\nTIME AL AQ WI VR STATUS Weg_x Weg_y psi_ROU\n";
    // The two seeds differ in layout. The first has the location last and a decimal comma in Y.
    // The second has the location first with blanks around the equals sign, a CR LF after the data
    // heading, and the rows spread over two data sections. The rows are split by byte count, so
    // the cut can fall inside a row.
    const std::vector<std::string> valid = {
        "[FILEID]\nUDS\n[HEADER]\nName=1\n" + description + "[DATA]\n" + rows +
            "[XYZLOCATION]\nX=1.5\nY=-0,25\nZ=0.5\n",
        "[XYZLOCATION]\nx = 2\n" + description + "[DATA]\r\n" + rows.substr(0, rows.size() / 2) + "[DATA]\n" +
            rows.substr(rows.size() / 2),
    };
    const auto check = [&](const std::string& bytes) -> std::string {
        dir.Write("case.asc", bytes);
        fw::ScopedRecordingMessages messages;
        CCar& car = g_Cars[0];
        FreshCar(car);
        if (car.GetUdsValues(dir.Wide("case.asc")) != 0) return "not read";
        if (car.m_UdsSamples.Size() > kMaxUdsSamples) return "more samples than a vehicle holds";
        // A channel holds -1 or a column index from 0 to kUdsChannels - 1, so both ends are
        // tested.
        for (const int16_t c : car.m_nUdsChannel)
            if (c < -1 || c >= kUdsChannels) return "channel beyond the columns";
        for (const UdsSample& s : car.m_UdsSamples)
            for (const double v : {s.t, s.al, s.aq, s.phi, s.v, s.bfeld1, s.bfeld2, s.status, s.vxint, s.vyint, s.sv,
                                   s.sx, s.sy, s.wegx, s.wegy, s.psi})
                if (!std::isfinite(v)) return "a sample that is no number";
        // One test of the sum covers the three coordinates: a nan or an infinity in one of them
        // stays in the sum, and opposite infinities add up to nan.
        if (!std::isfinite(car.m_dUdsPosX + car.m_dUdsPosY + car.m_dUdsPosZ)) return "recorder position";
        return {};
    };
    fuzz::Run("recorder files", valid, check, fuzz::SettingsFor(300));
    // The vehicle and the beep handler are global, so they are put back for tests that run later
    // in the same process.
    FreshCar(g_Cars[0]);
    SetBeepHandler(nullptr);
}

TEST(Fuzz, VehicleDatabases)
{
    test_support::TempFolder dir;
    // This object lives through the whole test, not just one case, which is why the check has to
    // clear the recorded messages itself.
    fw::ScopedRecordingMessages messages;
    using dbf_test::Field;
    // The letter is the dBASE field type, C for text and N for numbers, followed by the width in
    // bytes. The widths add up to 146, and with the deletion mark that dBASE puts before each
    // record a record takes 147 bytes.
    const std::vector<Field> fields = {
        {"AMARKE", 'C', 20},  {"AMODELL", 'C', 20}, {"ATYP", 'C', 12},  {"TLEERGEW", 'C', 8}, {"TBREITE", 'C', 8},
        {"TRADST", 'C', 8},   {"TLAENGE", 'C', 8},  {"THOEHE", 'C', 8}, {"AGANGANZ", 'C', 3}, {"TANTRIEB", 'C', 10},
        {"TREIFEN", 'C', 12}, {"TPS", 'N', 6},      {"TNM", 'N', 6},    {"TVMAX", 'N', 5},    {"KLASSE", 'C', 12}};
    dir.Write("template.dbf",
              dbf_test::DbfBytes(fields, {{{"AUDI", "A4", "Avant", "1400", "1770", "2650", "4500", "1420", "5",
                                            "Allrad", "205/55R16", "96", "180", "210", "Mittel"}}}));
    // The program's own writer appends the records of two more makes.
    std::vector<DbfRecordValues> records;
    // BMW comes twice with the same model name, so the lists of makes and models also meet a
    // duplicate. Fields not named here are left to the writer.
    for (const char* make : {"AUDI", "BMW", "BMW", "FIAT"})
        records.push_back({{"AMARKE", make},
                           {"AMODELL", std::string(make) + " 1"},
                           {"TLEERGEW", "1250"},
                           {"TBREITE", "1700"},
                           {"TRADST", "2500"},
                           {"TLAENGE", "4100"},
                           {"AGANGANZ", "6"},
                           {"TREIFEN", "195/65R15"}});
    ASSERT_TRUE(WriteDbfFromTemplate(dir / "template.dbf", dir / "ADAC.DBF", records, {"AMARKE", "AMODELL"}));
    // The seed has to be taken into memory now, because the check writes its cases to this same
    // file.
    const std::vector<std::string> valid = {dir.Read("ADAC.DBF")};
    const std::filesystem::path file = dir / "ADAC.DBF";
    g_strVehicleDBDir = fw::FromUtf8(file.string());
    const auto check = [&](const std::string& bytes) -> std::string {
        dir.Write("ADAC.DBF", bytes);
        messages.service.shown.clear();
        // Closes the table of the case before, so that IsOpen below speaks of this case.
        DbfClose();
        // The kind is asked for before IsOpen, so it must be right even if the content is then
        // refused.
        if (OpenVehicleDatabaseFile(file) != kDbKindAdac) return "kind";
        // A refusal ends the case and is correct only if a message was recorded.
        if (!g_DbfReader.IsOpen()) return messages.service.shown.empty() ? "refused without a message" : "";
        const DbfReader& r = g_DbfReader;
        // The factors are widened to 64 bits before they are multiplied. A damaged header may
        // claim 100 million records of 147 bytes, which is 14.7 billion and would wrap around in
        // 32 bits, making a table far too large seem to fit.
        if (uint64_t(r.HeaderLength()) + uint64_t(r.RecordCount()) * r.RecordLength() > bytes.size())
            return "records beyond the file";
        // Records are counted from 1, so the last number is the record count itself. The limit of
        // 100 keeps a case with a large table short.
        for (int64_t n = 1; n <= std::min<int64_t>(r.RecordCount(), 100); ++n) {
            if (!DbfReadRecord(n)) return "record " + std::to_string(n) + " of the table not read";
            for (size_t f = 0; f < r.Fields().size(); ++f)
                if (DbfGetValue(int(f)).size() > r.Fields()[f].length) return "value longer than its field";
        }
        // As the vehicle database dialog takes it: makes, their models, a record into a vehicle.
        const std::vector<std::wstring> makes = FillDbfManufacturerList();
        // At most four makes with three models each are tried, so a case fills no more than twelve
        // vehicles.
        for (size_t m = 0; m < makes.size() && m < 4; ++m) {
            const std::vector<std::wstring> models = FillDbfModelList(makes[m], int(m));
            for (size_t row = 0; row < models.size() && row < 3; ++row) {
                std::wstring text;
                // A row that gives no text is passed over and is not counted as a fault.
                if (!BuildDbfRecordText(text, int(m), int(row))) continue;
                // Without a fresh vehicle, values from the record before could remain and be taken
                // for values of this one.
                FreshCar(g_Cars[1]);
                ReadAdacRecord(nullptr, models[row], 1, 1);
                if (std::string fault = fuzz::VehicleValuesFinite(g_Cars[1]); !fault.empty()) return fault;
            }
        }
        return {};
    };
    fuzz::Run("vehicle databases", valid, check, fuzz::SettingsFor(300));
    // The reader, the vehicle and the path are global and would outlast the temporary folder, so
    // they are cleared before the test ends.
    DbfClose();
    FreshCar(g_Cars[1]);
    g_strVehicleDBDir.clear();
}

TEST(Fuzz, VehicleXmlFiles)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    std::vector<std::string> valid;
    // The seeds are a vehicle with 2 axles, 4 wheels, a length of 6.5 and a mass of 2400, and one
    // with 3 axles, 6 wheels, a length of 7.5 and a mass of 3600.
    for (const int axles : {2, 3}) {
        CCar& car = g_Cars[2];
        FreshCar(car);
        car.m_AxleData.axles = axles;
        car.m_nWheels = uint8_t(2 * axles);
        car.m_dLength = 4.5 + axles;
        car.m_AxleData.emptyMass = 1200.0 * axles;
        ASSERT_NE(WriteVehicleXml(dir.Wide("v.xml"), 2), 0);
        valid.push_back(dir.Read("v.xml"));
    }
    const auto check = [&](const std::string& bytes) -> std::string {
        dir.Write("case.xml", bytes);
        CCar& car = g_Cars[2];
        FreshCar(car);
        // A mark that differs from the lengths in both seeds. It has an exact binary form, so the
        // check can compare it with ==.
        car.m_dLength = 7.25;
        // A refused file must leave the mark in place, which shows that the length was not written
        // before the refusal.
        if (ImportVehicleXml(dir.Wide("case.xml"), 2) != 1)
            return car.m_dLength == 7.25 ? "" : "a refused file changed the vehicle";
        if (std::string fault = fuzz::VehicleValuesFinite(car); !fault.empty()) return fault;
        // What was read writes a file that reads again.
        if (WriteVehicleXml(dir.Wide("again.xml"), 2) == 0) return "not written";
        // The written text is searched as well because it can hold fields that the list in
        // VehicleValuesFinite leaves out.
        if (WritesNonFinite(dir.Read("again.xml"))) return "writes a value that is no number";
        // The second import goes into the same vehicle and only has to succeed; the values of the
        // two imports are not compared.
        return ImportVehicleXml(dir.Wide("again.xml"), 2) == 1 ? "" : "its own file refused";
    };
    fuzz::Run("vehicle XML files", valid, check, fuzz::SettingsFor(200));
    FreshCar(g_Cars[2]);
}

// Three bodies, a hinge from the first to the second, a spring-damper from
// the third to vehicle 1 and one pair out of contact.
void BuildSystem(CMBSystem& system)
{
    system.m_bUseODE = false;
    for (int i = 0; i < 3; ++i) {
        CMultiBodyElement& b = *system.AddBody();
        b.m_strName = L"body " + std::to_wstring(i);
        b.m_dMass = 10.0 + i;
        b.CalcInertia();
        b.SetShape(0.5, 0.25, 0.125, 2.5);
        b.SetInitPos({1.0 * i, 0.5, 0.25});
        b.SetInitPhi({0.125, -0.25, 0.5});
        b.SetInitVelocity({1.5, -2, 0});
        // Comes after the initial position, angles and velocity are set, so that the reset has
        // them to work from.
        b.ResetToInitial();
    }
    CMBJoint& j = *system.AddJoint();
    // A joint names its bodies both by index and by pointer. The two must agree, since
    // MultibodyWhole compares each pointer with the body at that index.
    j.m_nBody1 = 0;
    j.m_nBody2 = 1;
    j.m_pBody1 = &system.Body(0);
    j.m_pBody2 = &system.Body(1);
    j.JointPos1 = {0.5, 0, 0};
    j.m_nType = CMBJointType::HINGE_Y;
    j.m_strName = L"neck";
    // The joint has its indices, pointers, position and type by now; assembling comes after them.
    system.AssembleJoints(true);
    CMBSpringDamper& s = *system.AddSpringDamper();
    s.m_nBody1 = 2;
    // A negative number names a vehicle instead of a body, here -2 for vehicle 1. There is no body
    // to point to, so m_pBody2 is not set.
    s.m_nBody2 = -2;
    s.m_pBody1 = &system.Body(2);
    s.JointPos1 = {0.1, 0.2, 0.3};
    s.JointPos2 = {1, 2, 3};
    s.m_strName = L"belt";
    s.m_dC2 = 2000;
    s.m_dMaxForce = 5000;
    system.SetContact(0, 2, false);
    system.m_dTimeStep = 0.0025;
}

TEST(Fuzz, MultibodyDefinitions)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    std::vector<std::string> valid;
    {
        // The system itself ends with this block, but its file stays in the folder. The check
        // reads valid.mbdef again in each case, so no case may write to that name.
        CMBSystem system;
        BuildSystem(system);
        ASSERT_EQ(system.WriteDefinitionFile(dir.Wide("valid.mbdef")), 1);
        valid.push_back(dir.Read("valid.mbdef"));
    }
    int cases = 0;
    const auto check = [&](const std::string& bytes) -> std::string {
        dir.Write("case.mbdef", bytes);
        // Read over a system of its own, replacing it or, every other case, added to it.
        CMBSystem system;
        system.m_bUseODE = false;
        // Each case starts from a filled system, so that there is something a failed read could
        // damage.
        if (system.ReadDefinitionFile(dir.Wide("valid.mbdef"), 0, nullptr) != 1) return "the valid file refused";
        if (system.WriteDefinitionFile(dir.Wide("before.mbdef")) != 1) return "not written";
        // The state before the read is kept as the text the writer makes of it. Comparing texts
        // covers whatever the writer stores, without comparing bodies, joints and contacts one by
        // one.
        const std::string before = dir.Read("before.mbdef");
        // The counter is outside the check and goes up with each case that gets here: the first
        // replaces with 0, the second adds with 1, and so on.
        const int append = cases++ % 2;
        if (system.ReadDefinitionFile(dir.Wide("case.mbdef"), append, nullptr) != 1) {
            // The comparison is byte for byte, so it relies on the writer giving the same text for
            // the same system.
            if (system.WriteDefinitionFile(dir.Wide("after.mbdef")) != 1 || dir.Read("after.mbdef") != before)
                return "a refused file changed the system";
            return {};
        }
        if (std::string fault = fuzz::MultibodyWhole(system); !fault.empty()) return fault;
        // An accepted file may define no bodies and leave the system empty. The round trip below
        // is then skipped.
        if (system.m_Bodies.empty()) return {};
        // What was read writes a file that reads again.
        if (system.WriteDefinitionFile(dir.Wide("again.mbdef")) != 1) return "not written";
        if (WritesNonFinite(dir.Read("again.mbdef"))) return "writes a value that is no number";
        // The file is read into a new system, so success cannot depend on anything left in the one
        // that wrote it.
        CMBSystem reread;
        reread.m_bUseODE = false;
        return reread.ReadDefinitionFile(dir.Wide("again.mbdef"), 0, nullptr) == 1 ? "" : "its own file refused";
    };
    fuzz::Run("multibody definitions", valid, check, fuzz::SettingsFor(150));
}

} // namespace
