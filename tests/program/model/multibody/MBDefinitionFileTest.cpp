/*
 * Checks the text file that stores a multibody system: its exact lines, the way back into a
 * system, older versions, appending, and what happens when reading or writing fails. BuildSample()
 * makes a system with bodies, a joint, a spring-damper and one excluded pair. Most tests write it,
 * change some lines of the text and read the result through ReadText(). A read must either take
 * the whole file or leave the system as it was, which Fingerprint() proves by writing the system
 * out before and after. The last tests cover the object-file command with its message boxes and a
 * write that hits a size limit.
 */
#include "tests/program/model/multibody/MBTestSupport.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectLinks.h"
#include "program/project/QuietObjectFiles.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>

namespace {

// Drops the CR, so texts with CR LF and with LF alone give the same lines. The end of the last
// line adds no empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The last line gets its ending too, so Lines() and JoinLines() undo each other for CR LF text.
std::string JoinLines(const std::vector<std::string>& lines, const char* end = "\r\n")
{
    std::string text;
    for (const std::string& l : lines) text += l + end;
    return text;
}

class MBDefinitionFile : public MBTest {
protected:
    // Three bodies, a HINGE_Y joint from 0 to 1 closed where they stand, a
    // spring-damper from body 2 to vehicle 0 and the pair 0-2 switched off.
    void BuildSample()
    {
        // The numbers set here fit into six decimals, so they survive the text unchanged and can
        // be compared exactly after a read.
        for (int i = 0; i < 3; ++i) {
            CMultiBodyElement& b = Add({1.0 * i, 0.5, 0.25}, 80);
            // The superscript two is not ASCII, so the name also tests the conversion to the
            // single-byte text of the file.
            b.m_strName = i == 0 ? L"Kopf\u00b2" : L"body " + std::to_wstring(i);
            b.System = 40000 + i;
            b.bFrontAndBackCarContact = i == 1;
            b.m_Colour1 = MBRgb(10, 20, 30);
            b.m_Colour2 = MBRgb(200, 210, 220);
            b.m_Inertia.m[0][1] = 0.125;
            b.m_dStiffness = 150000;
            b.m_dHysteresis = 0.25;
            b.m_dFrictionGround = 0.5;
            b.m_dFrictionCars = 0.375;
            b.SetShape(0.5, 0.25, 0.125, 2.5);
            b.SetInitPhi({0.125, -0.25, 0.5});
            b.SetInitVelocity({1.5, -2, 0});
            b.m_InitOmega = {0, 0.5, 0};
            b.ResetToInitial();
        }
        CMBJoint& j = Join(0, 1, {0.5, 0, 0}, {0, 0, 0}, CMBJointType::HINGE_Y);
        j.m_strName = L"neck";
        j.m_dFriction = 2.5;
        j.m_dStiffness = 12.5;
        // The joint closes on body 1 where it stands.
        system.AssembleJoints(true);
        // Body number -1 stands for the vehicle end. It has no body pointer and must never be
        // shifted like a real body number.
        CMBSpringDamper& s = Spring(2, -1, {0.1, 0.2, 0.3}, {1, 2, 3});
        s.m_strName = L"belt";
        s.m_dC2 = 2000;
        s.m_dX1 = 0.05;
        s.m_RotSX1 = {1, 2, 3};
        s.m_nStrainOnly = 1;
        s.m_dMaxForce = 5000;
        s.m_dInitForce = 25;
        system.SetContact(0, 2, false);
        system.m_dTimeStep = 0.0025;
        system.m_nFlags |= CMBSystem::kFlagOccupant;
    }

    std::wstring Path(const std::string& name) const { return folder.Wide(name); }

    // Append 0 replaces the system and 1 adds to it. The optional start moves the read bodies in x
    // and y, and why receives the reason for a refusal. The return value is 1 or 0.
    int ReadText(const std::string& text, int append, const float* start = nullptr,
                 CMBSystem::DefinitionRefusal* why = nullptr)
    {
        folder.Write("in.mbdef", text);
        return system.ReadDefinitionFile(Path("in.mbdef"), append, start, why);
    }

    // The system as a definition file: what a refused read must leave.
    std::string Fingerprint()
    {
        // A system without bodies cannot be written: the writer returns 0 and makes no file.
        if (system.m_Bodies.empty()) return "empty";
        EXPECT_EQ(system.WriteDefinitionFile(Path("print.mbdef")), 1);
        // The file counts joints and spring-dampers together, so the number of joints is added on
        // its own.
        return folder.Read("print.mbdef") + std::to_string(system.m_Joints.size());
    }

    test_support::TempFolder folder;
};

// Compares the text itself, because a read back through the program's own reader would not notice
// a change that writer and reader share. Without bodies nothing is written, not even an empty
// file.
TEST_F(MBDefinitionFile, WriterGivesTheTabulatedLines)
{
    EXPECT_EQ(system.WriteDefinitionFile(Path("none.mbdef")), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none.mbdef"));

    BuildSample();
    ASSERT_EQ(system.WriteDefinitionFile(Path("s.mbdef")), 1);
    const std::string text = folder.Read("s.mbdef");
    const std::vector<std::string> lines = Lines(text);
    // Every line ends in CR LF.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    // The two counts alone would also accept LF CR; this shows that the first line end has its CR
    // in front.
    EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
    // For lines whose position in the file is not checked.
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_EQ(lines[0], "MULTIBODY_DEFINITION_FILE");
    EXPECT_EQ(lines[1], "120");
    // Numbers stand right-aligned in 20 columns with six decimals.
    EXPECT_EQ(lines[2], "            0.002500 (TimeStep [s])");
    EXPECT_EQ(lines[3], "1    (Occupant)");
    EXPECT_EQ(lines[4], "3 Bodies");
    EXPECT_EQ(lines[5], std::string(80, '-'));
    EXPECT_EQ(lines[6], "                   0 (Index)");
    EXPECT_EQ(lines[7], "               40000 (System)");
    // Names are written in a single-byte code page, where the superscript two is the one byte B2.
    EXPECT_EQ(lines[8], "Kopf\xb2");
    EXPECT_EQ(lines[10], " 10  20  30 (color1 r, g, b)");
    EXPECT_EQ(lines[12], "           80.000000 (Mass [kg])");
    EXPECT_EQ(lines[14].substr(lines[14].size() - 16), "(Inertia [kgm\xb2])");
    EXPECT_TRUE(has("              -1E+30                1E+30 (joint limits min/max)"));
    EXPECT_TRUE(has("   4 (Joint type - HINGE_Y)"));
    EXPECT_TRUE(
        has("                   0                    0                    0 (Joint locked X, Y, Z not used!!)"));
    // Joint and spring-damper are numbered through in one list, so the one joint and the one
    // spring-damper give the numbers 0 and 1.
    EXPECT_TRUE(has("No.:    0"));
    EXPECT_TRUE(has("No.:    1"));
    EXPECT_TRUE(has("                   2                   -1 (Body1, Body2) (body 2, Vehicle)"));
    EXPECT_TRUE(has("                   0                    1 (Body1, Body2) (Kopf\xb2, body 1)"));
    EXPECT_TRUE(has("            2.500000 (Friction)"));
    EXPECT_TRUE(has("            0.000000             0.000000            12.500000 (Jointstiffness X Offset[rad], "
                    "PhiMin[rad], Stiffness[Nm/rad])"));
    EXPECT_TRUE(has("                   1 (strain only)"));
    // Three bodies make 3 * 2 / 2 = 3 pairs, each on its own line, so the heading is the fourth
    // line from the end. Only 0-2 carries a 0.
    EXPECT_EQ(lines[lines.size() - 4], "Ellipsoid Contact matrix (Body 1, Body 2, Contact)");
    EXPECT_EQ(lines[lines.size() - 3], "   0    1    1");
    EXPECT_EQ(lines[lines.size() - 2], "   0    2    0");
    EXPECT_EQ(lines[lines.size() - 1], "   1    2    1");
}

// What the file holds comes back to the written precision; the body stands
// where its joint puts it.
TEST_F(MBDefinitionFile, AWrittenFileReadsBackInReplaceMode)
{
    BuildSample();
    // A false index, to show that the reader numbers the bodies by their place in the list.
    system.Body(1).Index = 500;
    // A name the line cannot hold is cut; line breaks in it become spaces.
    system.Body(2).m_strName = L"ab\r\ncd" + std::wstring(300, L'\u00e9');
    ASSERT_EQ(system.WriteDefinitionFile(Path("s.mbdef")), 1);
    // Taken before Clear(), so the written values are still there to compare with.
    CMBSystem written = system.Snapshot();
    system.Clear();
    // A body that replace mode has to remove: three bodies are expected below, not four.
    Add({9, 9, 9});
    ASSERT_EQ(system.ReadDefinitionFile(Path("s.mbdef"), 0, nullptr), 1);

    EXPECT_EQ(system.m_dTimeStep, 0.0025);
    EXPECT_TRUE(system.m_nFlags & CMBSystem::kFlagOccupant);
    ASSERT_EQ(system.m_Bodies.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CMultiBodyElement& a = written.Body(i);
        const CMultiBodyElement& b = system.Body(i);
        EXPECT_EQ(b.Index, int32_t(i)) << "the list position, whatever the file says";
        // Numbered afresh: the two joined bodies are one model, the loose
        // one keeps its number.
        EXPECT_EQ(b.System, i == 2 ? a.System : 40000);
        // The cut name has 255 characters: "ab", two spaces for CR and LF, "cd" and 249 of the 300
        // letters.
        EXPECT_EQ(b.m_strName, i < 2 ? a.m_strName : (L"ab  cd" + std::wstring(249, L'\u00e9')));
        EXPECT_EQ(b.bFrontAndBackCarContact, a.bFrontAndBackCarContact);
        EXPECT_EQ(b.m_Colour1, a.m_Colour1);
        EXPECT_EQ(b.m_Colour2, a.m_Colour2);
        EXPECT_EQ(b.m_dMass, a.m_dMass);
        // 5e-7 is half of the sixth decimal, the largest error that rounding to the written form
        // can cause.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(b.m_Inertia.m[r][c], a.m_Inertia.m[r][c], 5e-7);
        EXPECT_EQ(b.m_dStiffness, a.m_dStiffness);
        EXPECT_EQ(b.m_dHysteresis, a.m_dHysteresis);
        EXPECT_EQ(b.m_dFrictionGround, a.m_dFrictionGround);
        EXPECT_EQ(b.m_dFrictionCars, a.m_dFrictionCars);
        EXPECT_EQ(b.m_dA, 0.5);
        EXPECT_EQ(b.m_dB, 0.25);
        EXPECT_EQ(b.m_dC, 0.125);
        EXPECT_EQ(b.m_dN, 2.5);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(b.m_InitPos[k], a.m_InitPos[k], 5e-7);
            EXPECT_NEAR(b.m_InitPhi[k], a.m_InitPhi[k], 5e-7);
            EXPECT_NEAR(b.m_InitVel[k], a.m_InitVel[k], 5e-7);
            EXPECT_NEAR(b.m_InitOmega[k], a.m_InitOmega[k], 5e-7);
        }
    }
    ASSERT_EQ(system.m_Joints.size(), 1u);
    const CMBJoint& j = *system.m_Joints[0];
    EXPECT_EQ(j.m_strName, L"neck");
    EXPECT_EQ(j.m_nType, CMBJointType::HINGE_Y);
    EXPECT_EQ(j.m_dLoLimit, -1e30);
    EXPECT_EQ(j.m_dHiLimit, 1e30);
    EXPECT_EQ(j.m_dFriction, 2.5);
    EXPECT_EQ(j.m_dStiffness, 12.5);
    // The pointers must lead to the newly read bodies, not only the numbers.
    EXPECT_EQ(j.m_pBody1, &system.Body(0));
    EXPECT_EQ(j.m_pBody2, &system.Body(1));
    ASSERT_EQ(system.m_SpringDampers.size(), 1u);
    const CMBSpringDamper& s = *system.m_SpringDampers[0];
    EXPECT_EQ(s.m_strName, L"belt");
    EXPECT_EQ(s.m_nBody1, 2);
    EXPECT_EQ(s.m_nBody2, -1);
    EXPECT_EQ(s.m_pBody2, nullptr);
    EXPECT_EQ(s.JointPos2, Tensa::Vector3d(1, 2, 3));
    EXPECT_EQ(s.m_dC2, 2000);
    EXPECT_EQ(s.m_dX1, 0.05);
    EXPECT_EQ(s.m_RotSX1, Tensa::Vector3d(1, 2, 3));
    EXPECT_EQ(s.m_nStrainOnly, 1);
    EXPECT_EQ(s.m_dMaxForce, 5000);
    EXPECT_EQ(s.m_dInitForce, 25);
    EXPECT_FALSE(system.IsContactEnabled(0, 2));
    EXPECT_TRUE(system.IsContactEnabled(0, 1));
}

// Lines of newer versions are absent from older files; the reader puts the
// table's defaults in their place.
TEST_F(MBDefinitionFile, OlderVersionsGetTheirDefaults)
{
    BuildSample();
    ASSERT_EQ(system.WriteDefinitionFile(Path("s.mbdef")), 1);
    std::vector<std::string> lines = Lines(folder.Read("s.mbdef"));

    // Version 119 has no type and limits lines: the locked flags give the type.
    std::vector<std::string> v119;
    // Takes the lines out wherever they occur, so what is left has the shape of the older version.
    // The version number has to be changed to match, or the reader would expect the missing lines.
    for (const std::string& l : lines)
        if (l.find("(Joint type") == std::string::npos && l.find("(joint limits") == std::string::npos)
            v119.push_back(l);
    v119[1] = "119";
    ASSERT_EQ(ReadText(JoinLines(v119), 0), 1);
    ASSERT_EQ(system.m_Joints.size(), 1u);
    // The three locked flags are 0 in the file, which gives a ball joint although the sample had a
    // hinge. The unchanged lines, read next, give the hinge again.
    EXPECT_EQ(system.m_Joints[0]->m_nType, CMBJointType::BALL_SOCKET);
    EXPECT_EQ(system.m_SpringDampers.size(), 1u);
    ASSERT_EQ(ReadText(JoinLines(lines), 0), 1);
    EXPECT_EQ(system.m_Joints[0]->m_nType, CMBJointType::HINGE_Y);

    // Version 100: no time step, hysteresis, names, colours, friction to cars
    // or contact section; every element a joint.
    fw::AppProfile().WriteInt(L"MULTIBODY", L"ELLG", 77);
    const std::string sep(80, '-');
    // The body count follows the version at once, since this version has no time step line.
    std::vector<std::string> v100 = {"MULTIBODY_DEFINITION_FILE", "100", "2 Bodies"};
    for (int i = 0; i < 2; ++i) {
        for (const std::string& l :
             {sep, std::to_string(i), std::string("70.0"), std::string("1 0 0"), std::string("0 1 0"),
              std::string("0 0 1"), std::string("1000"), std::string("0.4"), std::string("0.5 0.5 0.5 2"),
              std::string("0 0 0"), std::string("0 0 0"), std::string("0 0 0"), std::string("0 0 0")})
            v100.push_back(l);
    }
    for (const std::string& l :
         {std::string("1 Joints"), sep, std::string("0 1"), std::string("0 0 0"), std::string("0 0 0")})
        v100.push_back(l);
    // Contact and time step are set away from the expected results, so the checks below cannot
    // pass on values left over from before.
    system.SetContact(0, 1, false);
    system.m_dTimeStep = 0.01;
    ASSERT_EQ(ReadText(JoinLines(v100), 0), 1);
    // Removed once the read is done, so that the setting does not reach later tests.
    fw::AppProfile().DeleteKey(L"MULTIBODY", L"ELLG");
    EXPECT_EQ(system.m_dTimeStep, 0.001);
    ASSERT_EQ(system.m_Bodies.size(), 2u);
    // Without a name line the name is made from the position in the list.
    EXPECT_EQ(system.Body(1).m_strName, L"Name 1");
    EXPECT_EQ(system.Body(0).m_dHysteresis, 1.0);
    // The 77 written to the profile above comes back as the green part of the colour.
    EXPECT_EQ(system.Body(0).m_Colour1, MBRgb(0, 77, 255));
    EXPECT_EQ(system.Body(0).m_Colour2, MBRgb(192, 192, 192));
    // This version has one friction line; its 0.4 serves for the ground and for the cars.
    EXPECT_EQ(system.Body(0).m_dFrictionCars, 0.4);
    EXPECT_EQ(system.m_Joints.size(), 1u);
    EXPECT_TRUE(system.m_SpringDampers.empty());
    EXPECT_TRUE(system.IsContactEnabled(0, 1)) << "replace mode starts from an empty matrix";
    EXPECT_EQ(system.m_nFlags & CMBSystem::kFlagOccupant, 0u);

    // Version 104 stored the deflection under the body's weight.
    for (const auto& [line, stiffness] : {std::pair{"0.05", 15696.0}, std::pair{"0", 7.848e8}}) {
        // The line after the inertia is the deflection: 80 kg * 9.81 / 0.05 m = 15696 N/m. A
        // deflection of 0 counts as 1e-6 m, which gives 7.848e8 and avoids a division by zero. One
        // body has no pairs, so the file ends with the title line.
        std::vector<std::string> v104 = {"MULTIBODY_DEFINITION_FILE",
                                         "104",
                                         "0.002",
                                         "1 Bodies",
                                         sep,
                                         "0",
                                         "80",
                                         "1 0 0",
                                         "0 1 0",
                                         "0 0 1",
                                         line,
                                         "0.1",
                                         "0.6",
                                         "1 1 1 2",
                                         "0 0 0",
                                         "0 0 0",
                                         "0 0 0",
                                         "0 0 0",
                                         "0 Joints",
                                         sep,
                                         "title"};
        // Read with LF alone as line end, which the reader must take as well.
        ASSERT_EQ(ReadText(JoinLines(v104, "\n"), 0), 1);
        EXPECT_NEAR(system.Body(0).m_dStiffness, stiffness, stiffness * 1e-12);
        EXPECT_EQ(system.Body(0).m_dHysteresis, 0.1);
    }
}

// Four bodies stand in the system before the read, so body i of the file becomes body 4 + i, and
// the joint, the spring-damper and the excluded pair have to follow. Pairs of an old and a new
// body are in neither matrix and must come out as tested.
TEST_F(MBDefinitionFile, AppendingShiftsIndicesAndKeepsOldPairsTested)
{
    BuildSample();
    ASSERT_EQ(system.WriteDefinitionFile(Path("s.mbdef")), 1);
    const std::string crlf = folder.Read("s.mbdef");
    std::string lf = crlf;
    std::erase(lf, '\r');
    for (const std::string& text : {crlf, lf}) {
        SCOPED_TRACE(text.size());
        system.Clear();
        for (int i = 0; i < 4; ++i) Add({10.0 + i, 0, 0});
        system.SetContact(0, 1, false);
        const float start[2] = {100, 200};
        ASSERT_EQ(ReadText(text, 1, start), 1);
        ASSERT_EQ(system.m_Bodies.size(), 7u);
        for (size_t i = 0; i < 7; ++i) EXPECT_EQ(system.Body(i).Index, int32_t(i));
        EXPECT_DOUBLE_EQ(system.Body(4).m_InitPos.x, 100);
        // The start is added to the position in the file: 0.5 + 200. It has no z part, so z stays
        // 0.25.
        EXPECT_DOUBLE_EQ(system.Body(4).m_InitPos.y, 200.5);
        EXPECT_DOUBLE_EQ(system.Body(4).m_InitPos.z, 0.25);
        EXPECT_FALSE(system.IsContactEnabled(0, 1)) << "the old pairs stay";
        // The pair 0-2 of the file, moved by four.
        EXPECT_FALSE(system.IsContactEnabled(4, 6));
        EXPECT_TRUE(system.IsContactEnabled(4, 5));
        for (int i = 0; i < 4; ++i)
            for (int j = 4; j < 7; ++j) EXPECT_TRUE(system.IsContactEnabled(i, j));
        ASSERT_EQ(system.m_Joints.size(), 1u);
        EXPECT_EQ(system.m_Joints[0]->m_nBody1, 4);
        EXPECT_EQ(system.m_Joints[0]->m_pBody2, &system.Body(5));
        ASSERT_EQ(system.m_SpringDampers.size(), 1u);
        EXPECT_EQ(system.m_SpringDampers[0]->m_nBody1, 6);
        // Shifted by mistake, -1 would become 3 and tie the spring to an old body.
        EXPECT_EQ(system.m_SpringDampers[0]->m_nBody2, -1);
        EXPECT_EQ(system.m_SpringDampers[0]->m_pBody1, &system.Body(6));
    }
    // Appended to five bodies, the vehicle end stays.
    system.Clear();
    for (int i = 0; i < 5; ++i) Add({1.0 * i, 0, 0});
    // Without a start the bodies keep their positions. Body 2 of the file becomes 5 + 2 = 7, while
    // -1 stays and does not become 4.
    ASSERT_EQ(ReadText(crlf, 1), 1);
    EXPECT_EQ(system.m_SpringDampers[0]->m_nBody1, 7);
    EXPECT_EQ(system.m_SpringDampers[0]->m_nBody2, -1);
}

// Positions and indices the file's bodies do not hold are not taken.
TEST_F(MBDefinitionFile, WrongPositionsAreCorrected)
{
    BuildSample();
    // A second joint, whose partner is changed below to a body that does not exist, while the
    // first joint stays good.
    Join(1, 2, {}, {});
    ASSERT_EQ(system.WriteDefinitionFile(Path("s.mbdef")), 1);
    std::vector<std::string> lines = Lines(folder.Read("s.mbdef"));
    for (std::string& l : lines) {
        // The line for pair 1-2 now names body 7 of 3. The reader has to skip it, so neither a new
        // row nor an entry for 1-2 may appear.
        if (l == "   1    2    1") l = "   0    7    0";
        if (l.find("(Index)") != std::string::npos) l = "500 (Index)";
        if (l.find("(Body1, Body2) (body 1, body 2)") != std::string::npos) l = "1 9 (Body1, Body2)";
    }
    ASSERT_EQ(ReadText(JoinLines(lines), 0), 1);
    ASSERT_EQ(system.m_Bodies.size(), 3u);
    EXPECT_EQ(system.Body(2).Index, 2);
    // Numbers out of range do not make the file damaged: the read succeeds and leaves out only the
    // joint concerned.
    ASSERT_EQ(system.m_Joints.size(), 1u) << "the joint to body 9 of 3 is dropped";
    EXPECT_EQ(system.m_Joints[0]->m_strName, L"neck");
    // Row 0 is enough for the pair 0-2; a second row would mean that more than this pair was
    // stored.
    EXPECT_EQ(system.m_ContactMatrix.size(), 1u) << "only the pair 0-2";
    EXPECT_FALSE(system.IsContactEnabled(0, 2));
}

// A refused file changes nothing, in either mode.
TEST_F(MBDefinitionFile, DamagedFilesChangeNothing)
{
    BuildSample();
    ASSERT_EQ(system.WriteDefinitionFile(Path("s.mbdef")), 1);
    const std::string good = folder.Read("s.mbdef");
    const std::vector<std::string> lines = Lines(good);
    struct Case {
        std::string what;
        std::string text;
        CMBSystem::DefinitionRefusal why;
    };
    std::vector<Case> cases;
    // Works on a copy, so each case differs from the good file in one line only.
    auto with = [&](size_t index, const std::string& line) {
        std::vector<std::string> l = lines;
        l[index] = line;
        return JoinLines(l);
    };
    // The versions just outside the range: 100 and 120 are read elsewhere in these tests. A wrong
    // version has its own reason, unlike the other cases, which count as damage.
    cases.push_back({"version 99", with(1, "99"), CMBSystem::kDefinitionVersion});
    cases.push_back({"version 121", with(1, "121"), CMBSystem::kDefinitionVersion});
    cases.push_back({"keyword in lower case", with(0, "multibody_definition_file"), CMBSystem::kDefinitionDamaged});
    // The count must be refused before bodies are made for it, as the file holds only three.
    cases.push_back({"a billion bodies", with(4, "1000000000 Bodies"), CMBSystem::kDefinitionDamaged});
    cases.push_back({"negative body count", with(4, "-1 Bodies"), CMBSystem::kDefinitionDamaged});
    cases.push_back({"empty file", "", CMBSystem::kDefinitionDamaged});
    // Numbers the system could not write again.
    const auto lineEnding = [&](const std::string& tail) {
        // Finds the first line with this ending, which is the one in the first body or joint. The
        // ending must occur in the file, because the result is used as an index.
        return size_t(
            std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(tail); }) -
            lines.begin());
    };
    cases.push_back({"mass beyond the double range", with(lineEnding("(Mass [kg])"), "1e400 (Mass [kg])"),
                     CMBSystem::kDefinitionDamaged});
    cases.push_back({"infinite position",
                     with(lineEnding("(Init Pos   x, y, z [m])"), "0 inf 0 (Init Pos   x, y, z [m])"),
                     CMBSystem::kDefinitionDamaged});
    cases.push_back({"joint friction that is no number", with(lineEnding("(Friction)"), "nan (Friction)"),
                     CMBSystem::kDefinitionDamaged});
    // Cut after lines inside the first and last body, the joint, the
    // spring-damper and the pair lines.
    const std::string sep(80, '-');
    // This count covers the joint and the spring-damper, so it is 2 for the sample.
    const size_t joints = size_t(std::find(lines.begin(), lines.end(), "2 Joints") - lines.begin());
    // The cuts fall between lines, so what is left is well formed and only too short. A cut at 4
    // already loses the body count, and the last one keeps the pair 0-1 but loses the other two
    // pair lines.
    for (const size_t cut : {size_t(4), size_t(8), size_t(20), joints - 1, joints, joints + 3, joints + 15, joints + 18,
                             joints + 30, lines.size() - 2}) {
        const std::vector<std::string> head(lines.begin(), lines.begin() + std::ptrdiff_t(cut));
        cases.push_back({"cut after " + std::to_string(cut), JoinLines(head), CMBSystem::kDefinitionDamaged});
    }
    // The same system goes through all cases in both modes, which works only because a refused
    // read leaves it alone.
    for (const int append : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what + (append ? " appended" : " replacing"));
            const std::string before = Fingerprint();
            // Starts as accepted, so the expected reason must have been set by the read.
            CMBSystem::DefinitionRefusal why = CMBSystem::kDefinitionAccepted;
            EXPECT_EQ(ReadText(c.text, append, nullptr, &why), 0);
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(Fingerprint(), before);
        }
        const std::string before = Fingerprint();
        // A file that does not exist is refused in the same way, without a change to the system.
        EXPECT_EQ(system.ReadDefinitionFile(Path("missing.mbdef"), append, nullptr), 0);
        EXPECT_EQ(Fingerprint(), before);
    }
    // The whole file reads.
    EXPECT_EQ(ReadText(good, 0), 1);
}

// The object-file command names the refused file with the reason.
TEST_F(MBDefinitionFile, ObjectFilesShowWhyAFileWasRefused)
{
    BuildSample();
    ASSERT_EQ(system.WriteDefinitionFile(Path("s.mbdef")), 1);
    std::vector<std::string> lines = Lines(folder.Read("s.mbdef"));
    // Two refused files from one text: the first is whole but has a version that is too new, the
    // second has a valid version and stops after 20 lines.
    lines[1] = "121";
    folder.Write("new.mbdef", JoinLines(lines));
    lines.resize(20);
    lines[1] = "120";
    folder.Write("cut.mbdef", JoinLines(lines));

    // The command works on the global system, so the fixture's own is put in its place. It is
    // restored before the checks that could end the test early.
    CMBSystem* const saved = g_pMBSystem;
    g_pMBSystem = &system;
    fw::ScopedRecordingMessages messages;
    auto& shown = static_cast<fw::RecordingMessageService&>(fw::Messages()).shown;
    // The question of the system with bodies: No appends.
    static_cast<fw::RecordingMessageService&>(fw::Messages()).answers = {fw::IDNO, fw::IDNO, fw::IDNO, fw::IDYES};
    const std::string before = Fingerprint();
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, Path("new.mbdef"), 0, nullptr), 0);
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, Path("cut.mbdef"), 0, nullptr), 0);
    {
        // As automation loads it: no box.
        const QuietObjectFiles quiet;
        EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, Path("cut.mbdef"), 0, nullptr), 0);
    }
    // Three loads were refused, and none of them may have changed the system.
    EXPECT_EQ(Fingerprint(), before);
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, Path("s.mbdef"), 0, nullptr), 1);
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectSave, Path("saved.mbdef"), 0, nullptr), 1);
    g_pMBSystem = saved;
    std::vector<std::wstring> errors;
    // The questions are recorded too; only the boxes with a single OK button are errors.
    for (const fw::MessageRecord& m : shown)
        if (m.type == fw::MB_OK) errors.push_back(m.text);
    // Two boxes for three refused loads, since the quiet one shows none. The texts differ: one for
    // a wrong version, one for a damaged file.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], LoadAppString(1136) + L" " + Path("new.mbdef"));
    EXPECT_EQ(errors[1], LoadAppString(1117) + L" " + Path("cut.mbdef"));
    // Equal line counts show that the good file replaced the bodies: appended to the old three it
    // would have made a longer file.
    EXPECT_EQ(Lines(folder.Read("saved.mbdef")).size(), Lines(folder.Read("s.mbdef")).size());
}

// A write that fails part way leaves the old file as it was and nothing beside it.
TEST_F(MBDefinitionFile, AFailedWriteKeepsTheOldFile)
{
    // Enough bodies to pass the limit of 4096 bytes set below, so the write breaks off part way.
    for (int i = 0; i < 200; ++i) Add({1.0 * i, 0, 0});
    folder.Write("kept.mbdef", "old contents");
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Ignored, it lets the write over the limit return an
    // error that the writer can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int written = system.WriteDefinitionFile(Path("kept.mbdef"));
    // Limit and signal are restored before the checks, because the limit holds for the whole
    // process and would also hit the second write.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(folder.Read("kept.mbdef"), "old contents");
    // Only the old file may be left. A second one would be a partial or temporary file that was
    // not removed.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1u);
    // The same write works without the limit and is larger than 4096 bytes, so it was the limit
    // that stopped the first one.
    EXPECT_EQ(system.WriteDefinitionFile(Path("kept.mbdef")), 1);
    EXPECT_GT(folder.Read("kept.mbdef").size(), 4096u);
}

} // namespace
