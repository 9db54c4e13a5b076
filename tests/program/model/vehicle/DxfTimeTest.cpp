/*
 * Checks the set of drawings a vehicle wears over time, where a drawing holds from its start time
 * until the next one starts. Handles to a set share one counted data block, and an edit of the set
 * first gives the handle a block of its own; changes inside an existing drawing reach the other
 * handles. From a drawing a scene node is built on demand and kept until the drawing changes, and
 * the vehicle's body for a pose is taken from it. Kept nodes have to be dropped while the render
 * engine still exists.
 */
#include "program/model/vehicle/DxfTimeData.h"
#include "program/core/RefreshParams.h"
#include "program/scene/SceneNode.h"
#include "program/model/vehicle/DXCarParams.h"
#include "program/scene/Entity.h"
#include "tests/program/model/vehicle/VehicleEngine.h"
#include "platform/fw/CodePage.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/entities/DxfLine.h"

#include <cmath>
#include <vector>

namespace {

using DxfTimeTest = CarTest;

// A line makes a drawing non-empty and gives it bounds, but no scene node comes from a drawing of
// flat lines alone.
void AddLine(Zeichna::CDxfDraw& drawing, std::vector<Tensa::Vector3f> points, bool closed = false)
{
    drawing.AddEntityImpl(new Zeichna::CDxfLine(points.data(), points.size(), closed), false);
}

// A face whose far corners stand 1 m above the ground.
void AddRaisedFace(Zeichna::CDxfDraw& drawing)
{
    // An upright square: two corners on the ground at x 0 and 1, the other two 1 m above them.
    drawing.AppendToSolid(0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, nullptr, nullptr);
}

// The mesh behind a node's entity; null for a node without one.
const dx::Mesh* MeshOf(const dx::SceneNode* node)
{
    // A null node skips the loop and gives null, so the result of a lookup can be passed in
    // unchecked. The cast is valid only after IsEntity.
    for (dx::MovableObject* o = node ? node->GetFirstObject() : nullptr; o; o = o->GetNextInNode())
        if (o->IsEntity()) return static_cast<dx::Entity*>(o)->GetMesh();
    return nullptr;
}

TEST_F(DxfTimeTest, AppendedDrawingsStartAfterEachOtherAndAreFoundByTime)
{
    CDxfTime set;
    EXPECT_EQ(set.GetDrawingAt(0.0), nullptr);
    EXPECT_EQ(set.GetMeshDrawingAt(0.0), nullptr);
    EXPECT_EQ(set.GetSceneNodeAt(0.0, g_Cars[0]), nullptr);
    EXPECT_FALSE(set.HasDrawing(0));

    // The braces evaluate from left to right, so d[i] is the drawing at index i. New drawings
    // start 0.1 s apart, which keeps their order before real times are set.
    Zeichna::CDxfDraw* d[3] = {set.AddDrawing(), set.AddDrawing(), set.AddDrawing()};
    EXPECT_EQ(set.GetDrawingTime(0), -999.0);
    EXPECT_DOUBLE_EQ(set.GetDrawingTime(1), -998.9);
    EXPECT_DOUBLE_EQ(set.GetDrawingTime(2), -998.8);
    EXPECT_EQ(set.GetDrawMode(), 1);

    // This also raises drawing 2 from -998.8 to 0.5. Of two drawings with the same start the later
    // one wins, so drawing 1 is not found at any time in the table.
    set.SetDrawingTime(1, 0.5);
    set.SetDrawingTime(2, 0.5);
    const struct {
        double t;
        int expected;
    } lookups[] = {{-2000, 0}, {-999, 0}, {0.4999, 0}, {0.5, 2}, {7, 2}};
    for (const auto& l : lookups) EXPECT_EQ(set.GetDrawingAt(l.t), d[l.expected]) << l.t;

    // A start time is kept at least the one before it and raises the ones after it.
    set.SetDrawingTime(1, -5000);
    EXPECT_EQ(set.GetDrawingTime(1), -999.0);
    // Drawing 2 goes up with it, from 0.5 to 3. Moving drawing 0 to 1 afterwards changes nothing
    // behind it, as 3 is already later.
    set.SetDrawingTime(1, 3.0);
    EXPECT_EQ(set.GetDrawingTime(1), 3.0);
    EXPECT_EQ(set.GetDrawingTime(2), 3.0);
    set.SetDrawingTime(0, 1.0);
    EXPECT_EQ(set.GetDrawingTime(2), 3.0);

    // Empty drawings are dropped, the rest keep their order.
    AddLine(*d[0], {{0, 0, 0}, {1, 0, 0}});
    AddLine(*d[2], {{0, 0, 0}, {2, 0, 0}});
    // An index counts as a drawing when it exists and has content: 1 is empty, 3 lies past the
    // end.
    EXPECT_TRUE(set.HasDrawing(2));
    EXPECT_FALSE(set.HasDrawing(1));
    EXPECT_FALSE(set.HasDrawing(3));
    set.RemoveEmptyDrawings();
    ASSERT_EQ(set.DrawingCount(), 2);
    // The drawing moves up from index 2 to 1 as the same object, so pointers to it stay good.
    EXPECT_EQ(set.FindDrawing(1), d[2]);
}

TEST_F(DxfTimeTest, SharedDataIsCopiedBeforeAChange)
{
    CDxfTime vehicle;
    AddLine(*vehicle.AddDrawing(), {{0, 0, 0}, {1, 0, 0}});
    vehicle.AddDrawing();
    vehicle.SetDrawingName(1, L"after");

    // The dialog's snapshot shares the data until it changes something.
    CDxfTime dialog = vehicle;
    EXPECT_EQ(dialog.GetData(), vehicle.GetData());
    EXPECT_EQ(vehicle.GetData()->GetRefCount(), 2);
    dialog.SetDrawingName(1, L"after"); // equal: no copy
    dialog.SetDrawMode(1);
    dialog.SetDrawingTime(1, vehicle.GetDrawingTime(1));
    EXPECT_EQ(dialog.GetData(), vehicle.GetData());

    // An existing drawing is handed out without a copy: both see the change.
    AddLine(*dialog.GetDrawing(1), {{0, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(dialog.GetData(), vehicle.GetData());
    EXPECT_TRUE(vehicle.HasDrawing(1));

    // Each of these must part the snapshot from the shared block, even a fit with no outline to
    // fit. GetDrawing does so when the index lies past the end, since it then has to add drawings.
    const struct {
        const char* what;
        void (*edit)(CDxfTime&);
    } edits[] = {
        {"name", [](CDxfTime& s) { s.SetDrawingName(0, L"x"); }},
        {"time", [](CDxfTime& s) { s.SetDrawingTime(1, 4.0); }},
        {"mode", [](CDxfTime& s) { s.SetDrawMode(0); }},
        {"add", [](CDxfTime& s) { s.AddDrawing(); }},
        {"append through GetDrawing", [](CDxfTime& s) { s.GetDrawing(3); }},
        {"remove", [](CDxfTime& s) { s.RemoveDrawing(0); }},
        {"remove from", [](CDxfTime& s) { s.RemoveDrawingsFrom(1); }},
        {"fit", [](CDxfTime& s) { s.FitSideViewDrawing(g_Cars[0], false); }},
        {"picture", [](CDxfTime& s) { s.ClearCarBitmap(); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        CDxfTime snapshot = vehicle;
        e.edit(snapshot);
        EXPECT_NE(snapshot.GetData(), vehicle.GetData());
        EXPECT_EQ(vehicle.DrawingCount(), 2);
        EXPECT_EQ(vehicle.GetDrawingName(0), L"");
        EXPECT_EQ(vehicle.GetDrawingName(1), L"after");
        EXPECT_EQ(vehicle.GetDrawMode(), 1);
        // The two holders are the vehicle and the dialog; the snapshot has moved to its own block.
        EXPECT_EQ(vehicle.GetData()->GetRefCount(), 2);
    }

    // Cancel drops the snapshot; OK assigns it back and the vehicle shares it.
    dialog.SetDrawingName(0, L"edited");
    CDxfTime::Data* edited = dialog.GetData();
    // The assignment takes over the dialog's block itself, not a copy, and gives up the old one.
    // Once the dialog releases its hold the vehicle is the sole holder.
    vehicle = dialog;
    EXPECT_EQ(vehicle.GetData(), edited);
    EXPECT_EQ(vehicle.GetDrawingName(0), L"edited");
    dialog.Release();
    EXPECT_EQ(dialog.GetData(), nullptr);
    EXPECT_EQ(vehicle.GetData()->GetRefCount(), 1);
    const CDxfTime& same = vehicle;
    // With a count of 1, an assignment that let go of the old block before taking the new one
    // would destroy the very data it is about to keep.
    vehicle = same;
    EXPECT_EQ(vehicle.GetData(), edited);
}

TEST_F(DxfTimeTest, CopiesTakeTheDrawingsAndTheModelsNameOnly)
{
    const test_support::TempFolder dir;
    test_support::WriteFile(dir / "model.x", "xof ");
    const std::wstring model = fw::FromUtf8((dir / "model.x").string());
    CDxfTime source;
    for (int i = 0; i < 3; ++i) {
        AddLine(*source.AddDrawing(), {{0, 0, 0}, {float(i + 1), 0, 0}});
        source.SetDrawingName(i, L"body " + std::to_wstring(i));
    }
    source.SetDrawMode(0);
    AddLine(source.EditOutlineDrawing(), {{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(source.Load3DModel(g_Cars[0], model));
    test_support::WriteFile(dir / "car.bmp", test_support::Bmp24(4, 2));
    ASSERT_TRUE(source.LoadCarBitmap(fw::FromUtf8((dir / "car.bmp").string())));

    // A count of -1 takes all three drawings, 2 the first two.
    for (const int n : {-1, 2}) {
        SCOPED_TRACE(n);
        CDxfTime copy;
        copy.Detach(source, n);
        ASSERT_NE(copy.GetData(), source.GetData());
        ASSERT_EQ(copy.DrawingCount(), n < 0 ? 3 : 2);
        EXPECT_EQ(copy.GetDrawingName(1), L"body 1");
        EXPECT_EQ(copy.GetDrawingTime(1), source.GetDrawingTime(1));
        // The drawings are copied in depth: another object with the same single entity, so an edit
        // of the copy does not reach the source.
        EXPECT_NE(copy.FindDrawing(1), source.FindDrawing(1));
        EXPECT_EQ(copy.FindDrawing(1)->GetNumEntities(), 1u);
        EXPECT_EQ(copy.GetDrawMode(), 0);
        EXPECT_EQ(copy.GetOutlineDrawing()->GetNumEntities(), 1u);
        EXPECT_TRUE(copy.GetCarBitmap()->IsLoaded());
        EXPECT_EQ(copy.Get3DModel()->GetFileName(), source.Get3DModel()->GetFileName());
        // The copy knows the model's file but has not loaded it.
        EXPECT_FALSE(copy.Get3DModel()->IsLoaded());
    }
    // A shared handle cut down detaches with the first drawings only.
    CDxfTime shared = source;
    shared.RemoveDrawingsFrom(1);
    EXPECT_EQ(shared.DrawingCount(), 1);
    EXPECT_EQ(source.DrawingCount(), 3);
    // A start index past the end removes nothing.
    shared.RemoveDrawingsFrom(5);
    EXPECT_EQ(shared.DrawingCount(), 1);
}

TEST_F(DxfTimeTest, ShiftXMovesEveryDrawingAlongXOnly)
{
    CDxfTime set;
    AddLine(*set.AddDrawing(), {{1, 2, 3}, {4, 5, 6}});
    AddLine(*set.AddDrawing(), {{-1, 0, 0}, {0, 0, 0}});
    AddLine(set.EditOutlineDrawing(), {{0, 0, 0}, {0, 0, 1}});
    set.PlaceCarBitmap()->m_Corners[0] = {7, 8};
    // The second handle makes the block shared, so a copy made by the shift would show as a
    // different pointer. As there is none, the shift reaches the drawings of both handles.
    CDxfTime other = set;
    set.ShiftX(1.5);
    EXPECT_EQ(other.GetData(), set.GetData()); // no copy
    const Tensa::AxisAlignedBox3f& a = set.FindDrawing(0)->GetBounds();
    EXPECT_FLOAT_EQ(a.minimum.x, 2.5f);
    EXPECT_FLOAT_EQ(a.maximum.x, 5.5f);
    EXPECT_FLOAT_EQ(a.minimum.y, 2.0f);
    EXPECT_FLOAT_EQ(a.maximum.z, 6.0f);
    EXPECT_FLOAT_EQ(set.FindDrawing(1)->GetBounds().minimum.x, 0.5f);
    EXPECT_FLOAT_EQ(set.GetOutlineDrawing()->GetBounds().minimum.x, 1.5f);
    // The drawings and the outline move, the picture's corners stay.
    EXPECT_EQ(set.GetCarBitmap()->m_Corners[0].x, 7.0);
}

TEST_F(DxfTimeTest, SideOutlineStandsUprightOnTheVehicle)
{
    // Wheelbase 2.7 m, centre of gravity at 50 %, front overhang 0.9 m: the
    // front lies 1.35 + 0.9 = 2.25 m ahead; 4.5 m long, so the 9 x 2 m plan
    // rectangle is scaled by 0.5 to 4.5 x 1 m.
    CCar& car = g_Cars[0];
    MakeCar(car);
    car.m_AxleData.cogPos = 50.0;
    for (const bool side : {false, true}) {
        SCOPED_TRACE(side);
        CDxfTime set;
        // Without an outline the fit leaves the set as empty as it was.
        set.FitSideViewDrawing(car, side); // nothing to fit
        EXPECT_FALSE(set.GetOutlineDrawing()->HasElements());
        AddLine(set.EditOutlineDrawing(), {{-4.5f, -1, 0}, {4.5f, -1, 0}, {4.5f, 1, 0}, {-4.5f, 1, 0}}, true);
        set.FitSideViewDrawing(car, side);
        const Tensa::AxisAlignedBox3f& box = set.GetOutlineDrawing()->GetBounds();
        EXPECT_NEAR(box.minimum.x, -2.25, 1e-5);
        EXPECT_NEAR(box.maximum.x, 2.25, 1e-5);
        // The plan's y becomes the height: the rectangle from -1 to 1 is halved and set on the
        // ground, so it reaches from 0 to 1. Its extent across the vehicle is then zero. The flag
        // makes no difference for this shape.
        EXPECT_NEAR(box.minimum.z, 0.0, 1e-5);
        EXPECT_NEAR(box.maximum.z, 1.0, 1e-5);
        EXPECT_NEAR(box.maximum.y - box.minimum.y, 0.0, 1e-5);
    }
}

TEST_F(DxfTimeTest, SceneNodesAreBuiltOnceAndRebuiltAfterAChange)
{
    // The cache must let go of its meshes before the engine goes.
    CDxfTime set;
    {
        // Declared first in the block, the engine is destroyed after the node references below it.
        const VehicleEngine engine;
        g_Cars[0].m_strObjectName = "car0000";
        AddLine(*set.AddDrawing(), {{0, 0, 0}, {1, 0, 0}}); // flat
        Zeichna::CDxfDraw& raised = *set.AddDrawing();
        set.SetDrawingTime(1, 1.0);
        AddRaisedFace(raised);

        EXPECT_EQ(set.GetSceneNodeAt(0.0, g_Cars[0]), nullptr);

        const util::ref_ptr<dx::SceneNode> first = set.GetSceneNodeAt(1.0, g_Cars[0]);
        ASSERT_NE(first, nullptr);
        // Callers get their own node, so the mesh behind it is what tells whether the kept node
        // was used again or a new one built.
        const dx::Mesh* built = MeshOf(first.get());
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(first->GetFirstObject()->GetRenderQueueGroup(), 200);
        EXPECT_EQ(first->GetFirstObject()->GetRenderFlags() & 0x20u, 0x20u);
        // Null means that the mesh shows the whole drawing and nothing is left to draw directly.
        EXPECT_EQ(set.GetMeshDrawingAt(1.0), nullptr);
        const util::ref_ptr<dx::SceneNode> again = set.GetSceneNodeAt(2.0, g_Cars[0]);
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again.get(), first.get());   // each caller owns its copy
        EXPECT_EQ(MeshOf(again.get()), built); // of the one node built

        // A change of the drawing drops the node; a mesh that leaves entities
        // out marks the drawing for drawing directly.
        AddLine(raised, {{0, 0, 0}, {0, 1, 0}});
        const util::ref_ptr<dx::SceneNode> rebuilt = set.GetSceneNodeAt(1.0, g_Cars[0]);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_NE(MeshOf(rebuilt.get()), built);
        EXPECT_EQ(set.GetMeshDrawingAt(1.0), &raised);
        // The line left out of the mesh does not cause another build; the kept node holds until
        // the next change.
        EXPECT_EQ(MeshOf(set.GetSceneNodeAt(1.0, g_Cars[0]).get()), MeshOf(rebuilt.get()));

        // A copy of the set carries no node.
        CDxfTime copy;
        copy.Detach(set);
        // The copied drawing contains the line too, but the mark is set by a build, and the copy
        // has not had one yet.
        EXPECT_EQ(copy.GetMeshDrawingAt(1.0), nullptr);
        const util::ref_ptr<dx::SceneNode> copied = copy.GetSceneNodeAt(1.0, g_Cars[0]);
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(MeshOf(copied.get()), MeshOf(rebuilt.get()));
        set.DropSceneNodes();
        copy.DropSceneNodes();
    }
    // Dropping the nodes also clears the mark for direct drawing.
    EXPECT_EQ(set.GetMeshDrawingAt(1.0), nullptr);
}

TEST_F(DxfTimeTest, WithModelsShownThePosesBodyIsTheDrawingValidAtItsTime)
{
    CCar& car = g_Cars[0];
    CRefreshParams refresh;
    // The global pointer is put back at the end, as refresh lives just as long as this test.
    CRefreshParams* saved = g_pRefreshParams;
    g_pRefreshParams = &refresh;
    {
        const VehicleEngine engine;
        car.m_strObjectName = "car0000";
        // Having no entity, the prototype gives a null mesh, which tells it apart from a body made
        // from a drawing.
        car.m_pNodes[0] = new dx::SceneNode; // the prototype body, without an entity
        // Clears the set first, so that the two drawings added below get the indices 0 and 1.
        car.m_DxfTime.RemoveDrawingsFrom(0);
        AddLine(*car.m_DxfTime.AddDrawing(), {{0, 0, 0}, {1, 0, 0}}); // flat: no node
        Zeichna::CDxfDraw& raised = *car.m_DxfTime.AddDrawing();
        car.m_DxfTime.SetDrawingTime(1, 1.0);
        AddRaisedFace(raised);
        DXCarParams pose;
        // With bit 0x8 set, time 1.5 gives the raised drawing's body. At 0.5 the flat drawing has
        // no node and the prototype stands in; without the bit it does so at both times.
        for (const uint32_t mode : {0x8u, 0u}) {
            SCOPED_TRACE(mode);
            refresh.m_RefreshMode = mode;
            pose.m_dTime = 0.5;
            EXPECT_EQ(MeshOf(car.CreateCarNode(pose).get()), nullptr) << "the prototype";
            pose.m_dTime = 1.5;
            const util::ref_ptr<dx::SceneNode> body = car.CreateCarNode(pose);
            if (mode)
                EXPECT_NE(MeshOf(body.get()), nullptr) << "the drawing's node";
            else
                EXPECT_EQ(MeshOf(body.get()), nullptr);
        }
        // Both the kept nodes and the prototype go before the engine does at the end of the block.
        car.m_DxfTime.DropSceneNodes();
        car.m_pNodes[0] = nullptr;
    }
    g_pRefreshParams = saved;
}

} // namespace
