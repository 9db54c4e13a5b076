/*
 * Checks how camera values, video settings and the program camera's two modes go to an XML file
 * and come back. The fixture puts the shared globals into a known state before each test and
 * resets the camera and vehicle count afterwards, since reading a file changes globals as well as
 * the values object. Tests compare FileState snapshots taken before and after a read, so an
 * unwanted change in any of the compared fields shows. One test works in a forked child, because
 * it changes the locale and its environment.
 */
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/3DCameraParams.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/Locale.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <random>
#include <string>

namespace {

// The camera file's whole state: the values read into, the video globals and
// the program camera's two modes.
struct FileState {
    C3DCameraValues v;
    int32_t anim[3];
    int32_t rel, target;

    static FileState Now(const C3DCameraValues& v)
    {
        // The video globals and the modes are copied here, so a snapshot keeps its numbers when a
        // later read changes the globals. Take it before the step under test.
        const C3DCameraParams& c = ProgramCamera3D();
        return {v, {g_AnimWidth, g_AnimHeight, g_AnimFps}, c.m_nRelMode, c.m_nTargetMode};
    }
    friend bool operator==(const FileState& a, const FileState& b)
    {
        // Bit patterns, so that a NaN taken in would show.
        const auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
        // The floats go through same() while the integers use ==. Plain float comparison would
        // report a NaN as different from itself and +0 as equal to -0.
        return same(a.v.m_EyeX, b.v.m_EyeX) && same(a.v.m_EyeY, b.v.m_EyeY) && same(a.v.m_EyeZ, b.v.m_EyeZ) &&
               same(a.v.m_PhiX, b.v.m_PhiX) && same(a.v.m_PhiY, b.v.m_PhiY) &&
               same(a.v.m_FocalLength, b.v.m_FocalLength) && a.anim[0] == b.anim[0] && a.anim[1] == b.anim[1] &&
               a.anim[2] == b.anim[2] && a.rel == b.rel && a.target == b.target;
    }
};

std::string CameraDoc(const std::string& elements)
{
    return "<?xml version=\"1.0\"?>\n<COLVEX><QVL3DCAMERA>" + elements + "</QVL3DCAMERA></COLVEX>\n";
}

class CameraFile : public ::testing::Test {
protected:
    CameraFile()
    {
        ProgramCamera3D().Reset();
        // With two vehicles, relative mode 3 is the count plus one, the multibody entry, and
        // target mode 2 is the second vehicle. The round trip uses both, while the damaged files
        // offer 40 and -3, which are refused.
        g_nCars = 2;
        g_AnimWidth = 720;
        g_AnimHeight = 540;
        g_AnimFps = 25;
        // The order is eye x, y, z, then PhiX, PhiY and focal length, which differs from the file,
        // where the focal length stands before the angles. The six numbers differ from each other,
        // so a mix-up of two fields would show.
        m_values = {1.5f, -2.25f, 3.0f, 12.5f, -7.0f, 0.035f};
    }
    ~CameraFile() override
    {
        ProgramCamera3D().Reset();
        g_nCars = 0;
    }

    test_support::TempFolder m_folder;
    C3DCameraValues m_values;
};

TEST_F(CameraFile, RoundTripKeepsEveryValueInTheTablesOrder)
{
    ProgramCamera3D().m_nRelMode = 3;
    ProgramCamera3D().m_nTargetMode = 2;
    ASSERT_NE(m_values.WriteXml(m_folder.Wide("cam.xml")), 0);
    const std::string text = m_folder.Read("cam.xml");
    const char* order[] = {"<EYE_X>1.500000e+00</EYE_X>",
                           "<EYE_Y>",
                           "<EYE_Z>",
                           "<FOCALLENGTH>3.500000e-02<",
                           "<PHI_X>",
                           "<PHI_Y>-7.000000e+00<",
                           "<CX_ANIM>720<",
                           "<CY_ANIM>540<",
                           "<FPS_ANIM>25<",
                           "<RELMODE>3<",
                           "<TARGETMODE>2<"};
    size_t at = text.find("<COLVEX>");
    ASSERT_NE(at, std::string::npos);
    for (const char* e : order) {
        const size_t next = text.find(e, at);
        EXPECT_NE(next, std::string::npos) << e << " after " << at << " in\n" << text;
        // Each search starts at the previous match, which is what tests the order. After a miss
        // the position stays put, so the elements that follow are still checked and one fault does
        // not make the rest fail.
        at = next == std::string::npos ? at : next;
    }
    // Taken before the globals are overwritten below; afterwards there would be nothing left to
    // compare the read values with.
    const FileState written = FileState::Now(m_values);

    C3DCameraValues read;
    // 300 differs from the 720, 540 and 25 in the file, so equality later can come only from the
    // read.
    g_AnimWidth = g_AnimHeight = g_AnimFps = 300;
    ProgramCamera3D().m_nRelMode = ProgramCamera3D().m_nTargetMode = 0;
    // Clears the change flag, so that m_bChanged being set at the end is due to ReadXml.
    ProgramCamera3D().UpdateOrientation();
    EXPECT_TRUE(read.ReadXml(m_folder.Wide("cam.xml")));
    EXPECT_TRUE(FileState::Now(read) == written);
    EXPECT_TRUE(ProgramCamera3D().m_bChanged);
}

TEST_F(CameraFile, AnElementBeforeOneAlreadyReadIsLost)
{
    // The reader follows the table's order and does not go back: once EYE_X is found, the PHI_X in
    // front of it is out of reach and keeps 12.5, while PHI_Y behind it is read as 5.
    m_folder.Write("cam.xml", CameraDoc("<PHI_X>45</PHI_X><EYE_X>7</EYE_X><PHI_Y>5</PHI_Y>"));
    C3DCameraValues v = m_values;
    EXPECT_TRUE(v.ReadXml(m_folder.Wide("cam.xml")));
    EXPECT_EQ(v.m_EyeX, 7.0f);
    EXPECT_EQ(v.m_PhiX, m_values.m_PhiX);
    EXPECT_EQ(v.m_PhiY, 5.0f);
    EXPECT_EQ(v.m_EyeY, m_values.m_EyeY);
}

TEST_F(CameraFile, MissingFilesAndMissingCamerasChangeNothing)
{
    const FileState before = FileState::Now(m_values);
    {
        // A file that does not exist fails silently. The recorder ends with this block, so the one
        // below starts with an empty list and its single message belongs to the file without a
        // camera.
        fw::ScopedRecordingMessages messages;
        EXPECT_FALSE(m_values.ReadXml(m_folder.Wide("none.xml")));
        EXPECT_TRUE(messages.service.shown.empty());
    }
    m_folder.Write("other.xml", "<COLVEX><CAMERA><EYE_X>5</EYE_X></CAMERA></COLVEX>");
    fw::ScopedRecordingMessages messages;
    EXPECT_FALSE(m_values.ReadXml(m_folder.Wide("other.xml")));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(333));
    EXPECT_TRUE(FileState::Now(m_values) == before);
}

TEST_F(CameraFile, DamagedFilesLeaveRefusedValuesAlone)
{
    // The fixed seed gives the same 10240 bytes on each run, so a failure can be repeated.
    std::mt19937 random(103);
    std::string noise(10 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    struct Case {
        const char* name;
        std::string bytes;
        // The expected result of ReadXml. A refused number still counts as a successful read
        // without a message; a document that cannot be used gives false and one message. The
        // truncated case is cut after 40 characters, inside the opening camera tag: 22 for the
        // declaration line, 8 for the root tag and 10 of the tag's 13.
        bool read;
    } cases[] = {
        {"random bytes", noise, false},
        {"eye nan", CameraDoc("<EYE_X>nan</EYE_X>"), true},
        {"eye inf", CameraDoc("<EYE_Y>1e999</EYE_Y>"), true},
        {"eye beyond float", CameraDoc("<EYE_Z>-1e300</EYE_Z>"), true},
        {"focal length 0", CameraDoc("<FOCALLENGTH>0</FOCALLENGTH>"), true},
        {"focal length -1", CameraDoc("<FOCALLENGTH>-1</FOCALLENGTH>"), true},
        {"focal length no number", CameraDoc("<FOCALLENGTH>abc</FOCALLENGTH>"), true},
        {"frame width 0", CameraDoc("<CX_ANIM>0</CX_ANIM>"), true},
        {"frame height 99999", CameraDoc("<CY_ANIM>99999</CY_ANIM>"), true},
        {"no frames per second", CameraDoc("<FPS_ANIM>0</FPS_ANIM>"), true},
        {"target 40", CameraDoc("<TARGETMODE>40</TARGETMODE>"), true},
        {"relative -3", CameraDoc("<RELMODE>-3</RELMODE>"), true},
        {"truncated", CameraDoc("<EYE_X>1</EYE_X>").substr(0, 40), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.Write("bad.xml", c.bytes);
        // Taken anew in each pass, so that a value wrongly accepted in one case is not reported
        // again by the cases after it.
        const FileState before = FileState::Now(m_values);
        fw::ScopedRecordingMessages messages;
        EXPECT_EQ(m_values.ReadXml(m_folder.Wide("bad.xml")), c.read);
        EXPECT_EQ(messages.service.shown.size(), c.read ? 0u : 1u);
        EXPECT_TRUE(FileState::Now(m_values) == before);
    }
}

TEST_F(CameraFile, NumbersReadBackUnderAGermanLocale)
{
    const test_support::TempFolder locales;
    const auto locpath = test_support::GermanLocalePath(locales);
    if (!locpath) {
        // The failure is recorded before the skip, because GTEST_SKIP leaves the test at once.
        // Elsewhere than in CI the test is just skipped.
        if (colvex_test::UnderCi()) ADD_FAILURE() << "no German locale and no localedef, and CI runs every check";
        GTEST_SKIP() << "no German locale and no localedef";
    }
    const std::wstring path = m_folder.Wide("cam.xml");
    // In a child: the locale search path stays out of this process.
    const pid_t pid = ::fork();
    // The child leaves through _exit on each path, so neither destructors nor exit handlers of the
    // test program run a second time in the copy.
    if (pid == 0) {
        if (!locpath->empty()) ::setenv("LOCPATH", locpath->c_str(), 1);
        const locale_t german = ::newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        if (!german) ::_exit(2);
        ::uselocale(german);
        // Proves that the comma is in force: with a decimal point locale strtod stops at the comma
        // and returns 1. Without this check the test could pass without testing anything.
        if (std::strtod("1,5", nullptr) != 1.5) ::_exit(3);
        if (!m_values.WriteXml(path)) ::_exit(4);
        C3DCameraValues read;
        if (!read.ReadXml(path)) ::_exit(5);
        ::_exit(read.m_EyeY == -2.25f && read.m_FocalLength == 0.035f ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit status, so this must hold before WEXITSTATUS is used.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no German locale, 3: no decimal comma, 4/5: write/read failed, 1: wrong";
}

} // namespace
