/*
 * Follows circles and arcs through a drawing: appended from plain numbers, turned into polylines,
 * and stored and read back in three file versions. RoundTrip writes a drawing to a temporary file
 * and fills a second drawing from it, so the checks see only what the file kept. Entities are
 * found by index and their kind is proved by a dynamic_cast, which gives null for another kind.
 */
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Zeichna;
using V3 = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

CDxfLine* LineAt(const CDxfDraw& draw, size_t i)
{
    return dynamic_cast<CDxfLine*>(draw.GetEntity(i));
}

// The drawing's entities written in one generation and read into a new drawing.
void RoundTrip(const CDxfDraw& draw, int32_t version, CDxfDraw& back)
{
    // A failed ASSERT leaves only this helper, not the calling test, so the caller must check the
    // entity count before it uses an entity of the drawing read back.
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("d.bin"));
        ASSERT_EQ(draw.SaveObjects(out, version), 1);
        // Closed before the reader opens the same path, so that the file is complete by then.
        out.Close();
    }
    CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("d.bin")));
    ASSERT_EQ(back.ReadObjects(in, false), 1);
}

} // namespace

TEST(DxfDrawCurves, AppendedCirclesAndArcsBecomePolylines)
{
    CDxfDraw draw;
    // The two corners span a box from -1 to 1 both ways, which makes a true circle of radius 1
    // about the origin.
    draw.AppendToCircle(-1, 1, 0, 1, -1, 0, 0x0000FF, 0x0100, 4, L"Marks");
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    auto* circle = dynamic_cast<CDxfCircle*>(draw.GetEntity(0));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetRadius(), 1.0f);
    EXPECT_FALSE(circle->IsEllipse());
    EXPECT_EQ(circle->GetLayer()->GetName(), L"Marks");
    EXPECT_EQ(circle->GetGroupNr(), 4);
    EXPECT_FALSE(circle->IsSelected());

    draw.ConvertCircles2Polys();
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    const CDxfLine* ring = LineAt(draw, 0);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetNumPoints(), 68);
    // The circle lay on Marks, but its ring goes to the default layer; the arc below keeps its
    // layer when converted.
    EXPECT_EQ(ring->GetLayer(), draw.GetDefaultLayer());
    EXPECT_EQ(ring->GetColor(), 0x0000FFu);

    draw.AppendToArc(1, 1, 0, 2, 0, static_cast<float>(kPi / 2), 0x00FF00, 0, 3, L"Marks");
    auto* arc = dynamic_cast<CDxfArc*>(draw.GetEntity(1));
    ASSERT_NE(arc, nullptr);
    // Read before the conversion, which takes the arc out of the drawing; the arc pointer must not
    // be used after it. The last vertex is compared with this angle, as the arc holds it, and not
    // with kPi / 2.
    const double end = arc->GetEndAngle();
    draw.ConvertArcs2Polys();
    ASSERT_EQ(draw.GetNumEntities(), 2u);
    EXPECT_EQ(dynamic_cast<CDxfArc*>(draw.GetEntity(1)), nullptr);
    const CDxfLine* bow = LineAt(draw, 1);
    ASSERT_NE(bow, nullptr);
    EXPECT_EQ(bow->GetLayer()->GetName(), L"Marks");
    const V3& first = bow->GetPoint(0);
    // Angle 0 on radius 2 about (1, 1) is (1 + 2, 1).
    EXPECT_NEAR(first.x, 3, 1e-6);
    EXPECT_NEAR(first.y, 1, 1e-6);
    const V3& last = bow->GetPoint(static_cast<size_t>(bow->GetNumPoints()) - 1);
    EXPECT_FLOAT_EQ(last.x, static_cast<float>(1 + 2 * std::cos(end)));
    EXPECT_FLOAT_EQ(last.y, static_cast<float>(1 + 2 * std::sin(end)));
}

TEST(DxfDrawCurves, StoredDrawingsBringBackArcsAndCircles)
{
    CDxfDraw draw;
    // The box from (0, 0) to (4, 2) has half sides 2 and 1, hence an ellipse about (2, 1).
    draw.AppendToCircle(0, 0, 0, 4, 2, 0, 0x0000FF, 0, 0, nullptr);
    draw.AppendToArc(5, 5, 1, 2, 0.5f, 1.5f, 0x00FF00, 0, 0, nullptr);

    // The chunk generation keeps both; the object generation keeps circles only.
    CDxfDraw chunks;
    RoundTrip(draw, 0x13131421, chunks);
    ASSERT_EQ(chunks.GetNumEntities(), 2u);
    auto* circle = dynamic_cast<CDxfCircle*>(chunks.GetEntity(0));
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsEllipse());
    EXPECT_EQ(circle->GetCenter(), V3(2, 1, 0));
    auto* arc = dynamic_cast<CDxfArc*>(chunks.GetEntity(1));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetCenter(), V3(5, 5, 1));
    EXPECT_FLOAT_EQ(static_cast<float>(arc->GetEndAngle()), 1.5f);

    CDxfDraw objects;
    RoundTrip(draw, 0x13131410, objects);
    ASSERT_EQ(objects.GetNumEntities(), 1u);
    ASSERT_NE(dynamic_cast<CDxfCircle*>(objects.GetEntity(0)), nullptr);
    EXPECT_EQ(objects.GetEntity(0)->GetColor(), 0x0000FFu);

    CDxfDraw archive;
    RoundTrip(draw, 0x13131442, archive);
    ASSERT_EQ(archive.GetNumEntities(), 2u);
    EXPECT_NE(dynamic_cast<CDxfArc*>(archive.GetEntity(1)), nullptr);
}
