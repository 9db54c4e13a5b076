// The samples shipped in resources/samples/ (written by tools/samples/
// MakeSamples_gui.cpp) read back through the program's own readers and hold
// what a newcomer is promised: the vehicles of each class, their drawings,
// the crossing, two projects with their runs, rest positions and tyre marks,
// and a pedestrian multibody model.
#include "tests/program/project/ProjectFileSupport.h"

#include "platform/fw/CodePage.h"
#include "program/model/collision/RurovList.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicledata/VehicleFiles.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Samples()
{
    return test_support::SourceDir() / "resources" / "samples";
}

std::wstring Sample(const char* folder, const std::string& name)
{
    return (Samples() / folder / name).wstring();
}

template <class T>
size_t Count(const Zeichna::CDxfDraw& d)
{
    size_t n = 0;
    for (size_t i = 0; i < d.GetNumEntities(); ++i) n += dynamic_cast<T*>(d.GetEntity(i)) != nullptr;
    return n;
}

std::vector<Zeichna::COptTireMarkInfo*> TyreMarks()
{
    std::vector<Zeichna::COptTireMarkInfo*> marks;
    for (size_t i = 0; i < g_DxfDraw.GetNumEntities(); ++i)
        if (auto* m = dynamic_cast<Zeichna::COptTireMarkInfo*>(g_DxfDraw.GetEntity(i))) marks.push_back(m);
    return marks;
}

struct VehicleExpectation {
    const char* name;
    int type;
    double length, mass; // [m], [kg]
};

// The classes the samples promise, with the type code the model knows them by.
constexpr VehicleExpectation kVehicles[] = {
    {"Compact car", 0, 4.05, 1200},
    {"Estate car", 0, 4.75, 1550},
    {"Van", 1, 5.90, 2200},
    {"Lorry with trailer", 1, 9.50, 9000},
    {"Lorry with trailer - trailer", 6, 8.00, 4000},
    {"Motorcycle", 4, 2.15, 200},
    {"Bicycle", 4, 1.75, 15},
    {"Pedestrian", 11, 0.30, 75},
};

class SampleFilesTest : public ProjectFileTest {
protected:
    // The collision sample leaves its impacts in the list; they point into
    // the vehicles' histories, which go with the fixture.
    ~SampleFilesTest() override { g_RurovList.RemoveAll(); }
};

} // namespace

TEST_F(SampleFilesTest, VehicleFilesReadBackWithTheirClassAndDrawing)
{
    Listed().AddCar(true);
    for (const VehicleExpectation& v : kVehicles) {
        SCOPED_TRACE(v.name);
        CCar& car = g_Cars[0];
        car.m_nType = 99;
        car.m_AxleData.emptyMass = 1.0;
        ASSERT_EQ(ImportVehicleXml(Sample("vehicles", std::string(v.name) + ".xml"), 0), 1);
        EXPECT_EQ(car.m_nType, v.type);
        EXPECT_NEAR(car.m_dLength, v.length, 1e-9);
        EXPECT_NEAR(car.m_AxleData.emptyMass, v.mass, 1e-9);
        EXPECT_EQ(car.m_AxleData.axles, 2);
        // Plausible throughout: the wheelbase within the length, the centre
        // of gravity above the ground and below the roof.
        EXPECT_GT(car.m_AxleData.axleDist[0], 0.0);
        EXPECT_LT(car.m_AxleData.axleDist[0], car.m_dLength);
        EXPECT_GT(car.GetCOGHeight(), 0.0);
        EXPECT_LT(car.GetCOGHeight(), car.m_dHeight);
        EXPECT_GT(car.m_dTireRadius[0], 0.0);

        Zeichna::CDxfDraw drawing;
        ASSERT_EQ(ReadDXF(Sample("vehicle-drawings", std::string(v.name) + ".dxf"), &drawing, 0), 1);
        EXPECT_GT(drawing.GetNumEntities(), 0u);
        const Zeichna::fRect r = drawing.GetEnclosingRect();
        // The body covers the vehicle's length; a drawbar or a walker's
        // stride reaches a little further.
        EXPECT_GE(r.right - r.left, v.length - 0.01);
        EXPECT_LE(r.right - r.left, v.length + 1.5);
    }
}

TEST_F(SampleFilesTest, CrossingReadsBackWithItsKerbsMarkingsAndName)
{
    Zeichna::CDxfDraw d;
    ASSERT_EQ(ReadDXF(Sample("projects", "Crossing.dxf"), &d, 0), 1);
    // Eight kerbs, four rounded corners, two stop lines, the dashes of the
    // centre lines (five on each of the four arms) and the name.
    EXPECT_EQ(Count<Zeichna::CDxfArc>(d), 4u);
    EXPECT_EQ(Count<Zeichna::CDxfLine>(d), 8u + 2u + 4u * 5u);
    ASSERT_EQ(Count<Zeichna::CDxfText>(d), 1u);
    const Zeichna::fRect r = d.GetEnclosingRect();
    EXPECT_NEAR(r.left, -40.0, 0.01);
    EXPECT_NEAR(r.right, 40.0, 0.01);
}

TEST_F(SampleFilesTest, CrossingReadsInAnOutsideDxfLibrary)
{
    if (!colvex_test::PythonModuleNeeded("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed (CI has it)";
    const std::string script = "import sys, ezdxf\n"
                               "doc = ezdxf.readfile(sys.argv[1])\n"
                               "kinds = [e.dxftype() for e in doc.modelspace()]\n"
                               "print(kinds.count('ARC'), kinds.count('TEXT'), len(kinds))\n";
    const colvex_test::ToolResult result =
        colvex_test::RunTool({"/usr/bin/python3", "-c", script, (Samples() / "projects" / "Crossing.dxf").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    int arcs = 0, texts = 0, all = 0;
    ASSERT_EQ(std::sscanf(result.output.c_str(), "%d %d %d", &arcs, &texts, &all), 3) << result.output;
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(texts, 1);
    EXPECT_GE(all, 4 + 1 + 30);
}

TEST_F(SampleFilesTest, ProjectsHoldTheirVehiclesRunsRestPositionsAndTyreMarks)
{
    struct Case {
        const char* file;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {"Braking run.pro", {L"Estate car"}},
        {"Crossing collision.pro", {L"Compact car", L"Estate car"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ResetProject();
        ASSERT_EQ(OpenProject(Sample("projects", c.file)), 0);
        EXPECT_TRUE(Shown().empty());
        ASSERT_EQ(g_nCars, static_cast<int>(c.names.size()));
        // The crossing is the project's drawing.
        EXPECT_EQ(Count<Zeichna::CDxfArc>(g_DxfDraw), 4u);
        EXPECT_EQ(TyreMarks().size(), 4u * c.names.size());
        for (int i = 0; i < g_nCars; ++i) {
            CCar& car = g_Cars[i];
            EXPECT_EQ(car.m_strName, c.names[static_cast<size_t>(i)]);
            EXPECT_GT(car.m_DxfTime.GetDrawing(0)->GetNumEntities(), 0u);
            // A whole run is stored, and it ends where the rest position is.
            EXPECT_GT(car.GetDataSetCount(), 100u);
            ASSERT_TRUE(car.IsTargetPosValid(kTargetRest, 0));
            Tensa::Vector3d pos, phi;
            car.GetTargetPos(pos, phi, kTargetRest, 0);
            CDataSet last;
            ASSERT_TRUE(car.GetCarDataForTime(1e6, last));
            EXPECT_NEAR(last.pos.x, pos.x, 0.01);
            EXPECT_NEAR(last.pos.y, pos.y, 0.01);
            EXPECT_LT(last.vel.Length(), 0.5);
        }
        for (const Zeichna::COptTireMarkInfo* m : TyreMarks()) {
            EXPECT_GE(m->GetVehicleIndex(), 0);
            EXPECT_LT(m->GetVehicleIndex(), g_nCars);
        }
    }
}

TEST_F(SampleFilesTest, PedestrianModelReadsBackStandingWithItsJointsAndSizesAgain)
{
    CMBSystem model;
    ASSERT_EQ(model.ReadDefinitionFile(Sample("multibody", "Pedestrian model.mbdef"), 0, nullptr), 1);
    const std::vector<std::wstring> names = {L"head",
                                             L"neck",
                                             L"Torso",
                                             L"Hip",
                                             L"left upper arm",
                                             L"left lower arm",
                                             L"right upper arm",
                                             L"right lower arm",
                                             L"Femur left",
                                             L"lower leg left",
                                             L"foot left",
                                             L"Femur right",
                                             L"lower leg right",
                                             L"Foot right"};
    ASSERT_EQ(model.BodyCount(), names.size());
    double mass = 0, lowest = 1e30, highest = -1e30;
    for (size_t i = 0; i < names.size(); ++i) {
        const CMultiBodyElement& b = model.Body(i);
        SCOPED_TRACE(fw::ToUtf8(b.m_strName));
        EXPECT_EQ(b.m_strName, names[i]);
        // One pedestrian, standing upright and still.
        EXPECT_GE(b.System, 30000);
        EXPECT_LT(b.System, 40000);
        EXPECT_EQ(b.System, model.Body(0).System);
        EXPECT_NEAR(b.m_InitPhi.Length(), 0.0, 1e-9);
        EXPECT_NEAR(b.m_InitVel.Length(), 0.0, 1e-9);
        EXPECT_GT(b.m_dMass, 0.5);
        EXPECT_GT(b.m_dStiffness, 0.0);
        mass += b.m_dMass;
        lowest = std::min(lowest, b.m_InitPos.z - b.m_dC);
        highest = std::max(highest, b.m_InitPos.z + b.m_dC);
    }
    EXPECT_NEAR(mass, 75.0, 1.0);
    // On the ground, about as tall as the 1.75 m person it was sized for.
    EXPECT_NEAR(lowest, 0.0, 1e-5);
    EXPECT_NEAR(highest, 1.75, 0.15);
    EXPECT_GT(model.Body(0).m_InitPos.z, model.Body(2).m_InitPos.z);
    EXPECT_GT(model.Body(2).m_InitPos.z, model.Body(3).m_InitPos.z);
    EXPECT_GT(model.Body(3).m_InitPos.z, model.Body(9).m_InitPos.z);

    // Every body joined to the model, the knees, elbows and ankles as
    // hinges with a range, every joint with its stiffness.
    ASSERT_EQ(model.m_Joints.size(), 13u);
    int hinges = 0;
    for (const auto& j : model.m_Joints) {
        SCOPED_TRACE(fw::ToUtf8(j->m_strName));
        ASSERT_TRUE(j->HasBodies());
        EXPECT_GT(j->m_dStiffness, 0.0);
        if (j->GetType() == CMBJointType::HINGE_Y) {
            ++hinges;
            EXPECT_LT(j->m_dLoLimit, j->m_dHiLimit);
            EXPECT_GT(j->m_dHiLimit - j->m_dLoLimit, 1.0);
            EXPECT_LT(j->m_dHiLimit - j->m_dLoLimit, 3.2);
        } else {
            EXPECT_EQ(j->GetType(), CMBJointType::BALL_SOCKET);
        }
    }
    EXPECT_EQ(hinges, 6);
    // Bodies that touch where they stand do not push each other: a joint's two.
    for (const auto& j : model.m_Joints) EXPECT_FALSE(model.IsContactEnabled(j->m_nBody1, j->m_nBody2));
    // Feet apart and head away from the feet keep their contact.
    EXPECT_TRUE(model.IsContactEnabled(10, 13));
    EXPECT_TRUE(model.IsContactEnabled(0, 10));

    // The program's pedestrian sizing knows every body and joint of it.
    MBPedestrianData person;
    person.m_nAge = 40;
    person.m_dHeight = 1650;
    person.m_dWeight = 60;
    EXPECT_EQ(model.ApplyPedestrianData(person, true, false, model.Body(0).System), 1);
}
