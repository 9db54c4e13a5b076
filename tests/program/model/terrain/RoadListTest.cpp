#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "platform/fw/FwException.h"
#include "platform/fw/Profile.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using Tensa::Vector3d;

namespace {

math::Array1<double> Knots01()
{
    math::Array1<double> k(1, 2);
    k(1) = 0;
    k(2) = 1;
    return k;
}

// A flat bilinear patch at height z over x0..x1 with u along +x and v
// running from y = y0 to y = y1.
util::ref_ptr<Geom::BSplineSurface> Patch(double x0, double x1, double y0, double y1, double z)
{
    math::Array2<gp::Pnt> poles(1, 2, 1, 2);
    poles(1, 1) = {x0, y0, z};
    poles(1, 2) = {x0, y1, z};
    poles(2, 1) = {x1, y0, z};
    poles(2, 2) = {x1, y1, z};
    return new Geom::BSplineSurface(poles, Knots01(), Knots01(), math::Array1<int>(1, 2, 2), math::Array1<int>(1, 2, 2),
                                    1, 1);
}

class GroundQuery : public ::testing::Test {
protected:
    // Roads read their defaults from the profile.
    GroundQuery() { fw::SetAppProfile(&m_profile); }
    ~GroundQuery() override { fw::SetAppProfile(nullptr); }

    fw::Profile m_profile;
    RoadList m_roads;
    TerrainLists m_terrain;

    util::ref_ptr<CRoadParams> Road(double z)
    {
        util::ref_ptr<CRoadParams> road(new CRoadParams);
        road->m_bUseBSplineSurface = 1;
        // Carriageway: v from the left edge (+y) to the right edge.
        road->SetSurface(CRoadParams::SurfaceRoad, Patch(0, 10, 2, -2, z));
        return road;
    }
};

} // namespace

TEST_F(GroundQuery, FlatGroundWithoutRoadsOrPolygons)
{
    Vector3d point(9, 9, 9), normal(9, 9, 9);
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(3, 4, 17), &point, &normal));
    EXPECT_EQ(point, Vector3d(3, 4, 0));
    EXPECT_EQ(normal, Vector3d(0, 0, 1));
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(3, 4, 17), nullptr, nullptr));

    // An empty list leaves the caller's plane result as it was.
    double parameter = 1.25;
    normal = Vector3d(0.1, 0.2, 0.3);
    EXPECT_FALSE(m_roads.IntersectGround(Vector3d(0, 0, 1), Vector3d(0, 0, -1), &parameter, nullptr, &normal));
    EXPECT_EQ(parameter, 1.25);
    EXPECT_EQ(normal, Vector3d(0.1, 0.2, 0.3));
}

TEST_F(GroundQuery, SlopePolygonPlane)
{
    // z = (x + 10)·tan a over the square around the origin.
    const double a = 0.1;
    SlopePolygon* p = g_SlopePolygons.AddFlatPolygon(0.0);
    for (const auto& [x, y] : {std::pair{-10.0, -10.0}, {10.0, -10.0}, {10.0, 10.0}, {-10.0, 10.0}}) p->AddPoint(x, y);
    p->SetSlope(a, 0.0);
    Vector3d point, normal;
    EXPECT_TRUE(m_roads.GetGroundHeight(Vector3d(3, 4, 0), &point, &normal));
    EXPECT_NEAR(point.z, 13 * std::tan(a), 1e-12);
    EXPECT_NEAR(normal.x, -std::sin(a), 1e-12);
    EXPECT_NEAR(normal.z, std::cos(a), 1e-12);

    // A polygon whose entity normal lies flat counts as absent.
    p->SetNormal(Tensa::Vector3f(1, 0, 0));
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(3, 4, 0), &point, &normal));
    EXPECT_EQ(point, Vector3d(3, 4, 0));
}

TEST_F(GroundQuery, NewestRoadAnswersAndCarriagewayBeforeSlopes)
{
    util::ref_ptr<CRoadParams> older = Road(1.0);
    util::ref_ptr<CRoadParams> newer = Road(2.0);
    Vector3d point, normal;
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 0, 0), &point, &normal));
    EXPECT_NEAR(point.z, 2.0, 1e-9);
    EXPECT_NEAR(normal.z, 1.0, 1e-12);

    // A road without surfaces is skipped by both queries.
    newer->m_bUseBSplineSurface = 0;
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 0, 0), &point, nullptr));
    EXPECT_NEAR(point.z, 1.0, 1e-9);

    // Within one road the carriageway wins over a slope lying under it.
    older->SetSurface(CRoadParams::SurfaceLeftSlope, Patch(0, 10, -3, 3, 5.0));
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 0, 0), &point, nullptr));
    EXPECT_NEAR(point.z, 1.0, 1e-9);
    // Beside the carriageway the left slope answers, its normal upwards too.
    ASSERT_TRUE(m_roads.GetGroundHeight(Vector3d(5, 2.5, 0), &point, &normal));
    EXPECT_NEAR(point.z, 5.0, 1e-9);
    EXPECT_NEAR(normal.z, 1.0, 1e-12);

    // Outside every surface the flat ground answers.
    EXPECT_FALSE(m_roads.GetGroundHeight(Vector3d(20, 0, 0), &point, nullptr));

    // The wheel's suspension line downwards from 3 m hits the older road at 2 m.
    double parameter = -1;
    ASSERT_TRUE(m_roads.IntersectGround(Vector3d(5, 0, 3), Vector3d(0, 0, -2), &parameter, &point, &normal));
    EXPECT_NEAR(parameter, 2.0, 1e-9);
    EXPECT_NEAR(point.z, 1.0, 1e-9);
}

TEST_F(GroundQuery, RoadIdsAndListOrder)
{
    EXPECT_EQ(m_roads.NewRoadId(), 32000);
    util::ref_ptr<CRoadParams> first(new CRoadParams);
    first->m_nRoadId = 32000;
    util::ref_ptr<CRoadParams> second(new CRoadParams);
    second->m_nRoadId = 32003;
    EXPECT_EQ(m_roads.NewRoadId(), 32006);
    EXPECT_EQ(m_roads.GetCount(), 2u);
    EXPECT_EQ(m_roads.GetHead(), first.get());
    EXPECT_EQ(m_roads.GetTail(), second.get());

    // A copy joins at the tail with the same id.
    util::ref_ptr<CRoadParams> copy(new CRoadParams(*second));
    EXPECT_EQ(m_roads.GetTail(), copy.get());
    copy = nullptr;
    second = nullptr;
    EXPECT_EQ(m_roads.GetCount(), 1u);
    EXPECT_EQ(m_roads.GetTail(), first.get());
    EXPECT_EQ(m_roads.NewRoadId(), 32003);
}

namespace {

constexpr int32_t kNewest = 0x13131442;

// A triangle of the slope drawing in the given group, without a road.
SlopePolygon* Triangle(uint16_t group)
{
    const Vector3d corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    return g_SlopePolygons.AddPolygonFromPoints(0.8, corners, 3, group);
}

} // namespace

TEST_F(GroundQuery, RoadsOfTheProjectStream)
{
    test_support::TempFolder dir;
    fw::CMemFile chunk;
    {
        util::ref_ptr<CRoadParams> roads[3] = {new CRoadParams, new CRoadParams, new CRoadParams};
        for (int i = 0; i < 3; ++i) {
            roads[i]->InitDefaultProfiles();
            roads[i]->m_nRoadId = static_cast<uint16_t>(32000 + 3 * i);
            roads[i]->m_fWidth = 4.0f + i;
            roads[i]->m_fSWidthLeft = 11.0f + i;
        }
        Zeichna::CBinOutputFile out(4096, 65536);
        ASSERT_TRUE(out.Open(dir.Wide("roads.bin")));
        m_roads.WriteRecords(out, kNewest);
        out.Close();
        fw::CArchive ar(&chunk, fw::CArchive::store);
        m_roads.SerializeExtra(ar);
        ar.Close();
    }
    EXPECT_EQ(m_roads.GetCount(), 0u);
    const std::string stored = dir.Read("roads.bin");
    EXPECT_EQ(stored.substr(0, 4), test_support::Le32(3));

    // The slope drawing was read before: triangles of the first road's
    // carriageway and the third road's left slope; the second has none.
    SlopePolygon* first = Triangle(32000);
    SlopePolygon* third = Triangle(32007);
    SlopePolygon* foreign = Triangle(31000);
    auto read = [&](const std::string& bytes, int32_t version) {
        dir.Write("in.bin", bytes);
        Zeichna::CBinInputFile in(1024);
        EXPECT_TRUE(in.Open(dir.Wide("in.bin")));
        return m_roads.ReadRecords(in, version);
    };
    ASSERT_TRUE(read(stored, kNewest));
    ASSERT_EQ(m_roads.GetCount(), 3u);
    ASSERT_NE(first->GetRoad(), nullptr);
    ASSERT_NE(third->GetRoad(), nullptr);
    EXPECT_EQ(first->GetRoad()->m_nRoadId, 32000);
    EXPECT_EQ(first->GetRoad()->m_fWidth, 4.0f);
    EXPECT_EQ(third->GetRoad()->m_nRoadId, 32006);
    EXPECT_EQ(third->GetRoad()->m_fWidth, 6.0f);
    EXPECT_EQ(foreign->GetRoad(), nullptr);
    EXPECT_EQ(m_roads.GetHead(), first->GetRoad());

    // The roads chunk meets each record's own road, also past a road that
    // no polygon holds; that one then goes.
    {
        fw::CMemFile in(chunk.GetData());
        fw::CArchive ar(&in, fw::CArchive::load);
        m_roads.SerializeExtra(ar);
        ar.Close();
    }
    EXPECT_EQ(first->GetRoad()->m_fSWidthLeft, 11.0f);
    EXPECT_EQ(third->GetRoad()->m_fSWidthLeft, 13.0f);
    EXPECT_EQ(m_roads.GetCount(), 2u);
    first->SetRoad(nullptr);
    third->SetRoad(nullptr);
    ASSERT_EQ(m_roads.GetCount(), 0u);

    // A damaged count or record keeps no road, whether the reader reports it
    // or the stream raises its exception for the project reader.
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"negative count", test_support::Le32(0xFFFFFFFF) + stored.substr(4)},
        {"count beyond the file", test_support::Le32(1000000) + stored.substr(4)},
        {"record cut short", stored.substr(0, stored.size() - 40)},
        {"no count", stored.substr(0, 2)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        try {
            ok = read(c.bytes, kNewest);
        } catch (const fw::Exception&) {
            ok = false;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(m_roads.GetCount(), 0u);
        EXPECT_EQ(first->GetRoad(), nullptr);
    }
    // Files before the road list hold none.
    EXPECT_TRUE(read(test_support::Le32(5), 0x13131344));
    EXPECT_EQ(m_roads.GetCount(), 0u);
}

TEST_F(GroundQuery, RoadsChunk)
{
    util::ref_ptr<CRoadParams> a(new CRoadParams), b(new CRoadParams);
    a->m_fSWidthLeft = 11.0f;
    b->m_fSWidthLeft = 12.0f;
    b->m_crSlopeColour = 0x123456;
    fw::CMemFile file;
    {
        fw::CArchive ar(&file, fw::CArchive::store);
        m_roads.SerializeExtra(ar);
        ar.Close();
    }
    EXPECT_EQ(file.GetData().size(), 60u);
    a->m_fSWidthLeft = b->m_fSWidthLeft = 0.0f;
    b->m_crSlopeColour = 0;
    {
        fw::CMemFile in(file.GetData());
        fw::CArchive ar(&in, fw::CArchive::load);
        m_roads.SerializeExtra(ar);
        ar.Close();
    }
    EXPECT_EQ(a->m_fSWidthLeft, 11.0f);
    EXPECT_EQ(b->m_fSWidthLeft, 12.0f);
    EXPECT_EQ(b->m_crSlopeColour, 0x123456u);

    // A surface slot holding an object of another class is refused; the road stays as it was.
    fw::CMemFile wrong;
    {
        fw::CArchive ar(&wrong, fw::CArchive::store);
        ar << int32_t{2} << 1.0f << 2.0f << 3.0f << 4.0f << uint8_t{0} << uint8_t{1};
        util::ref_ptr<SlopeCurve> curve(new SlopeCurve);
        ar.WriteObject(curve.get());
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
        ar << int32_t{0} << int32_t{0};
        ar.Close();
    }
    b = nullptr;
    fw::CMemFile in(wrong.GetData());
    fw::CArchive ar(&in, fw::CArchive::load);
    EXPECT_THROW(m_roads.SerializeExtra(ar), fw::ArchiveException);
    EXPECT_EQ(a->m_fSWidthLeft, 11.0f);
    EXPECT_EQ(a->m_bUseBSplineSurface, 0);
    EXPECT_FALSE(a->GetSurface(CRoadParams::SurfaceRoad));
}
