/*
 * Checks how a drawing becomes a picture: the size of the device rectangle, drawing into a device
 * context, writing an SVG file and previewing a file from disk. The context and preview tests draw
 * to a recording device, whose stored PolyPolyline calls are read back as points. World y points
 * up and device y down, so the lowest world corner is expected at the largest device y. The
 * recording device belongs to its CDC, so the raw pointer to it is good only while that CDC lives.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfLine.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Zeichna;
using V3 = Tensa::Vector3f;

namespace {

void AddLine(CDxfDraw& draw, V3 a, V3 b, uint32_t color = 0)
{
    const V3 points[2] = {a, b};
    auto* line = new CDxfLine(points, 2, false);
    line->SetColor(color);
    draw.AddEntityImpl(line, false);
}

// All polyline points the device was asked to draw.
std::vector<POINT> DrawnPoints(const gdi::RecordingDevice& device)
{
    std::vector<POINT> points;
    // The points of all calls are joined into one list, so a count of 2 means one line of two
    // points and nothing else drawn by this call.
    for (const auto& call : device.Calls("PolyPolyline"))
        points.insert(points.end(), call.points.begin(), call.points.end());
    return points;
}

// A point cloud that is a 3D polyline through its points, so that a preview draws it.
struct LineCloudKind : PointCloudKind {
    Entity* NewCloud(float) const override { return new CDxfLine(static_cast<const V3*>(nullptr), 0, false); }
    void AddPoint(Entity* cloud, const V3& p, uint32_t) const override
    {
        static_cast<CDxfLine*>(cloud)->AddPoint(p, 0);
    }
    size_t GetNumPoints(const Entity* cloud) const override
    {
        return static_cast<size_t>(static_cast<const CDxfLine*>(cloud)->GetNumPoints());
    }
    // Its clouds cannot be told from other lines.
    bool IsCloud(const Entity*) const override { return false; }
};

double Number(const pugi::xml_attribute& attribute)
{
    // A missing attribute has an empty value and gives 0; a unit written after the number is
    // ignored.
    return std::strtod(attribute.value(), nullptr);
}

} // namespace

TEST(DxfDrawPicture, DeviceRectangleKeepsTheAspectWithALongerSideOf2000)
{
    struct Case {
        fRect world;
        RECT device;
    };
    // The scale is 2000 over the longer side, and the result is centred on the origin: 3 x 1 gives
    // 2000 x 666.7, so half the height is 333. For 100 x 0.001 the height would be 0.02 units, and
    // the whole rectangle is then empty, as it is for zero width.
    const Case cases[] = {
        {fRect(0, 100, 200, 0), RECT{-1000, -500, 1000, 500}}, {fRect(-10, 50, 15, -50), RECT{-250, -1000, 250, 1000}},
        {fRect(0, 3, 3, 0), RECT{-1000, -1000, 1000, 1000}},   {fRect(0, 1, 3, 0), RECT{-1000, -333, 1000, 333}},
        {fRect(0, 0.001f, 100, 0), RECT{0, 0, 0, 0}},          {fRect(5, 10, 5, 0), RECT{0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(MetafileDeviceRect(c.world), c.device) << c.world.right;
}

TEST(DxfDrawPicture, DrawMetafileMapsTheDrawingAboutTheOrigin)
{
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96});
    CDxfDraw draw;
    AddLine(draw, V3(0, 0, 0), V3(200, 100, 0));
    CDC dc(std::make_unique<gdi::RecordingDevice>());
    auto* device = static_cast<gdi::RecordingDevice*>(dc.m_hDC);
    // Starts in another mapping mode, so that the MM_TEXT found afterwards must have been set by
    // DrawMetafile.
    dc.SetMapMode(8);
    draw.DrawMetafile(dc, 0);
    EXPECT_EQ(dc.GetMapMode(), gdi::MM_TEXT);
    const std::vector<POINT> points = DrawnPoints(*device);
    ASSERT_EQ(points.size(), 2u);
    // The centre (100, 50) goes to the origin at ten units per world unit: x is (0 - 100) * 10 =
    // -1000 and y is -(0 - 50) * 10 = 500.
    EXPECT_EQ(points[0], (POINT{-1000, 500}));
    EXPECT_EQ(points[1], (POINT{1000, -500}));
}

TEST(DxfDrawPicture, WriteEnhMetafileWritesAnSvgPicture)
{
    test_support::TempFolder dir;
    CDxfDraw draw;
    AddLine(draw, V3(0, 0, 0), V3(200, 100, 0), gdi::RGB(255, 0, 0));

    EXPECT_EQ(WriteEnhMetafile(nullptr, dir.Wide("none.svg")), 0);
    EXPECT_EQ(WriteEnhMetafile(&draw, dir.Wide("missing/folder/plan.svg")), 0);
    ASSERT_EQ(WriteEnhMetafile(&draw, dir.Wide("plan.svg")), 1);

    pugi::xml_document svg;
    ASSERT_TRUE(svg.load_file(dir.Path("plan.svg").c_str()));
    const pugi::xml_node root = svg.child("svg");
    ASSERT_TRUE(root);
    // 2000 x 1000 units at ten units a millimetre: 200 x 100 mm in points.
    EXPECT_NEAR(Number(root.attribute("width")), 200 / 25.4 * 72, 0.01);
    EXPECT_NEAR(Number(root.attribute("height")), 100 / 25.4 * 72, 0.01);
    // The red line runs corner to corner of the page, in units of the page.
    const pugi::xpath_node_set lines = svg.select_nodes("//path[contains(@style, 'stroke:rgb(100%,0%,0%)')]");
    ASSERT_EQ(lines.size(), 1u);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(std::sscanf(lines[0].node().attribute("d").value(), "M %lf %lf L %lf %lf", &x1, &y1, &x2, &y2), 4);
    EXPECT_NEAR(x1, 0, 1);
    EXPECT_NEAR(y1, 1000, 1);
    EXPECT_NEAR(x2, 2000, 1);
    EXPECT_NEAR(y2, 0, 1);
}

TEST(DxfDrawPicture, PreviewDrawsTheFileIntoTheRectangle)
{
    fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{1280, 1024, 338, 270, 96, 96});
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder dir;
    dir.Write("cloud.xyz", "0 0 0\n10 5 0\n");
    LineCloudKind kind;
    // The kind is registered by address and lives in this test's stack frame, so it is taken out
    // again before the first assertion that could leave the test.
    SetPointCloudKind(&kind);
    CDC dc(std::make_unique<gdi::RecordingDevice>());
    auto* device = static_cast<gdi::RecordingDevice*>(dc.m_hDC);

    DxfPreview(dir.Wide("cloud.xyz"), &dc, RECT{0, 0, 200, 100});
    SetPointCloudKind(nullptr);
    const std::vector<POINT> points = DrawnPoints(*device);
    ASSERT_EQ(points.size(), 2u);
    // 10 x 5 fills 200 x 100 at a scale of 20, with the origin at the bottom left.
    EXPECT_EQ(points[0], (POINT{0, 100}));
    EXPECT_EQ(points[1], (POINT{200, 0}));

    // A drawing file no reader can read draws nothing.
    device->Clear();
    dir.Write("plan.dxf", "0\nEOF\n");
    DxfPreview(dir.Wide("plan.dxf"), &dc, RECT{0, 0, 200, 100});
    EXPECT_TRUE(DrawnPoints(*device).empty());
    // Without a device context the call must simply return.
    DxfPreview(dir.Wide("plan.dxf"), nullptr, RECT{0, 0, 200, 100});
}
