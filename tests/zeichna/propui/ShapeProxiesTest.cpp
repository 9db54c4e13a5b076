/*
 * Checks that edits made in the property grid of point, solid and trace entities show in the grid
 * at once but reach the entity only at ApplyAll. Each test adds its entities to a Scene first,
 * then builds the model on the scene's handler and calls CountSelection, after which there is one
 * proxy per entity to edit. Typed lengths are multiplied by F(), so the values expected in the
 * entity stay in drawing units whatever unit the grid displays. Refused input is counted through a
 * recording message service.
 */
#include "zeichna/propui/ShapeProxies.h"

#include "platform/fw/MessageService.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "tests/zeichna/propui/ProxyTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

using propui_test::Choose;
using propui_test::F;
using propui_test::Item;
using propui_test::Type;

struct Scene : propui_test::DrawScene {
    CDxfSolid* Solid()
    {
        // The corners run around the rectangle, so the width of 2 lies between corners 0 and 1 and
        // the height of 1 between corners 0 and 3.
        const Vector3f corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
        return Add(new CDxfSolid(corners, nullptr, false));
    }
};

} // namespace

TEST(ShapeProxies, PointSizeFollowsItsModeAndApplyWritesThePoint)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfPoint* point = s.Add(new CDxfPoint(Vector3f(1, 2, 3), 0.05f, CDxfPoint::StyleCircle));
    // In mode 0 the stored size is shown as a percentage, so 0.05 reads as 5 %.
    point->SetPointSizeMode(0);
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    EXPECT_EQ(Item(m, 2102).GetValueText(), L"5 %");
    EXPECT_EQ(Item(m, 2101).GetIndex(), int(CDxfPoint::StyleCircle));

    // The same stored number, now as a length.
    Choose(m, 2103, 1);
    // Changing the mode changes only how the number is read and formatted: 0.05 is kept and now
    // shown as 0.05 times the length factor.
    EXPECT_EQ(Item(m, 2102).GetFormat(), g_LibSettings.m_strLinearFormat);
    EXPECT_NEAR(Item(m, 2102).GetDouble(), 0.05 * F(), 1e-6);

    // Has to be in place before the first refused value, because the refusal is counted from what
    // it records.
    fw::ScopedRecordingMessages messages;
    Type(m, 2102, 2000.0 * F());
    EXPECT_EQ(messages.service.shown.size(), 1u) << "above 1000 is refused";
    Type(m, 2102, 0.5 * F());
    // The last argument picks the coordinate: 2 is z, which starts at 3.
    Type(m, 2100, 7.0 * F(), 2);
    EXPECT_FLOAT_EQ(point->GetPosition().z, 3.0f) << "waits for Apply";
    m.ApplyAll();
    EXPECT_FLOAT_EQ(point->GetPosition().z, 7.0f);
    EXPECT_FLOAT_EQ(point->GetPointSize(), 0.5f);
    EXPECT_EQ(point->GetPointSizeMode(), 1);
}

TEST(ShapeProxies, SolidWidthAndHeightMoveTheFarCorners)
{
    // A negative width mirrors the solid. Typing -4 moves corners 1 and 2 to x = -4, while the
    // grid then shows 4, the distance. Corner 0 stays fixed in each case and corner 3 moves only
    // with the height.
    propui_test::EnglishStrings language;
    struct Case {
        int id;
        double typed, shown;
        Vector3f c1, c2, c3;
    } cases[] = {
        {2507, 4.0, 4.0, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}},
        {2507, -4.0, 4.0, {-4, 0, 0}, {-4, 1, 0}, {0, 1, 0}},
        {2508, 3.0, 3.0, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Scene s;
        CDxfSolid* solid = s.Solid();
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Proxies().size(), 1u);
        EXPECT_NEAR(Item(m, 2507).GetDouble(), 2.0 * F(), 1e-6);
        EXPECT_NEAR(Item(m, 2508).GetDouble(), 1.0 * F(), 1e-6);
        // Typed and shown values differ in the negative case, so the item is read back before
        // Apply.
        Type(m, c.id, c.typed * F());
        EXPECT_NEAR(Item(m, c.id).GetDouble(), c.shown * F(), 1e-5);
        m.ApplyAll();
        EXPECT_EQ(solid->GetPoint(0), Vector3f(0, 0, 0));
        EXPECT_EQ(solid->GetPoint(1), c.c1);
        EXPECT_EQ(solid->GetPoint(2), c.c2);
        EXPECT_EQ(solid->GetPoint(3), c.c3);
    }
}

TEST(ShapeProxies, SolidCornerIndexChoosesTheEditedCorner)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfSolid* solid = s.Solid();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    EXPECT_TRUE(m.WantsVertexMarker());
    Choose(m, kVertexIndexItem, 2);
    // Corner 2 is (2, 1, 0), so its y item shows 1.
    EXPECT_NEAR(Item(m, 2500, 1).GetDouble(), 1.0 * F(), 1e-6);
    std::vector<Vector3f> marked;
    m.Proxies()[0]->AddMarkerPoints(marked);
    EXPECT_EQ(marked, (std::vector<Vector3f>{{2, 1, 0}}));
    // A moved corner changes the width and height at once.
    Type(m, 2500, 2.0 * F(), 1);
    // Corner 2 is now at y = 2, yet the height stays 1, as corners 0 and 3 have not moved. The
    // width below does follow corner 1 from 2 to 5.
    EXPECT_NEAR(Item(m, 2508).GetDouble(), 1.0 * F(), 1e-6);
    Choose(m, kVertexIndexItem, 1);
    Type(m, 2500, 5.0 * F(), 0);
    EXPECT_NEAR(Item(m, 2507).GetDouble(), 5.0 * F(), 1e-5);
    // A texture coordinate is no length, so it is typed without F(). It goes to corner 1, which is
    // still the chosen one.
    Type(m, 2502, 0.25, 1);
    m.ApplyAll();
    EXPECT_EQ(solid->GetPoint(1), Vector3f(5, 0, 0));
    EXPECT_EQ(solid->GetPoint(2), Vector3f(2, 2, 0));
    EXPECT_FLOAT_EQ(solid->GetTextureCoord(1).y, 0.25f);
}

TEST(ShapeProxies, SolidTextureByNameOrNone)
{
    propui_test::EnglishStrings language;
    struct Case {
        const wchar_t* path;
        bool textured;
    } cases[] = {{L"/textures/asphalt.bmp", true}, {L"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textured);
        Scene s;
        CDxfSolid* a = s.Solid();
        CDxfSolid* b = s.Solid();
        // Both solids start unfilled, so a filled solid at the end shows that naming a texture
        // also turned filling on. With the empty path they stay unfilled.
        a->SetFilled(0);
        b->SetFilled(0);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Proxies().size(), 2u);
        EXPECT_TRUE(Item(m, 2503).IsEmpty()) << "only textures of one name are common";
        PropGridItem& file = Item(m, 2503);
        // Type() only enters numbers, so the text is set and the change notified by hand.
        file.SetText(c.path);
        m.OnGridNotify(3, file);
        m.ApplyAll();
        for (CDxfSolid* solid : {a, b}) {
            EXPECT_EQ(solid->GetTextureEntry() != nullptr, c.textured);
            EXPECT_EQ(solid->IsFilled(), c.textured);
        }
        if (c.textured) {
            // Pointers are compared here: both solids must refer to one and the same texture
            // entry, not to two with equal names.
            EXPECT_EQ(a->GetTextureEntry(), b->GetTextureEntry());
            EXPECT_EQ(a->GetTextureEntry()->GetFName(), c.path);
        }
    }
}

TEST(ShapeProxies, TextureTilesAreRangeCheckedAndTakenAtApply)
{
    propui_test::EnglishStrings language;
    fw::ScopedRecordingMessages messages;
    Scene s;
    CDxfSolid* solid = s.Solid();
    // Read before the edits, so the test does not depend on the default tile size.
    const float tile = solid->GetTextureTileX();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    // Zero is below the allowed range and must give one message; the valid 2.5 that follows is
    // still accepted.
    Type(m, 2505, 0.0);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    Type(m, 2505, 2.5 * F());
    EXPECT_FLOAT_EQ(solid->GetTextureTileX(), tile) << "waits for Apply";
    m.ApplyAll();
    EXPECT_FLOAT_EQ(solid->GetTextureTileX(), 2.5f);
}

TEST(ShapeProxies, TraceCornerEditsReachOnlyThatCorner)
{
    propui_test::EnglishStrings language;
    Scene s;
    // Unlike the solid above, these corners run row by row: corner 2 is (0, 1, 0) and corner 3 is
    // the one diagonal to corner 0.
    const Vector3f corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    CDxfTrace* trace = s.Add(new CDxfTrace(corners, Vector3f(0, 0, 1), 0.0f));
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    Choose(m, kVertexIndexItem, 3);
    EXPECT_NEAR(Item(m, 2600, 0).GetDouble(), 1.0 * F(), 1e-6);
    Type(m, 2600, 4.0 * F(), 2);
    m.ApplyAll();
    EXPECT_EQ(trace->GetPoint(3), Vector3f(1, 1, 4));
    // The neighbouring corner is checked as well, since an edit written to the wrong index would
    // show up there.
    EXPECT_EQ(trace->GetPoint(2), Vector3f(0, 1, 0));
}
