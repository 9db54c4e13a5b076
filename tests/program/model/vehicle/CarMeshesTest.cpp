/*
 * Checks the 3D prototypes of a car: node 0 carries the body, nodes 1 and 2 the wheel parts, each
 * with an entity whose mesh is made from a drawing of flat solids. Solids are gathered into
 * materials by part group for the body and by fill colour for the wheels, and transparency selects
 * the blend state. The tests read the results back through node, entity, mesh and first pass. They
 * also cover when prototypes are rebuilt, recoloured in place or released. Colour words hold red
 * in the low byte.
 */
#include "platform/fw/Profile.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarMeshes.h"
#include "program/model/vehicle/SimpleWheelDraw.h"
#include "tests/program/scene/DeviceFixture.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/program/model/vehicle/VehicleEngine.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

class CarMeshes : public CarTest {
protected:
    CarMeshes()
    {
        // These globals influence how cars are built and coloured; the destructor puts them back
        // so that later tests do not inherit them.
        g_bDefaultBodyStyle = 0;
        g_CarPartColors.window = 0x202020;
        g_CarPartColors.brake = 0x0000FF;
        CreateWheelDrawings();
    }
    ~CarMeshes() override
    {
        // The prototypes go while the engine that made them still stands.
        Reset();
        g_bDefaultBodyStyle = 1;
        g_CarPartColors = Colors3D();
    }

    // 4.5 m long, 1.8 m wide, 1.5 m high, four wheels.
    static CCar& Example(uint32_t color)
    {
        CCar& car = g_Cars[0];
        car.m_nWheels = 4;
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        // The first two wheels are the front ones: half the length less the overhang, 2.25 - 0.9 =
        // 1.35.
        for (int w = 0; w < 4; ++w) car.m_dWheelX[w] = w < 2 ? 1.35 : -1.35;
        car.m_Colors[0] = color;
        car.m_strObjectName = "car0001";
        // Comes last, once size, colour and name are set. Afterwards the three prototype nodes are
        // filled.
        car.InitVehicleShape_(true);
        return car;
    }

    // IsEntity guards the static_cast, which checks nothing itself. A missing node, an empty one
    // or one with another kind of object gives null.
    static dx::Entity* EntityOf(const dx::SceneNode* node)
    {
        if (!node || !node->GetFirstObject() || !node->GetFirstObject()->IsEntity()) return nullptr;
        return static_cast<dx::Entity*>(node->GetFirstObject());
    }
    static dx::Pass& PassOf(const dx::Mesh& mesh, uint32_t i)
    {
        return *mesh.GetMaterial(i)->GetFirstTechnique()->GetFirstPass();
    }
    // Pass by its id (the part group).
    static std::map<uintptr_t, dx::Pass*> Passes(const dx::Mesh& mesh)
    {
        // The map sorts by id, so begin() is the lowest part group. If two materials share an id,
        // the later one replaces the earlier.
        std::map<uintptr_t, dx::Pass*> out;
        for (uint32_t i = 0; i < mesh.GetMaterialCount(); ++i) out[PassOf(mesh, i).GetUserData()] = &PassOf(mesh, i);
        return out;
    }
    // In the blend values of Direct3D 9, 5 and 6 are source alpha and inverse source alpha, the
    // usual mix with what lies behind. Depth writing is off so that a pane does not hide what is
    // drawn after it.
    static bool Blends(const dx::Pass& p) { return p.m_nSourceBlend == 5 && p.m_nDestBlend == 6 && !p.m_bDepthWrite; }
    // 2 and 1 are one and zero: the source replaces the target.
    static bool Opaque(const dx::Pass& p) { return p.m_nSourceBlend == 2 && p.m_nDestBlend == 1 && p.m_bDepthWrite; }

    // Members are destroyed after the destructor body but before the base class, so the Reset in
    // that body is the last point at which the engine still exists for the prototypes.
    VehicleEngine engine;
};

TEST_F(CarMeshes, BodyPrototypeHasOneMaterialPerPartWithWindowsAlwaysTransparent)
{
    // The second colour makes the body itself transparent, while the window has to blend with
    // both.
    for (uint32_t body : {0x123456u, 0xFFFF00u}) {
        SCOPED_TRACE(body);
        CCar& car = Example(body);
        dx::Entity* entity = EntityOf(car.m_pNodes[0].get());
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetRenderQueueGroup(), 200);
        const dx::Mesh& mesh = *entity->GetMesh();
        EXPECT_EQ(mesh.m_nCullMode, 1u);
        // Each solid brings its own four corners; none are shared between neighbours.
        EXPECT_EQ(mesh.GetVertexCount(), 4 * car.m_pDxfCar3D->GetSolidCount(false));
        EXPECT_EQ(mesh.GetOptions() & D3DXMESH_32BIT, 0u);

        std::set<uint16_t> groups;
        for (const auto& e : car.m_pDxfCar3D->GetEntities())
            if (auto* s = dynamic_cast<const Zeichna::CDxfSolid*>(e.get())) groups.insert(s->GetGroupNr());
        const auto passes = Passes(mesh);
        // One pass per part group that occurs among the solids of the drawing.
        ASSERT_EQ(passes.size(), groups.size());
        ASSERT_TRUE(passes.count(151));
        const dx::Pass& window = *passes.at(151);
        EXPECT_TRUE(Blends(window));
        EXPECT_NEAR(window.m_Material.m_Material.Diffuse.a, 0.4f, 1e-6f);
        EXPECT_NEAR(window.m_Material.m_Material.Diffuse.r, 0x20 / 255.0f, 1e-6f);
        EXPECT_TRUE(window.m_Material.m_bSpecular);
        EXPECT_EQ(window.m_Material.m_Material.Power, 20.0f);

        const dx::Pass& bodyPass = *passes.begin()->second; // group 0, the body
        ASSERT_EQ(passes.begin()->first, 0u);
        if (body == 0xFFFF00u) {
            EXPECT_TRUE(Blends(bodyPass));
            EXPECT_NEAR(bodyPass.m_Material.m_Material.Diffuse.a, 0.4f, 1e-6f);
        } else {
            EXPECT_TRUE(Opaque(bodyPass));
            // Red in the low byte of the colour word.
            EXPECT_NEAR(bodyPass.m_Material.m_Material.Diffuse.r, 0x56 / 255.0f, 1e-6f);
            EXPECT_NEAR(bodyPass.m_Material.m_Material.Diffuse.b, 0x12 / 255.0f, 1e-6f);
        }
    }
}

TEST_F(CarMeshes, WheelPrototypesAreColouredByFillColourAndCullClockwise)
{
    CCar& car = Example(0x123456);
    struct Case {
        int node;
        std::set<uint32_t> colors;
    };
    for (const Case& c : {Case{1, {0x808080}}, Case{2, {0xC0C0C0, 0, 0x404040}}}) {
        SCOPED_TRACE(c.node);
        dx::Entity* entity = EntityOf(car.m_pNodes[c.node].get());
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetRenderQueueGroup(), 200);
        const dx::Mesh& mesh = *entity->GetMesh();
        EXPECT_EQ(mesh.m_nCullMode, 2u);
        std::set<uint32_t> colors;
        for (uint32_t i = 0; i < mesh.GetMaterialCount(); ++i) {
            const dx::Pass& p = PassOf(mesh, i);
            // Wheel materials are told apart by fill colour, so they carry no part group and their
            // id stays 0.
            EXPECT_EQ(p.GetUserData(), 0u);
            EXPECT_TRUE(Opaque(p));
            const auto& d = p.m_Material.m_Material.Diffuse;
            // Turns the float channels back into a colour word. Rounding is needed because a value
            // such as 0x80 / 255 times 255 may land just below 128 and would be truncated to 127.
            colors.insert(uint32_t(std::lround(d.r * 255)) | uint32_t(std::lround(d.g * 255)) << 8 |
                          uint32_t(std::lround(d.b * 255)) << 16);
        }
        EXPECT_EQ(colors, c.colors);
    }
}

// Solids of one fill colour fall apart by transparency when grouped by colour;
// many corners need 32-bit indices; no solid gives no mesh.
TEST_F(CarMeshes, MeshFromDrawingByColourAndIndexWidth)
{
    CCar& car = Example(0x123456);
    // Builds a row of unit squares in one colour; on request every second one, starting with the
    // second, is transparent.
    auto solids = [](int n, bool transparentHalf) {
        auto d = std::make_unique<Zeichna::CDxfDraw>();
        for (int i = 0; i < n; ++i) {
            d->AppendToSolid(float(i), 0, 0, float(i) + 1, 0, 0, float(i) + 1, 1, 0, float(i), 1, 0, 0x00FF00, 0, 0,
                             nullptr, nullptr);
            if (transparentHalf && i % 2)
                dynamic_cast<Zeichna::CDxfObject*>(d->GetEntity(size_t(i)))->SetTransparent(1);
        }
        return d;
    };
    const auto two = solids(2, true);
    // Passing false groups by fill colour. Both squares have the same one, so only transparency
    // can split them into two materials.
    const auto mixed = car.CreateMeshFromDxfDraw(*two, false);
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->GetMaterialCount(), 2u);
    EXPECT_TRUE(Opaque(PassOf(*mixed, 0)));
    EXPECT_TRUE(Blends(PassOf(*mixed, 1)));
    // Two triangles for each of the two squares.
    EXPECT_EQ(mixed->GetFaceCount(), 4u);

    struct Case {
        int solids;
        bool wide;
    };
    // With four corners per solid, 100 solids give 400 vertices and 16384 give 65536. The latter
    // already gets wide indices, although its highest index, 65535, would still fit into 16 bits.
    for (const Case& c : {Case{100, false}, Case{16384, true}, Case{16400, true}}) {
        SCOPED_TRACE(c.solids);
        const auto d = solids(c.solids, false);
        const auto mesh = car.CreateMeshFromDxfDraw(*d, true);
        ASSERT_TRUE(mesh);
        EXPECT_EQ((mesh->GetOptions() & D3DXMESH_32BIT) != 0, c.wide);
        EXPECT_EQ(mesh->GetFaceCount(), uint32_t(2 * c.solids));
        EXPECT_EQ(mesh->GetMaterialCount(), 1u);
    }

    Zeichna::CDxfDraw empty;
    // A circle is an entity but not a solid, so the drawing is not empty and still yields no mesh.
    empty.AppendToCircle(0, 0, 0, 1, 1, 0, 0, 0, 0, nullptr);
    EXPECT_FALSE(car.CreateMeshFromDxfDraw(empty, true));
}

TEST_F(CarMeshes, SameShapeRebuildsNothingAndAnyChangedValueRebuildsAllPrototypes)
{
    CCar& car = Example(0x123456);
    const dx::SceneNode* before[3] = {car.m_pNodes[0].get(), car.m_pNodes[1].get(), car.m_pNodes[2].get()};
    VehShapeParams shape = car.GetVehicleShape();
    car.SetVehicleShape(shape);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(car.m_pNodes[i].get(), before[i]);

    // The smallest step a double can take: shapes are compared exactly, and a difference without
    // visible effect still triggers the rebuild.
    shape.dist[4] = std::nextafter(shape.dist[4], 1.0);
    car.SetVehicleShape(shape);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(car.m_pNodes[i].get(), before[i]);
        EXPECT_NE(EntityOf(car.m_pNodes[i].get()), nullptr);
    }
}

TEST_F(CarMeshes, FrontColourRecoloursBodyAndTimeDrawingsOnlyWhenItChanges)
{
    CCar& car = Example(0x123456);
    Zeichna::CDxfDraw* timed = car.m_DxfTime.AddDrawing();
    ASSERT_NE(timed, nullptr);
    timed->AppendToSolid(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0x123456, 0, 0, nullptr, nullptr);
    // The references to mesh and passes are kept across the colour changes below, so those changes
    // must work on the existing materials and not build new ones.
    const dx::Mesh& mesh = *EntityOf(car.m_pNodes[0].get())->GetMesh();
    dx::Pass& body = *Passes(mesh).at(0);
    dx::Pass& brake = *Passes(mesh).at(20);

    // The same colour leaves even a pass changed by hand as it is.
    body.m_Material.m_Material.Diffuse.g = 0.5f;
    car.SetFrontColor(0x123456);
    EXPECT_EQ(body.m_Material.m_Material.Diffuse.g, 0.5f);
    EXPECT_EQ(timed->GetEntity(0)->GetColor(), 0x123456u);

    // Changes the blend state as well as the colour, since this colour is transparent. The brake
    // pass keeps its own colour and stays opaque.
    car.SetFrontColor(0xFFFF00);
    EXPECT_EQ(car.m_Colors[0], 0xFFFF00u);
    EXPECT_NEAR(body.m_Material.m_Material.Diffuse.g, 1.0f, 1e-6f);
    EXPECT_TRUE(Blends(body));
    EXPECT_NEAR(brake.m_Material.m_Material.Diffuse.b, 0.0f, 1e-6f); // the brake colour is red
    EXPECT_NEAR(brake.m_Material.m_Material.Diffuse.r, 1.0f, 1e-6f);
    EXPECT_TRUE(Opaque(brake));
    EXPECT_EQ(timed->GetEntity(0)->GetColor(), 0xFFFF00u);

    // Going back to an opaque colour has to undo the blending too.
    car.SetFrontColor(0x00FF00);
    EXPECT_TRUE(Opaque(body));
}

TEST_F(CarMeshes, AutomationsColourCommandReadsThePartColoursAndRecoloursEveryVehicle)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    CCar& car = Example(0x123456);
    g_nCars = 1;
    Zeichna::CDxfDraw* timed = car.m_DxfTime.AddDrawing();
    ASSERT_NE(timed, nullptr);
    // The solid starts in a colour other than the car's, so the check below shows that drawings
    // are recoloured although the car's own colour has not changed.
    timed->AppendToSolid(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0x654321, 0, 0, nullptr, nullptr);
    profile.WriteInt(L"3DCOLORS", L"BRAKER", 0);
    profile.WriteInt(L"3DCOLORS", L"BRAKEG", 255);
    profile.WriteInt(L"3DCOLORS", L"BRAKEB", 0);
    RecolourVehicles3D();
    // Red 0, green 255 and blue 0 are packed with red lowest, giving 0x00FF00 in place of the
    // fixture's red.
    EXPECT_EQ(g_CarPartColors.brake, 0x00FF00u);
    const dx::Pass& brake = *Passes(*EntityOf(car.m_pNodes[0].get())->GetMesh()).at(20);
    EXPECT_NEAR(brake.m_Material.m_Material.Diffuse.g, 1.0f, 1e-6f);
    EXPECT_NEAR(brake.m_Material.m_Material.Diffuse.r, 0.0f, 1e-6f);
    EXPECT_EQ(timed->GetEntity(0)->GetColor(), 0x123456u);
    // The profile is local to this test, so the global pointer must be cleared before it goes out
    // of scope.
    fw::SetAppProfile(nullptr);
}

TEST_F(CarMeshes, ReleasingAllPrototypesFreesTheirMeshesAndMaterials)
{
    Example(0x123456);
    // The copy gets its own name and then its own prototypes: three meshes for each of two cars
    // make the six expected.
    g_Cars[3] = g_Cars[0];
    g_Cars[3].m_strObjectName = "car0003";
    g_Cars[3].CreateNormalCar();
    EXPECT_EQ(engine.meshes.GetCount(), 6u);
    // Slot 3 was filled without raising g_nCars, so the release has to go through the whole table
    // and not just the counted cars.
    ReleaseAllCarMeshes();
    for (const CCar& car : g_Cars)
        for (const auto& node : car.m_pNodes) EXPECT_FALSE(node);
    // Nothing else may hold on to the prototypes; a reference left anywhere would keep a mesh or
    // material in its manager.
    EXPECT_EQ(engine.meshes.GetCount(), 0u);
    EXPECT_EQ(engine.materials.GetCount(), 0u);
}

} // namespace
