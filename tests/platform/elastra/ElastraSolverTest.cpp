/*
 * Runs small models through the solver and compares them with figures worked out by hand, then
 * checks how runs are stopped, refused and bounded. A run goes through ReadModel, PrepareModel and
 * InitSimulation before Simulate, with InitFileWriters in between when output files are wanted;
 * RunBatch goes from file to finished run by itself. Units are mm, ms, kg and kN, which fit
 * together without factors. Callbacks count calls and end runs, and a clock that moves at each
 * reading takes the place of real time.
 */
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// A newline at the end of the text adds no empty line, so the size is the number of lines written.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Returns the second column of the last line, where a row is a time and a value. The text must
// have at least one line.
double LastValue(const std::string& text)
{
    const auto lines = Lines(text);
    std::istringstream last(lines.back());
    double t = 0, v = 0;
    last >> t >> v;
    return v;
}

} // namespace

// x = a t^2 / 2 with a = 1 kN / 2 kg = 0.5 mm/ms^2: 25 mm and 5 mm/ms after 10 ms.
TEST(ElastraSolver, FreeNodeUnderConstantLoadFollowsTheHandFigures)
{
    test_support::TempFolder dir;
    dir.Write("free.in", elastra_test::kFreeNode);
    run::ModelSmp model(1, dir.Path("free.in").string());
    model.ReadModel(model.getFilename());
    model.PrepareModel();
    model.InitSimulation();
    // The tracker files take their names from the model's file: free.in gives free_1.dist_trk and
    // so on, numbered from 1 in tracker order, with an ending for the quantity.
    model.InitFileWriters();
    int refreshes = 0;
    model.SetFERefreshCallback([&] {
        ++refreshes;
        return true;
    });
    model.Simulate(10);
    EXPECT_DOUBLE_EQ(model.getCurSimTime(), 10);
    EXPECT_NEAR(model.NodeDisplacement(0).x, 25, 1e-9);
    EXPECT_NEAR(model.NodeVelocity(0).x, 5, 1e-12);
    EXPECT_EQ(refreshes, 10); // one per output interval, the last at the end of the call

    const std::string way = dir.Read("free_1.dist_trk");
    EXPECT_EQ(Lines(way)[0], "# way");
    EXPECT_EQ(Lines(way)[1], "# from node: 7");
    EXPECT_EQ(Lines(way)[2], "# Y: x");
    EXPECT_EQ(Lines(way).size(), 3u + 11u); // 0 ms and ten outputs
    // Three heading lines and the row for 0 ms come first, so index 4 is the row for 1 ms: 0.5 * 1
    // * 1 / 2 = 0.25 mm.
    EXPECT_EQ(Lines(way)[4], "1 0.25");
    EXPECT_NEAR(LastValue(way), 25, 1e-9);
    EXPECT_NEAR(LastValue(dir.Read("free_2.vel_trk")), 5, 1e-9);
    EXPECT_NEAR(LastValue(dir.Read("free_3.acc_trk")), 0.5, 1e-12);
    // Half the mass times the speed squared, 2 * 5 * 5 / 2 = 25, which is also the work of 1 kN
    // over 25 mm.
    EXPECT_NEAR(LastValue(dir.Read("free_4.energy_trk")), 25, 1e-9);
    // The end time reached, the results file holds every output.
    EXPECT_TRUE(std::filesystem::exists(dir.Path("free.res")));
}

TEST(ElastraSolver, SimulateStopsAtTheEndTimeAndWhenTheRefreshSaysSo)
{
    test_support::TempFolder dir;
    dir.Write("free.in", elastra_test::kFreeNode);
    run::ModelSmp model(1, "");
    model.ReadModel(dir.Path("free.in").string());
    model.PrepareModel();
    model.InitSimulation();
    model.Simulate(2.5);
    EXPECT_DOUBLE_EQ(model.getCurSimTime(), 2.5);
    // 2.5 ms lies between two outputs, so a call may stop off the 1 ms grid: 0.25 * 6.25 = 1.5625
    // mm.
    EXPECT_NEAR(model.NodeDisplacement(0).x, 0.25 * 2.5 * 2.5, 1e-9);
    model.Simulate(1e6);
    EXPECT_DOUBLE_EQ(model.getCurSimTime(), 10);

    // Takes the prepared model back to its start, so it can run again without PrepareModel.
    model.ResetModel(0);
    EXPECT_EQ(model.getCurSimTime(), 0);
    EXPECT_EQ(model.NodeDisplacement(0).x, 0);
    std::vector<double> seen;
    model.SetFERefreshCallback([&] {
        seen.push_back(model.getCurSimTime());
        // The new time is already counted, so the third call answers false. The run then stands at
        // 3 ms, the output at which it was told to stop.
        return seen.size() < 3;
    });
    model.Simulate(1e6);
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(model.getCurSimTime(), 3);
}

TEST(ElastraSolver, PlateRunsStableOnTheAutomaticStepWithAnyThreadCount)
{
    test_support::TempFolder dir;
    dir.Write("plate.in", elastra_test::kPlate);
    std::vector<run::Vec3> corners;
    for (int threads : {1, 4}) {
        run::ModelSmp model(threads, "");
        model.ReadModel(dir.Path("plate.in").string());
        model.PrepareModel();
        // The step size in kPlate's control line is 0, which asks for the automatic step.
        const double step = model.GetAutoTimeStep();
        EXPECT_GT(step, 0);
        // The shortest edge over steel's wave speed bounds the step.
        EXPECT_LE(step, 100 / std::sqrt(210 / 7.85e-6));
        model.InitSimulation();
        model.Simulate(5);
        // Node 2, which carries the load and has no constraint.
        const run::Vec3 c = model.NodeDisplacement(1);
        EXPECT_TRUE(std::isfinite(c.z));
        EXPECT_LT(c.z, 0); // pushed down
        // A loose limit that a run growing without bounds would soon pass.
        EXPECT_GT(c.z, -100);
        EXPECT_EQ(model.NodeDisplacement(0).z, 0); // clamped
        EXPECT_EQ(model.NodeDisplacement(2).z, 0); // its slide holds z
        corners.push_back(c);
    }
    // Compared exactly, not within a tolerance. Floating-point sums depend on their order, so the
    // forces must be added in the same order however many threads work on them.
    EXPECT_EQ(corners[0], corners[1]);
}

TEST(ElastraSolver, TotalMassAddsNodeMassesAndShells)
{
    test_support::TempFolder dir;
    dir.Write("plate.in", elastra_test::kPlate);
    run::ModelSmp model(1, "");
    model.ReadModel(dir.Path("plate.in").string());
    // Two triangles of 5000 mm^2: 1.5 mm of steel and 2 mm of aluminium, and 0.5 kg on node 3.
    EXPECT_NEAR(model.GetTotalModelMass(), 5000 * 1.5 * 7.85e-6 + 5000 * 2 * 2.7e-6 + 0.5, 1e-12);
}

TEST(ElastraSolver, RunBatchSendsOneStatusLinePerOutputInterval)
{
    test_support::TempFolder dir;
    dir.Write("free.in", elastra_test::kFreeNode);
    // Only the path is given, as RunBatch reads the file itself.
    run::ModelSmp model(2, dir.Path("free.in").string());
    std::vector<std::string> status;
    model.SetFEStatusCallback([&](const std::string& line) {
        status.push_back(line);
        return true;
    });
    model.RunBatch();
    ASSERT_EQ(status.size(), 10u);
    std::vector<std::string> fields;
    std::stringstream first(status[0]);
    // The fields are separated by tabs. Only those that follow from the model are checked below.
    for (std::string f; std::getline(first, f, '\t');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0], "1");   // simulation time
    // The end time of 10 ms less the 1 ms already run.
    EXPECT_EQ(fields[3], "9");   // model time left
    EXPECT_EQ(fields[4], "0.1"); // time step
    EXPECT_TRUE(std::filesystem::exists(dir.Path("free.res")));

    // A status function that answers no ends the run.
    run::ModelSmp stopped(1, dir.Path("free.in").string());
    int calls = 0;
    // The second call answers false, so the run ends at the second output, 2 ms.
    stopped.SetFEStatusCallback([&](const std::string&) { return ++calls < 2; });
    stopped.RunBatch();
    EXPECT_EQ(calls, 2);
    EXPECT_DOUBLE_EQ(stopped.getCurSimTime(), 2);

    run::ModelSmp missing(1, dir.Path("none.in").string());
    EXPECT_THROW(missing.RunBatch(), run::FEError);
}

// Three nodes of 1 mm edges: with steel the stable step is about 2e-4 ms.
constexpr const char* kTriangle = "1 0 0 0 0 -1 -1\n2 1 0 0 0 -1 -1\n3 0 1 0 0 -1 -1\n";

TEST(ElastraSolver, ModelsThatCannotRunRefuseToPrepare)
{
    // Each case spoils one thing. With a step of 0 the step must come from the elements, so "no
    // step at all" has none to take it from. A factor of 1e-6 on about 2e-4 ms gives 2e-10 ms,
    // less than the 1e-9 of the last case. That case would need 1e9 / 1e-9 = 1e18 steps, while
    // "more outputs than the bound" takes only 10^4 steps but asks for 10^9 outputs.
    const struct {
        const char* name;
        const char* nodes;
        const char* elements;
        const char* control;
    } cases[] = {
        {"zero thickness", "1 0 0 0 0 -1 -1\n2 1 0 0 0 -1 -1\n3 0 1 0 0 -1 -1\n", "1 0 0 0 0 0 3 1 2 3\n", "1 0 1 0.9"},
        {"negative thickness", "1 0 0 0 0 -1 -1\n2 1 0 0 0 -1 -1\n3 0 1 0 0 -1 -1\n", "1 0 0 -1 0 0 3 1 2 3\n",
         "1 0 1 0.9"},
        {"repeated node", "1 0 0 0 0 -1 -1\n2 1 0 0 0 -1 -1\n", "1 0 0 1 0 0 3 1 2 2\n", "1 0 1 0.9"},
        {"zero area", "1 0 0 0 0 -1 -1\n2 1 0 0 0 -1 -1\n3 2 0 0 0 -1 -1\n", "1 0 0 1 0 0 3 1 2 3\n", "1 0 1 0.9"},
        {"negative mass", "1 0 0 0 -2 -1 -1\n", "", "1 0.1 1 0.9"},
        {"NaN position", "1 nan 0 0 1 -1 -1\n", "", "1 0.1 1 0.9"},
        {"huge position", "1 1e308 0 0 1 -1 -1\n", "", "1 0.1 1 0.9"},
        {"no step at all", "1 0 0 0 1 -1 -1\n", "", "1 0 1 0.9"},
        {"massless loaded node", "1 0 0 0 0 -1 0\n", "", "1 0.1 1 0.9"},
        {"tiny fixed step", "1 0 0 0 1 -1 -1\n", "", "1 1e-300 1 0.9"},
        {"zero output interval", "1 0 0 0 1 -1 -1\n", "", "1 0.1 0 0.9"},
        // 1e-300 of a stable step of about 2e-4 ms passes the factor's (0, 1] but not the step's floor.
        {"tiny step factor", kTriangle, "1 0 0 1 0 0 3 1 2 3\n", "1 0 1 1e-300"},
        {"automatic step below the floor", kTriangle, "1 0 0 1 0 0 3 1 2 3\n", "1 0 1 1e-6"},
        // 10^8 steps of the step size and 1000 output stops.
        {"more steps than the bound", "1 0 0 0 1 -1 -1\n", "", "1000 1e-5 1 0.9"},
        {"more outputs than the bound", "1 0 0 0 1 -1 -1\n", "", "1000 0.1 1e-6 0.9"},
        {"the longest end time at the shortest step", "1 0 0 0 1 -1 -1\n", "", "1e9 1e-9 1e9 0.9"},
    };
    test_support::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the lines of a block, so the number after its keyword matches and the file is not
        // refused for a wrong count.
        const auto count = [](const char* s) { return std::to_string(std::count(s, s + strlen(s), '\n')); };
        dir.Write("bad.in", std::string("*CONTROL\n") + c.control +
                                "\n*MATERIALS 1\n210 0.3 7.85e-06 Steel\n*LOADS 1\n1 0 0 f\n*PARTS 1\n0 P\n*NODES " +
                                count(c.nodes) + "\n" + c.nodes + "*ELEMENTS " + count(c.elements) + "\n" + c.elements +
                                "*END\n");
        run::ModelSmp model(1, "");
        // Some cases may already be refused while reading, others only while preparing; either
        // will do.
        try {
            model.ReadModel(dir.Path("bad.in").string());
            model.PrepareModel();
            ADD_FAILURE() << "accepted";
        } catch (const run::FEError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        // A refused model has no step and cannot be run, so a caller that ignores the error gets
        // another one from Simulate.
        EXPECT_EQ(model.GetAutoTimeStep(), 0);
        EXPECT_THROW(model.Simulate(1), run::FEError);
    }
}

TEST(ElastraSolver, RunsJustInsideTheStepBoundPrepareAndAControlSetChangedSinceIsRefusedAtTheReset)
{
    test_support::TempFolder dir;
    // 9.99e7 steps and 999 output stops.
    dir.Write("long.in", "*CONTROL\n999 1e-5 1 0.9\n*MATERIALS 0\n*CONSTRAINTS 0\n*LOADS 1\n1 0 0 pull\n*PARTS 0\n"
                         "*NODES 1\n7 0 0 0 2 -1 0\n*ELEMENTS 0\n*TRACKERS 0\n*END\n");
    run::ModelSmp model(1, "");
    model.ReadModel(dir.Path("long.in").string());
    // 999 / 1e-5 steps and 999 stops make 99900999, just under 10^8.
    ASSERT_NO_THROW(model.PrepareModel());
    ASSERT_NO_THROW(model.InitSimulation());
    EXPECT_NO_THROW(model.CheckRunSettings());
    // 1001 / 1e-5 is 1.001e8 steps. The model is already prepared, so the settings have to be
    // checked again before a new run.
    model.GetControlset().SetEndTime(1001);
    EXPECT_THROW(model.CheckRunSettings(), run::FEError);
    EXPECT_THROW(model.ResetModel(0), run::FEError);
}

TEST(ElastraSolver, ALongRunAsksItsCancelCheckAfterATenthOfASecondOfWork)
{
    test_support::TempFolder dir;
    dir.Write("long.in", elastra_test::kLongFreeNode);
    // Made before the models, so it is destroyed after them and they never run with the clock
    // taken away.
    const elastra_test::ScopedTickingClock clock;
    run::ModelSmp model(1, "");
    model.ReadModel(dir.Path("long.in").string());
    model.PrepareModel();
    model.InitSimulation();
    int asked = 0, refreshed = 0;
    model.SetFERefreshCallback([&] { return ++refreshed > 0; });
    // The two callbacks answer in opposite senses: true from the cancel check stops the run, while
    // false from the refresh does.
    model.SetFECancelCheck([&] { return ++asked == 3; });
    model.Simulate(1e6);
    // Three looks, ten or eleven steps of 0.1 ms apart (the clock's readings round).
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(model.WasStopped());
    EXPECT_GE(model.getCurSimTime(), 3.0 - 1e-9);
    EXPECT_LE(model.getCurSimTime(), 3.3 + 1e-9);
    // The only output lies at 10^6 ms, so the cancel check alone could end this run early.
    EXPECT_EQ(refreshed, 0);
    // Going on clears the stop.
    model.SetFECancelCheck(nullptr);
    // Stopping does not spoil the model: it can run on without a reset.
    model.Simulate(1);
    EXPECT_FALSE(model.WasStopped());

    // A batch run ends at the first yes, and makes no further call.
    run::ModelSmp batch(1, dir.Path("long.in").string());
    asked = 0;
    // Says yes at the first look, after ten or eleven steps of 0.1 ms, so the time reached is at
    // most 1.1 ms.
    batch.SetFECancelCheck([&] { return ++asked > 0; });
    batch.RunBatch();
    EXPECT_EQ(asked, 1);
    EXPECT_LE(batch.getCurSimTime(), 1.1 + 1e-9);
    EXPECT_TRUE(batch.WasStopped());
}

// Node ids close together and scattered over the whole int range both find their nodes.
TEST(ElastraSolver, NodeIdsNearAndFarApartPrepareAlike)
{
    // The differences between these ids do not fit in an int: 2000000000 to -2000000000 is 4 *
    // 10^9, and -2147483647 less the first id 5 lies below the smallest int. In "scattered, twice"
    // the corners 3, 2 and 1 do not exist either, so the repeated id has to be reported first.
    const struct {
        const char* what;
        std::array<int, 3> ids;
        std::array<int, 3> corners;
        const char* refused; // the start of the error, or null
    } cases[] = {
        {"close", {5, 6, 7}, {7, 5, 6}, nullptr},
        {"scattered", {2000000000, -2000000000, 3}, {3, 2000000000, -2000000000}, nullptr},
        {"close, twice", {5, 6, 5}, {5, 6, 5}, "Node 5 is defined twice."},
        {"scattered, twice", {2000000000, -2000000000, 2000000000}, {3, 2, 1}, "Node 2000000000 is defined twice."},
        {"close, missing", {5, 6, 7}, {5, 6, 8}, "Element 1 names node 8"},
        {"scattered, missing", {2000000000, -2000000000, 3}, {3, 4, 2000000000}, "Element 1 names node 4"},
        {"below the first", {5, 6, 7}, {5, 6, -2147483647}, "Element 1 names node -2147483647"},
    };
    for (const auto& c : cases) {
        auto m = elastra_test::FullModel();
        // Cuts the model down to three nodes and one element. The tracker goes as well, because it
        // names node 12, which is no longer there.
        m->GetElementList().resize(1);
        m->GetTrackerList().clear();
        m->GetNodeList().resize(3);
        // A triangle with a real area, so that only the ids can be the cause of a refusal.
        const run::Vec3 at[3] = {{0, 0, 0}, {50, 0, 0}, {0, 50, 0}};
        for (int i = 0; i < 3; ++i) {
            m->GetNodeList()[i].m_nId = c.ids[i];
            m->GetNodeList()[i].m_Pos = at[i];
        }
        run::Element& e = m->GetElementList()[0];
        e.m_nId = 1;
        e.m_nNodeCount = 3;
        // The fourth place is not used with a node count of 3.
        e.m_Nodes = {c.corners[0], c.corners[1], c.corners[2], 0};
        if (!c.refused) {
            EXPECT_NO_THROW(m->PrepareModel()) << c.what;
            // FullModel sets a fixed step of 0.01 ms, and the automatic step is worked out all the
            // same.
            EXPECT_GT(m->GetAutoTimeStep(), 0) << c.what;
            continue;
        }
        try {
            m->PrepareModel();
            ADD_FAILURE() << c.what;
        } catch (const run::FEError& error) {
            // rfind from position 0 only matches at the very start, so this asks whether the
            // message begins with the expected text.
            EXPECT_EQ(std::string(error.what()).rfind(c.refused, 0), 0u) << c.what << ": " << error.what();
        }
    }
}
