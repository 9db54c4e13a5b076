/*
 * Exercises the model as an editor would: drawing it, passing its objects through a property grid,
 * and changing the selected nodes and elements. RecordingTarget and MapSink stand in for the
 * screen and the grid; they only store what the library hands them, and the tests then look at the
 * stored values. The drawing test also runs a short simulation, because colours by result need
 * steps saved in CResultsData first.
 */
#include "platform/elastra/FEDrawTarget.h"
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/ResultsData.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keeps polygons in the order they are drawn, so shapes[0] is the first visible element. Lines,
// markers and texts are dropped, so a shape count counts elements only.
struct RecordingTarget : run::FEDrawTarget {
    // Polygon fills the colours, FalseColorPolygon the coordinates and the texture; whatever the
    // other call would have set stays empty or null.
    struct Shape {
        std::vector<run::Vec3> points;
        std::vector<uint32_t> colors;
        std::vector<float> coords;
        const void* texture = nullptr;
    };
    std::vector<Shape> shapes;
    void Line(const run::Vec3&, const run::Vec3&, uint32_t) override {}
    void Polygon(const run::Vec3* p, const uint32_t* rgb, int n) override
    {
        // Copies the points and colours, since the caller's arrays need not outlive the call.
        shapes.push_back({{p, p + n}, {rgb, rgb + n}, {}, nullptr});
    }
    void FalseColorPolygon(const run::Vec3* p, const float* c, int n, const void* texture) override
    {
        shapes.push_back({{p, p + n}, {}, {c, c + n}, texture});
    }
    void Marker(const run::Vec3&, uint32_t) override {}
    void Text(const run::Vec3&, const std::string&, uint32_t) override {}
};

// A grid as a map: what FillGrid puts in, ReadGrid takes out.
struct MapSink : run::FEPropertySink {
    // Integers share this map with the doubles. A double holds any 32-bit int exactly, so
    // GetInteger gets back what AddInteger stored.
    std::map<int, double> numbers;
    std::map<int, std::string> texts;
    std::map<int, bool> flags;
    void AddNumber(int id, const std::string&, double v) override { numbers[id] = v; }
    void AddInteger(int id, const std::string&, int v) override { numbers[id] = v; }
    void AddText(int id, const std::string&, const std::string& v) override { texts[id] = v; }
    void AddFlag(int id, const std::string&, bool v) override { flags[id] = v; }
    template <class M, class T>
    static bool Get(const M& m, int id, T& v)
    {
        const auto it = m.find(id);
        // Leaves v untouched for a missing id, which lets a reading object keep the value it had.
        if (it == m.end()) return false;
        v = static_cast<T>(it->second);
        return true;
    }
    bool GetNumber(int id, double& v) const override { return Get(numbers, id, v); }
    bool GetInteger(int id, int& v) const override { return Get(numbers, id, v); }
    bool GetText(int id, std::string& v) const override { return Get(texts, id, v); }
    bool GetFlag(int id, bool& v) const override { return Get(flags, id, v); }
};

} // namespace

TEST(ElastraModel, DrawingColoursByPartOrByTheResultsPlace)
{
    test_support::TempFolder dir;
    dir.Write("plate.in", elastra_test::kPlate);
    run::ModelSmp model(1, "");
    model.ReadModel(dir.Path("plate.in").string());
    // kPlate marks its second triangle as hidden, and both are wanted here.
    model.GetElementList()[1].m_bHidden = false;
    run::CResultsData results;
    RecordingTarget parts;
    // Colouring by part needs neither saved steps nor a texture, so the results are still empty.
    results.DrawAtTime(parts, 0, nullptr, {run::kDisplayParts, 0, 0}, model);
    ASSERT_EQ(parts.shapes.size(), 2u);
    // The parts' colours 16711680 and 255 are 0xFF0000 and 0x0000FF, given once for each of the
    // three corners.
    EXPECT_EQ(parts.shapes[0].colors, (std::vector<uint32_t>(3, 0xFF0000)));
    EXPECT_EQ(parts.shapes[1].colors, (std::vector<uint32_t>(3, 0x0000FF)));

    model.PrepareModel();
    model.InitSimulation();
    // Two steps are saved, at 0 and 2 ms. The draws below ask for times in between and after them,
    // to see which step is chosen.
    results.SaveCurSimData(0, model);
    model.Simulate(2);
    results.SaveCurSimData(2, model);
    run::ElDisplayMode mode{3, 0, 0};
    // Has to run before drawing: it puts the range of the values into mode, and the texture
    // coordinates are places within that range.
    results.UpdateMinMax(mode);
    // Only the address matters. It is handed through to the target and never read.
    const int texture = 0;
    RecordingTarget at2;
    // 2.5 ms lies after the last saved step, so the step at 2 ms is shown.
    results.DrawAtTime(at2, 2.5, &texture, mode, model);
    ASSERT_EQ(at2.shapes.size(), 2u);
    EXPECT_EQ(at2.shapes[0].texture, &texture);
    // The clamped node 1 lies at the top of the z range (0), the pushed corner 2 at its bottom.
    EXPECT_FLOAT_EQ(at2.shapes[0].coords[0], 1);
    EXPECT_FLOAT_EQ(at2.shapes[0].coords[1], 0);
    // The node starts at z = 0, so its drawn z is its displacement alone.
    EXPECT_FLOAT_EQ(static_cast<float>(at2.shapes[0].points[1].z), static_cast<float>(model.NodeDisplacement(1).z));
    // Before the second step the first one shows: nothing has moved.
    RecordingTarget at1;
    results.DrawAtTime(at1, 1, &texture, mode, model);
    EXPECT_EQ(at1.shapes[0].points[1], (run::Vec3{100, 0, 0}));
    // A hidden element is not drawn.
    model.GetElementList()[0].m_bHidden = true;
    RecordingTarget hidden;
    results.DrawAtTime(hidden, 2, &texture, mode, model);
    EXPECT_EQ(hidden.shapes.size(), 1u);
}

TEST(ElastraModel, ObjectsFillTheGridAndReadItBack)
{
    const auto model = elastra_test::FullModel();
    MapSink sink;
    model->GetMaterialList()[0]->FillGrid(sink);
    // Changed in the sink as a user would change it in the grid: item 2 is the Young's modulus and
    // item 1 the name.
    sink.numbers[2] = 70;
    sink.texts[1] = "Alu";
    model->GetMaterialList()[0]->ReadGrid(sink);
    EXPECT_EQ(model->GetMaterialList()[0]->m_dYoung, 70);
    EXPECT_EQ(model->GetMaterialList()[0]->m_strName, "Alu");

    MapSink constraint;
    model->GetConstraintList()[0]->FillGrid(constraint);
    // Items 2, 3 and 4 are the x, y and z directions; the fixture's clamp fixes x and z.
    EXPECT_EQ(constraint.flags, (std::map<int, bool>{{2, true}, {3, false}, {4, true}}));
    constraint.flags[3] = true;
    constraint.flags[2] = false;
    model->GetConstraintList()[0]->ReadGrid(constraint);
    // The flags replace the old bits, they are not added to them: clearing item 2 removes FixX
    // while FixY comes in.
    EXPECT_EQ(model->GetConstraintList()[0]->m_nFixed, run::Constraint::FixY | run::Constraint::FixZ);

    MapSink control;
    model->GetControlset().FillGrid(control);
    control.numbers[1] = 55;
    model->GetControlset().ReadGrid(control);
    EXPECT_EQ(model->GetControlset().m_dEndTime, 55);
    // Only item 1 was edited, so the other values have to come through the round trip unchanged.
    EXPECT_EQ(model->GetControlset().m_dOutputInterval, 2);

    // A grid without the item leaves the field alone.
    MapSink empty;
    model->GetNodeList()[1].ReadGrid(empty);
    EXPECT_EQ(model->GetNodeList()[1].m_Pos.x, 50);
}

TEST(ElastraModel, SelectionEditsReachOnlyTheSelection)
{
    auto model = elastra_test::FullModel();
    auto& nodes = model->GetNodeList();
    // Positions 1 and 2 are nodes 11 and 12, at y = 0 and y = 40.5.
    nodes[1].m_bSelected = nodes[2].m_bSelected = true;
    model->MoveSelectedNodes({1, 2, 3});
    EXPECT_DOUBLE_EQ(nodes[1].m_Pos.x, 51);
    EXPECT_DOUBLE_EQ(nodes[1].m_Pos.y, 2);
    EXPECT_DOUBLE_EQ(nodes[1].m_Pos.z, 3.1);
    EXPECT_EQ(nodes[0].m_Pos, (run::Vec3{0, 0, 0}));
    // Scaled about the selection's centre (51, 22.25, 3.15).
    model->ScaleSelectedNodes({1, 2, 1});
    // Moved to y = 2, the node lies 20.25 below the centre. Doubled, that gives 22.25 - 40.5 =
    // -18.25.
    EXPECT_DOUBLE_EQ(nodes[1].m_Pos.y, 22.25 - 2 * 20.25);
    model->RotateSelectedNodes({0, 0, 180});
    // The angles are in degrees: half a turn about z puts the node as far above the centre, at
    // 62.75. The tolerance allows for rounding in sine and cosine.
    EXPECT_NEAR(nodes[1].m_Pos.y, 22.25 + 2 * 20.25, 1e-9);

    model->ChangeSelConstraint(0);
    EXPECT_EQ(nodes[1].m_nConstraint, 0);
    model->ChangeSelLoad(0);
    EXPECT_EQ(nodes[2].m_nLoad, 0);
    // 1000 takes the assignment away and leaves -1. Node 10 is not selected and keeps its
    // constraint.
    model->ChangeSelConstraint(1000);
    model->ChangeSelLoad(1000);
    EXPECT_EQ(nodes[1].m_nConstraint, -1);
    EXPECT_EQ(nodes[2].m_nLoad, -1);
    EXPECT_EQ(nodes[0].m_nConstraint, 0);
    model->ChangeSelConstraint(5); // names no constraint
    EXPECT_EQ(nodes[1].m_nConstraint, -1);

    auto& elements = model->GetElementList();
    // Only the triangle is selected, so the quad must keep its thickness of 0.8.
    elements[1].m_bSelected = true;
    model->ChangeSelThickness(3);
    model->ChangeSelMaterial(0);
    EXPECT_EQ(elements[1].m_dThickness, 3);
    EXPECT_EQ(elements[0].m_dThickness, 0.8);

    // Deleting node 12 takes both elements and the tracker on it.
    nodes[1].m_bSelected = false;
    // Only node 12 is still selected. The quad and the triangle both use it, so they must go too,
    // or they would name a node that no longer exists.
    model->DeleteSelectedNodes();
    EXPECT_EQ(nodes.size(), 3u);
    EXPECT_TRUE(elements.empty());
    EXPECT_TRUE(model->GetTrackerList().empty());

    // A null pointer is ignored, not stored, so the list still holds just the first material.
    model->AddMaterial(nullptr);
    EXPECT_EQ(model->GetMaterialList().size(), 1u);
    EXPECT_EQ(model->GetPartColor(0), 0x123456u);
    // There is no part 1, so a plain grey comes back.
    EXPECT_EQ(model->GetPartColor(1), 0x808080u);
}
