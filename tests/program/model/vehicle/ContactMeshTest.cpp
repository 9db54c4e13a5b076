/*
 * Checks how a vehicle's contact mesh turns penetration into forces, and how it is built,
 * recorded, drawn and saved. The force tests put a flat triangle into a mesh, run a contact update
 * and read the result from m_Pending; from there the forces become accelerations, a path the last
 * test follows through a whole time step. An update leaves dents in the nodes, so a repeated
 * update gives other numbers unless the mesh is restored first. The meshes belong to the global
 * vehicles and obey a global switch that the fixture turns on and off around each test.
 */
#include "program/model/vehicle/CarContactMesh.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using V3 = Tensa::Vector3d;

// Two vehicles of 1000 kg with round moments of inertia, so that expected accelerations can be
// worked out by hand. The base class rebuilds the vehicles and sets g_nCars to 0 before this
// constructor runs, so these values hold.
class ContactMesh : public CarTest {
protected:
    ContactMesh()
    {
        // CarTest::Reset leaves both contact switches alone. The time step test sets
        // g_bContactEvenStep to 1, which would carry over into the next test without a fresh value
        // here.
        g_bMeshContact = 1;
        g_bContactEvenStep = 0;
        g_nCars = 2;
        for (int i = 0; i < 2; ++i) {
            g_Cars[i].m_dMass = 1000.0;
            g_Cars[i].m_dInertia[0] = 500.0;
            g_Cars[i].m_dInertia[1] = 1500.0;
            g_Cars[i].m_dInertia[2] = 2000.0;
            g_Cars[i].m_ContactMesh.Reset(i);
        }
    }
    ~ContactMesh() override
    {
        // Switched off here because the base class does not do it; tests of other fixtures would
        // otherwise run with mesh contact on.
        g_bMeshContact = 0;
        for (CCar& car : g_Cars) car.m_ContactMesh.Reset();
    }

    // A right triangle of 1 m legs at height z whose nodes get 10 kN/m
    // (area 0.5 m² at 20000 N/m³); facing down when down is set.
    static void FlatTriangle(CarContactMesh& mesh, double z, bool down)
    {
        mesh.m_dAreaStiffness = 20000.0;
        const V3 a(0, 0, z), b(1, 0, z), c(0, 1, z);
        // Swapping two corners reverses the winding: a, b, c runs counterclockwise seen from above
        // and faces up, a, c, b faces down.
        if (down)
            mesh.AddSubdividedTriangle(a, c, b, 1);
        else
            mesh.AddSubdividedTriangle(a, b, c, 1);
    }

    CarContactMesh& Mesh(int i) { return g_Cars[i].m_ContactMesh; }
    test_support::TempFolder dir;
};

TEST_F(ContactMesh, NodeBelowGroundPushesWithSpringAndStepFreeDamping)
{
    CarContactMesh& mesh = Mesh(0);
    FlatTriangle(mesh, -0.05, true);
    // The force must not depend on the step size: 500 N of spring plus 250 N of damping, 750 N
    // each time. Damping taken from depth over time would differ tenfold between 0.001 and 0.01.
    for (double dt : {0.001, 0.005, 0.01}) {
        g_dCurTimeStep = dt;
        // Puts the nodes back to rest with no remembered penetration. Otherwise the second pass
        // would find the 5 cm already taken up and lose the damping share.
        for (ContactMeshNode& n : mesh.m_Nodes)
            n = ContactMeshNode{n.rest, n.rest, n.rest, 0, 0, 0, 0, V3(0, 0, 1), -1, 0};
        mesh.ClearContacts();
        mesh.UpdateGroundContacts();
        ASSERT_EQ(mesh.m_Pending.Size(), 3u);
        for (const ContactRecord& r : mesh.m_Pending) {
            EXPECT_NEAR(r.force.z, 10000 * 0.05 + 0.05 * 10000 / 2, 1e-9) << dt;
            EXPECT_NEAR(r.force.x, 0, 1e-12);
        }
    }
    // Deformation energy 3 nodes x 0.5 x 10000 x 0.05².
    EXPECT_NEAR(g_Cars[0].m_dEES, std::sqrt(2 * 37.5 / 1000.0), 1e-12);

    // Forces at (0,0), (1,0), (0,1): moments about x 750, about y -750.
    V3 a, aa;
    // The results are 2.25 m/s² upwards from 2250 N, 1.5 rad/s² about x and -0.5 rad/s² about y.
    // Vertical forces have no moment about z.
    mesh.AddContactAccelerations(&a.x, &a.y, &a.z, &aa.x, &aa.y, &aa.z);
    EXPECT_NEAR(a.z, 3 * 750 / 1000.0, 1e-12);
    EXPECT_NEAR(aa.x, 750 / 500.0, 1e-12);
    EXPECT_NEAR(aa.y, -750 / 1500.0, 1e-12);
    EXPECT_NEAR(aa.z, 0, 1e-12);
}

TEST_F(ContactMesh, UnloadingNodeKeepsItsDentAndDamps)
{
    CarContactMesh& mesh = Mesh(0);
    FlatTriangle(mesh, -0.05, true);
    g_dCurTimeStep = 0.005;
    // This update leaves a largest penetration of 0.05 m in the nodes, against which the next one
    // measures. ClearContacts drops the forces but not that memory.
    mesh.UpdateGroundContacts();
    mesh.ClearContacts();
    // Lifted by 1 cm: penetration 0.04 lies below 99 % of 0.05.
    mesh.m_Pos.z = 0.01;
    mesh.UpdateGroundContacts();
    ASSERT_EQ(mesh.m_Pending.Size(), 3u);
    // 400 N of spring less 50 N of damping: the depth changed by -0.01 m, so damping weakens the
    // push while the node withdraws.
    EXPECT_NEAR(mesh.m_Pending[0].force.z, 10000 * 0.04 + (0.04 - 0.05) * 10000 / 2, 1e-9);
    // The node moves up by its penetration, from -0.05 to -0.01. With the mesh at 0.01 that is
    // exactly ground level, so the next update finds no contact.
    EXPECT_NEAR(mesh.m_Nodes[0].shape.z, -0.01, 1e-12);
    mesh.ClearContacts();
    mesh.UpdateGroundContacts();
    EXPECT_EQ(mesh.m_Pending.Size(), 0u);
    // m_Shown survives ClearContacts: three contacts from each of the first two updates, none from
    // the third.
    EXPECT_EQ(mesh.m_Shown.Size(), 6u);
}

TEST_F(ContactMesh, FrictionRampsUpToFullBelowTwoKilometresPerHour)
{
    struct Case {
        double speed, ramp;
    };
    // The ramp is the speed in km/h over 2, capped at 1: 0.1 m/s is 0.36 km/h and gives 0.18, 2
    // m/s is 7.2 km/h and gives 1.
    for (Case c : {Case{0.1, 0.18}, Case{0.5, 0.9}, Case{2.0, 1.0}}) {
        CarContactMesh& mesh = Mesh(0);
        // Without the reset the triangles would pile up from case to case, and there would be more
        // than three contacts.
        mesh.Reset();
        FlatTriangle(mesh, -0.05, true);
        mesh.m_Vel = V3(c.speed, 0, 0);
        // The time step is still 0 from the base class; the normal force is 750 N all the same.
        mesh.UpdateGroundContacts();
        ASSERT_EQ(mesh.m_Pending.Size(), 3u);
        // mu = min(0.5 of the mesh, 0.8 of the road).
        EXPECT_NEAR(mesh.m_Pending[0].force.x, -0.5 * 750 * c.ramp, 1e-9) << c.speed;
    }
}

TEST_F(ContactMesh, SwitchedOffComputesAndStoresNothing)
{
    g_bMeshContact = 0;
    CarContactMesh& mesh = Mesh(0);
    FlatTriangle(mesh, -0.05, true);
    mesh.UpdateGroundContacts();
    EXPECT_EQ(mesh.m_Pending.Size(), 0u);
    // Storing reports success although nothing is stored, so the return value does not tell
    // whether an entry exists.
    EXPECT_EQ(mesh.StoreTimeData(1.0), 1);
    EXPECT_EQ(mesh.m_TimeData.GetCount(), 0u);
}

TEST_F(ContactMesh, SlopePolygonTakesOverFromTheGround)
{
    // A level polygon at z = 0.02 under the triangle: the nodes sink 7 cm into it.
    const V3 corners[4] = {V3(-5, -5, 0.02), V3(5, -5, 0.02), V3(5, 5, 0.02), V3(-5, 5, 0.02)};
    ASSERT_NE(g_SlopePolygons.AddPolygonFromPoints(0.8, corners, 4, 1), nullptr);
    CarContactMesh& mesh = Mesh(0);
    FlatTriangle(mesh, -0.05, true);
    // The nodes now stand at z -0.02: 2 cm below the ground but 4 cm below the polygon. The
    // expected 600 N belong to the polygon's depth; the ground's would give 300 N.
    mesh.m_Pos.z = 0.03;
    mesh.UpdateGroundContacts();
    ASSERT_EQ(mesh.m_Pending.Size(), 3u);
    EXPECT_NEAR(mesh.m_Pending[0].force.z, 10000 * 0.04 * 1.5, 1e-6);
}

TEST_F(ContactMesh, TwoMeshesPushEachOtherApart)
{
    CarContactMesh& a = Mesh(0);
    CarContactMesh& b = Mesh(1);
    FlatTriangle(a, -0.55, true); // underside of vehicle 0, 5 cm into b
    FlatTriangle(b, 1.0, false);  // top of vehicle 1, at world z 0
    a.m_Pos = V3(0, 0, 0.5);
    b.m_Pos = V3(0, 0, -1.0);
    a.UpdateNodeNormals();
    b.UpdateNodeNormals();
    ASSERT_EQ(a.ContactWithMesh(b, 1.0), 1);
    ASSERT_FALSE(a.m_Pending.Empty());
    EXPECT_NEAR(a.m_Pending[0].force.z, 750.0, 1e-9);
    // A contact goes into both lists with opposite forces, so the pair adds no net force to the
    // two vehicles together.
    ASSERT_EQ(b.m_Pending.Size(), a.m_Pending.Size());
    EXPECT_NEAR(b.m_Pending[0].force.z, -750.0, 1e-9);
    // The point is relative to the mesh's own position: world z 0, b's surface, less b's height of
    // -1 gives 1.
    EXPECT_NEAR(b.m_Pending[0].point.z, 1.0, 1e-12);
}

TEST_F(ContactMesh, BuildingMergesSharedCorners)
{
    CarContactMesh& mesh = Mesh(0);
    const V3 p0(0, 0, 0), p1(1, 0, 0), p2(1, 1, 0), p3(0, 1, 0);
    mesh.AddSubdividedTriangle(p0, p1, p2, 1);
    mesh.AddSubdividedTriangle(p0, p2, p3, 1);
    mesh.AddSubdividedTriangle(p0, p1, V3(0.0005, 0, 0), 1); // degenerate: dropped
    ASSERT_EQ(mesh.m_Nodes.Size(), 6u);
    mesh.MergeCoincidentNodes();
    ASSERT_EQ(mesh.m_Nodes.Size(), 4u);
    // Merging renumbers the triangles to the surviving nodes: p3 was the sixth node added and is
    // now index 3.
    const int second[3] = {mesh.m_Triangles[1].v[0], mesh.m_Triangles[1].v[1], mesh.m_Triangles[1].v[2]};
    EXPECT_EQ(second[0], 0);
    EXPECT_EQ(second[1], 2);
    EXPECT_EQ(second[2], 3);

    mesh.Reset();
    mesh.AddSubdividedTriangle(p0, p1, p2, 3);
    // Level 3 cuts a side into four parts, which gives 4 x 4 triangles; level 1 leaves the
    // triangle whole.
    EXPECT_EQ(mesh.m_Triangles.Size(), 16u);
    mesh.MergeCoincidentNodes();
    EXPECT_EQ(mesh.m_Nodes.Size(), 15u); // 5 + 4 + 3 + 2 + 1 grid points
}

TEST_F(ContactMesh, BuiltFromTheSolidsOfTheBodyDrawing)
{
    CCar& car = g_Cars[0];
    car.m_dCogHeight = 0.5;
    // A square of the given size at z = 1, in the given group.
    const auto addSolid = [](Zeichna::CDxfDraw& drawing, float size, uint16_t group) {
        const Tensa::Vector3f corners[4] = {{0, 0, 1}, {size, 0, 1}, {size, size, 1}, {0, size, 1}};
        const util::ref_ptr<Zeichna::CDxfSolid> solid(new Zeichna::CDxfSolid(corners, nullptr, false));
        solid->SetGroupNr(group);
        drawing.AddEntityImpl(solid.get(), false);
    };
    struct Case {
        float size;
        uint16_t group;
        bool own;
        size_t triangles;
    };
    // Corners up to 2 m apart: level 3 (16 per half); 0.3 m: level 1; group 41: none.
    for (Case c : {Case{1.4f, 1, true, 32}, Case{0.3f, 1, true, 2}, Case{1.4f, 41, true, 0}, Case{1.4f, 1, false, 2}}) {
        Zeichna::CDxfDraw other;
        Zeichna::CDxfDraw& drawing = c.own ? *car.m_pDxfCar3D : other;
        // The vehicle's drawing outlives a case, so the solid of the case before has to go.
        drawing.RemoveAllEntities();
        addSolid(drawing, c.size, c.group);
        // Null stands for the vehicle's own drawing. A drawing passed in is not subdivided: the
        // 1.4 m square gives 2 triangles instead of 32. A build replaces the mesh before it, so
        // the counts do not add up over the cases.
        Mesh(0).BuildFromCarDrawing(c.own ? nullptr : &drawing);
        EXPECT_EQ(Mesh(0).m_Triangles.Size(), c.triangles) << c.size << " " << c.group;
        if (c.triangles) {
            // Nodes are kept relative to the centre of gravity: drawn at z 1, less its height of
            // 0.5.
            EXPECT_NEAR(Mesh(0).m_Nodes[0].rest.z, 0.5, 1e-12);
        }
    }
    EXPECT_EQ(Mesh(0).m_Nodes.Size(), 4u); // the two halves share their diagonal

    g_bMeshContact = 0;
    // With the switch off a build still empties the mesh, here of the two triangles left from the
    // last case.
    Mesh(0).BuildFromCarDrawing(nullptr);
    EXPECT_TRUE(Mesh(0).m_Triangles.Empty());
}

TEST_F(ContactMesh, TimeDataFoundByTime)
{
    CarContactMesh& mesh = Mesh(0);
    EXPECT_EQ(mesh.m_TimeData.FindAt(0.0), nullptr);
    FlatTriangle(mesh, 0, false);
    for (double t : {0.1, 0.2, 0.3}) {
        mesh.m_Nodes[0].deformed.z = t;
        ASSERT_EQ(mesh.StoreTimeData(t), 1);
    }
    // A time before the first entry gets the first, a time between two entries the later one, a
    // time past the end the last. The stored height equals the entry's time and so names the entry
    // found.
    EXPECT_EQ((*mesh.m_TimeData.FindAt(-1.0))[0].deformed.z, 0.1);
    EXPECT_EQ((*mesh.m_TimeData.FindAt(0.15))[0].deformed.z, 0.2);
    EXPECT_EQ((*mesh.m_TimeData.FindAt(9.0))[0].deformed.z, 0.3);
}

TEST_F(ContactMesh, DrawnAtTheStoredStepWithItsContactsAsLines)
{
    CarContactMesh& mesh = Mesh(0);
    FlatTriangle(mesh, 0, false);
    mesh.m_Nodes[0].deformed.z = 0.1;
    ASSERT_EQ(mesh.StoreTimeData(0.1), 1);
    mesh.m_Nodes[0].deformed.z = 0.5;
    mesh.m_Pos = V3(10, 0, 0);
    mesh.UpdateRotation();
    ContactList::Add(mesh.m_Shown, V3(1, 0, 0), V3(0, 0, 2000));

    // Heights are rounded to centimetres because the set is searched for exact values.
    auto heights = [](const Zeichna::RecordingDrawContext& dc) {
        std::set<double> z;
        for (const auto* call : dc.Find("DrawTriangles"))
            for (const V3& p : call->model) z.insert(std::round(p.z * 100) / 100);
        return z;
    };
    for (const bool stored : {true, false}) {
        Zeichna::RecordingDrawContext dc;
        const double t = 0.1;
        // A time draws the recorded nodes, null the current ones. Position and contact lines are
        // the current ones in both cases.
        mesh.Draw(dc, stored ? &t : nullptr);
        const auto triangles = dc.Find("DrawTriangles");
        ASSERT_EQ(triangles.size(), 1u);
        EXPECT_EQ(triangles[0]->count, mesh.m_Triangles.Size());
        EXPECT_EQ(dc.Find("SetBrush").front()->brush.color, 0x99ff0000u);
        EXPECT_EQ(heights(dc).count(stored ? 0.1 : 0.5), 1u);
        EXPECT_EQ(heights(dc).count(stored ? 0.5 : 0.1), 0u);
        // 2 kN upwards at 1 m ahead of the mesh's origin: a line of 2 m.
        const auto lines = dc.Find("DrawLine");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(dc.Find("SetPen").back()->pen.color, 0x0000ff00u);
        EXPECT_NEAR(lines[0]->model[0].x, 11.0, 1e-12);
        EXPECT_NEAR(lines[0]->model[1].z, 2.0, 1e-12);
    }
}

TEST_F(ContactMesh, SectionRoundTripsAndRejectsDamage)
{
    CarContactMesh& mesh = Mesh(0);
    mesh.m_dFriction = 0.7;
    mesh.m_dElasticShare = 0.04;
    FlatTriangle(mesh, -0.05, true);
    mesh.UpdateGroundContacts();
    ASSERT_EQ(mesh.StoreTimeData(0.25), 1);
    // Changed after storing, so that the current nodes and the recorded ones differ and a mix-up
    // of the two shows.
    mesh.m_Nodes[1].deformed = V3(1, 2, 3);
    {
        Zeichna::CBinOutputFile out;
        ASSERT_TRUE(out.Open(dir.Wide("mesh.bin")));
        ASSERT_EQ(mesh.Write(&out), 1);
        out.Close();
    }
    const std::string bytes = test_support::ReadFile(dir / "mesh.bin");
    // Three doubles, then the nodes, triangles and time entries, each group behind a 4-byte count.
    // A node takes 116 bytes, a triangle 30, of which the last 6 are its vertex indices. The time
    // entry adds 390 bytes, for 804 in all.
    ASSERT_EQ(bytes.size(), 24u + 4 + 3 * 116 + 4 + 30 + 4 + (8 + 2 + 30 + 2 + 3 * 116));

    CarContactMesh& back = Mesh(1);
    {
        Zeichna::CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("mesh.bin")));
        ASSERT_EQ(back.Read(&in, 0), 1);
    }
    EXPECT_EQ(back.m_dFriction, 0.7);
    EXPECT_EQ(back.m_dElasticShare, 0.04);
    EXPECT_EQ(back.m_dAreaStiffness, 20000.0);
    ASSERT_EQ(back.m_Nodes.Size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ContactMeshNode &n = back.m_Nodes[i], &o = mesh.m_Nodes[i];
        EXPECT_EQ(n.deformed, o.deformed);
        EXPECT_EQ(n.rest, o.rest);
        EXPECT_EQ(n.maxPenetration, o.maxPenetration);
        EXPECT_EQ(n.adjacent, 1);
        EXPECT_EQ(n.reserved, -1);
        EXPECT_EQ(n.stiffness, 0.0); // not stored
    }
    ASSERT_EQ(back.m_Triangles.Size(), 1u);
    EXPECT_EQ(back.m_Triangles[0].v[1], mesh.m_Triangles[0].v[1]);
    ASSERT_EQ(back.m_TimeData.GetCount(), 1u);
    EXPECT_EQ(back.m_TimeData.GetAt(0).time, 0.25);
    EXPECT_EQ(back.m_TimeData.GetAt(0).nodes[1].deformed, mesh.m_TimeData.GetAt(0).nodes[1].deformed);

    // Damage: cut short, a vertex index beyond the nodes, a negative count.
    const size_t triangleIndex = 24 + 4 + 3 * 116 + 4 + 24;
    std::string badIndex = bytes;
    // The low byte of the second index; with three nodes the highest valid index is 2.
    badIndex[triangleIndex + 2] = 3;
    std::string negative = bytes;
    // The top byte of the node count, whose highest bit is the sign.
    negative[24 + 3] = char(0x80);
    std::string shortEntry = bytes.substr(0, bytes.size() - 50);
    // The mesh holds good data from the read above; a failed read must leave it empty, not partly
    // filled or as it was.
    for (const std::string& bad : {shortEntry, badIndex, negative}) {
        test_support::WriteFile(dir / "bad.bin", bad);
        Zeichna::CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("bad.bin")));
        EXPECT_EQ(back.Read(&in, 0), 0);
        EXPECT_TRUE(back.m_Nodes.Empty());
        EXPECT_TRUE(back.m_Triangles.Empty());
        EXPECT_EQ(back.m_TimeData.GetCount(), 0u);
    }
}

TEST_F(ContactMesh, MeshTooLargeForTheSectionIsRefused)
{
    CarContactMesh& mesh = Mesh(0);
    // The loop runs up to and including the limit, so there is one node too many.
    for (size_t i = 0; i <= CarContactMesh::kMaxStoredNodes; ++i) mesh.AddNode(V3(double(i), 0, 0));
    std::string message;
    {
        Zeichna::CBinOutputFile out;
        ASSERT_TRUE(out.Open(dir.Wide("big.bin")));
        EXPECT_EQ(mesh.Write(&out, &message), 0);
        out.Close();
    }
    EXPECT_NE(message.find("32767"), std::string::npos);
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(dir.Wide("big.bin")));
    // A refused mesh still leaves a readable empty section with no bytes over, so a reader ends up
    // exactly behind it.
    EXPECT_EQ(Mesh(1).Read(&in, 0), 1);
    EXPECT_TRUE(Mesh(1).m_Nodes.Empty());
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST_F(ContactMesh, TimeStepAddsMeshForcesToBothVehicles)
{
    // Vehicle 1's top reaches into vehicle 0's underside; vehicle 0 also stands in the ground.
    CarContactMesh& a = Mesh(0);
    CarContactMesh& b = Mesh(1);
    FlatTriangle(a, -0.55, true);
    FlatTriangle(b, 1.0, false);
    g_Cars[0].m_dLength = g_Cars[1].m_dLength = 4.0;
    g_Cars[0].m_dWidth = g_Cars[1].m_dWidth = 1.8;
    // The positions go to the vehicles, not to m_Pos as in the direct test above; the step has to
    // hand them on to the meshes.
    g_Cars[0].GetDynParams().SetPos(0, 0, 0.5);
    g_Cars[1].GetDynParams().SetPos(0, 0, -1.0);
    g_dCurTimeStep = 0.005;
    g_bContactEvenStep = 1;
    // Stepping vehicle 0 alone also accelerates vehicle 1, through the opposite half of their
    // contact.
    g_Cars[0].DiffParams();
    // The ground first: 3 x 750 N. Then vehicle 1 at the same 5 cm, which
    // the node already had, so no damping: 3 x 500 N up on 0, down on 1.
    EXPECT_NEAR(g_Cars[0].GetDynParams().GetAcc().z, (2250 + 1500) / 1000.0, 1e-9);
    EXPECT_NEAR(g_Cars[1].GetDynParams().GetAcc().z, -1500 / 1000.0, 1e-9);
    // The step uses up the pending forces; left in the lists, they would count again in the next
    // one.
    EXPECT_TRUE(a.m_Pending.Empty());
    EXPECT_TRUE(b.m_Pending.Empty());
}

} // namespace
