// The occupant solver's kinematics and colour files.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/model/coupling/MadymoKin3.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

const char* const kExtended =
    "KIN3 R5.3\ntitle\ncomment\nNE 2 NS 1 NP 1\nW1 0 0\n0 0 0 0 2\n0 1\n1 1 1\n9 9 9\n"
    "1 1 1 2\n2 1 1 2\n0.5 0.1 0.1 2\n"
    "3 1 0\npart\nparams\n1 0\n1\nT1 1 2 3\nn1\nn2\nn3\n"
    "10\n0 0 0 0 0 0 1\n5 0 0 0 0 0 1\n0 0 0 0 1 0 0\nskip\n0 0 0 1 0 0 1 1 0 0 1 0\n0 0 0 1 1 1\n"
    "1 2 3 4 5 6 7\n1 2 3 4 5 6 7\n0 0 0\n1 0 0\n0 1 0\na\nb\nc\n"
    "BEGINOFFRAMEMARKER\n20\n0 0 0 0 0 0 1\n5 0 0 0 0 0 1\n0 0 0 0 1 0 0\nskip\n0 0 0 1 0 0 1 1 0 0 1 0\n"
    "0 0 0 1 1 1\n1 2 3 4 5 6 7\n1 2 3 4 5 6 7\n0 0 0\n2 0 0\n0 2 0\na\nb\nc\n";
const char* const kPlain = "KIN3 R5.1\nt\nc\n1 0 1 1 0 0 0 0 0 0 0 0 1\n1 1 1 2\n3 1 0\n"
                           "a\nb\n1 0\n2\n1 2 3\n3 2 1\n"
                           "10\n0 0 0 0 0 0 1\n0 0 0 1 0 0 1 1 0 0 1 0\n0 0 0 1 1 1\n0 0 0\n1 0 0\n0 1 0\n";

std::string Check(CMadymoKin3& kin3, const std::wstring& path)
{
    fw::ScopedRecordingMessages messages;
    const int result = kin3.Load(path);
    if (result != 0 && result != 1) return "result " + std::to_string(result);
    if (kin3.IsLoaded() != (result == 1)) return "loaded flag";
    for (const auto& tri : kin3.Triangles())
        for (int node : tri)
            if (node < 1 || node > kin3.NodeCount()) return "node " + std::to_string(node);
    Zeichna::RecordingDrawContext dc;
    kin3.Draw2D(dc, 0.015);
    kin3.Draw3D(dc, 0.015);
    double lo = 0, hi = 0;
    kin3.GetTimeRange(lo, hi);
    if (lo > 0 || hi < 0) return "time range";
    return {};
}

std::wstring Wide(const std::filesystem::path& p)
{
    return p.wstring();
}

} // namespace

TEST(Fuzz, OccupantKinematicsFiles)
{
    test_support::TempFolder dir;
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    CMadymoKin3 kin3;
    {
        fw::ScopedRecordingMessages messages;
        for (const char* valid : {kExtended, kPlain}) {
            test_support::WriteFile(dir.Path("valid.kn3"), valid);
            ASSERT_EQ(kin3.Load(Wide(dir.Path("valid.kn3"))), 1);
            ASSERT_TRUE(messages.service.shown.empty());
        }
    }
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.kn3"), bytes);
        return Check(kin3, Wide(dir.Path("case.kn3")));
    };
    fuzz::Run("occupant kinematics", {kExtended, kPlain}, check, fuzz::SettingsFor(600));
    fw::SetAppProfile(nullptr);
}

TEST(Fuzz, OccupantColourFiles)
{
    test_support::TempFolder dir;
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    CMadymoKin3 kin3;
    kin3.SetStringSource([](uint32_t n) -> std::wstring {
        if (n == 9999) return L"2";
        if (n == 10000) return L" 255 0 0  red";
        if (n == 10001) return L" 0 0 255  blue";
        return L"";
    });
    test_support::WriteFile(dir.Path("case.kn3"), kExtended);
    const std::string valid = "SET COLOR OF ELLIPSOIDS 1:2 TO RED;\nSET COLOR OF PLANE 1 TO INVISIBLE;\n"
                              "SET COLOR OF CYLINDER 1 TO BLUE;\nSET COLOR OF PLANES 1:1 TO BLUE;\n";
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.col"), bytes);
        const std::string problem = Check(kin3, Wide(dir.Path("case.kn3")));
        if (!problem.empty()) return problem;
        if (!kin3.IsLoaded()) return "a colour file stopped the kinematics";
        return {};
    };
    fuzz::Run("occupant colours", {valid}, check, fuzz::SettingsFor(600));
    fw::SetAppProfile(nullptr);
}
