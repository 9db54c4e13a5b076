/*
 * Drives the property grid for a polygon mesh, a block reference, survey meshes and a loaded
 * model, and compares what the grid shows with what the objects hold. Each test adds objects to a
 * drawing scene, builds the dialog model on the scene's handler and calls CountSelection before it
 * looks at any grid row. Typed values wait in the grid until ApplyAll writes them to the objects.
 * Lengths are shown multiplied by F(), so a typed 5.0 * F() arrives in the object as 5.
 */
#include "zeichna/propui/MeshProxies.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/entities/FakeModelDevice.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "tests/zeichna/propui/ProxyTestSupport.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DXMeshObject.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/survey/Mesh3Object.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

using namespace Zeichna;
using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

using propui_test::Choose;
using propui_test::F;
using propui_test::Item;
using propui_test::Type;

struct Scene : propui_test::DrawScene {
    // Two rows of three vertices, closed in N only.
    DxfPolyline* Grid()
    {
        // The points run row by row, so index 3 is the first vertex of the second row, at (0, 1,
        // 0).
        const Vector3f p[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
        return Add(new DxfPolyline(p, 2, 3, false, true));
    }
};

} // namespace

TEST(MeshProxies, PolygonMeshVertexMovesAloneAndKeepsTheClosedFlags)
{
    propui_test::EnglishStrings language;
    Scene s;
    DxfPolyline* mesh = s.Grid();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    EXPECT_TRUE(m.WantsVertexMarker());
    EXPECT_EQ(Item(m, kVertexIndexItem).Constraints().size(), 6u);
    EXPECT_EQ(Item(m, 3103).GetIndex(), 2);
    EXPECT_EQ(Item(m, 3104).GetIndex(), 3);
    EXPECT_FALSE(Item(m, 3101).GetBool());
    EXPECT_TRUE(Item(m, 3102).GetBool());

    Choose(m, kVertexIndexItem, 3);
    // Vertex 3 sits at (0, 1, 0), so part 1 of the position, its y, shows one drawing unit. The
    // edit below goes to part 2, the z.
    EXPECT_NEAR(Item(m, 2200, 1).GetDouble(), 1.0 * F(), 1e-6);
    Type(m, 2200, 5.0 * F(), 2);
    m.ApplyAll();
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(mesh->GetPoint(i).z, i == 3 ? 5.0f : 0.0f) << i;
    EXPECT_FALSE(mesh->IsClosedM());
    EXPECT_TRUE(mesh->IsClosedN());
}

TEST(MeshProxies, CreaseAngleIsRangeCheckedInDegrees)
{
    propui_test::EnglishStrings language;
    fw::ScopedRecordingMessages messages;
    Scene s;
    DxfPolyline* mesh = s.Grid();
    const double old = mesh->GetCreaseAngle();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    // 200 lies outside 0 to 180 degrees. The message names both limits in the grid's angular
    // format, and the refused value does not stay pending, so ApplyAll keeps the old angle. The
    // later 90 is accepted and stored in radians, as pi / 2.
    Type(m, 3110, 200.0);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    const std::wstring& text = messages.service.shown[0].text;
    EXPECT_NE(text.find(FormatGridDouble(g_LibSettings.m_strAngularFormat, 0.0)), std::wstring::npos) << text;
    EXPECT_NE(text.find(FormatGridDouble(g_LibSettings.m_strAngularFormat, 180.0)), std::wstring::npos) << text;
    m.ApplyAll();
    EXPECT_DOUBLE_EQ(mesh->GetCreaseAngle(), old);
    Type(m, 3110, 90.0);
    m.ApplyAll();
    EXPECT_NEAR(mesh->GetCreaseAngle(), 3.141592653589793 / 2.0, 1e-9);
}

TEST(MeshProxies, BlockReferenceScaleRotationAndArrayCounts)
{
    propui_test::EnglishStrings language;
    fw::ScopedRecordingMessages messages;
    Scene s;
    util::ref_ptr<Block> block(new Block(L"Door"));
    BlockRef* ref = s.Add(new BlockRef(block.get(), Vector3d(1, 2, 0), Vector3d(0, 0, 1), 0.0, 2.0, 2.0, 2.0));
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 1u);
    EXPECT_EQ(Item(m, 1200).GetValueText(), L"Door");

    Type(m, 1202, 0.0);
    EXPECT_DOUBLE_EQ(Item(m, 1202).GetDouble(), 2.0) << "the old scale shows again";
    Type(m, 1205, 370.0);
    // A full turn is taken off, 370 - 360 = 10 degrees, and ApplyAll later stores the angle in
    // radians.
    EXPECT_NEAR(Item(m, 1205).GetDouble(), 10.0, 1e-9);
    // Both counts are refused, and the reference keeps its single row after ApplyAll. The test
    // sets the index on the grid row directly and then sends the change notice itself.
    for (int count : {0, 1001}) {
        PropGridItem& rows = Item(m, 1206);
        rows.SetIndex(count);
        m.OnGridNotify(3, rows);
    }
    // One message for each refused count; the zero scale and the 370 degrees above were dealt with
    // without one.
    EXPECT_EQ(messages.service.shown.size(), 2u);
    Type(m, 1201, 4.0 * F(), 0);
    EXPECT_DOUBLE_EQ(ref->GetBasePoint().x, 1.0) << "waits for Apply";
    m.ApplyAll();
    EXPECT_NEAR(ref->GetBasePoint().x, 4.0, 1e-6);
    EXPECT_NEAR(ref->GetBasePoint().y, 2.0, 1e-6);
    EXPECT_NEAR(ref->GetRotation(), 10.0 * 3.141592653589793 / 180.0, 1e-9);
    EXPECT_DOUBLE_EQ(ref->GetScaleX(), 2.0);
    EXPECT_EQ(ref->GetRowCount(), 1);
}

TEST(MeshProxies, TwoSurveyMeshesShowOnlyTheGeneralCategory)
{
    propui_test::EnglishStrings language;
    Scene s;
    for (int i = 0; i < 2; ++i) s.Add(new CMesh3Object());
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Grid().Categories().size(), 1u);
    EXPECT_EQ(m.Grid().Categories()[0]->GetID(), kCategoryGeneral);
    for (const auto& proxy : m.Proxies()) EXPECT_EQ(proxy->GetArrowLength(), 0.0f);
}

TEST(MeshProxies, OneModelListsItsColourTreeAndApplyRecolours)
{
    propui_test::EnglishStrings language;
    fw::Profile profile;
    // The profile is a local object set for the whole application. The inner block below ends the
    // scene and the dialog model before the profile is taken away again.
    fw::SetAppProfile(&profile);
    test_support::TempFolder folder;
    model_test::FakeModelDevice device;
    // The file holds only a word; the child node and the colours checked below come from the fake
    // device.
    folder.Write("car.x", "model");
    {
        Scene s;
        CDXMeshObject* model = s.Add(new CDXMeshObject());
        ASSERT_EQ(model->Initialize(folder.Wide("car.x")), 1);
        model->SetSRT(Vector3f(1, 1, 1), Vector3d(0, 0, 0), Vector3f(3, 4, 0));
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.GetFilter(), PropKindModel);
        const PropGridItem& tree = Item(m, kModelColorsItem);
        // One child node and the model's own two colours make three rows. The captions count from
        // one, so #02 in the last row is colors[1] when the colours are read back.
        ASSERT_EQ(tree.Children().size(), 3u);
        // The child node first, with its own colour below it.
        EXPECT_EQ(tree.Children()[0]->GetCaption(), L"wheel");
        EXPECT_EQ(tree.Children()[0]->Children()[0]->GetCaption(), L"#01");
        EXPECT_EQ(tree.Children()[0]->Children()[0]->GetColor(), 0xFF0000u);
        EXPECT_EQ(tree.Children()[2]->GetCaption(), L"#02");
        EXPECT_FALSE(tree.Children()[2]->IsChanged());
        EXPECT_NEAR(Item(m, 2801, 1).GetDouble(), 4.0 * F(), 1e-5);

        PropGridItem& wheel = *tree.Children()[0]->Children()[0];
        wheel.SetColor(0x123456);
        m.OnGridNotify(3, wheel);
        Type(m, 2801, 7.0 * F(), 0);
        m.ApplyAll();
        CDXMesh::ColorItem colors;
        model->GetMeshColor(colors);
        EXPECT_EQ(colors.children[0].colors[0], 0x123456u);
        // Only the wheel's colour was edited, so the model's own second colour has to survive
        // Apply.
        EXPECT_EQ(colors.colors[1], 0x00FF00u);
        Vector3f scale, position;
        Vector3d angles;
        model->GetSRT(scale, angles, position);
        EXPECT_NEAR(position.x, 7.0f, 1e-5f);
        // Only x was typed; y keeps the 4 given to SetSRT.
        EXPECT_NEAR(position.y, 4.0f, 1e-5f);
    }
    fw::SetAppProfile(nullptr);
}
