/*
 * Checks the vehicle's 3D model from file lookup to the drawn scene, and back out to exported
 * files. C3DCarModel::Load finds and reads the file and builds engine nodes, meshes and materials;
 * SetBoxFromCar or SetBoxFromSize sets the target box in the car, and AddToScene places a fitted
 * copy under a parent node. The fixture VehicleModel supplies an engine, a profile and two model
 * objects, so sharing between vehicles can be tested. Engine objects have to be released before
 * the engine goes, while the triangles read from a file can outlive them. Folder, export and
 * picture functions are tested without the fixture.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/scene/Camera.h"
#include "program/scene/DxError.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/PixelBuffer.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/SurfaceLock.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureManager.h"
#include "program/scene/TextureUnitState.h"
#include "program/scene/Viewport.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/CarMeshes.h"
#include "program/model/vehicle/DXCarParams.h"
#include "program/model/vehicledata/VehicleSheetData.h"
#include "tests/program/scene/DeviceFixture.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/program/model/vehicle/VehicleEngine.h"
#include "tests/program/model/vehicle/W61Model.h"
#include "tests/program/model/vehicle/FceWriter.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfSolid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using test_vehicle::W61Model;

// Transforms a point as a row vector, the Direct3D convention, so the translation sits in _41 to
// _43. The fourth component is taken as 1 and there is no division by w.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z)
{
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43};
}

// Gives each test a vehicle 4 m long whose front lies at 2.1 + 0.9 = 3 m, and a W61 file in a
// temporary folder. The destructor undoes the global settings, because the profile, the file
// questions and the project path are shared by all tests in the process.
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
        for (int w = 0; w < 4; ++w) car.m_dWheelX[w] = w < 2 ? 2.1 : -0.6;
        for (int w = 0; w < 4; ++w) car.m_WheelData[w].tireWidth = 0.2;
        car.m_Colors[0] = 0x123456;
        dir.Write("models/a/car.w61", W61Model());
    }
    ~VehicleModel() override
    {
        for (C3DCarModel* m : {&model, &other}) m->Clear();
        ReleaseAllCarMeshes(); // what the vehicles built goes while the engine stands
        fw::SetAppProfile(nullptr);
        // The questions set by a test capture its local variables by reference, so they must not
        // stay installed after the test body has ended.
        SetModelFileQuestions({});
        g_strDocPath.clear();
    }
    std::wstring ModelPath() const { return dir.Wide("models/a/car.w61"); }

    test_support::TempFolder dir;
    fw::Profile profile;
    // Members are destroyed in reverse order. Declared ahead of both models, the engine is still
    // there when their destructors run.
    VehicleEngine engine;
    C3DCarModel model;
    C3DCarModel other;
};

TEST_F(VehicleModel, W61ModelBuildsBodyAndWheelWithGlassAsSecondMaterial)
{
    ASSERT_EQ(model.Load(g_Cars[0], ModelPath()), 1);
    EXPECT_TRUE(model.IsLoaded());
    EXPECT_TRUE(model.HasWheel());
    // The name is taken from the path without its extension and with backslashes, and also serves
    // as the name of the resource group and the first material. The glass material adds a tilde.
    EXPECT_EQ(model.GetName(), "models\\a\\car");
    ASSERT_TRUE(model.m_pBodyNode);
    const auto* body = static_cast<dx::Entity*>(model.m_pBodyNode->GetFirstObject());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetRenderQueueGroup(), 200);
    const dx::Mesh& mesh = *body->GetMesh();
    // Triangles do not share vertices in the mesh: two triangles give 6 here, and the wheel's 80
    // give 240 below.
    EXPECT_EQ(mesh.GetVertexCount(), 6u);
    ASSERT_EQ(mesh.GetMaterialCount(), 2u);
    EXPECT_EQ(mesh.GetMaterial(0)->GetName(), "models\\a\\car");
    EXPECT_EQ(mesh.GetMaterial(1)->GetName(), "models\\a\\car~");
    const dx::Pass& glass = *mesh.GetMaterial(1)->GetFirstTechnique()->GetFirstPass();
    // Glass does not write depth, so what lies behind it is not hidden by the depth test when it
    // is drawn later.
    EXPECT_FALSE(glass.m_bDepthWrite);
    EXPECT_NEAR(glass.m_Material.m_Material.Diffuse.a, 0.4f, 1e-6f);
    // Body colour 0x123456: red in the low byte.
    const dx::Pass& lit = *mesh.GetMaterial(0)->GetFirstTechnique()->GetFirstPass();
    // 0x56 is 86, so the red part is 86 / 255, about 0.34.
    EXPECT_NEAR(lit.m_Material.m_Material.Diffuse.r, 0x56 / 255.0f, 1e-6f);
    EXPECT_EQ(mesh.GetMaterial(0)->GetFirstTechnique()->GetPassCount(), 2u);

    const auto* wheel = static_cast<dx::Entity*>(model.m_pWheelNode->GetFirstObject());
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetMesh()->GetVertexCount(), 240u);
    EXPECT_EQ(model.m_nWheelFace, 40);
    EXPECT_NE(model.m_BodyBounds.GetExtent(), dx::AxisAlignedBox::EXTENT_NULL);
}

TEST_F(VehicleModel, FceModelShowsPictureAndBodyColourWithGlassLast)
{
    dir.Write("f/car.fce", test_vehicle::SmallCar().Bytes());
    // The picture has the model's name in the same folder, which is how Load finds it.
    dir.Write("f/car.bmp", test_support::Bmp24(4, 4));
    ASSERT_EQ(model.Load(g_Cars[0], dir.Wide("f/car.fce")), 1);
    ASSERT_EQ(model.GetKind(), C3DCarModel::kFCE);
    EXPECT_TRUE(model.HasWheel());
    ASSERT_TRUE(model.m_pTexture);
    ASSERT_TRUE(model.m_pComplement);
    const auto* body = static_cast<dx::Entity*>(model.m_pBodyNode->GetFirstObject());
    ASSERT_NE(body, nullptr);
    const dx::Mesh& mesh = *body->GetMesh();
    ASSERT_EQ(mesh.GetMaterialCount(), 2u);
    const dx::Technique& technique = *mesh.GetMaterial(0)->GetFirstTechnique();
    ASSERT_EQ(technique.GetPassCount(), 2u);
    const dx::Pass& picture = *technique.GetPass(0);
    const dx::Pass& colour = *technique.GetPass(1);
    // The body is drawn in two passes. The first shows the picture under a white material, so the
    // body colour does not tint it; the second uses the complement texture with the body colour,
    // which fills the places the picture leaves free.
    EXPECT_EQ(picture.m_nSourceBlend, 5);
    EXPECT_EQ(picture.m_Material.m_Material.Diffuse.g, 1.0f);
    ASSERT_NE(picture.GetFirstTextureUnit(), nullptr);
    ASSERT_NE(colour.GetFirstTextureUnit(), nullptr);
    EXPECT_EQ(picture.GetFirstTextureUnit()->GetFrames().at(0).m_pTexture.get(), model.m_pTexture.get());
    EXPECT_EQ(colour.GetFirstTextureUnit()->GetFrames().at(0).m_pTexture.get(), model.m_pComplement.get());
    EXPECT_NEAR(colour.m_Material.m_Material.Diffuse.r, 0x56 / 255.0f, 1e-6f);
    // The glass triangle comes last and takes the glass material 0x66906060.
    const dx::Pass& glass = *mesh.GetMaterial(1)->GetFirstTechnique()->GetFirstPass();
    EXPECT_NEAR(glass.m_Material.m_Material.Diffuse.r, 0x60 / 255.0f, 1e-6f);
    EXPECT_NEAR(glass.m_Material.m_Material.Diffuse.b, 0x90 / 255.0f, 1e-6f);
    // The highest byte, 0x66, is 102, and 102 / 255 gives the alpha of 0.4. Blue comes next and
    // red is the lowest byte.
    EXPECT_NEAR(glass.m_Material.m_Material.Diffuse.a, 0.4f, 1e-6f);
    // SmallCar has three body triangles, two of them opaque, so the one glass triangle starts at
    // index 2.
    EXPECT_EQ(model.m_nBodyOpaque + 1, model.m_nBodyTriangles);
}

TEST_F(VehicleModel, BrokenFileLeavesNoMeshAndCountsAsNotLoaded)
{
    dir.Write("bad.w61", "XXXXXXX\n4 2 0\n");
    // Load returns 1 because the file was found. IsLoaded is the question to ask about usable
    // content.
    EXPECT_EQ(model.Load(g_Cars[0], dir.Wide("bad.w61")), 1);
    EXPECT_FALSE(model.IsLoaded());
    EXPECT_FALSE(model.HasWheel());
    ASSERT_TRUE(model.m_pBodyNode);
    // The node exists but carries no mesh. AddToScene must cope with that and add nothing to the
    // parent.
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
    ASSERT_EQ(model.Load(g_Cars[0], ModelPath()), 1);
    // Both models come from one file and use one resource group. The first Clear may only give up
    // its own share; the group goes with the last user.
    ASSERT_EQ(other.Load(g_Cars[1], ModelPath()), 1);
    const dx::NameKey key("models\\a\\car");
    model.Clear();
    ASSERT_NE(dx::g_pResourceGroupManager->FindGroup(key), nullptr);
    EXPECT_NE(g_pMeshManager->Find(key.GetName()), nullptr);
    EXPECT_TRUE(other.IsLoaded());
    other.Clear();
    EXPECT_EQ(dx::g_pResourceGroupManager->FindGroup(key), nullptr);
}

// The red of each body colour the device was given for a draw.
std::set<int> DrawnReds()
{
    // A set merges repeated draws in one colour. The red part is rounded back from the 0 to 1
    // range, so 0x56 / 255 becomes 0x56 again. Only the newest recording device is looked at.
    std::set<int> reds;
    for (const d3d::DrawSnapshot& draw : d3d::ScopedRecordingDirect3D::Last()->LastDevice()->Draws())
        reds.insert(int(std::lround(draw.material.Diffuse.r * 255)));
    return reds;
}

TEST_F(VehicleModel, VehiclesSharingAModelFileDrawInTheirOwnColours)
{
    dir.Write("f/car.fce", test_vehicle::SmallCar().Bytes());
    for (const std::wstring& path : {ModelPath(), dir.Wide("f/car.fce")}) {
        SCOPED_TRACE(fw::ToUtf8(path));
        for (CCar* car : {&g_Cars[0], &g_Cars[1]}) {
            // The fixture sets up only the first vehicle, so the second takes over its dimensions.
            // Without a sensible size its model box could not be fitted.
            car->m_dLength = g_Cars[0].m_dLength;
            car->m_dWidth = g_Cars[0].m_dWidth;
            car->m_dHeight = g_Cars[0].m_dHeight;
            C3DCarModel::SetBoxFromCar(*car);
        }
        g_Cars[1].m_Colors[0] = 0x00FF21; // red 0x21; the first vehicle's is 0x56
        ASSERT_EQ(model.Load(g_Cars[0], path), 1);
        ASSERT_EQ(other.Load(g_Cars[1], path), 1);
        ASSERT_TRUE(model.IsLoaded());

        // Renders one frame with both vehicles in view, the second moved 4 m sideways. An
        // assertion that fails inside leaves just this lambda, and the test goes on with the
        // checks after it.
        const auto draw = [&] {
            dx::RenderQueue queue;
            dx::SceneManager manager;
            dx::Camera camera;
            camera.SetPosition(-1, 2, 40); // looking down -z at both vehicles
            camera.SetNearDistance(1);
            dx::Viewport viewport(&camera);
            DXCarParams pose;
            D3DXMATRIX world;
            D3DXMatrixIdentity(&world);
            model.AddToScene(g_Cars[0], &pose, world, manager.GetRootNode());
            D3DXMatrixTranslation(&world, 0, 4, 0);
            other.AddToScene(g_Cars[1], &pose, world, manager.GetRootNode());
            ASSERT_EQ(manager.GetRootNode()->GetChildCount(), 2);
            // Drops the calls recorded so far, so that DrawnReds sees this frame alone. The later
            // check that 0x21 is gone depends on it.
            d3d::ScopedRecordingDirect3D::Last()->LastDevice()->ClearCalls();
            manager.RenderScene(camera, viewport);
            manager.GetRootNode()->RemoveAllChildren();
        };
        draw();
        std::set<int> reds = DrawnReds();
        EXPECT_TRUE(reds.count(0x56) && reds.count(0x21)) << ::testing::PrintToString(reds);

        // A new colour reaches the vehicle's own model only.
        g_Cars[1].m_Colors[0] = 0x0000C8;
        // The file's data is shared but the colour is not: 0x21 must vanish in favour of 0xC8,
        // while the first vehicle stays at 0x56.
        other.SetColor(g_Cars[1].m_Colors[0]);
        draw();
        reds = DrawnReds();
        EXPECT_TRUE(reds.count(0x56) && reds.count(0xC8) && !reds.count(0x21)) << ::testing::PrintToString(reds);
        model.Clear();
        other.Clear();
    }
}

TEST_F(VehicleModel, EngineObjectsGoBeforeTheEngineAndTheTrianglesStay)
{
    CCar& car = g_Cars[0];
    // The vehicle's drawing object must exist before a model can be loaded into it.
    car.m_DxfTime.Create();
    ASSERT_TRUE(car.m_DxfTime.Load3DModel(car, ModelPath()));
    ASSERT_TRUE(car.m_DxfTime.Get3DModel()->m_pBodyNode);
    // Takes the engine objects away from loaded models, as is needed before the engine goes. The
    // model still counts as loaded, since that depends on the triangles read and not on the nodes.
    ReleaseAllCarMeshes();
    const C3DCarModel& loaded = *car.m_DxfTime.Get3DModel();
    EXPECT_FALSE(loaded.m_pBodyNode);
    EXPECT_EQ(dx::g_pResourceGroupManager->FindGroup(dx::NameKey("models\\a\\car")), nullptr);
    EXPECT_TRUE(loaded.IsLoaded());
    EXPECT_EQ(loaded.GetTriangleList().count, 2);
}

TEST_F(VehicleModel, BodyBeyondSixteenBitIndicesRaisesTheEnginesError)
{
    std::string text = "V62CAR\n3 21846 0\n0.5 0.5 0.25\n--\n0 0 0\n0 0 1\n0 1 0\n--\n";
    text += "0 0 1\n0 0 1\n0 0 1\n--\n";
    // 21846 triangles with three vertices each make 65538, while 16-bit indices reach 65536
    // vertices. One triangle fewer would need 65535 and still fit.
    for (int t = 0; t < 21846; ++t) text += "0 1 2 0 0 0 0 0 0\n";
    dir.Write("big.w61", text);
    EXPECT_THROW(model.Load(g_Cars[0], dir.Wide("big.w61")), dx::DxError);
    // The exception leaves Load halfway, so Clear must be able to tidy up a partly built model.
    model.Clear();
    EXPECT_FALSE(model.IsLoaded());
}

TEST_F(VehicleModel, StalePathIsFoundInTheModelFoldersInOrder)
{
    profile.WriteString(L"DIRECTORIES", L"3DCARPATH", dir.Wide("lib"));
    // The project's own folder follows from this path without its extension, here proj/case, and
    // is searched below 3DDxf.
    g_strDocPath = dir.Wide("proj/case.pro");
    const std::wstring stale = L"C:\\old\\3DDxf\\Vehicles\\Car.W61";
    struct Case {
        const char* file;
    } cases[] = {
        {"lib/vehicles/car.w61"},             // the models' folder, any case
        {"proj/case/3DDxf/Vehicles/Car.W61"}, // the project's own folder
        {"lib/DirectX/Cars/car.w61"},         // the rest without "Vehicles\"
        {"lib/DirectX/Trucks/Car.W61"},
        {"lib/DirectX/Trailer/Car.W61"},
    };
    // Each folder in turn is the first that holds the file.
    for (int i = 4; i >= 0; --i) {
        SCOPED_TRACE(cases[i].file);
        dir.Write(cases[i].file, W61Model());
        ASSERT_EQ(model.Load(g_Cars[0], stale), 1);
        // The name kept is that of the file found, not the stale path asked for.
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
    // The first function answers the question whether to look for the file, the second stands in
    // for the file dialog. While chosen is empty the answer is no and the dialog is not reached.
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
    // After a refusal no file name may remain, or the model would seem to belong to a file it
    // never read.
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
    // The rear end is the front minus the length: 3 - 4 = -1. Half the width of 1.8 gives 0.9 on
    // each side.
    EXPECT_FLOAT_EQ(car.m_ModelBoxMin[0], -1.0f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMax[1], 0.9f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMax[2], 1.5f);
    EXPECT_EQ(car.m_bUserModelBox, 0);
    model.SetBoxFromSize(car, 5, 2, 1);
    // The front stays at 3 m, so the new length of 5 m moves the rear to 3 - 5 = -2. The flag
    // marks the box as set by the user and no longer derived from the vehicle.
    EXPECT_FLOAT_EQ(car.m_ModelBoxMin[0], -2.0f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMin[1], -1.0f);
    EXPECT_FLOAT_EQ(car.m_ModelBoxMax[2], 1.0f);
    EXPECT_EQ(car.m_bUserModelBox, 1);
}

TEST_F(VehicleModel, W61ModelFillsTheBoxLengthWithFrontAndTopAtTheBoxes)
{
    CCar& car = g_Cars[0];
    // Reading a W61 file stretches it to the vehicle's length. With 2 m that factor is 1, so the
    // doubling checked below comes entirely from the fit to the box in AddToScene.
    car.m_dLength = 2; // the model keeps its own 2 m
    ASSERT_EQ(model.Load(car, ModelPath()), 1);
    car.m_dLength = 4;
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
    // The fitted copy's front upper edge must lie at the box's front and top: x is the world shift
    // of 10 plus 3, and z is the height of 1.5. The rear follows at 10 - 1 = 9.
    const D3DXVECTOR3 front = Apply(m, hi.x, 0, hi.z);
    EXPECT_NEAR(front.x, 10 + 3.0f, 1e-5f);
    EXPECT_NEAR(front.z, 1.5f, 1e-5f);
    EXPECT_NEAR(Apply(m, lo.x, 0, 0).x, 10 - 1.0f, 1e-5f);
    // The wheel copy takes the given matrix.
    D3DXMATRIX w;
    D3DXMatrixTranslation(&w, 1, 2, 3);
    model.AddWheelToScene(0, w, parent.get());
    ASSERT_EQ(parent->GetChildCount(), 2);
    // The wheel goes in as a further child of the same parent. _42 is the y shift, 2 in the matrix
    // given.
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
    // The refresh parameters are a global pointer. It is aimed at a local object for the test and
    // must be put back before that object goes out of scope.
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
        // Zeroed before each case, so that a scale kept from the previous placement cannot pass
        // for this one.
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
        // The sign of the 3 x 3 determinant tells the handedness: turning and positive scaling
        // keep it positive, while negating one axis makes it negative. The position in _41 to _43
        // plays no part. Type 4 is mirrored with either setting.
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
    // Opposite corners of the bounds are compared by their distance, because mirroring can swap
    // which of them has the larger coordinate. The three factors differ here, unlike the single
    // scale used with SetBoxFromCar.
    EXPECT_NEAR(std::fabs(b.x - a.x), 6, 1e-4);
    EXPECT_NEAR(std::fabs(b.y - a.y), 3, 1e-4);
    EXPECT_NEAR(std::fabs(b.z - a.z), 2, 1e-4);
}

// An X model: a body with a placeholder-coloured part and a grey one, and
// the left front wheel as a node 0.5 high, moved to (1.2, 0.3, 0.7).
const char* const kXCar = R"(xof 0303txt 0032
Frame body {
  Mesh {
    4; 0;0;0;, 4;0;0;, 4;1.5;0;, 0;1.5;0;;
    2; 3;0,1,2;, 3;0,2,3;;
    MeshMaterialList {
      2; 2; 0,1;
      Material { 1.0; 0.006; 0.006; 1.0;; 20.0; 1;1;1;; 0;0;0;; }
      Material { 0.5; 0.5; 0.5; 1.0;; 20.0; 1;1;1;; 0;0;0;; }
    }
  }
}
Frame wheel_lf {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1.2,0.3,0.7,1;; }
  Mesh { 3; 0;0;0;, 0.6;0;0;, 0;0;0.5;; 1; 3;0,1,2;; }
}
)";

TEST_F(VehicleModel, DamagedXFileIsReportedAndLeavesTheDefaultBody)
{
    // Cutting the text after 200 characters ends it in the middle of the mesh, while the header at
    // the start is still intact.
    dir.Write("x/broken.x", std::string(kXCar).substr(0, 200));
    // Messages may have been collected earlier, so the test counts from the present number and
    // expects exactly one more.
    const size_t before = engine.messages.service.shown.size();
    ASSERT_EQ(model.Load(g_Cars[0], dir.Wide("x/broken.x")), 1);
    EXPECT_FALSE(model.IsLoaded());
    // Unlike a damaged W61 file, which leaves an empty node, a damaged X file leaves no node at
    // all.
    EXPECT_FALSE(model.m_pBodyNode);
    ASSERT_EQ(engine.messages.service.shown.size(), before + 1);
    EXPECT_NE(engine.messages.service.shown.back().text.find(L"broken.x"), std::wstring::npos);
}

TEST_F(VehicleModel, XModelFindsItsWheelNodesAndRecoloursPlaceholders)
{
    CCar& car = g_Cars[0];
    dir.Write("x/car.x", kXCar);
    ASSERT_EQ(model.Load(car, dir.Wide("x/car.x")), 1);
    ASSERT_EQ(model.GetKind(), C3DCarModel::kX);
    EXPECT_TRUE(model.IsLoaded());
    EXPECT_EQ(model.m_pAnimatedEntity, nullptr);
    // There are four wheel matrices although the file names just one wheel. The others stay at
    // identity, which the loop below checks.
    ASSERT_EQ(model.m_nXWheels, 4);
    const D3DXMATRIX& lf = model.m_XWheelMatrices[0];
    EXPECT_FLOAT_EQ(lf._41, 1.2f);
    // The stored matrix brings the node to unit size along its third axis: 0.5 · 2 = 1. AddToScene
    // can then multiply by the tyre's width directly.
    EXPECT_FLOAT_EQ(lf._33, 2.0f); // the third row over the node's height 0.5
    for (int i = 1; i < 4; ++i) {
        const D3DXMATRIX& m = model.m_XWheelMatrices[size_t(i)];
        EXPECT_TRUE(m._11 == 1 && m._22 == 1 && m._33 == 1 && m._44 == 1 && m._41 == 0) << i;
    }

    // The placed copy's wheel gets the tyre's width, in model units.
    C3DCarModel::SetBoxFromCar(car);
    DXCarParams pose;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    util::ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    model.AddToScene(car, &pose, world, parent.get());
    ASSERT_EQ(parent->GetChildCount(), 1);
    const dx::Node* wheel = parent->GetFirstChild()->FindChild(dx::NameKey("wheel_lf"), 0);
    ASSERT_NE(wheel, nullptr);
    // The node is 0.5 wide along this axis, so 0.5 · 2 · 0.2 gives the tyre's 0.2 m. The inverse
    // scale is needed because the wheel hangs below the fitted body and is scaled once more with
    // it.
    EXPECT_NEAR(wheel->GetLocalMatrix()._33, 2.0f * 0.2f * model.m_fInvScale, 1e-5f);
    // AddToScene must change a copy. If it wrote to the stored matrix, the width factor would be
    // applied again at each placement.
    EXPECT_FLOAT_EQ(model.m_XWheelMatrices[0]._33, 2.0f) << "the stored matrix stays";

    // Steering turns the wheel about the model's up axis; right-hand drive the other way.
    CRefreshParams params;
    CRefreshParams* saved = std::exchange(g_pRefreshParams, &params);
    float turned[2] = {};
    for (int rightHand : {0, 1}) {
        params.m_bRightHandDrivenCars = rightHand;
        pose.m_fSteer[0] = 0.3f;
        util::ref_ptr<dx::SceneNode> steered(new dx::SceneNode);
        model.AddToScene(car, &pose, world, steered.get());
        // In a turn about the y axis _13 carries the sine of the angle, up to its sign and the
        // scale. It is zero without steering and changes sign with the direction.
        turned[rightHand] = steered->GetFirstChild()->FindChild(dx::NameKey("wheel_lf"), 0)->GetLocalMatrix()._13;
    }
    g_pRefreshParams = saved;
    EXPECT_NE(turned[0], 0.0f);
    EXPECT_FLOAT_EQ(turned[1], -turned[0]);

    // 0xFFFF00: every material 40 % transparent, the placeholder cyan.
    model.SetColor(0xFFFF00);
    std::vector<const dx::Pass*> passes;
    // Walks the node tree with a stack of its own instead of recursion. The cast below relies on
    // each node in this tree being a SceneNode.
    std::vector<dx::Node*> todo{model.m_pBodyNode.get()};
    while (!todo.empty()) {
        auto* node = static_cast<dx::SceneNode*>(todo.back());
        todo.pop_back();
        for (dx::Node* c = node->GetFirstChild(); c; c = c->GetNextSibling()) todo.push_back(c);
        for (dx::MovableObject* o = node->GetFirstObject(); o; o = o->GetNextInNode()) {
            if (!o->IsEntity()) continue;
            auto* e = static_cast<dx::Entity*>(o);
            EXPECT_EQ(e->GetRenderQueueGroup(), 200);
            for (uint32_t k = 0; k < e->GetSubEntityCount(); ++k)
                passes.push_back(e->GetSubEntity(k)->GetMaterial()->GetFirstTechnique()->GetFirstPass());
        }
    }
    // Two materials on the body and one on the wheel, which makes three sub-entities.
    ASSERT_EQ(passes.size(), 3u);
    int cyan = 0;
    for (const dx::Pass* p : passes) {
        const D3DCOLORVALUE& d = p->m_Material.m_Material.Diffuse;
        EXPECT_NEAR(d.a, 0.4f, 1e-6f);
        EXPECT_FALSE(p->m_bDepthWrite);
        // User data of 1 marks the placeholder material. In 0xFFFF00 the low byte, red, is zero
        // and green and blue are full, hence cyan.
        if (p->GetUserData() == 1) {
            ++cyan;
            EXPECT_TRUE(d.r == 0 && d.g == 1 && d.b == 1);
        }
    }
    EXPECT_EQ(cyan, 1);
    // A later opaque colour recolours the placeholder again.
    model.SetColor(0x0000FF);
    int red = 0;
    // Looks at the direct children alone, which is enough because the body frame with the
    // placeholder lies directly below the root.
    for (dx::Node* n = model.m_pBodyNode->GetFirstChild(); n; n = n->GetNextSibling())
        for (dx::MovableObject* o = static_cast<dx::SceneNode*>(n)->GetFirstObject(); o; o = o->GetNextInNode())
            for (uint32_t k = 0; o->IsEntity() && k < static_cast<dx::Entity*>(o)->GetSubEntityCount(); ++k) {
                const dx::Pass* p =
                    static_cast<dx::Entity*>(o)->GetSubEntity(k)->GetMaterial()->GetFirstTechnique()->GetFirstPass();
                if (p->GetUserData() == 1 && p->m_Material.m_Material.Diffuse.r == 1) ++red;
            }
    EXPECT_EQ(red, 1);
}

// An animated X model: a skinned triangle 1 m high moved by its bone's keys.
const char* const kAnimated = R"(xof 0303txt 0032
AnimTicksPerSecond { 160; }
Frame skin {
  Mesh { 3; 0;0;0;, 1;0;0;, 0;1;1;; 1; 3;0,1,2;;
    XSkinMeshHeader { 1; 1; 1; }
    SkinWeights { "arm"; 3; 0,1,2; 1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  }
}
Frame arm { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }
AnimationSet pose {
  Animation { { arm }
    AnimationKey { 2; 2; 0; 3; 0, 0, 0;;, 1000; 3; 0, 0, 0;;; } }
}
)";

TEST_F(VehicleModel, AnimatedXModelPlaysAtThePoseTimeAndFitsItsHeight)
{
    CCar& car = g_Cars[0];
    dir.Write("x/walker.x", kAnimated);
    ASSERT_EQ(model.Load(car, dir.Wide("x/walker.x")), 1);
    ASSERT_TRUE(model.m_pAnimation);
    ASSERT_NE(model.m_pAnimatedEntity, nullptr);
    EXPECT_EQ(model.m_pAnimatedEntity->GetRenderQueueGroup(), 200);
    C3DCarModel::SetBoxFromCar(car);
    DXCarParams pose;
    // The pose's time is passed on with 100 added, so 2.5 must arrive as 102.5 in the animation.
    pose.m_dTime = 2.5;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    util::ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    model.AddToScene(car, &pose, world, parent.get());
    ASSERT_EQ(parent->GetChildCount(), 1);
    EXPECT_FLOAT_EQ(model.m_pAnimation->GetTime(), 102.5f);
    const float height = model.m_BodyBounds.GetMaximum().z - model.m_BodyBounds.GetMinimum().z;
    // Guards the division in the next line: bounds that were never filled would have no height.
    ASSERT_GT(height, 0.1f);
    // An animated model is scaled by height and not by length: the vehicle's 1.5 m over the height
    // of the model's bounds.
    EXPECT_NEAR(model.m_fScale, 1.5f / height, 1e-4f);
}

// The alpha bytes of a texture, row by row.
std::vector<int> AlphaOf(dx::Texture2D* texture)
{
    // A missing texture gives an empty list, so the comparison in the test fails instead of the
    // test crashing.
    std::vector<int> out;
    if (!texture) return out;
    util::ref_ptr<dx::PixelBuffer2D> buffer = texture->GetBuffer(0);
    // The lock is declared after the buffer and is therefore released before it when the function
    // returns.
    std::unique_ptr<dx::SurfaceLock> lock = buffer->Lock(D3DLOCK_READONLY);
    const auto* bits = static_cast<const uint8_t*>(lock->GetBits());
    // Rows are found through the pitch, which may be larger than the width times 4. The alpha is
    // the last of a texel's four bytes.
    for (int32_t i = 0; i < buffer->GetHeight(); ++i)
        for (int32_t j = 0; j < buffer->GetWidth(); ++j)
            out.push_back(bits[size_t(i) * size_t(lock->GetPitch()) + size_t(j) * 4 + 3]);
    return out;
}

TEST_F(VehicleModel, PicturesBecomeTexturesWithTheirAlphaPictures)
{
    ASSERT_EQ(model.Load(g_Cars[0], ModelPath()), 1); // for the model's group
    // Left column white, the rest dark.
    const auto leftWhite = [](int32_t x, int32_t) { return x == 0 ? 0xFFFFFFu : 0x202020u; };
    dir.Write("p/plain.bmp", test_support::Bmp24(3, 2));
    dir.Write("p/masked.bmp", test_support::Bmp24(3, 2));
    // The alpha picture is found by its name, the picture's with _a added. Its left column is
    // white and the other two are 0x20 grey.
    dir.Write("p/masked_a.bmp", test_support::Bmp24(3, 2, leftWhite));
    dir.Write("p/w61.bmp", test_support::Bmp24(3, 2));
    dir.Write("p/w61_a.bmp", test_support::Bmp24(3, 2, leftWhite));

    // No alpha picture: the picture opaque, its complement clear.
    model.LoadTexturePair(dir.Wide("p/plain.bmp"));
    // The complement is 255 minus the picture's alpha, so one full texture always goes with one
    // empty one where no alpha picture exists.
    EXPECT_EQ(AlphaOf(model.m_pTexture.get()), std::vector<int>(6, 255));
    EXPECT_EQ(AlphaOf(model.m_pComplement.get()), std::vector<int>(6, 0));
    // Dark alpha texels show the body colour through the complement.
    model.LoadTexturePair(dir.Wide("p/masked.bmp"));
    // The grey of 0x20 gives 0 and not 32: the alpha picture is read as a yes or no for each
    // texel, not as a shade.
    EXPECT_EQ(AlphaOf(model.m_pTexture.get()), (std::vector<int>{255, 0, 0, 255, 0, 0}));
    EXPECT_EQ(AlphaOf(model.m_pComplement.get()), (std::vector<int>{0, 255, 255, 0, 255, 255}));
    // A W61 picture shows only where its alpha picture is white.
    model.LoadTexture(dir.Wide("p/w61.bmp"));
    EXPECT_EQ(AlphaOf(model.m_pTexture.get()), (std::vector<int>{255, 0, 0, 255, 0, 0}));
    // A picture cut short makes no texture.
    const std::string bmp = test_support::Bmp24(3, 2);
    dir.Write("p/cut.bmp", bmp.substr(0, bmp.size() / 2));
    // The texture from the previous step has to go first, or it could be mistaken for a result of
    // the damaged picture.
    model.ReleaseTextures();
    model.LoadTexture(dir.Wide("p/cut.bmp"));
    EXPECT_FALSE(model.m_pTexture);
}

TEST(VehicleModelFolders, ProjectFolderAndItsDataFolder)
{
    const struct {
        const wchar_t* project;
        const wchar_t* folder;
        const wchar_t* data;
    } cases[] = {
        {L"C:\\a\\b.pro", L"C:\\a\\", L"C:\\a\\b\\"},
        {L"/cases/2026/crash.pro", L"/cases/2026/", L"/cases/2026/crash/"},
        {L"", L"", L""},
    };
    // There is no fixture here to clear the global path, so the test saves it and puts it back
    // itself.
    const std::wstring saved = g_strDocPath;
    // The folder reaches up to and including the last separator. The data folder replaces the
    // extension with a separator of the same kind, and an empty project path gives empty results,
    // not a lone separator.
    for (const auto& c : cases) {
        g_strDocPath = c.project;
        EXPECT_EQ(GetProjectDirectory(), c.folder);
        EXPECT_EQ(GetProjectDataDirectory(), c.data);
    }
    g_strDocPath = saved;
}

std::string ReadAll(const std::filesystem::path& p)
{
    // Binary mode keeps the carriage returns on Windows, so the comparison sees the exact line
    // ends written.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(VehicleModelExport, OneTriangleVrmlLineForLine)
{
    test_support::TempFolder dir;
    C3DCarModel model;
    // Three vertices of eight floats: position, normal and texture coordinates. The triangle count
    // next to them has to match, since it is set by hand here and not by a reader.
    model.m_BodyVertices = {{1, 2, 3, 0, 0, 1, 0.5f, 0.25f}, {-1, 0, 0, 0, 1, 0, 0, 0}, {0, 0, -0.5f, 1, 0, 0, 1, 1}};
    model.m_nBodyTriangles = 1;
    ASSERT_EQ(model.Export(dir.Wide("car.WRL")), 1);
    // The corner order is reversed, 2, 1, 0, and -1 ends the face. Points, normals and texture
    // coordinates keep the order of the vertex list, so only the index line turns the face round.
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
    // An unknown extension still returns 1. Callers cannot tell from the result that no file was
    // written.
    EXPECT_EQ(model.Export(dir.Wide("c.obj")), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("c.obj")));

    ASSERT_EQ(model.Export(dir.Wide("car.Dxf")), 1);
    Zeichna::CDxfDraw back;
    ASSERT_EQ(ReadDXF(dir.Wide("car.Dxf"), &back, 0), 1);
    // DXF has no list of triangles here; each one becomes a solid with four points. The fourth
    // repeats the first, which the checks below compare in x and y.
    ASSERT_EQ(back.GetSolidCount(false), 1u);
    for (const auto& e : back.GetEntities()) {
        const auto* solid = dynamic_cast<const Zeichna::CDxfSolid*>(e.get());
        ASSERT_NE(solid, nullptr);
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

namespace {

TEST(VehicleModelPictures, PicturesReadAs24BitAndDamagedOnesGiveNothing)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    const std::string bmp = test_support::Bmp24(4, 2);
    dir.Write("car.bmp", bmp);
    dir.Write("cut.bmp", bmp.substr(0, bmp.size() / 2));
    const std::vector<uint8_t> dib = LoadImageDIB(dir.Wide("car.bmp"));
    // The result starts with the information header of 40 bytes, without the file header. A row of
    // four pixels takes 4 · 3 = 12 bytes and needs no padding, and there are two rows.
    ASSERT_GE(dib.size(), 40u + 2 * 12);
    EXPECT_EQ(dib[14], 24); // bits per pixel in the information header
    EXPECT_TRUE(LoadImageDIB(dir.Wide("cut.bmp")).empty());
    EXPECT_TRUE(LoadImageDIB(dir.Wide("none.bmp")).empty());

    // With no alpha picture on disk the answer is the name it would have with the picture's own
    // extension. Callers must still check that the file exists.
    EXPECT_EQ(GetAlphaImageName(dir.Wide("car.bmp")), dir.Wide("car_a.bmp"));
    // Only the start of a GIF is written, too little for a picture. The name is therefore chosen
    // by the file's presence and not by its content.
    dir.Write("car_a.gif", "GIF89a");
    EXPECT_EQ(GetAlphaImageName(dir.Wide("car.bmp")), dir.Wide("car_a.gif"));
}

} // namespace
