/*
 * Checks the helpers that recolour, extend, centre and clear vehicle drawings, and two drawing
 * methods of CCar. The helper tests build small drawings and read the entities back by index,
 * relying on entities keeping the order in which they were appended. The CCar tests draw into a
 * RecordingDrawContext and look up the recorded calls by name, so no real output device is
 * involved. The vehicles and the scene drawing are globals shared through the fixture.
 */
#include "program/core/SceneDrawing.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <cmath>
#include <vector>

namespace {

using CarDrawingUtils = CarTest;

void AddFace(Zeichna::CDxfDraw& d, uint16_t group, float x = 0)
{
    d.AppendToSolid(x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0, 0, 0x400, group, nullptr, nullptr);
}

const Zeichna::CDxfObject& Object(const Zeichna::CDxfDraw& d, size_t i)
{
    // The cast result is dereferenced unchecked, so entity i must exist and be a CDxfObject, as
    // the faces from AddFace are.
    return *dynamic_cast<const Zeichna::CDxfObject*>(d.GetEntity(i));
}

TEST_F(CarDrawingUtils, PartsTakeTheirColoursAndOnlyWindowsAndTheCyanBodyAreTransparent)
{
    Zeichna::CDxfDraw d;
    // Entity i gets groups[i] and is compared with want[i], so the two arrays must stay in step.
    // Groups 0 and 7 have no colour of their own and take the body colour passed in.
    const uint16_t groups[] = {0, 20, 40, 41, 50, 131, 151, 253, 254, 7};
    for (uint16_t g : groups) AddFace(d, g);
    SetCarDrawingColors(d, 0x123456, 1);
    // The profile's defaults: red, orange, pale yellow, silver, cyan, dark grey (red in the low byte).
    const uint32_t want[] = {0x123456, 0x0000FF, 0x0080FF, 0x0080FF, 0xADFEFC,
                             0xC0C0C0, 0xFFFF00, 0x404040, 0x404040, 0x123456};
    for (size_t i = 0; i < std::size(groups); ++i) {
        SCOPED_TRACE(groups[i]);
        EXPECT_EQ(Object(d, i).GetColor(), want[i]);
        EXPECT_EQ(Object(d, i).GetFillColor(), want[i]);
        EXPECT_TRUE(Object(d, i).IsFilled());
        // With a body colour other than cyan, group 151 is the only transparent one.
        EXPECT_EQ(Object(d, i).IsTransparent(), groups[i] == 151);
    }

    // 0xFFFF00 is cyan with red in the low byte. Entities 0 and 9 carry the body colour and turn
    // transparent with it, while group 20 keeps its own colour and stays opaque. The last argument
    // 0 also switches filling off.
    SetCarDrawingColors(d, 0xFFFF00, 0);
    EXPECT_TRUE(Object(d, 0).IsTransparent());
    EXPECT_TRUE(Object(d, 9).IsTransparent());
    EXPECT_FALSE(Object(d, 1).IsTransparent());
    EXPECT_FALSE(Object(d, 0).IsFilled());

    // A second colouring must undo the transparency left by the cyan one, not just set it where
    // needed.
    SetCarDrawingColors(d, 0x00FF00, 1);
    EXPECT_FALSE(Object(d, 0).IsTransparent());
    EXPECT_TRUE(Object(d, 6).IsTransparent());
}

TEST_F(CarDrawingUtils, RectangleIsOneNewPolylineRoundTheCentre)
{
    Zeichna::CDxfDraw d;
    AddFace(d, 0);
    // This line differs in colour and group from the expected rectangle, so the checks below would
    // notice a rectangle that joined it or took over its attributes.
    d.AppendToLine(9, 9, 0, 8, 8, 0, 0, 0x80, 5, 0, 0, 0, 0, 0, nullptr, 0, 0);
    AddRectangleToDrawing(d, 1, 2, 3, 1, 1, 1);
    ASSERT_EQ(d.GetNumEntities(), 3u);
    const auto& line = *dynamic_cast<const Zeichna::CDxfLine*>(d.GetEntity(2));
    // The centre is (1, 2). The first and third distances run along x, giving 1 + 3 = 4 and 1 - 1
    // = 0; the other two run along y, giving 2 + 1 and 2 - 1. The first corner is repeated to
    // close the outline.
    const float want[5][2] = {{0, 1}, {4, 1}, {4, 3}, {0, 3}, {0, 1}};
    ASSERT_EQ(line.GetPoints().Size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(line.GetPoint(i).x, want[i][0]);
        EXPECT_FLOAT_EQ(line.GetPoint(i).y, want[i][1]);
    }
    EXPECT_EQ(line.GetColor(), 0u);
    EXPECT_EQ(line.GetGroupNr(), 0);
}

TEST_F(CarDrawingUtils, CentringMovesTheEnclosingRectangleOntoTheOrigin)
{
    Zeichna::CDxfDraw d;
    AddRectangleToDrawing(d, 3, 4, 1, 2, 1, 2); // (2, 2) to (4, 6)
    CenterDxfDrawing(d);
    const Zeichna::fRect r = d.GetEnclosingRect();
    // Taking the minimum and maximum keeps the check independent of which side of the rectangle
    // holds the smaller value.
    EXPECT_FLOAT_EQ(std::min(r.left, r.right), -1);
    EXPECT_FLOAT_EQ(std::max(r.left, r.right), 1);
    EXPECT_FLOAT_EQ(std::min(r.top, r.bottom), -2);
    EXPECT_FLOAT_EQ(std::max(r.top, r.bottom), 2);

    Zeichna::CDxfDraw empty;
    // An empty drawing has nothing to centre, and the call must leave its state value as it was.
    empty.m_nState = 3;
    CenterDxfDrawing(empty);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.m_nState, 3);
}

TEST_F(CarDrawingUtils, ClearAllDrawingsEmptiesTheSceneAndEverySlotButTheExchangeSlot)
{
    AddFace(g_DxfDraw, 0);
    g_DxfDraw.m_nState = 2;
    // This fills the exchange slot too, which lies outside the first kMaxCars entries and must
    // come through the clearing untouched.
    for (CCar& car : g_Cars) {
        AddFace(*car.m_pDxfCar, 0);
        AddFace(*car.m_pDxfCar3D, 0);
        car.m_pDxfCar->m_nState = car.m_pDxfCar3D->m_nState = 2;
    }
    ClearAllDrawings();
    EXPECT_TRUE(g_DxfDraw.IsEmpty());
    EXPECT_EQ(g_DxfDraw.m_nState, 1);
    for (int i = 0; i < kMaxCars; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(g_Cars[i].m_pDxfCar->IsEmpty());
        EXPECT_TRUE(g_Cars[i].m_pDxfCar3D->IsEmpty());
        EXPECT_EQ(g_Cars[i].m_pDxfCar->m_nState, 0);
        EXPECT_EQ(g_Cars[i].m_pDxfCar3D->m_nState, 0);
    }
    EXPECT_EQ(g_Cars[kExchangeSlot].m_pDxfCar->GetNumEntities(), 1u);
    EXPECT_EQ(g_Cars[kExchangeSlot].m_pDxfCar3D->m_nState, 2);
}

TEST_F(CarDrawingUtils, SensorMarkIsACircleWithDiagonalsAndTheVelocityDirection)
{
    CCar& car = g_Cars[0];
    car.m_dAfterRollover[0] = 1.0; // sensor position, z above the centre of gravity
    car.m_dAfterRollover[1] = 0.5;
    car.m_dAfterRollover[2] = 0.2;
    car.SetCOGHeight(0.6);
    car.GetDynParams().SetVel(10, 0, 0);
    // The height is 0.2 above the centre of gravity plus its own 0.6, which gives 0.8.
    const Tensa::Vector3d p(1.0, 0.5, 0.8);

    Zeichna::RecordingDrawContext dc;
    car.DrawSensorPos(dc);
    const auto circles = dc.Find("DrawPolyline");
    ASSERT_EQ(circles.size(), 1u);
    for (const Tensa::Vector3d& q : circles[0]->model) {
        EXPECT_NEAR(std::hypot(q.x - p.x, q.y - p.y), 0.15, 1e-5);
        EXPECT_NEAR(q.z, p.z, 1e-6);
    }
    const auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    // About 0.15 / sqrt(2), so the diagonals end on the circle of radius 0.15.
    const double d = 0.106065;
    const Tensa::Vector3d want[3][2] = {{{p.x + d, p.y + d, p.z}, {p.x - d, p.y - d, p.z}},
                                        {{p.x - d, p.y + d, p.z}, {p.x + d, p.y - d, p.z}},
                                        {p, {p.x + 0.5, p.y, p.z}}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(i * 2 + k);
            EXPECT_NEAR(lines[i]->model[k].x, want[i][k].x, 1e-6);
            EXPECT_NEAR(lines[i]->model[k].y, want[i][k].y, 1e-6);
            EXPECT_NEAR(lines[i]->model[k].z, want[i][k].z, 1e-6);
        }

    // At rest the direction cannot be normalised: no velocity line.
    car.GetDynParams().SetVel(0, 0, 0);
    dc.Clear();
    car.DrawSensorPos(dc);
    EXPECT_EQ(dc.Find("DrawLine").size(), 2u);
}

TEST_F(CarDrawingUtils, DetectShapeIsAnOpenOutlineWithChordsOnlyBeyondTwoStations)
{
    CCar& car = g_Cars[0];
    car.m_Colors[0] = 0x3366CC;
    for (const Tensa::Vector2f p : {Tensa::Vector2f(2, -1), Tensa::Vector2f(2.2f, 0), Tensa::Vector2f(2, 1)})
        car.m_ContactOutline.PushBack(p);
    CrushRecord r;
    r.a[0] = 2.0f;
    r.b[0] = 1.8f;
    // Two stations are the largest number that still gives no chords; the third one added below
    // brings a chord for each of the three, running from a to b.
    car.m_CrushProfile.PushBack(r);
    car.m_CrushProfile.PushBack(r);

    Zeichna::RecordingDrawContext dc;
    car.DrawRurovDetectShape(dc);
    const auto pens = dc.Find("SetPen");
    ASSERT_EQ(pens.size(), 1u);
    EXPECT_EQ(pens[0]->pen, (Zeichna::PenStyle{0, 0, 0x3366CC}));
    const auto outline = dc.Find("DrawPolyline");
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_FALSE(outline[0]->closed);
    ASSERT_EQ(outline[0]->model.size(), 3u);
    EXPECT_FLOAT_EQ(outline[0]->model[1].x, 2.2f);
    EXPECT_EQ(outline[0]->model[1].z, 0.0);
    EXPECT_TRUE(dc.Find("DrawLine").empty());

    car.m_CrushProfile.PushBack(r);
    dc.Clear();
    car.DrawRurovDetectShape(dc);
    const auto chords = dc.Find("DrawLine");
    ASSERT_EQ(chords.size(), 3u);
    EXPECT_FLOAT_EQ(chords[0]->model[0].x, 2.0f);
    EXPECT_FLOAT_EQ(chords[0]->model[1].x, 1.8f);
}

} // namespace
