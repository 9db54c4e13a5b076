/*
 * Pins down exact results of free functions for rounding, step values, normals, line reading and
 * drawing files. The point-cloud tests install a fake kind in a shared setting; the importer asks
 * it for clouds and feeds them the parsed points, which the tests read back from the drawing.
 * Recorded messages show whether a call spoke to the user or just returned its result. The fake
 * kind has to outlive the scope that installs it.
 */
#include "zeichna/document/LibraryEntryPoints.h"

#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfPoint.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

using namespace Zeichna;

TEST(LibraryEntryPoints, VersionAndRounding)
{
    EXPECT_EQ(GetZeichnaVersion(), 311);
    // 2.345f is 2.3450000286..., which scales to 234.5 in single precision.
    EXPECT_FLOAT_EQ(Round(2.345f, 2), 2.35f);
    // Halves go towards positive infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2. A
    // digit count of -1 keeps one decimal instead of rounding to tens, so 1.25 becomes 1.3.
    EXPECT_DOUBLE_EQ(Round(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(Round(-2.5, 0), -2.0);
    EXPECT_DOUBLE_EQ(Round(1.25, -1), 1.3);
    EXPECT_FLOAT_EQ(Round(-2.5f, 0), -2.0f);
}

TEST(LibraryEntryPoints, StepSeries)
{
    // Steps go by magnitude with the sign kept: -37 becomes -50 in the 1-2-5 series, and -40 or
    // -20 in the 1-2-4-5 series. Stepping up gives 1 for small values such as 0.3, while stepping
    // down gives 0.2.
    const struct {
        float x;
        float step125;
        float up;
        float down;
    } cases[] = {
        {-37.0f, -50.0f, -40.0f, -20.0f}, {3.0f, 5.0f, 4.0f, 2.0f},   {0.3f, 1.0f, 1.0f, 0.2f},
        {4.5f, 5.0f, 5.0f, 4.0f},         {1.5f, 2.0f, 2.0f, 1.0f},   {7.0f, 10.0f, 10.0f, 5.0f},
        {12.0f, 20.0f, 20.0f, 10.0f},     {0.001f, 1.0f, 1.0f, 0.1f}, {1.0f, 1.0f, 1.0f, 1.0f},
        {0.0005f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(Conv2even125(c.x, 0), c.step125);
        EXPECT_FLOAT_EQ(Conv2even1245(c.x, 0, 1), c.up);
        EXPECT_FLOAT_EQ(Conv2even1245(c.x, 0, 0), c.down);
    }
}

TEST(LibraryEntryPoints, NormalOfPointList)
{
    // Point 1 repeats point 0, so the normal has to come from the later points: (1,0,0) x (0,1,0)
    // = (0,0,1).
    const Tensa::Vector3f pts[] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(DXFCalcNormalVector(pts, 4, nullptr, 0), Tensa::Vector3f(0, 0, 1));
    Tensa::Vector3f below(0, 0, -5);
    // The last argument 1 turns the normal towards the reference point, here at z = -5, so the
    // result flips.
    EXPECT_EQ(DXFCalcNormalVector(pts, 4, &below, 1), Tensa::Vector3f(0, 0, -1));
    EXPECT_EQ(DXFCalcNormalVector(pts, 2, nullptr, 0), Tensa::Vector3f(0, 0, 1));
    // All points on point 0: no direction, so the default.
    const Tensa::Vector3f same[] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(DXFCalcNormalVector(same, 3, nullptr, 0), Tensa::Vector3f(0, 0, 1));
    // Clockwise in the plane points down; orienting to the default reference far above turns it up.
    const Tensa::Vector3d cw[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    EXPECT_EQ(DXFdCalcNormalVector(cw, 3, nullptr, 0), Tensa::Vector3d(0, 0, -1));
    EXPECT_EQ(DXFdCalcNormalVector(cw, 3, nullptr, 1), Tensa::Vector3d(0, 0, 1));
}

TEST(LibraryEntryPoints, ReadLineCutsAt256AndTrims)
{
    test_support::TempFolder dir;
    dir.Write("lines.txt", std::string(300, 'x') + "\n  \tpadded \t\n\nlast");
    FILE* f = std::fopen(dir.Path("lines.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[257];
    EXPECT_EQ(FReadLine(f, buffer), 1);
    EXPECT_EQ(std::string(buffer), std::string(256, 'x'));
    EXPECT_EQ(FReadLine(f, buffer), 1);
    // The cut uses up one character more than it returns: of 300, the first call gives 256 and the
    // second 43.
    EXPECT_EQ(std::string(buffer), std::string(43, 'x'));
    std::wstring line;
    EXPECT_EQ(FReadLine(f, line), 1);
    EXPECT_EQ(line, L"padded");
    EXPECT_EQ(FReadLine(f, buffer), 1);
    EXPECT_EQ(std::string(buffer), "");
    // The last line has no newline, so the call returns 0 although it fills the buffer. A loop
    // that stops on 0 before using the buffer would lose this text.
    EXPECT_EQ(FReadLine(f, buffer), 0);
    EXPECT_EQ(std::string(buffer), "last");
    EXPECT_EQ(FReadLine(f, buffer), 0);
    EXPECT_EQ(std::string(buffer), "");
    EXPECT_EQ(FReadLine(nullptr, buffer), 0);
    EXPECT_EQ(FReadLine(f, static_cast<char*>(nullptr)), 0);
    std::fclose(f);
}

namespace {

// A cloud stand-in: a point entity that keeps the points it is given.
class FakeCloud : public CDxfPoint {
public:
    std::vector<Tensa::Vector3f> points;
    std::vector<uint32_t> colours;
    float size = 0;
};

// NewCloud keeps no pointer to the cloud it makes, so its caller takes it over. The static casts
// rely on being handed clouds made here; IsCloud accepts other entities too, and null gives false.
struct FakeKind : PointCloudKind {
    Entity* NewCloud(float pointSize) const override
    {
        auto* c = new FakeCloud;
        c->size = pointSize;
        return c;
    }
    void AddPoint(Entity* cloud, const Tensa::Vector3f& p, uint32_t colour) const override
    {
        static_cast<FakeCloud*>(cloud)->points.push_back(p);
        static_cast<FakeCloud*>(cloud)->colours.push_back(colour);
    }
    size_t GetNumPoints(const Entity* cloud) const override
    {
        return static_cast<const FakeCloud*>(cloud)->points.size();
    }
    bool IsCloud(const Entity* entity) const override { return dynamic_cast<const FakeCloud*>(entity) != nullptr; }
};

// The destructor sets null, not the kind that was set before, so scopes must not be nested:
// leaving the inner one would leave the outer without a kind.
struct KindScope {
    explicit KindScope(const PointCloudKind* kind) { SetPointCloudKind(kind); }
    ~KindScope() { SetPointCloudKind(nullptr); }
};

} // namespace

TEST(PointCloudImport, FillsCloudsUpToTheLimitThenSelectsAndGroupsThem)
{
    test_support::TempFolder dir;
    // Five of the seven lines have three coordinates. With at most two points to a cloud they fill
    // clouds of 2, 2 and 1, which with the point added below make four entities.
    dir.Write("c.xyz", "1 2 3 255 0 0\n4 5 6\nno numbers\n7 8\n9 10 11 1 2 3\n12 13 14\n15 16 17\n");
    FakeKind kind;
    KindScope scope(&kind);
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    draw.AddEntityImpl(new CDxfPoint(Tensa::Vector3f(0, 0, 0), 0.1f, CDxfPoint::StyleCross), true);

    EXPECT_EQ(ImportPointCloudText(dir.Wide("c.xyz"), &draw, 2), 1);
    ASSERT_EQ(draw.GetNumEntities(), 4u);
    const auto* first = static_cast<FakeCloud*>(draw.GetEntity(1));
    const auto* last = static_cast<FakeCloud*>(draw.GetEntity(3));
    ASSERT_EQ(first->points.size(), 2u);
    EXPECT_EQ(first->points[1], Tensa::Vector3f(4, 5, 6));
    // Colours missing from a line keep those of earlier lines.
    EXPECT_EQ(first->colours[0], 0x0000FFu);
    EXPECT_EQ(first->colours[1], 0x0000FFu);
    EXPECT_EQ(static_cast<FakeCloud*>(draw.GetEntity(2))->colours[0], 0x030201u);
    EXPECT_EQ(last->points.size(), 1u);
    EXPECT_FLOAT_EQ(first->size, 2.0f);

    EXPECT_FALSE(draw.GetEntity(0)->IsSelected());
    const uint16_t group = first->GetGroupNr();
    EXPECT_NE(group, 0);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(draw.GetEntity(i)->IsSelected());
        EXPECT_EQ(static_cast<CDxfObject*>(draw.GetEntity(i))->GetGroupNr(), group);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(PointCloudImport, ColoursTakeLowBytesOfFiniteValuesOnly)
{
    // The fraction is cut off, then the value is taken modulo 256: 255.9 gives 255, 256 gives 0
    // and -1 gives 255.
    EXPECT_EQ(ColourByte(255.9), 255);
    EXPECT_EQ(ColourByte(256.0), 0);
    EXPECT_EQ(ColourByte(-1.0), 255);
    EXPECT_EQ(ColourByte(1e30), 0); // 1e30 is a multiple of 256
    EXPECT_EQ(ColourByte(4294967296.0 + 7), 7);
    EXPECT_EQ(ColourByte(std::nan("")), 0);
    EXPECT_EQ(ColourByte(HUGE_VAL), 0);

    test_support::TempFolder dir;
    dir.Write("c.asc", "1 1 1 nan 1e30 1e40\nnan 2 2 1 1 1\n3 3 inf\n4 4 4 -1\n");
    FakeKind kind;
    KindScope scope(&kind);
    CDxfDraw draw;
    EXPECT_EQ(ReadIDF(dir.Wide("c.asc"), &draw, false), 1);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    const auto* cloud = static_cast<FakeCloud*>(draw.GetEntity(0));
    // Points need three finite coordinates.
    ASSERT_EQ(cloud->points.size(), 2u);
    EXPECT_EQ(cloud->colours[0], 0u);
    EXPECT_EQ(cloud->colours[1], 0x0101FFu);
}

TEST(PointCloudImport, FilesThatGiveNothingChangeNothing)
{
    test_support::TempFolder dir;
    dir.Write("e.xyz", "text only\n");
    FakeKind kind;
    CDxfDraw draw;
    // Recorded over both halves of the test, so the one message at the end can only come from the
    // call without a kind.
    fw::ScopedRecordingMessages messages;
    {
        KindScope scope(&kind);
        // A file that opens but holds no points still counts as success; 0 is for a missing file
        // or a null drawing.
        EXPECT_EQ(ImportPointCloudText(dir.Wide("e.xyz"), &draw), 1);
        EXPECT_EQ(ImportPointCloudText(dir.Wide("missing.xyz"), &draw), 0);
        EXPECT_EQ(ImportPointCloudText(dir.Wide("e.xyz"), nullptr), 0);
    }
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    EXPECT_TRUE(messages.service.shown.empty());
    // Without a point-cloud kind the import is not available.
    EXPECT_EQ(ReadIDF(dir.Wide("e.XYZ"), &draw, false), 0);
    EXPECT_EQ(messages.service.shown.size(), 1u);
}

TEST(LibraryEntryPoints, FileEntryPointsRefuseQuietly)
{
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder dir;
    CDxfDraw draw;
    EXPECT_EQ(ReadDXF(L"a.dxf", nullptr, 0), 0);
    EXPECT_EQ(WriteDXFNew(L"a.dxf", nullptr, 0), 0);
    EXPECT_EQ(ReadIDF(L"a.idf", nullptr, false), 0);
    EXPECT_EQ(WriteIDF(dir.Wide("a.idf"), nullptr), 0);
    EXPECT_EQ(SaveSelected(nullptr, L"a.dxf"), 0);
    EXPECT_EQ(SaveSelected(&draw, dir.Wide("a.idf")), 0); // nothing in it
    EXPECT_EQ(ReadIDF(L"a.txt", &draw, false), 0);
    // Missing files.
    EXPECT_EQ(ReadWRL(dir.Wide("a.wrl"), &draw), 0);
    EXPECT_EQ(ReadIDF(dir.Wide("a.Idf"), &draw, false), 0);
    EXPECT_EQ(ReadIDF(dir.Wide("a.wrl"), &draw, false), 0);
    EXPECT_EQ(GetExifInfo(dir.Wide("a.jpg"), nullptr), 0);
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    // A refused save must not leave an empty file behind in the temporary folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}
