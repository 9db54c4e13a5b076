/*
 * Checks the 3D drawing of multibody systems and rollover ellipsoids against a recording device,
 * so that meshes, materials, matrices and drawing calls can be read back as plain data. The MB3D
 * fixture brings up the device, the render system and the managers in a fixed order and takes them
 * down again. Its tests either create entities and look into the resulting meshes, or draw into a
 * LitContext and compare the recorded calls. WithColours ties a call to the colour set before it,
 * so the colour checks depend on the order of calls.
 */
#include "program/core/ProgramSettings.h"
#include "program/model/multibody/RolloverDetector.h"
#include "program/scene/Entity.h"
#include "program/scene/LitDrawing.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Mesh.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Technique.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "tests/program/scene/DeviceFixture.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Tensa::Vector3d;
using Tensa::Vector3f;
using util::ref_ptr;

namespace {

// In contact this replaces colour 1 on a body's mesh, but colour 2 on a rollover ellipsoid.
constexpr uint32_t kContact = MBRgb(255, 80, 80);

// The recording context with the 3D context's lighting states.
class LitContext : public Zeichna::RecordingDrawContext, public dx::LitDrawing {
public:
    void SetSpecularPower(float p) override { lit.push_back("power " + std::to_string(int(p))); }
    void SetSpecularEnable(bool on) override { lit.push_back(on ? "specular on" : "specular off"); }
    void SetTwoSidedLighting(bool on) override { lit.push_back(on ? "two-sided on" : "two-sided off"); }
    using RecordingDrawContext::MoveTo3f;
    // The points are kept as well as passed on, so a test can read track segments by index:
    // starts[i] and ends[i] belong together as long as each move is followed by one line.
    void MoveTo3f(float x, float y, float z) override
    {
        starts.push_back(Vector3f(x, y, z));
        RecordingDrawContext::MoveTo3f(x, y, z);
    }
    using RecordingDrawContext::LineTo3f;
    void LineTo3f(float x, float y, float z) override
    {
        ends.push_back(Vector3f(x, y, z));
        RecordingDrawContext::LineTo3f(x, y, z);
    }
    std::vector<std::string> lit;
    std::vector<Vector3f> starts, ends;
};

// Calls with the pen or brush colour in force when they were made.
std::vector<std::pair<const Zeichna::RecordingDrawContext::Call*, uint32_t>>
WithColours(const Zeichna::RecordingDrawContext& dc, const char* op)
{
    // Pen and brush share one colour variable, so whichever was set last counts. The returned
    // pointers lead into dc.calls and hold only while the context lives and records nothing more.
    std::vector<std::pair<const Zeichna::RecordingDrawContext::Call*, uint32_t>> out;
    uint32_t colour = 0xffffffff;
    for (const auto& c : dc.calls) {
        if (c.op == "SetPen")
            colour = c.pen.color;
        else if (c.op == "SetBrush")
            colour = c.brush.color;
        else if (c.op == op)
            out.emplace_back(&c, colour);
    }
    return out;
}

// The pass colour of a body colour 0x00BBGGRR.
D3DCOLORVALUE Expected(uint32_t c)
{
    // Swaps red and blue and leaves alpha at zero, which ExpectColour relies on: 0x001E140A, that
    // is red 10, green 20, blue 30, becomes 0x000A141E.
    return dx::ARGBToColor((c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
}

void ExpectColour(const D3DCOLORVALUE& got, uint32_t colour)
{
    const D3DCOLORVALUE want = Expected(colour);
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
    EXPECT_FLOAT_EQ(got.a, 0.0f);
}

const D3DMATERIAL9& PassOf(const dx::Mesh& mesh, uint32_t material)
{
    return mesh.GetMaterial(material)->GetTechnique(0)->GetPass(0)->m_Material.m_Material;
}

// Multibody systems on the recording device with the scene's managers.
class MB3D : public MBTest {
protected:
    MB3D()
    {
        // A constructor cannot use ASSERT, which returns from the function, so a missing device is
        // only recorded as a failure and the set-up goes on.
        if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) ADD_FAILURE() << "no device";
        dx::g_pHardwareBuffers = &registry;
        renderSystem = std::make_unique<dx::RenderSystem>();
        groups = std::make_unique<dx::ResourceGroupManager>();
        materials = std::make_unique<dx::MaterialManager>();
        meshes = std::make_unique<dx::MeshManager>();
    }
    ~MB3D() override
    {
        // The bodies go first, while the managers that hold their meshes and materials still
        // exist. The managers then fall in reverse order of creation, and pending passes are
        // processed before the render system is gone.
        system.Clear();
        meshes.reset();
        materials.reset();
        groups.reset();
        dx::ProcessPendingPasses();
        renderSystem.reset();
        dx::g_pHardwareBuffers = nullptr;
        dx::ReleaseDirect3D(list);
    }

    // Exponent 2 with three equal semi-axes gives a true sphere, and the two colours differ so
    // that a test can tell the lists apart.
    CMultiBodyElement& Sphere(int index, double r, const Vector3d& pos = {})
    {
        CMultiBodyElement& b = Add(pos);
        b.Index = index;
        b.SetShape(r, r, r, 2);
        b.m_Colour1 = MBRgb(10, 20, 30);
        b.m_Colour2 = MBRgb(200, 150, 100);
        return b;
    }
    // The state copies the body as it is now, orientation included, and replaces time, position
    // and contact; later changes to the body do not reach it.
    static void AddState(CMultiBodyElement& b, double t, const Vector3d& pos, int contact = 0)
    {
        CMBBodyState s;
        b.GetCurrentState(s);
        s.m_dTime = t;
        s.m_Pos = pos;
        s.m_nContact = contact;
        b.m_History.push_back(s);
    }

    d3d::ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    dx::HardwareBufferManager registry;
    std::unique_ptr<dx::RenderSystem> renderSystem;
    std::unique_ptr<dx::ResourceGroupManager> groups;
    std::unique_ptr<dx::MaterialManager> materials;
    std::unique_ptr<dx::MeshManager> meshes;
};

// The counts fit together: 400 faces with three corners of their own make 1200 vertices, and 400
// faces over eight octants make 50 each. The 200 faces of one material are thus four octants'
// worth.
TEST_F(MB3D, ASpheresMeshIsNamedByIndexAndHoldsTheTwoListsOnTheSphere)
{
    const double r = 0.4;
    CMultiBodyElement& b = Sphere(7, r);
    ref_ptr<dx::Mesh> mesh;
    b.CreateMesh(mesh);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetName(), "$MBElm0007");
    ASSERT_NE(mesh->GetGroup(), nullptr);
    EXPECT_EQ(mesh->GetGroup()->GetKey().GetName(), "$MBDef");
    EXPECT_EQ(mesh->GetFVF(), 18u);
    EXPECT_EQ(mesh->GetVertexCount(), 1200u);
    EXPECT_EQ(mesh->GetFaceCount(), 400u);
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    EXPECT_EQ(mesh->GetMaterial(0)->GetName(), "$MBElm0007m0~");
    EXPECT_EQ(mesh->GetMaterial(1)->GetName(), "$MBElm0007m1~");
    EXPECT_GT(mesh->GetUseCount(), 0u);
    const D3DMATERIAL9& m0 = PassOf(*mesh, 0);
    ExpectColour(m0.Diffuse, b.m_Colour1);
    ExpectColour(m0.Ambient, b.m_Colour1);
    EXPECT_EQ(m0.Power, 20.0f);
    EXPECT_EQ(m0.Specular.r, 1.0f);
    EXPECT_TRUE(mesh->GetMaterial(0)->GetTechnique(0)->GetPass(0)->m_Material.m_bSpecular);
    ExpectColour(PassOf(*mesh, 1).Diffuse, b.m_Colour2);

    const auto* v = static_cast<const float*>(mesh->LockVertexBuffer(0).pData);
    const auto* idx = static_cast<const uint16_t*>(mesh->LockIndexBuffer(0).pData);
    const DWORD* attr = mesh->LockAttributeBuffer(0).pData;
    int plusOctant = 0, minusOctant = 0;
    for (int i = 0; i < 1200; ++i) {
        // Six floats a vertex, position then normal; on a sphere about the origin the normal is
        // the position divided by the radius.
        const float* p = v + 6 * i;
        const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        ASSERT_NEAR(len, r, 1e-5) << i;
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(p[3 + k], p[k] / r, 1e-4) << i;
        ASSERT_EQ(idx[i], i);
    }
    for (int f = 0; f < 400; ++f) {
        ASSERT_EQ(attr[f], f < 200 ? 0u : 1u) << f;
        // The sum of the three corners has the signs of the face's centroid, which is enough to
        // name its octant; a single corner may lie on a border, where a coordinate is zero.
        float c[3] = {};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j) c[j] += v[6 * (3 * f + k) + j];
        if (c[0] > 0 && c[1] > 0 && c[2] > 0) {
            ++plusOctant;
            EXPECT_EQ(attr[f], 1u) << "(+,+,+) shows colour 2";
        }
        if (c[0] < 0 && c[1] < 0 && c[2] < 0) {
            ++minusOctant;
            EXPECT_EQ(attr[f], 0u) << "(-,-,-) shows colour 1";
        }
    }
    EXPECT_EQ(plusOctant, 50);
    EXPECT_EQ(minusOctant, 50);
    mesh->UnlockAttributeBuffer();
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
}

TEST_F(MB3D, EntitiesPlaceEachBodyAndTheContactColourFollowsOnceTheMeshExists)
{
    CMultiBodyElement& first = Sphere(0, 0.3);
    CMultiBodyElement& second = Sphere(1, 0.2);
    AddState(first, 0, {1, 2, 3}, 1);
    AddState(first, 1, {3, 2, 3}, 1);
    AddState(second, 0, {0, 0, 1});
    AddState(second, 1, {0, 0, 1});
    second.m_Quat = Tensa::Quat4d(); // the stored states keep the identity orientation

    ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    // Half way between the states at x = 1 and x = 3 the first body stands at 2, which the
    // translation row of its node's matrix must show.
    const double t = 0.5;
    system.CreateDXEntities(parent.get(), &t);
    ASSERT_EQ(parent->GetChildCount(), 2);
    auto* node = static_cast<dx::SceneNode*>(parent->GetFirstChild());
    const D3DXMATRIX& m = node->GetLocalMatrix();
    EXPECT_FLOAT_EQ(m.m[3][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(m.m[0][3], 0.0f);
    ASSERT_EQ(node->GetObjectCount(), 1);
    dx::MovableObject* object = node->GetFirstObject();
    EXPECT_EQ(object->GetRenderQueueGroup(), 200);
    EXPECT_NE(object->GetRenderFlags() & 0x20u, 0u);

    ref_ptr<dx::Mesh> mesh;
    first.CreateMesh(mesh);
    EXPECT_EQ(first.m_nContact, 1) << "the contact flag comes from the state shown";
    const size_t count = meshes->GetCount();
    EXPECT_EQ(count, 2u);

    // The call that built the mesh showed colour 1; the next shows contact.
    ref_ptr<dx::SceneNode> again(new dx::SceneNode);
    system.CreateDXEntities(again.get(), &t);
    ExpectColour(PassOf(*mesh, 0).Diffuse, kContact);
    ExpectColour(PassOf(*mesh, 1).Diffuse, first.m_Colour2);
    EXPECT_EQ(meshes->GetCount(), count) << "no mesh is built again";

    const double later = 5; // past the history: the last state, without contact
    first.m_History.back().m_nContact = 0;
    system.CreateDXEntities(again.get(), &later);
    ExpectColour(PassOf(*mesh, 0).Diffuse, first.m_Colour1);
}

// Building and recolouring are separate steps: the first call builds with colour 1 whatever the
// flag says, and a later call on the existing mesh applies the contact colour.
TEST_F(MB3D, AFreshMeshShowsColourOneEvenInContact)
{
    CMultiBodyElement& b = Sphere(3, 1);
    b.m_nContact = 1;
    ref_ptr<dx::Mesh> mesh;
    b.CreateMesh(mesh);
    ExpectColour(PassOf(*mesh, 0).Diffuse, b.m_Colour1);
    b.CreateMesh(mesh);
    ExpectColour(PassOf(*mesh, 0).Diffuse, kContact);
}

TEST_F(MB3D, ClearingTheSystemEmptiesTheGroupSoTheNextDrawingBuildsAnew)
{
    Sphere(0, 1);
    ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    const double t = 0;
    system.CreateDXEntities(parent.get(), &t);
    EXPECT_EQ(meshes->GetCount(), 1u);
    // The nodes are let go first, so that they do not keep the mesh in use when the system is
    // cleared.
    parent = nullptr;
    system.Clear();
    EXPECT_EQ(meshes->GetCount(), 0u);
    EXPECT_EQ(materials->Find("$MBElm0000m0~"), nullptr);

    // Index 0 again gives the same mesh name, but the radius is now 2 instead of 1, so a mesh left
    // over would show in the vertex length.
    CMultiBodyElement& b = Sphere(0, 2);
    parent = new dx::SceneNode;
    system.CreateDXEntities(parent.get(), &t);
    ASSERT_EQ(meshes->GetCount(), 1u);
    ref_ptr<dx::Mesh> mesh;
    b.CreateMesh(mesh);
    const auto* v = static_cast<const float*>(mesh->LockVertexBuffer(0).pData);
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 2.0, 1e-5) << "the new shape";
    mesh->UnlockVertexBuffer();
}

TEST_F(MB3D, NoSceneNoMeshAndNoBodiesNoNodes)
{
    ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
    const double t = 0;
    system.CreateDXEntities(parent.get(), &t);
    EXPECT_EQ(parent->GetChildCount(), 0);
    CMultiBodyElement& b = Sphere(0, 1);
    // Stands for a program without a scene: CreateMesh then has no manager to build with and
    // leaves the reference empty.
    meshes.reset();
    ref_ptr<dx::Mesh> mesh;
    b.CreateMesh(mesh);
    EXPECT_FALSE(mesh);
    system.CreateDXEntities(parent.get(), &t);
    EXPECT_EQ(parent->GetChildCount(), 1) << "the node is added without a mesh";
}

// A joint gives two lines, each from a body's centre to its joint point, and a spring-damper one
// line between its two points. The stored positions, 10 and 20, differ from the current ones, 0
// and 5, so the x values tell which state was drawn.
TEST_F(MB3D, LinesDrawTheCurrentOrStoredStatesInTheirColours)
{
    CMultiBodyElement& a = Sphere(0, 0.1, {0, 0, 0});
    CMultiBodyElement& b = Sphere(1, 0.1, {5, 0, 0});
    AddState(a, 0, {10, 0, 0});
    AddState(a, 1, {10, 0, 0});
    AddState(b, 0, {20, 0, 0});
    AddState(b, 1, {20, 0, 0});
    Join(0, 1, {1, 0, 0}, {-1, 0, 0});
    Spring(0, 1, {0, 1, 0}, {0, -1, 0});

    LitContext now;
    // A time far before the history selects the current states, a time inside it the stored ones.
    system.DXDraw(now, -1e10);
    auto lines = WithColours(now, "DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, system.m_JointColour);
    EXPECT_EQ(lines[0].first->model[0].x, 0.0) << "the current state";
    EXPECT_EQ(lines[0].first->model[1].x, 1.0);
    EXPECT_EQ(lines[1].first->model[0].x, 5.0);
    EXPECT_EQ(lines[2].second, system.m_SpringDamperColour);
    EXPECT_EQ(lines[2].first->model[1].x, 5.0);
    EXPECT_EQ(lines[2].first->model[1].y, -1.0);
    EXPECT_EQ(now.lit, (std::vector<std::string>{"power 20", "power 20"}));

    LitContext stored;
    system.DXDraw(stored, 0.5);
    lines = WithColours(stored, "DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].first->model[0].x, 10.0);
    EXPECT_EQ(lines[1].first->model[0].x, 20.0);

    system.m_SpringDampers.front()->m_nBroken = 1;
    LitContext broken;
    system.DXDraw(broken, 0.5);
    EXPECT_EQ(WithColours(broken, "DrawLine").size(), 2u);
}

// Bodies 0 and 2 are the first of their subsystems, and x equals the index, so the starts must be
// 0 and 2, in body order and not by system number. Of the states at 0, 1 and 2 s, two lie before
// 1.5, which makes one segment.
TEST_F(MB3D, TracksDrawTheFirstBodyOfEverySubsystem)
{
    const int32_t systems[4] = {30000, 30000, 10000, 10000};
    for (int i = 0; i < 4; ++i) {
        CMultiBodyElement& b = Sphere(i, 0.1);
        b.System = systems[i];
        for (int k = 0; k < 3; ++k) AddState(b, k, {double(i), double(k), 0});
    }
    LitContext dc;
    system.DXDrawTracks(dc, 1.5);
    ASSERT_EQ(dc.starts.size(), 2u);
    EXPECT_EQ(dc.starts[0].x, 0.0f);
    EXPECT_EQ(dc.starts[1].x, 2.0f);
    ASSERT_EQ(dc.ends.size(), 2u) << "one segment each up to t";
    EXPECT_EQ(dc.ends[1].x, 2.0f);
    EXPECT_EQ(dc.ends[1].y, 1.0f);
    ASSERT_FALSE(dc.calls.empty());
    EXPECT_EQ(dc.calls.front().op, "SetPen");
    EXPECT_EQ(dc.calls.front().pen.color, MBRgb(32, 32, 32));

    Zeichna::RecordingDrawContext plan;
    system.DrawTracks(plan, nullptr, 10);
    ASSERT_EQ(WithColours(plan, "DrawPolyline").size(), 1u);
    EXPECT_EQ(WithColours(plan, "DrawPolyline")[0].first->model[0].x, 0.0);
}

// The mesh contact switch is global, so its value is kept and put back around each test.
class Rollover3D : public MB3D {
protected:
    Rollover3D() { saved = g_bMeshContact; }
    ~Rollover3D() override { g_bMeshContact = saved; }
    CROEllipsoid Ellipsoid(int wheel, const Vector3d& pos)
    {
        CROEllipsoid e;
        e.SetShape(1, 0.5, 0.25, 6);
        e.m_nWheelIndex = wheel;
        e.m_Pos = pos;
        e.m_R = Tensa::Matrix3d();
        return e;
    }
    int32_t saved = 0;
};

// Two ellipsoids of 25 cells with two lists each give 100 lists; the first 50 belong to the body,
// the rest to the wheel in contact. A list has 24 points, that is eight triangles.
TEST_F(Rollover3D, EachEllipsoidDrawsTwoListsPerCellInItsColoursAndResetsTheWorldMatrix)
{
    CRolloverDetector detector;
    LitContext empty;
    detector.Draw(empty);
    EXPECT_TRUE(empty.calls.empty());
    EXPECT_TRUE(empty.lit.empty());

    detector.AddEllipsoid(Ellipsoid(CROEllipsoid::kBodyEllipsoid, {1, 2, 3}));
    detector.AddEllipsoid(Ellipsoid(0, {0, 0, 0}));
    detector.GetAt(1).m_nContact = 1;
    D3DXMATRIX moved;
    D3DXMatrixIdentity(&moved);
    moved.m[3][0] = 7;
    // A world matrix with an offset is left in place, so that the identity found after drawing
    // must come from Draw itself.
    renderSystem->SetWorldMatrix(0, moved);

    g_bMeshContact = 0;
    LitContext dc;
    detector.Draw(dc);
    EXPECT_EQ(dc.lit, (std::vector<std::string>{"power 20", "specular on", "two-sided on"}));
    const auto lists = WithColours(dc, "DrawTriangles");
    ASSERT_EQ(lists.size(), 2u * 25 * 2);
    const CROEllipsoid& body = detector.GetAt(0);
    for (size_t k = 0; k < lists.size(); ++k) {
        ASSERT_EQ(lists[k].first->model.size(), 24u);
        // Odd lists are second lists, and contact recolours just those: list 50 keeps colour 1,
        // list 51 takes the contact colour.
        const bool second = k % 2 == 1, contact = k >= 50;
        EXPECT_EQ(lists[k].second, second ? (contact ? kContact : body.m_Colour2) : body.m_Colour1) << k;
    }
    // A first list holds the octants with an even number of minus signs.
    for (const Vector3d& p : lists[0].first->model) EXPECT_GE(p.x * p.y * p.z, -1e-12);
    for (const Vector3d& p : lists[1].first->model) EXPECT_LE(p.x * p.y * p.z, 1e-12);
    const D3DXMATRIX& world = renderSystem->GetMatrix(dx::RenderSystem::kWorld);
    EXPECT_EQ(world.m[3][0], 0.0f);
    EXPECT_EQ(world.m[0][0], 1.0f);

    g_bMeshContact = 1;
    LitContext meshModel;
    detector.Draw(meshModel);
    EXPECT_EQ(WithColours(meshModel, "DrawTriangles").size(), 50u) << "only the wheel disc";
}

} // namespace
