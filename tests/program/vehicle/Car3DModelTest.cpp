/*
 * Tests how a car's 3D model is loaded from a W61 file, fitted to the car's box, placed in a scene
 * and exported. The fixture writes a tiny model into a temporary folder, fills g_Cars[0] with
 * round dimensions and starts a graphics engine on a recording device, so meshes, materials and
 * nodes can be inspected without a screen. A typical test calls Load first, then sets the box,
 * then calls AddToScene and reads the resulting matrices. Profile, document path, file questions
 * and car table are globals, so the fixture or the test sets them up and puts them back. The
 * export test needs no engine and fills the vertices by hand.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureManager.h"
#include "program/vehicle/Car3DModel.h"
#include "program/vehicle/DXCarParams.h"
#include "program/vehicledata/VehicleSheetData.h"
#include "tests/program/scene/DeviceFixture.h"
#include "tests/program/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A W61 model 2 m long (x from -1 to 1), 1 m high, two triangles, the second glass.
std::string W61Model()
{
    // The third column of the points runs from -1 to 1 and becomes the length, the second from 0
    // to 1 is the height, and the first gives a width of 1 m. Triangle lines begin with three
    // zero-based point numbers, so 3 is the highest allowed with four points.
    std::string s = "V62CAR\n4 2 2\n0.5 0.5 0.25\n--\n";
    s += "0.5 0 -1\n-0.5 0 -1\n0.5 1 1\n-0.5 1 1\n--\n";
    s += "0 0 1\n0 0 1\n0 1 0\n0 1 0\n--\n";
    s += "0 1 2 0.1 0.2 0.3 0.25 0.5 0.75\n";
    s += "1 3 2 0 0 0 0 0 0\n";
    return s;
}

// Treats the point as a row vector with w = 1, the Direct3D convention, so the translation sits in
// _41 to _43. With a pure translation of (10, 0, 0) the point (1, 0, 0) becomes (11, 0, 0). There
// is no division by w, so it suits affine matrices only.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z)
{
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43};
}

// The engine in the order the root makes it, on the recording device.
struct Engine {
    Engine()
    {
        // Members are constructed before this body, so the recording Direct3D is already in place
        // when the device is created. The render system is a pointer because it has to wait for
        // both the device and the registry. ADD_FAILURE is used since a constructor cannot contain
        // the fatal ASSERT macros.
        if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) ADD_FAILURE() << "no device";
        dx::g_pHardwareBuffers = &registry;
        renderSystem = std::make_unique<dx::RenderSystem>();
    }
    ~Engine()
    {
        // Undoes the constructor in reverse, while the registry and the adapter list still exist.
        // The members go only after this body, last declared first, so meshes, textures and
        // materials are destroyed before the groups, and the recording scope goes last.
        renderSystem.reset();
        dx::g_pHardwareBuffers = nullptr;
        dx::ReleaseDirect3D(list);
    }
    d3d::ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    dx::HardwareBufferManager registry;
    std::unique_ptr<dx::RenderSystem> renderSystem;
    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::TextureManager textures;
    dx::MeshManager meshes;
};

// The order of the members matters: the models are declared after the engine and are therefore
// destroyed before it, and the profile outlives both.
class VehicleModel : public CarTest {
protected:
    VehicleModel()
    {
        fw::SetAppProfile(&profile);
        CCar& car = g_Cars[0];
        car.m_nWheels = 4;
        car.m_dLength = 4;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        // Wheels 0 and 1 form the front axle at 2.1 and wheels 2 and 3 the rear axle at -0.6. With
        // the overhang of 0.9 the front of the car lies at 3.0 and, being 4 m long, its rear at
        // -1.0.
        for (int w = 0; w < 4; ++w) car.m_dWheelX[w] = w < 2 ? 2.1 : -0.6;
        for (int w = 0; w < 4; ++w) car.m_WheelData[w].tireWidth = 0.2;
        car.m_Colors[0] = 0x123456;
        dir.Write("models/a/car.w61", W61Model());
    }
    ~VehicleModel() override
    {
        // Both models give up their shared resources while the engine and the profile are still
        // alive. The file questions must be reset too, because a test may have installed lambdas
        // that refer to its own local variables, which no longer exist here.
        for (C3DCarModel* m : {&model, &other}) m->Clear();
        fw::SetAppProfile(nullptr);
        SetModelFileQuestions({});
        g_strDocPath.clear();
    }
    std::wstring ModelPath() const { return dir.Wide("models/a/car.w61"); }

    test_support::TempFolder dir;
    fw::Profile profile;
    Engine engine;
    C3DCarModel model;
    C3DCarModel other;
};

TEST_F(VehicleModel, W61ModelBuildsBodyAndWheelWithGlassAsSecondMaterial)
{
    ASSERT_EQ(model.Load(g_Cars[0], ModelPath()), 1);
    EXPECT_TRUE(model.IsLoaded());
    EXPECT_TRUE(model.HasWheel());
    // The name is made of the last two folders and the file name without its extension, joined by
    // backslashes; the path of the temporary folder in front does not enter it.
    EXPECT_EQ(model.GetName(), "models\\a\\car");
    ASSERT_TRUE(model.m_pBodyNode);
    const auto* body = static_cast<dx::Entity*>(model.m_pBodyNode->GetFirstObject());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetRenderQueueGroup(), 200);
    const dx::Mesh& mesh = *body->GetMesh();
    // Two triangles of three corners each: corners are not shared, although the file lists only
    // four points.
    EXPECT_EQ(mesh.GetVertexCount(), 6u);
    ASSERT_EQ(mesh.GetMaterialCount(), 2u);
    EXPECT_EQ(mesh.GetMaterial(0)->GetName(), "models\\a\\car");
    EXPECT_EQ(mesh.GetMaterial(1)->GetName(), "models\\a\\car~");
    const dx::Pass& glass = *mesh.GetMaterial(1)->GetFirstTechnique()->GetFirstPass();
    // Glass still tests against depth but does not write it, so what is drawn behind it later is
    // not hidden. The alpha of 0.4 lets 60 percent of the background through under ordinary
    // blending.
    EXPECT_FALSE(glass.m_bDepthWrite);
    EXPECT_NEAR(glass.m_Material.m_Material.Diffuse.a, 0.4f, 1e-6f);
    // Body colour 0x123456: red in the low byte.
    const dx::Pass& lit = *mesh.GetMaterial(0)->GetFirstTechnique()->GetFirstPass();
    // The low byte is 0x56 = 86, so red is 86 / 255, about 0.337. Reading the bytes the other way
    // round would give 0x12 = 18 and about 0.071.
    EXPECT_NEAR(lit.m_Material.m_Material.Diffuse.r, 0x56 / 255.0f, 1e-6f);
    EXPECT_EQ(mesh.GetMaterial(0)->GetFirstTechnique()->GetPassCount(), 2u);

    const auto* wheel = static_cast<dx::Entity*>(model.m_pWheelNode->GetFirstObject());
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetMesh()->GetVertexCount(), 240u);
    EXPECT_EQ(model.m_nWheelFace, 40);
    EXPECT_NE(model.m_BodyBounds.GetExtent(), dx::AxisAlignedBox::EXTENT_NULL);
}

TEST_F(VehicleModel, BrokenFileLeavesNoMeshAndCountsAsNotLoaded)
{
    dir.Write("bad.w61", "XXXXXXX\n4 2 0\n");
    // Load returns 1 here although nothing usable was read: the result tells that a file was
    // found, not that its content was good. Callers have to ask IsLoaded. The body node exists but
    // stays empty, and AddToScene then adds no child to the parent.
    EXPECT_EQ(model.Load(g_Cars[0], dir.Wide("bad.w61")), 1);
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_FALSE(model.HasWheel());
    ASSERT_TRUE(model.m_pBodyNode);
    EXPECT_EQ(model.m_pBodyNode->GetFirstObject(), nullptr);
    DXCarParams pose;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    util::ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    model.AddToScene(g_Cars[0], &pose, world, parent.get());
    EXPECT_EQ(parent->GetChildCount(), 0);
}

TEST_F(VehicleModel, SharedGroupStaysWhileAnotherModelUsesIt)
{
    // Both models load the same path and so arrive at the same resource name and group. Clearing
    // the first must leave group and mesh alone, since the second still draws with them; only the
    // last user's Clear removes the group.
    ASSERT_EQ(model.Load(g_Cars[0], ModelPath()), 1);
    ASSERT_EQ(other.Load(g_Cars[1], ModelPath()), 1);
    const dx::NameKey key("models\\a\\car");
    model.Clear();
    ASSERT_NE(dx::g_pResourceGroupManager->FindGroup(key), nullptr);
    EXPECT_NE(g_pMeshManager->Find(key.GetName()), nullptr);
    EXPECT_TRUE(other.IsLoaded());
    other.Clear();
    EXPECT_EQ(dx::g_pResourceGroupManager->FindGroup(key), nullptr);
}

TEST_F(VehicleModel, StalePathIsFoundInTheModelFoldersInOrder)
{
    profile.WriteString(L"DIRECTORIES", L"3DCARPATH", dir.Wide("lib"));
    // The project's own folder is the document path without its extension, here proj/case.
    g_strDocPath = dir.Wide("proj/case.pro");
    const std::wstring stale = L"C:\\old\\3DDxf\\Vehicles\\Car.W61";
    struct Case {
        const char* file;
    } cases[] = {
        {"lib/vehicles/car.w61"},           // the models' folder, any case
        {"proj/case/3DDxf/Vehicles/Car.W61"}, // the project's own folder
        {"lib/DirectX/Cars/car.w61"},        // the rest without "Vehicles\"
        {"lib/DirectX/Trucks/Car.W61"},
        {"lib/DirectX/Trailer/Car.W61"},
    };
    // Each folder in turn is the first that holds the file.
    for (int i = 4; i >= 0; --i) {
        SCOPED_TRACE(cases[i].file);
        dir.Write(cases[i].file, W61Model());
        ASSERT_EQ(model.Load(g_Cars[0], stale), 1);
        EXPECT_EQ(model.GetFileName(), dir.Wide(cases[i].file));
        EXPECT_TRUE(model.IsLoaded());
    }
    // Nothing leads out of the folders searched.
    dir.Write("outside.w61", W61Model());
    EXPECT_EQ(model.Load(g_Cars[0], L"C:\\x\\3DDxf\\..\\..\\outside.w61"), 0);
}

TEST_F(VehicleModel, MissingFileAsksAndThenOffersTheFileDialog)
{
    std::vector<std::wstring> asked;
    std::wstring chosen;
    // The first function is the question and its result the answer, the second stands for the file
    // dialog. Both hold references, so giving chosen a value further down turns the answer from no
    // to yes and also supplies the path.
    SetModelFileQuestions({[&](const std::wstring& q) {
                               asked.push_back(q);
                               return !chosen.empty();
                           },
                           [&](std::wstring& path) {
                               path = chosen;
                               return true;
                           }});
    EXPECT_EQ(model.Load(g_Cars[0], dir.Wide("gone.w61")), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"gone.w61"), std::wstring::npos);
    // After a refusal the model must not keep the name of the file that was not found.
    EXPECT_TRUE(model.GetFileName().empty());
    chosen = ModelPath();
    EXPECT_EQ(model.Load(g_Cars[0], dir.Wide("gone.w61")), 1);
    EXPECT_EQ(model.GetFileName(), ModelPath());
    EXPECT_EQ(model.Load(g_Cars[0], L""), 0);
}

TEST_F(VehicleModel, BoxFromCarAndFromSize)
{
    CCar& car = g_Cars[0];
    FitModelBox(car); // what the vehicle sheet calls after a change of dimensions
    // Front 0.9 + 2.1 = 3 m ahead, 4 m long.
    EXPECT_FLOAT_EQ(car.m_ModelBoxMax[0], 3.0f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMin[0], -1.0f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMax[1], 0.9f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMax[2], 1.5f);
    EXPECT_EQ(car.m_bUserModelBox, 0);
    // The front stays at 3, so a length of 5 puts the rear at 3 - 5 = -2. The width of 2 is split
    // evenly about the centre line, and the height counts from 0. The flag records that the box no
    // longer follows from the car's dimensions.
    model.SetBoxFromSize(car, 5, 2, 1);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMin[0], -2.0f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMin[1], -1.0f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMax[2], 1.0f);
    EXPECT_EQ(car.m_bUserModelBox, 1);
}

TEST_F(VehicleModel, W61ModelFillsTheBoxLengthWithFrontAndTopAtTheBoxes)
{
    CCar& car = g_Cars[0];
    car.m_dLength = 2; // the model keeps its own 2 m
    ASSERT_EQ(model.Load(car, ModelPath()), 1);
    car.m_dLength = 4;
    // The box has to be computed again after the change of length, because AddToScene fits to the
    // box. Scale is 4 / 2 = 2, so the front at 1 · 2 needs a shift of 1 to reach 3, and the rear
    // lands at -1 · 2 + 1 = -1. The top would be at 2 and is lowered by 0.5 to 1.5.
    C3DCarModel::SetBoxFromCar(car);
    DXCarParams pose;
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 10, 0, 0);
    util::ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    model.AddToScene(car, &pose, world, parent.get());
    ASSERT_EQ(parent->GetChildCount(), 1);
    EXPECT_FLOAT_EQ(model.m_fScale, 2.0f);
    const D3DXMATRIX& m = parent->GetFirstChild()->GetLocalMatrix();
    const D3DXVECTOR3 lo = model.m_BodyBounds.GetMinimum(), hi = model.m_BodyBounds.GetMaximum();
    const D3DXVECTOR3 front = Apply(m, hi.x, 0, hi.z);
    EXPECT_NEAR(front.x, 10 + 3.0f, 1e-5f);
    EXPECT_NEAR(front.z, 1.5f, 1e-5f);
    EXPECT_NEAR(Apply(m, lo.x, 0, 0).x, 10 - 1.0f, 1e-5f);
    // The wheel copy takes the given matrix.
    D3DXMATRIX w;
    D3DXMatrixTranslation(&w, 1, 2, 3);
    model.AddWheelToScene(0, w, parent.get());
    ASSERT_EQ(parent->GetChildCount(), 2);
    EXPECT_FLOAT_EQ(parent->GetLastChild()->GetLocalMatrix()._42, 2.0f);
}

TEST_F(VehicleModel, XModelsMirrorUnlessRightHandDriveButMotorcyclesAlways)
{
    CCar& car = g_Cars[0];
    ASSERT_EQ(model.Load(car, ModelPath()), 1);
    // The built body stands in for an X model's tree (y up).
    model.m_nKind = C3DCarModel::kX;
    C3DCarModel::SetBoxFromCar(car);
    CRefreshParams params;
    // The global points to a local object until it is restored below. Only EXPECT macros stand in
    // between, because a failing ASSERT would leave the test early with the pointer still set.
    CRefreshParams* saved = std::exchange(g_pRefreshParams, &params);
    struct Case {
        int rightHand;
        uint16_t type;
        bool mirrored;
    } cases[] = {{0, 0, true}, {1, 0, false}, {0, 4, true}, {1, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rightHand << " " << c.type);
        params.m_bRightHandDrivenCars = c.rightHand;
        car.m_nType = c.type;
        // Drops the scale left by the previous round, so that each case starts from the same
        // state.
        model.m_fScale = 0;
        DXCarParams pose;
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        util::ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
        model.AddToScene(car, &pose, world, parent.get());
        const D3DXMATRIX& m = model.m_FitMatrix;
        // Model z (sideways in an X model) ends up on vehicle y: mirrored means negated.
        const float determinant = m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
                                  m._13 * (m._21 * m._32 - m._22 * m._31);
        // The sign of the 3x3 determinant shows whether the matrix changes handedness, whatever
        // the positive scale: factors 2, 2, 2 give 8, while 2, -2, 2 give -8.
        EXPECT_EQ(determinant < 0, c.mirrored);
    }
    g_pRefreshParams = saved;

    // After SetBoxFromSize each axis is stretched on its own.
    params.m_bRightHandDrivenCars = 0;
    car.m_nType = 0;
    model.SetBoxFromSize(car, 6, 3, 2);
    DXCarParams pose;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    util::ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    model.AddToScene(car, &pose, world, parent.get());
    const D3DXVECTOR3 lo = model.m_BodyBounds.GetMinimum(), hi = model.m_BodyBounds.GetMaximum();
    const D3DXVECTOR3 a = Apply(model.m_FitMatrix, lo.x, lo.y, lo.z), b = Apply(model.m_FitMatrix, hi.x, hi.y, hi.z);
    // Subtracting two opposite corners removes the translation, and fabs makes the check
    // independent of mirroring. The body of 2 x 1 x 1 m must become 6 x 3 x 2, that is factors 3,
    // 3 and 2; one common factor of 3 would make it 3 m high.
    EXPECT_NEAR(std::fabs(b.x - a.x), 6, 1e-4);
    EXPECT_NEAR(std::fabs(b.y - a.y), 3, 1e-4);
    EXPECT_NEAR(std::fabs(b.z - a.z), 2, 1e-4);
}

// Opens in binary mode so that \r\n reaches the comparison unchanged on each platform. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(VehicleModelExport, OneTriangleVrmlLineForLine)
{
    test_support::TempFolder dir;
    C3DCarModel model;
    // Each vertex holds position, normal and texture coordinates, in that order. There must be
    // three vertices per triangle counted in m_nBodyTriangles.
    model.m_BodyVertices = {{1, 2, 3, 0, 0, 1, 0.5f, 0.25f}, {-1, 0, 0, 0, 1, 0, 0, 0}, {0, 0, -0.5f, 1, 0, 0, 1, 1}};
    model.m_nBodyTriangles = 1;
    // The expected index line reads 2, 1, 0: the exporter reverses the winding but writes points,
    // normals and texture coordinates in their stored order.
    ASSERT_EQ(model.Export(dir.Wide("car.WRL")), 1);
    const std::string expected =
        "#VRML V2.0 utf8\r\nShape\r\n  {\r\n  geometry IndexedFaceSet\r\n    {\r\n    coordIndex\r\n      [\r\n"
        "      2, 1, 0, -1\r\n"
        "      ]\r\n    coord Coordinate\r\n      {\r\n      point\r\n        [\r\n"
        "        1.000000 2.000000 3.000000,\r\n        -1.000000 0.000000 0.000000,\r\n"
        "        0.000000 0.000000 -0.500000\r\n"
        "        ]\r\n      }\r\n    normal Normal\r\n      {\r\n      vector\r\n        [\r\n"
        "        0.000000 0.000000 1.000000,\r\n        0.000000 1.000000 0.000000,\r\n"
        "        1.000000 0.000000 0.000000\r\n"
        "        ]\r\n      }\r\n    texCoord TextureCoordinate\r\n      {\r\n      point\r\n        [\r\n"
        "        0.500000 0.250000,\r\n        0.000000 0.000000,\r\n        1.000000 1.000000\r\n"
        "        ]\r\n      }\r\n    }  appearance Appearance { material Material { transparency 0 } }\r\n  }\r\n";
    EXPECT_EQ(ReadAll(dir.Path("car.WRL")), expected);

    // The extension in any case chooses the format; others write nothing.
    EXPECT_EQ(model.Export(dir.Wide("b.wrl")), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("b.wrl")));
    // An unknown extension still returns 1, so the result alone does not tell that a file was
    // written.
    EXPECT_EQ(model.Export(dir.Wide("c.obj")), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("c.obj")));

    ASSERT_EQ(model.Export(dir.Wide("car.Dxf")), 1);
    Zeichna::CDxfDraw back;
    ASSERT_EQ(ReadDXF(dir.Wide("car.Dxf"), &back, 0), 1);
    ASSERT_EQ(back.GetSolidCount(false), 1u);
    for (const auto& e : back.GetEntities()) {
        const auto* solid = dynamic_cast<const Zeichna::CDxfSolid*>(e.get());
        ASSERT_NE(solid, nullptr);
        // A DXF solid has four corners, so a triangle repeats its first corner as the fourth.
        EXPECT_FLOAT_EQ(solid->GetPoints()[0].z, 3.0f);
        EXPECT_FLOAT_EQ(solid->GetPoints()[3].x, solid->GetPoints()[0].x);
        EXPECT_FLOAT_EQ(solid->GetPoints()[3].y, solid->GetPoints()[0].y);
    }

    // X models and models without triangles write nothing.
    model.m_nKind = C3DCarModel::kX;
    EXPECT_EQ(model.Export(dir.Wide("x.wrl")), 0);
    C3DCarModel empty;
    EXPECT_EQ(empty.Export(dir.Wide("e.wrl")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x.wrl")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("e.wrl")));
}

} // namespace
