/*
 * Checks the drawing and the dragging of a two-part brake distribution line, and when a vehicle
 * has such a line at all. Drawing goes to a recording device, so pixels, pens and raster modes can
 * be compared as data. Dragging first picks a point with HitTest, then ApplyPoint turns the pixel
 * position back into the record's slopes. The last test goes through the sheet data, where a
 * centre of gravity height of 0 rules the distribution out.
 */
#include "platform/gdi/RecordingDevice.h"
#include "program/model/vehicledata/BrakeDiagram.h"
#include "tests/program/model/vehicledata/VehicleSheetTestSupport.h"

#include <gtest/gtest.h>

namespace {

// With this size both axes have 200 pixels per unit: the width covers 0 to 1, the height 0 to 0.5,
// and y = 100 is the zero line.
const RECT kDiagram = {0, 0, 200, 100};

// phi is the slope up to z1 and m the slope beyond it. For (0.3, 0.5, 0.2) the knee lies at 0.3 *
// 0.5 = 0.15, pixel (100, 70), and the end at 0.15 + 0.2 * 0.5 = 0.25, pixel (200, 50).
BrakeDistRecord Line(double phi, double z1, double m)
{
    BrakeDistRecord r;
    r.phi = phi;
    r.z1 = z1;
    r.m = m;
    return r;
}

} // namespace

TEST(BrakeDiagram, DrawsTheVehiclesLineInItsFrontColourClipped)
{
    gdi::RecordingDevice dc;
    GeometryRecord g;
    g.axles = 2;
    g.wheelbase[0] = 2.6;
    g.cogDistance = 1.3;
    g.cogHeight = 0.5;
    BrakeDiagram::Draw(dc, kDiagram, g, Line(0.3, 0.5, 0.2), gdi::RGB(255, 0, 0));
    auto polylines = dc.Calls("PolyPolyline");
    // Seven grid lines, the ideal curve of 51 points, then the line.
    ASSERT_EQ(polylines.size(), 9u);
    EXPECT_EQ(polylines[0].penColor, gdi::RGB(192, 192, 192));
    // Dropping the seven grid lines leaves the ideal curve at index 0 and the vehicle's line at
    // index 1.
    polylines.erase(polylines.begin(), polylines.begin() + 7);
    EXPECT_EQ(polylines[0].points.size(), 51u);
    EXPECT_EQ(polylines[1].points, (std::vector<POINT>{{0, 100}, {100, 70}, {200, 50}}));
    EXPECT_EQ(polylines[1].penColor, gdi::RGB(255, 0, 0));
    EXPECT_EQ(polylines[1].rop2, gdi::R2_COPYPEN);
    // The ideal curve starts at the origin and stays inside the diagram here.
    EXPECT_EQ(polylines[0].points[0], (POINT{0, 100}));
}

TEST(BrakeDiagram, DraggingMovesOnePointAndKeepsTheOther)
{
    BrakeDistRecord r = Line(0.3, 0.5, 0.2);
    // Only x and the width count for a hit. 110 is close to the knee at 100, 185 is close to the
    // end at 200, and 40 is near neither.
    EXPECT_EQ(BrakeDiagram::HitTest(r, 110, 200), BrakeDiagram::kKnee);
    EXPECT_EQ(BrakeDiagram::HitTest(r, 185, 200), BrakeDiagram::kEnd);
    EXPECT_EQ(BrakeDiagram::HitTest(r, 40, 200), BrakeDiagram::kNone);
    // Pixel (80, 70) means z1 = 80 / 200 = 0.4 at height 30 / 200 = 0.15, so phi = 0.15 / 0.4 =
    // 0.375. To hold the end at 0.25, m becomes (0.25 - 0.15) / 0.6 = 0.1667.
    ASSERT_TRUE(BrakeDiagram::ApplyPoint(r, BrakeDiagram::kKnee, 80, 70, 200, 100));
    EXPECT_DOUBLE_EQ(r.z1, 0.4);
    EXPECT_DOUBLE_EQ(r.phi, 0.375);
    EXPECT_NEAR(r.m, 0.1666667, 1e-7);
    EXPECT_NEAR(r.phi * r.z1 + r.m * (1 - r.z1), 0.25, 1e-12); // the end stays
    EXPECT_EQ(r.mark, 1);

    r = Line(0.3, 0.5, 0.2);
    // The end moves in height alone: 40 / 200 = 0.2, so m = (0.2 - 0.15) / 0.5 = 0.1, and the knee
    // keeps its place.
    ASSERT_TRUE(BrakeDiagram::ApplyPoint(r, BrakeDiagram::kEnd, 200, 60, 200, 100));
    EXPECT_DOUBLE_EQ(r.m, 0.1);
    EXPECT_DOUBLE_EQ(r.phi, 0.3);
    EXPECT_DOUBLE_EQ(r.z1, 0.5);

    // A knee at either edge would make z1 0 or 1 and leave one slope with a division by zero. The
    // move is refused, and the record stays unchanged and unmarked.
    for (int x : {0, 200}) {
        r = Line(0.3, 0.5, 0.2);
        EXPECT_FALSE(BrakeDiagram::ApplyPoint(r, BrakeDiagram::kKnee, x, 50, 200, 100));
        EXPECT_EQ(r.z1, 0.5);
        EXPECT_EQ(r.mark, 0);
    }
}

TEST(BrakeDiagram, RubberBandIsADottedNotXorLine)
{
    gdi::RecordingDevice dc;
    BrakeDiagram::DrawRubberBand(dc, kDiagram, Line(0.3, 0.5, 0.2));
    const auto lines = dc.Calls("PolyPolyline");
    ASSERT_EQ(lines.size(), 1u);
    // Drawing the same line twice in this mode restores the pixels, so a band can be erased
    // without repainting the diagram.
    EXPECT_EQ(lines[0].rop2, gdi::R2_NOTXORPEN);
    EXPECT_EQ(lines[0].points, (std::vector<POINT>{{0, 100}, {100, 70}, {200, 50}}));
    EXPECT_EQ(dc.GetROP2(), gdi::R2_COPYPEN); // put back
}

TEST_F(VehicleSheetTest, PlanarVehicleHasNoDistribution)
{
    MakeCars(1);
    g_Cars[0].m_AxleData.cogHeight = 0.0;
    g_Cars[0].m_BrakeDist = {0.3, 0.2, 0.5};
    VehicleSheetData data;
    data.LoadRecords();
    // Loading keeps the stored 0.3 and merely disables the rule; InitFromGeometry is the step that
    // clears the three values. The rules are built from the data on request, so a new height
    // enables the rule without another load.
    EXPECT_FALSE(FindRule(BrakeDistRules(data, 0), 1800).enabled);
    EXPECT_EQ(data.brakeDist[0].phi, 0.3);
    EXPECT_TRUE(data.InitFromGeometry(0));
    EXPECT_EQ(data.brakeDist[0].phi, 0.0);
    EXPECT_EQ(data.brakeDist[0].m, 0.0);
    EXPECT_EQ(data.brakeDist[0].z1, 0.0);
    data.geometry[0].cogHeight = 0.5;
    EXPECT_TRUE(FindRule(BrakeDistRules(data, 0), 1800).enabled);
}
