/*
 * Checks the reading of recorder text files into the samples, column map and recorder position of
 * a vehicle. Most tests hand the file's bytes to Read, which writes them to a temporary folder and
 * runs GetUdsValues on them, and then look at the vehicle. Beeps and message boxes are caught and
 * counted, so warnings can be checked without a user. The speed unit and the message level are
 * globals that the fixture sets and restores.
 */
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectLinks.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// At file level because the beep handler captures nothing; the fixture sets it back to 0 for each
// test.
int g_beeps = 0;

class RecorderFile : public CarTest {
protected:
    RecorderFile()
    {
        g_beeps = 0;
        SetBeepHandler([] { ++g_beeps; });
        m_vel2Mps = g_Vel2Mps;
        g_Vel2Mps = 1.0;
        m_level = g_nMessageLevel;
        // With no bits set the optional messages stay silent; a test that wants one sets its bit.
        g_nMessageLevel = 0;
    }
    ~RecorderFile() override
    {
        SetBeepHandler(nullptr);
        g_Vel2Mps = m_vel2Mps;
        g_nMessageLevel = m_level;
    }

    // Each call overwrites the same file. The result is that of GetUdsValues: 0 after reading,
    // even if a warning came up, and 2 for a file that can't be opened.
    int Read(const std::string& bytes, CCar& car = g_Cars[0])
    {
        dir.Write("r.asc", bytes);
        return car.GetUdsValues(dir.Wide("r.asc"));
    }
    // The index is the channel and the value its column in the file, counted from 0; -1 means the
    // file has no such column.
    static std::vector<int> Channels(const CCar& car)
    {
        return std::vector<int>(std::begin(car.m_nUdsChannel), std::end(car.m_nUdsChannel));
    }

    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    double m_vel2Mps = 1.0;
    int32_t m_level = 0;
};

// Rows 0.01 s apart with a constant 1 in the second column: 10000 rows from 200 would end at
// 299.99.
std::string Rows(int count, double t0)
{
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(t0 + 0.01 * i) + " 1\n";
    return s;
}

TEST_F(RecorderFile, ColumnNamesFindTheirChannels)
{
    const struct {
        std::string description;
        // In the first case VR is channel 4 and stands in column 3. The bytes 84 and E4 are the
        // same letter ä in the DOS and the Windows character set, and both spellings must be
        // found.
        std::vector<int> channels;
    } cases[] = {
        {"TIME AL AQ VR", {0, 1, 2, -1, 3, -1, -1, -1, -1, -1, -1, -1}},
        // A channel keeps its first column; the repeated name is skipped but counted.
        {"Zeit a-quer a-quer STATUS", {0, -1, 1, -1, -1, -1, -1, 3, -1, -1, -1, -1}},
        {"Zeit_ROU a-l\x84ngs", {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"Zeit a-l\xE4ngs", {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"TIME a-l\x84ngs_ROU |v| Weg_x Weg_y psi_ROU", {0, 1, -1, -1, 2, -1, -1, -1, -1, 3, 4, 5}},
        // Names are case-sensitive; a later line counts from 0 again.
        {"time al\nx WI", {-1, -1, -1, 1, -1, -1, -1, -1, -1, -1, -1, -1}},
        // Only the first twelve names of a line are looked at.
        {"a b c d e f g h i j k l TIME", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            Read("[FILEID]\nx\n[HEADER]\nName=1\n[DATADESCRIPTION]\n" + c.description + "\n[DATA]\n1 2 3 4 5 6\n"), 0);
        EXPECT_EQ(Channels(g_Cars[0]), c.channels) << c.description;
    }
}

TEST_F(RecorderFile, RowsBecomeSamplesWithTheirIntegrals)
{
    ASSERT_EQ(Read("[DATADESCRIPTION]\nTIME AL AQ VR STATUS\n[DATA]\n"
                   "0,0 1 -0,2 10 71.9\n"
                   "0,5 1 -0,2 10 3 2000000\n" // out of range: dropped
                   "abc\n"                     // no number: dropped
                   "\n"
                   "0,5 1\n" // short: the rest as the last row
                   "1,0 1 -0,2 10 1\n"
                   "1,005 1 0 10 1\n"),
              0);
    const auto& s = g_Cars[0].m_UdsSamples;
    // Seven lines give four samples: the first, the short one and the last two. Decimal commas and
    // points are both read.
    ASSERT_EQ(s.Size(), 4u);
    EXPECT_EQ(s[0].t, 0.0);
    EXPECT_EQ(s[0].aq, -0.2);
    EXPECT_EQ(s[0].status, 7.0); // 71 AND 0x3F
    EXPECT_EQ(s[0].vxint, 0.0);
    EXPECT_EQ(s[1].t, 0.5);
    EXPECT_EQ(s[1].aq, -0.2) << "a short row keeps the accepted row's values";
    EXPECT_EQ(s[1].status, 7.0) << "the dropped row's 3 is not kept";
    // Integrated by the mean of neighbouring samples: the speed goes 0, 0.5, 1.0, so the distance
    // is 0.125 + 0.375 = 0.5.
    EXPECT_DOUBLE_EQ(s[2].vxint, 1.0);
    EXPECT_DOUBLE_EQ(s[2].sx, 0.5);
    EXPECT_DOUBLE_EQ(s[2].vyint, -0.2);
    EXPECT_DOUBLE_EQ(s[2].sv, 10.0);
    EXPECT_EQ(s[2].status, 1.0);
    // The reader adds the 0x20 itself for so short a step; the row says just 1.
    EXPECT_EQ(s[3].status, 1.0 + 0x20) << "0.005 s after its predecessor";
    EXPECT_EQ(s[3].phi, 0.0) << "no column for the angle";
}

TEST_F(RecorderFile, DistanceFromTheSpeedTakesTheVelocityUnit)
{
    g_Vel2Mps = 1.0 / 3.6;
    // 36 km/h are 10 m/s, which over 1 s makes 10 m.
    ASSERT_EQ(Read("[DATADESCRIPTION]\nTIME VR\n[DATA]\n0 36\n1 36\n"), 0);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_UdsSamples[1].sv, 10.0);
}

TEST_F(RecorderFile, LocationLinesSetTheRecorderPosition)
{
    // The letter may be in either case, with blanks around the equals sign. An unknown letter, a
    // line without the sign and one without a value are passed over without an error.
    ASSERT_EQ(Read("[XYZLOCATION]\nx = 1,5\nQ=3\nY=-0.25\nZ\nz=\n[DATA]\n"), 0);
    EXPECT_EQ(g_Cars[0].m_dUdsPosX, 1.5);
    EXPECT_EQ(g_Cars[0].m_dUdsPosY, -0.25);
    EXPECT_EQ(g_Cars[0].m_dUdsPosZ, 0.0);
}

TEST_F(RecorderFile, SectionsAndLinesAreFoundExactly)
{
    // Lower case is no header: it and its lines are passed over.
    ASSERT_EQ(Read("[DATADESCRIPTION]\nTIME AL\n[data]\n1 1\n[DATA]\r\n\t2 1\t\r\n3 1"), 0);
    const auto& s = g_Cars[0].m_UdsSamples;
    ASSERT_EQ(s.Size(), 2u);
    EXPECT_EQ(s[0].t, 2.0);
    EXPECT_EQ(s[1].t, 3.0) << "a last line without a line end is read whole";

    // The file ends right at the header, without a row. The old samples go all the same and the
    // columns are those of the new file.
    EXPECT_EQ(Read("[DATADESCRIPTION]\nTIME\n[DATA]"), 0);
    EXPECT_TRUE(g_Cars[0].m_UdsSamples.Empty()) << "a second file replaces the first's samples";
    EXPECT_EQ(g_Cars[0].m_nUdsChannel[0], 0);
}

TEST_F(RecorderFile, SecondDataSectionAppendsAndRestartsItsIntegrals)
{
    ASSERT_EQ(Read("[DATADESCRIPTION]\nTIME AL\n[DATA]\n0 1\n1 1\n[DATA]\n5 1\n6 1\n"), 0);
    // Stays valid over the second Read below, since the container is a member of the global
    // vehicle.
    const auto& s = g_Cars[0].m_UdsSamples;
    ASSERT_EQ(s.Size(), 4u);
    // Carried over the gap from 1 s to 5 s, the speed would be 5 here instead of 0.
    EXPECT_EQ(s[2].vxint, 0.0);
    EXPECT_EQ(s[2].status, 0.0);
    EXPECT_DOUBLE_EQ(s[3].vxint, 1.0);

    // The limit counts every sample of the vehicle; the rows beyond it are passed over.
    const std::string file = "[DATADESCRIPTION]\nTIME AL\n[DATA]\n" + Rows(10000, 0) + "[DATA]\n" + Rows(10000, 200) +
                             "[XYZLOCATION]\nX=2\n";
    ASSERT_EQ(Read(file), 0);
    // All 10000 rows of the first section fit and 6000 of the second, so the last sample is that
    // section's row 5999, at 259.99 s.
    ASSERT_EQ(s.Size(), kMaxUdsSamples);
    EXPECT_NEAR(s[kMaxUdsSamples - 1].t, 200 + 0.01 * 5999, 1e-9);
    EXPECT_EQ(g_Cars[0].m_dUdsPosX, 2.0) << "reading goes on after the limit";
}

TEST_F(RecorderFile, ForeignBytesEndTheReadingWithAWarning)
{
    // The byte 01 stops the reading, so the 3 in the later section never becomes a sample. The
    // result is still 0.
    ASSERT_EQ(Read("[DATADESCRIPTION]\nTIME\n[DATA]\n1\n2\n[X]\n\x01 junk\n[DATA]\n3\n"), 0);
    EXPECT_EQ(g_Cars[0].m_UdsSamples.Size(), 2u) << "what was read before stays";
    EXPECT_EQ(g_beeps, 1);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"KEINE UDS-DATEI!!");
    EXPECT_EQ(messages.service.shown[0].caption, L"");
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_ICONMASK, uint32_t(fw::MB_ICONEXCLAMATION));

    // The three bytes are a UTF-8 byte order mark. In front of the first header they count as
    // foreign too, so not even the first row is read.
    ASSERT_EQ(Read("\xEF\xBB\xBF[DATADESCRIPTION]\nTIME\n[DATA]\n1\n"), 0);
    EXPECT_TRUE(g_Cars[0].m_UdsSamples.Empty());
    EXPECT_EQ(g_beeps, 2);
}

TEST_F(RecorderFile, AFileThatCannotBeOpenedChangesNothing)
{
    ASSERT_EQ(Read("[DATADESCRIPTION]\nTIME AL\n[DATA]\n0 1\n1 1\n"), 0);
    g_Cars[0].m_dUdsAlOffset = 0.5;
    // The file is opened before anything is cleared, so samples and offset outlast the failure.
    EXPECT_EQ(g_Cars[0].GetUdsValues(dir.Wide("missing.asc")), 2);
    EXPECT_TRUE(messages.service.shown.empty()) << "1115 only with bit 0x4";
    EXPECT_EQ(g_Cars[0].m_UdsSamples.Size(), 2u);
    EXPECT_EQ(g_Cars[0].m_dUdsAlOffset, 0.5);

    // Bit 0x4 lets message 1115 through; the result stays 2 either way.
    g_nMessageLevel = 0x4;
    EXPECT_EQ(g_Cars[0].GetUdsValues(dir.Wide("missing.asc")), 2);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(LoadAppString(1115)), std::wstring::npos);
}

TEST_F(RecorderFile, DamagedFilesAreReadSafely)
{
    // The fixed seed gives the same megabyte of noise in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(1 << 20, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string longLine;
    for (int i = 0; i < 50000; ++i) longLine += "1 ";
    std::string names = "[DATADESCRIPTION]\n";
    for (int i = 0; i < 40; ++i) names += "TIME ";
    const struct {
        const char* what;
        std::string bytes;
        // The number of samples that must remain. For the long line it is 100,000 / 254 = 393.7,
        // rounded up to 394 because the last, shorter piece is a row too.
        size_t samples;
    } cases[] = {
        {"empty", "", 0},
        {"random bytes", noise, 0},
        // 100,000 characters read in pieces of 254: each piece a row.
        {"a very long line", "[DATA]\n" + longLine + "\n", 394},
        {"no numbers", "[DATADESCRIPTION]\nTIME AL\n[DATA]\nnan inf 1e400\nnan 1\n1 nan\n", 0},
        {"no description", "[DATA]\n1 2\n3 4\n", 2},
        {"forty names", names + "\n[DATA]\n1 2\n", 1},
    };
    for (const auto& c : cases) {
        g_Cars[0].m_UdsSamples.Clear();
        // One sample from before, so a reader that didn't clear the list would be found out even
        // by the empty file.
        g_Cars[0].m_UdsSamples.PushBack(UdsSample{});
        EXPECT_EQ(Read(c.bytes), 0) << c.what;
        EXPECT_EQ(g_Cars[0].m_UdsSamples.Size(), c.samples) << c.what;
        // A NaN or an infinity in one of the three makes the sum not finite, so one check covers
        // them all.
        for (const UdsSample& s : g_Cars[0].m_UdsSamples) EXPECT_TRUE(std::isfinite(s.t + s.al + s.vxint)) << c.what;
    }
    EXPECT_EQ(g_Cars[0].m_nUdsChannel[0], 0) << "the first of forty names";
}

TEST_F(RecorderFile, TheProjectLinkReadsIntoTheListedVehicle)
{
    g_nCars = 2;
    // Even after the null pointer ProjectLink() returns a link that works; that one is tested
    // here.
    SetProjectLinks(nullptr);
    dir.Write("r.asc", "[DATADESCRIPTION]\nTIME\n[DATA]\n1\n2\n3\n");
    // The link reports success as 1, unlike GetUdsValues with its 0.
    EXPECT_EQ(UdsFileIO(nullptr, kUdsRead, dir.Wide("r.asc"), 1), 1);
    EXPECT_EQ(g_Cars[1].m_UdsSamples.Size(), 3u);
    EXPECT_TRUE(g_Cars[0].m_UdsSamples.Empty());
    // Index 2 is beyond the two vehicles in use and is refused although the file exists; the next
    // line has a valid index but no file.
    EXPECT_FALSE(ProjectLink().ReadRecorderValues(2, dir.Wide("r.asc")));
    EXPECT_FALSE(ProjectLink().ReadRecorderValues(0, dir.Wide("none.asc")));
}

} // namespace
