// The side outline read from a drawing file: the project's drawing reader
// does the reading, so this runs with the program's tests, not the model's.
#include "program/model/vehicle/DxfTimeData.h"
#include "platform/fw/CodePage.h"
#include "program/project/FileIO.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"

#include <vector>

namespace {

using DxfTimeTest = CarTest;

void AddLine(Zeichna::CDxfDraw& drawing, std::vector<Tensa::Vector3f> points)
{
    drawing.AddEntityImpl(new Zeichna::CDxfLine(points.data(), points.size(), false), false);
}

TEST_F(DxfTimeTest, OutlineDrawingLoadedFromAFile)
{
    CCar& car = g_Cars[0];
    MakeCar(car);
    g_nCars = 1;
    const test_support::TempFolder dir;
    const std::wstring path = fw::FromUtf8((dir / "side.dxf").string());
    Zeichna::CDxfDraw side;
    AddLine(side, {{0, 0, 0}, {4, 0, 0}});
    AddLine(side, {{0, 0, 0}, {0, 1, 0}});
    DxfFileIO(kDxfWrite, &side, path, kVehicle3DDrawing, 0, false);

    CDxfTime set;
    set.Create();
    const CDxfTime shared = set;
    set.LoadOutlineDrawing(0, path);
    EXPECT_NE(set.GetData(), shared.GetData());
    EXPECT_EQ(set.GetOutlineDrawing()->GetNumEntities(), 2u);
    EXPECT_EQ(set.GetOutlineDrawing()->m_nState, 2);
    EXPECT_TRUE(shared.GetOutlineDrawing()->IsEmpty());
    // A missing file reads nothing into the drawing.
    set.LoadOutlineDrawing(0, fw::FromUtf8((dir / "gone.dxf").string()));
    EXPECT_EQ(set.GetOutlineDrawing()->GetNumEntities(), 2u);
    set.ClearOutlineDrawing();
    EXPECT_TRUE(set.GetOutlineDrawing()->IsEmpty());
    EXPECT_EQ(set.GetOutlineDrawing()->m_nState, 0);
}

} // namespace
