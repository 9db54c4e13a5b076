/*
 * Checks the text format in which a road definition is stored, by writing roads to temporary
 * streams, searching the text and reading it back into a road with other values. Hand-written
 * texts cover older versions, foreign headers and odd lengths. Units matter throughout: the road
 * holds metres, while the file may hold feet, depending on the application object and two global
 * conversion factors that the fixture resets after each test.
 */
#include "program/core/AppHelpers.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Profile.h"

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using File = test_support::CFile;

std::string Contents(FILE* f)
{
    return test_support::StreamContents(f);
}
File FileOf(const std::string& text)
{
    return test_support::StreamOf(text);
}

class RoadDefinition : public ::testing::Test {
protected:
    RoadDefinition() { fw::SetAppProfile(&m_profile); }
    ~RoadDefinition() override
    {
        // The body runs before the members are destroyed, so the global profile pointer is cleared
        // while m_profile still exists.
        fw::SetAppProfile(nullptr);
        // These factors are globals that the imperial test changes; the unit choice itself lives
        // in m_app and ends with the fixture.
        g_m2Ft = g_Ft2m = 1.0;
    }

    util::ref_ptr<CRoadParams> DefaultRoad()
    {
        util::ref_ptr<CRoadParams> road(new CRoadParams);
        road->InitDefaultProfiles();
        return road;
    }

    fw::Profile m_profile;
    RoadList m_roads;
    KZVLib::CKZVWinApp m_app{L"Colvex"};
};

} // namespace

TEST_F(RoadDefinition, MetricExportOfTheDefaultRoad)
{
    util::ref_ptr<CRoadParams> road = DefaultRoad();
    // tmpfile opens for both writing and reading, so one stream serves the export, the text search
    // and the import.
    File f(std::tmpfile());
    road->WriteDefinitionFile(f.get());
    const std::string text = Contents(f.get());
    // A result of 0 from rfind with start position 0 means that the text begins with this header.
    EXPECT_EQ(text.rfind("3D_ROADOBJ_DEFINITION\n107\nMETRIC\nTotalLength 100.000000 m\n", 0), 0u);
    for (const char* line :
         {"\nStraight 0\n", "\nUsePath     0\n", "\nUseSProfile 0\n", "\nDSLeft   5.000000\n", "Dist [m]\tRadius [m]\n",
          "Dist [m]\tCurvature [1/m]\n", "Dist [m]\tElev [m]\n", "\nWidthLEquR 0\n", "Dist [m]\tWidthRight [m]\n",
          "\nRotLEquR 0\n", "Dist [m]\tRotLeft [%]\n", "\nSlopeAngleLEquR 0\n", "Dist [m]\tSAngleRight [%]\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Order of the blocks.
    EXPECT_LT(text.find("Radius"), text.find("Elev"));
    EXPECT_LT(text.find("Elev"), text.find("WidthLeft"));
    EXPECT_LT(text.find("WidthRight"), text.find("RotLeft"));
    EXPECT_LT(text.find("RotRight"), text.find("SAngleLeft"));

    // Reading it into a road with other values restores them.
    util::ref_ptr<CRoadParams> back = DefaultRoad();
    // Values unlike the defaults, so that the 100 m and 4 m expected below can only come from the
    // file.
    back->SetTotalLength(40);
    back->SetWidth(9);
    std::rewind(f.get());
    back->ReadDefinitionFile(f.get());
    EXPECT_EQ(back->m_fTotalLength, 100.0f);
    EXPECT_EQ(back->m_fWidth, 4.0f);
    EXPECT_EQ(back->GetWidthCurve(1)->GetNumPoints(), 11);
    // The curve holds the width of one side: 2 m is half of the 4 m road.
    EXPECT_EQ(back->GetWidthCurve(1)->GetPoint(10).y, 2.0f);
}

TEST_F(RoadDefinition, ImperialRoundTrip)
{
    m_app.m_nUnitWay = 1;
    // The two factors must be reciprocals, as one converts on export and the other on import.
    g_m2Ft = 3.280839895013123;
    g_Ft2m = 0.3048;
    util::ref_ptr<CRoadParams> road = DefaultRoad();
    util::PodVector<Tensa::Vector3f> radius;
    radius.PushBack(Tensa::Vector3f(0, 50, 0));
    radius.PushBack(Tensa::Vector3f(100, 8000, 0));
    road->GetAxisCurve(0)->SetPoints(radius, SlopeCurve::ConvertNone);
    // With this flag set the file carries only the left rotation table, and reading must fill the
    // right curve from it.
    road->m_bRotLEquR = 1;
    File f(std::tmpfile());
    road->WriteDefinitionFile(f.get());
    const std::string text = Contents(f.get());
    // 100 m times the factor is 328.0839895, printed here as 328.083990. The table below shows
    // 328.083984 for the same distance because that value has passed through single precision.
    EXPECT_NE(text.find("IMPERIAL\nTotalLength 328.083990 ft\n"), std::string::npos);
    EXPECT_NE(text.find("Dist [ft]\tRadius [ft]"), std::string::npos);
    // 8000 m is 26246.72 ft (26246.71875 in single precision): written as it
    // is, not held to the radius limit of the profile type.
    EXPECT_NE(text.find("328.083984 \t26246.718750"), std::string::npos);
    EXPECT_EQ(text.find("RotRight"), std::string::npos);

    util::ref_ptr<CRoadParams> back(new CRoadParams);
    back->InitDefaultProfiles();
    back->SetTotalLength(20);
    std::rewind(f.get());
    back->ReadDefinitionFile(f.get());
    // Tolerances are needed because the values went through feet, six decimals and single
    // precision.
    EXPECT_NEAR(back->m_fTotalLength, 100.0f, 1e-4);
    EXPECT_NEAR(back->m_fWidth, 4.0f, 1e-5);
    const SlopeCurve* r = back->GetAxisCurve(0);
    ASSERT_EQ(r->GetNumPoints(), 2);
    EXPECT_NEAR(r->GetPoint(1).x, 100.0f, 1e-3);
    EXPECT_NEAR(r->GetPoint(1).y, 8000.0f, 1e-2);
    EXPECT_EQ(back->m_bRotLEquR, 1);
    EXPECT_EQ(back->GetRotationCurve(1)->GetNumPoints(), back->GetRotationCurve(0)->GetNumPoints());
}

TEST_F(RoadDefinition, OtherFilesChangeNothing)
{
    // In turn: a version one above the 107 that is written, a version below the old ones, a
    // keyword with an extra letter, and an empty file. The first three carry a length of 7, which
    // would show up if reading went on past the header.
    const char* cases[] = {
        "3D_ROADOBJ_DEFINITION\n108\nMETRIC\nTotalLength 7 m\n",
        "3D_ROADOBJ_DEFINITION\n99\nTotalLength 7 m\n",
        "3D_ROADOBJ_DEFINITIONX\n107\nMETRIC\nTotalLength 7 m\n",
        "",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        util::ref_ptr<CRoadParams> road = DefaultRoad();
        File f = FileOf(text);
        road->ReadDefinitionFile(f.get());
        EXPECT_EQ(road->m_fTotalLength, 100.0f);
        EXPECT_EQ(road->GetWidthCurve(0)->GetNumPoints(), 11);
    }
}

TEST_F(RoadDefinition, OldPerMetreTables)
{
    // Version 101: 4 m of road, width 6, rotation 2 %.
    std::string text = "3D_ROADOBJ_DEFINITION\n101\nTotalLength 4\nWidth 6\nResolution 1\nDiaRes 1\n"
                       "Straight 0\nBSLeft 0\nDSLeft 5\nBSRight 0\nDSRight 5\nDist Radius Elev Width Rot\n";
    // Each row gives distance, radius, elevation, width and rotation, matching the heading line;
    // lengths 0 to 4 make five rows.
    for (int m = 0; m <= 4; ++m) text += std::to_string(m) + " 0 0.5 6 2\n";
    util::ref_ptr<CRoadParams> road = DefaultRoad();
    File f = FileOf(text);
    road->ReadDefinitionFile(f.get());
    EXPECT_EQ(road->m_fTotalLength, 4.0f);
    for (int side = 0; side < 2; ++side) {
        const SlopeCurve* w = road->GetWidthCurve(side);
        ASSERT_EQ(w->GetNumPoints(), 5); // 0, 1, 2, 3, 4
        // The single width column covers the whole road, so each side gets 6 / 2 = 3, while the
        // rotation of 2 goes to both sides unchanged.
        for (int i = 0; i < w->GetNumPoints(); ++i) EXPECT_EQ(w->GetPoint(i).y, 3.0f);
        EXPECT_EQ(road->GetRotationCurve(side)->GetPoint(2).y, 2.0f);
    }
    EXPECT_EQ(road->GetElevationCurve()->GetPoint(4).y, 0.5f);
    // This table has no slope angle column, and the angle is expected to be 0.
    EXPECT_EQ(road->GetSlopeAngleCurve(1)->GetPoint(0).y, 0.0f);
    EXPECT_EQ(road->GetSlopeProfileCurve(0)->GetNumPoints(), 11);

    // A negative, huge or missing length reads at most 1000 rows and ends.
    for (const char* length : {"-50", "1e30", "nan"}) {
        SCOPED_TRACE(length);
        // Only one data row follows the headings, so the reader also has to cope with the text
        // ending early.
        std::string odd = "3D_ROADOBJ_DEFINITION\n102\nTotalLength " + std::string(length) +
                          "\nWidth 6\nResolution 1\nDiaRes 1\nStraight 0\nBSLeft 0\nDSLeft 5\nBSRight 0\n"
                          "DSRight 5\nheads\n0 0 0 3 3 1 1\n";
        util::ref_ptr<CRoadParams> r = DefaultRoad();
        File g = FileOf(odd);
        r->ReadDefinitionFile(g.get());
        EXPECT_LE(r->GetWidthCurve(0)->GetNumPoints(), 52);
    }
}
