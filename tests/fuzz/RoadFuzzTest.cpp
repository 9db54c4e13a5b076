// Road definition files: what a road takes in is finite and writes out again
// to a file that reads back the same.
#include "tests/fuzz/FuzzDriver.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string Written(const CRoadParams& road)
{
    // tmpfile gives a stream without a name that is removed once closed, so no folder is needed.
    test_support::CFile f(std::tmpfile());
    road.WriteDefinitionFile(f.get());
    return test_support::StreamContents(f.get());
}

// No result is asked of ReadDefinitionFile, so a text it gives up on still yields a road, and the
// caller checks that road like any other.
util::ref_ptr<CRoadParams> Read(const std::string& text)
{
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    // The defaults go in first so that both reads of a round trip start from the same state,
    // whatever the text leaves out.
    road->InitDefaultProfiles();
    test_support::CFile f = test_support::StreamOf(text);
    road->ReadDefinitionFile(f.get());
    return road;
}

std::string NotFinite(const CRoadParams& road)
{
    const float values[] = {road.m_fTotalLength,
                            road.m_fWidth,
                            road.m_fResolution,
                            road.m_fDiaResolutionRadius,
                            road.m_fDiaResolutionRot,
                            road.m_fDiaResolutionWidth,
                            road.m_fDiaResolutionIncl,
                            road.m_fDiaResolutionSAngle,
                            road.m_fDSLeft,
                            road.m_fDSRight,
                            road.m_fSWidthLeft,
                            road.m_fSWidthRight,
                            road.m_fDiaResolutionSLeft,
                            road.m_fDiaResolutionSRight};
    for (float v : values)
        if (!std::isfinite(v)) return "a setting that is not finite";
    const SlopeCurve* curves[] = {road.GetAxisCurve(0),         road.GetAxisCurve(1),        road.GetElevationCurve(),
                                  road.GetWidthCurve(0),        road.GetWidthCurve(1),       road.GetRotationCurve(0),
                                  road.GetRotationCurve(1),     road.GetSlopeAngleCurve(0),  road.GetSlopeAngleCurve(1),
                                  road.GetSlopeProfileCurve(0), road.GetSlopeProfileCurve(1)};
    for (const SlopeCurve* c : curves) {
        // A curve may be null and is then passed over. Of the others, both the points and the
        // control points are checked, in x and y.
        if (!c) continue;
        for (int i = 0; i < c->GetNumPoints(); ++i) {
            const Tensa::Vector3f& p = c->GetPoint(static_cast<size_t>(i));
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "a curve point that is not finite";
        }
        for (const Tensa::Vector2f& p : c->GetControlPoints())
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "a control point that is not finite";
    }
    return {};
}

} // namespace

TEST(Fuzz, RoadDefinitionFiles)
{
    fw::Profile profile;
    // The profile is a local of the test, so the pointer to it is taken back at the end, before
    // the profile goes.
    fw::SetAppProfile(&profile);
    RoadList roads;
    KZVLib::CKZVWinApp app{L"Colvex"};
    fw::ScopedRecordingMessages messages;
    std::vector<std::string> valid;
    {
        util::ref_ptr<CRoadParams> road(new CRoadParams);
        road->InitDefaultProfiles();
        // This text serves twice, as a seed and, from DiaResolutionRadius on, as the tail of the
        // third seed. It must therefore come first in the list and contain that word, or substr
        // throws.
        valid.push_back(Written(*road));
        // The other branches of the format: a road along a path with slopes by cross-section.
        road->m_nAxisMode = 2;
        road->m_bUseSProfile = 1;
        road->m_bWidthLEquR = 1;
        valid.push_back(Written(*road));
    }
    // Numbers that are not finite, and one old per-metre table.
    valid.push_back("3D_ROADOBJ_DEFINITION\n107\nMETRIC\nTotalLength nan m\nWidth inf m\nResolution 1e999 m\n" +
                    valid[0].substr(valid[0].find("DiaResolutionRadius")));
    // The table has nine columns and, for a length of 3 at step 1, four rows at 0, 1, 2 and 3. The
    // row at 2 has nan for R, the row at 3 has 1e300, which a double holds but a float, ending
    // near 3.4e38, does not.
    valid.push_back("3D_ROADOBJ_DEFINITION\n104\nTotalLength 3\nWidth 8\nResolution 1\nStep 1\nStraight 0\n"
                    "BSLeft 0\nDSLeft 5\nBSRight 0\nDSRight 5\nUsePath 0\nUseSProfile 0\nDist R E WL WR RL RR AL AR\n"
                    "0 0 0 4 4 2 2 0 0\n1 500 0.5 4 4 2 2 10 10\n2 nan 1 4 4 2 2 10 10\n3 1e300 1 4 4 2 2 10 10\n");
    const auto check = [](const std::string& bytes) -> std::string {
        const util::ref_ptr<CRoadParams> road = Read(bytes);
        // Finiteness is tested on its own because a nan could be written and read back as the same
        // text and so pass the comparison below.
        if (std::string fault = NotFinite(*road); !fault.empty()) return fault;
        // Written out and read back, it writes the same file.
        const std::string once = Written(*road);
        const util::ref_ptr<CRoadParams> again = Read(once);
        if (Written(*again) != once) return "read back, the road writes differently";
        return {};
    };
    fuzz::Run("road definition", valid, check, fuzz::SettingsFor(250));
    fw::SetAppProfile(nullptr);
}
