/*
 * Builds CRoadParams objects by hand and checks that their numeric settings, profile curves and
 * stored records agree. A road starts without curves; InitDefaultProfiles makes them from the
 * settings, and from then on the setters have to rebuild or extend the affected curves. Two
 * storage paths are tested apart: SerializeExtra works on an archive and throws on short data,
 * while WriteRecord and ReadRecord work on a versioned binary file and report short data by
 * returning false. The expected bytes are put together by hand, so a change in field order or
 * width shows up here.
 */
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"

#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "platform/fw/FwException.h"
#include "platform/fw/Profile.h"
#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace test_support;

namespace {

// Each test gets its own settings profile and road list. Roads take both without being handed
// them, so the fixture has to exist before the first road is created. Roads held in a test body
// are released before the destructor here withdraws the profile.
class RoadModel : public ::testing::Test {
protected:
    RoadModel() { fw::SetAppProfile(&m_profile); }
    ~RoadModel() override { fw::SetAppProfile(nullptr); }

    fw::Profile m_profile;
    RoadList m_roads;
};

// The archive lives in an inner scope and is closed before the data is fetched, so nothing it
// still buffers can be missing from the returned bytes.
std::string StoreExtra(CRoadParams& road)
{
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        road.SerializeExtra(ar);
        ar.Close();
    }
    return file.GetData();
}

// Every point of the curve between x0 and x1 has the value y.
void ExpectConstant(const SlopeCurve* curve, float x0, float x1, float y)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. Both ends of the
    // range count. A range that holds no point passes without checking anything, so callers also
    // check point counts where that matters.
    ASSERT_NE(curve, nullptr);
    for (int i = 0; i < curve->GetNumPoints(); ++i) {
        const Tensa::Vector3f& p = curve->GetPoint(i);
        if (p.x >= x0 && p.x <= x1) {
            EXPECT_FLOAT_EQ(p.y, y) << p.x;
        }
    }
}

} // namespace

TEST_F(RoadModel, DefaultProfiles)
{
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    // Before InitDefaultProfiles there are no curves, and the getter answers null.
    EXPECT_EQ(road->GetWidthCurve(0), nullptr);
    road->InitDefaultProfiles();

    EXPECT_EQ(road->GetAxisCurve(0)->GetProfileType(), SlopeCurve::ProfileRadius);
    EXPECT_EQ(road->GetAxisCurve(1)->GetProfileType(), SlopeCurve::ProfileCurvature);
    // Colours hold red in the lowest byte, so 0x000080 is a dark red and 0x008000 further down a
    // green.
    EXPECT_EQ(road->GetAxisCurve(1)->GetColor(), 0x000080u);
    EXPECT_EQ(road->GetAxisCurve(2), nullptr);
    ASSERT_EQ(road->GetWidthCurve(1)->GetNumPoints(), 11); // 0, 10, ..., 100
    EXPECT_FLOAT_EQ(road->GetWidthCurve(1)->GetPoint(10).x, 100.0f);
    // The default width of 4 is split evenly, which gives each side's curve 2.0.
    ExpectConstant(road->GetWidthCurve(0), 0, 100, 2.0f);
    ExpectConstant(road->GetWidthCurve(1), 0, 100, 2.0f);
    // Slope angles are set in degrees, but their curves hold a gradient in percent: 5 degrees give
    // tan(5°) * 100, about 8.749.
    const float gradient = static_cast<float>(std::tan(5.0 * 3.14159265358979323846 / 180) * 100);
    EXPECT_NEAR(gradient, 8.749, 1e-3);
    ExpectConstant(road->GetSlopeAngleCurve(0), 0, 100, gradient);
    ExpectConstant(road->GetSlopeAngleCurve(1), 0, 100, gradient);
    // The slope cross-sections run over the slope width, 1 m apart.
    EXPECT_EQ(road->GetSlopeProfileCurve(0)->GetNumPoints(), 11);
    EXPECT_EQ(road->GetSlopeProfileCurve(1)->GetColor(), 0x008000u);
    EXPECT_EQ(road->GetHeightTolerance(), 0.01);
}

TEST_F(RoadModel, SettersKeepTheCurvesInStep)
{
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    road->InitDefaultProfiles();

    road->SetTotalLength(150);
    ExpectConstant(road->GetWidthCurve(0), 0, 100, 2.0f);
    // The new part of a lengthened road is filled with 0, not with the current half width. The
    // range starts at 101 because the point at 100 still holds 2.0.
    ExpectConstant(road->GetWidthCurve(0), 101, 150, 0.0f);
    EXPECT_FLOAT_EQ(road->GetWidthCurve(0)->GetPoint(road->GetWidthCurve(0)->GetNumPoints() - 1).x, 150.0f);
    ExpectConstant(road->GetSlopeAngleCurve(1), 101, 150, 0.0f);

    // The stored width again changes nothing, even after an edit of the curve.
    SlopeCurve* left = road->GetWidthCurve(0);
    // Two points are enough to tell an edited curve from a generated one, which has a point every
    // 10 m.
    util::PodVector<Tensa::Vector3f> edited;
    edited.PushBack(Tensa::Vector3f(0, 3, 0));
    edited.PushBack(Tensa::Vector3f(150, 3, 0));
    left->SetPoints(edited, SlopeCurve::ConvertNone);
    road->SetWidth(4.0f);
    EXPECT_EQ(left->GetNumPoints(), 2);
    // Half of 6 is 3, the value the edited curve already had, so the values alone would not prove
    // a rebuild. The count does: 150 / 10 + 1 = 16 points instead of 2.
    road->SetWidth(6.0f);
    ExpectConstant(road->GetWidthCurve(0), 0, 150, 3.0f);
    EXPECT_EQ(road->GetWidthCurve(0)->GetNumPoints(), 16);

    // Axis mode 1 resets the axis curves; 0 and 2 keep them.
    SlopeCurve* radius = road->GetAxisCurve(0);
    // A radius of 50 lies outside the range that a radius curve turns into 0, so SetPoints keeps
    // it and a reset to 0 can be seen.
    edited[0].y = edited[1].y = 50;
    radius->SetPoints(edited, SlopeCurve::ConvertNone);
    road->SetAxisMode(2);
    EXPECT_EQ(road->GetAxisCurve(0)->GetNumPoints(), 2);
    road->SetAxisMode(1);
    ExpectConstant(road->GetAxisCurve(0), 0, 150, 0.0f);
    EXPECT_GT(road->GetAxisCurve(0)->GetNumPoints(), 2);

    // 10 degrees become a gradient of about 17.63 percent over the whole length, including the
    // part that was 0 after the lengthening.
    road->SetDSRight(10.0f);
    ExpectConstant(road->GetSlopeAngleCurve(1), 0, 150,
                   static_cast<float>(std::tan(10.0 * 3.14159265358979323846 / 180) * 100));
    road->SetHeightTolerance(0.2);
    EXPECT_EQ(road->GetHeightTolerance(), 0.2);
    // The tolerance is handed on to the slope cross-sections as well as being stored in the road.
    EXPECT_EQ(road->GetSlopeProfileCurve(1)->GetTolerance(), 0.2);

    // A copy carries the curves and settings and joins the list behind.
    util::ref_ptr<CRoadParams> copy(new CRoadParams(*road));
    EXPECT_EQ(m_roads.GetTail(), copy.get());
    EXPECT_EQ(copy->m_fWidth, 6.0f);
    EXPECT_EQ(copy->GetWidthCurve(0)->GetNumPoints(), 16);
    // The copy owns curves of its own, so editing one road leaves the other unchanged.
    EXPECT_NE(copy->GetWidthCurve(0), road->GetWidthCurve(0));
}

TEST_F(RoadModel, ProfileValuesAndColours)
{
    // The texts have to be in the profile before the road is created, because the constructor
    // reads them. It also writes the colour back in a uniform form, here with the double space
    // reduced to one.
    m_profile.WriteString(L"PARAMETERS", L"COL3DROAD", L"10  20 30");
    m_profile.WriteString(L"PARAMETERS", L"COL3DSLOPE", L"200");
    m_profile.WriteString(L"MARKING", L"LENGTH", L"3.5");
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    EXPECT_EQ(road->m_crRoadColour, 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"COL3DROAD", L""), L"10 20 30");
    // A short text keeps the default's other parts (0 128 0).
    EXPECT_EQ(road->m_crSlopeColour, 200u | 128u << 8);
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"COL3DSLOPE", L""), L"200 128 0");
    EXPECT_EQ(road->m_fDashLength, 3.5f);
    // Keys missing from the profile leave the built-in defaults, here 9.0 and 0.1.
    EXPECT_EQ(road->m_fDashGap, 9.0f);
    EXPECT_EQ(road->m_fMarginLeft, 0.1f);
}

TEST_F(RoadModel, RoadsChunkRecord)
{
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    road->m_fSWidthLeft = 12.0f;
    road->m_bSlopeProfileLEquR = 1;
    const std::string plain = StoreExtra(*road);
    // 4 bytes for the leading number, 16 for four floats, 2 for the flags and 8 for two colours
    // make 30. No surface data follows while m_bUseBSplineSurface is 0.
    EXPECT_EQ(plain.size(), 30u);
    EXPECT_EQ(plain, Le32(2) + LeFloat(12) + LeFloat(10) + LeFloat(1) + LeFloat(1) + Bytes({1, 0}) + Le32(0xBABABA) +
                         Le32(0x008000));

    // With surfaces: three objects, an empty slot as null; read back into another road.
    math::Array2<gp::Pnt> poles(1, 2, 1, 2);
    // The four poles span a flat patch at height 1, with x from 0 to 10 and y from 2 to -2. Array
    // indices start at 1.
    poles(1, 1) = {0, 2, 1};
    poles(1, 2) = {0, -2, 1};
    poles(2, 1) = {10, 2, 1};
    poles(2, 2) = {10, -2, 1};
    // Both directions share these knots. With degree 1 and multiplicity 2 at each end, the
    // multiplicities add up to 4, which is the 2 poles + degree + 1 that a B-spline needs.
    math::Array1<double> knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    road->SetSurface(CRoadParams::SurfaceRoad,
                     util::ref_ptr<Geom::BSplineSurface>(new Geom::BSplineSurface(
                         poles, knots, knots, math::Array1<int>(1, 2, 2), math::Array1<int>(1, 2, 2), 1, 1)));
    road->m_bUseBSplineSurface = 1;
    const std::string full = StoreExtra(*road);

    util::ref_ptr<CRoadParams> back(new CRoadParams);
    {
        fw::CMemFile file(full);
        fw::CArchive ar(&file, fw::CArchive::load);
        back->SerializeExtra(ar);
        ar.Close();
    }
    EXPECT_EQ(back->m_fSWidthLeft, 12.0f);
    EXPECT_EQ(back->m_bUseBSplineSurface, 1);
    ASSERT_TRUE(back->GetSurface(CRoadParams::SurfaceRoad));
    EXPECT_FALSE(back->GetSurface(CRoadParams::SurfaceLeftSlope));
    // The intersector works on the surface read back.
    road = nullptr;
    Tensa::Vector3d point;
    ASSERT_TRUE(m_roads.GetGroundHeight(Tensa::Vector3d(5, 0, 0), &point, nullptr));
    EXPECT_NEAR(point.z, 1.0, 1e-9);

    // A record cut short changes nothing.
    util::ref_ptr<CRoadParams> damaged(new CRoadParams);
    // The cut is at the very end, so the earlier values can still be read. They must not reach the
    // road until the whole record has been read: the width stays at the default 10, not the stored
    // 12.
    fw::CMemFile file(full.substr(0, full.size() - 6));
    fw::CArchive ar(&file, fw::CArchive::load);
    EXPECT_THROW(damaged->SerializeExtra(ar), fw::ArchiveException);
    EXPECT_EQ(damaged->m_fSWidthLeft, 10.0f);
    EXPECT_EQ(damaged->m_bUseBSplineSurface, 0);
    EXPECT_FALSE(damaged->GetSurface(CRoadParams::SurfaceRoad));
}

namespace {

// The drawings part of a record: the six profile drawings as the drawing
// library stores them.
std::string StoredDrawings(const test_support::TempFolder& dir, const CRoadParams& road, int32_t version)
{
    {
        Zeichna::CBinOutputFile out(4096, 65536);
        out.Open(dir.Wide("d.bin"));
        // The order of this list is the order of the drawings in the record. ReadRecord depends on
        // it, so it must not be rearranged.
        for (const Zeichna::CDxfDraw* d : {&road.m_AxisDraw, &road.m_RotationDraw, &road.m_ElevationDraw,
                                           &road.m_WidthDraw, &road.m_SlopeProfileDraw, &road.m_SlopeAngleDraw})
            d->SaveObjects(out, version);
        out.Close();
    }
    return ReadFile(dir.Path("d.bin"));
}

bool ReadRecordFrom(const test_support::TempFolder& dir, const std::string& bytes, CRoadParams& road, int32_t version)
{
    WriteFile(dir.Path("r.bin"), bytes);
    Zeichna::CBinInputFile in(1024);
    EXPECT_TRUE(in.Open(dir.Wide("r.bin")));
    return road.ReadRecord(in, version);
}

} // namespace

TEST_F(RoadModel, ProjectStreamRecord)
{
    test_support::TempFolder dir;
    util::ref_ptr<CRoadParams> empty(new CRoadParams);
    const int32_t v = 0x13131350;
    // Version 0x13131350: items 1-10, 11-17, 18-22, then FillAreas; no margins.
    std::string bytes;
    // Lengths are doubles in the file although the road keeps them as floats. The first is the
    // total length and the third the width.
    for (double d : {120.0, 1.0, 5.0, 7.0, 8.0, 10.0, 10.0, 10.0, 10.0, 10.0}) bytes += LeDouble(d);
    for (uint32_t i : {0u, 1u, 0u, 32003u, 0u, 0u, 0u}) bytes += Le32(i);
    bytes += LeDouble(3.0) + LeDouble(12.0) + Le32(2) + Le32(1) + Le32(2) + Le32(1);
    bytes += StoredDrawings(dir, *empty, v);

    util::ref_ptr<CRoadParams> road(new CRoadParams);
    ASSERT_TRUE(ReadRecordFrom(dir, bytes, *road, v));
    EXPECT_EQ(road->m_fTotalLength, 120.0f);
    EXPECT_EQ(road->m_fWidth, 5.0f);
    EXPECT_EQ(road->m_nRoadId, 32003);
    EXPECT_EQ(road->m_bBSLeft, 1);
    EXPECT_EQ(road->m_fDashGap, 12.0f);
    EXPECT_EQ(road->m_nLeftEdgeMarking, 2);
    EXPECT_EQ(road->m_nRightEdgeMarking, 2);
    EXPECT_EQ(road->m_nLaneCount, 1);
    for (int32_t m : road->m_nLaneMarking) EXPECT_EQ(m, 0);
    // A value this version does not carry is set to 0 on reading, so the constructor's default of
    // 0.1 does not survive.
    EXPECT_EQ(road->m_fMarginLeft, 0.0f);
    EXPECT_EQ(road->m_crMarkingColour[3], 0xFFFFFFu);
    EXPECT_EQ(road->m_bFillAreas, 1);

    // The newest form goes round with its curves; a record cut short is refused.
    road->InitDefaultProfiles();
    // Single slots inside the arrays get unusual values, so a lost or shifted element would show
    // after the round trip.
    road->m_nLaneMarking[3] = 4;
    road->m_crMarkingColour[6] = 0x0000FF;
    const int32_t newest = 0x13131442;
    {
        Zeichna::CBinOutputFile out(4096, 65536);
        out.Open(dir.Wide("w.bin"));
        road->WriteRecord(out, newest);
        out.Close();
    }
    const std::string written = ReadFile(dir.Path("w.bin"));
    util::ref_ptr<CRoadParams> back(new CRoadParams);
    ASSERT_TRUE(ReadRecordFrom(dir, written, *back, newest));
    EXPECT_EQ(back->m_nLaneMarking[3], 4);
    EXPECT_EQ(back->m_crMarkingColour[6], 0x0000FFu);
    ASSERT_NE(back->GetWidthCurve(1), nullptr);
    // The total length of 120 read above gives 120 / 10 + 1 = 13 points.
    EXPECT_EQ(back->GetWidthCurve(1)->GetNumPoints(), 13);
    EXPECT_EQ(back->GetAxisCurve(0)->GetProfileType(), SlopeCurve::ProfileRadius);

    util::ref_ptr<CRoadParams> cut(new CRoadParams);
    EXPECT_FALSE(ReadRecordFrom(dir, written.substr(0, 100), *cut, newest));
}
