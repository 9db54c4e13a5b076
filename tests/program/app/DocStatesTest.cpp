/*
 * Checks how the document reads and writes vehicle states, numbered parameters, friction polygons
 * and driving phases, both by direct calls and through the JSON method table. A test first sets up
 * vehicle 0 and its phase list, because the document works on that shared state, then reads or
 * writes by number and looks at the stored phases, polygons and document fields. A write of
 * parameter arrays also posts a message to the DDE host, and the BUSY and SOLUTION items follow
 * when that message runs. Targets out of reach read as 0 or -1 and ignore writes, while malformed
 * JSON arguments get an error.
 */
#include "program/automation/DdeServer.h"
#include "program/model/vehicle/CarDynamics.h"
#include "tests/program/app/DocPhaseSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using automation::Json;

// Adds a host that holds posted messages back, so a test can look at the server items between a
// request and its calculation.
class DocStates : public DocPhaseTest {
protected:
    // Posted messages wait until the test lets them run; the calculation
    // message publishes a solution as the main frame does.
    struct QueueingHost : Host {
        void PostMessage(uint32_t m) override
        {
            // The base version still runs, so the message also goes the usual way of the fixture's
            // host; the queue is an addition to it.
            Host::PostMessage(m);
            posted.push_back(m);
        }
        void RunPosted()
        {
            // A message leaves the queue only after it was handled, so one posted in the meantime
            // joins the end and runs in the same loop.
            for (; !posted.empty(); posted.pop_front())
                if (posted.front() == kMsgCalculateSolution) PublishCalculatedSolution([] { return 2.5; });
        }
        std::deque<uint32_t> posted;
    };
};

TEST_F(DocStates, MotionStateOfTheCentreOfGravity)
{
    Car().GetDynParams().SetPos(3.0, 4.0, 0.5);
    Car().GetDynParams().SetVel(3.0, 4.0, 0.0);
    Car().m_Sim.steer[0] = 0.1;
    Car().m_Sim.steer[1] = 0.09;
    const struct {
        int car, number;
        double value;
    } cases[] = {
        {0, 0, 3.0},  {0, 1, 4.0}, {0, 2, 18.0}, {0, 3, 0.9272952180016122}, {0, 5, 0.1}, {0, 6, 0.09}, {0, 8, 0.0},
        {0, -1, 0.0}, {1, 0, 0.0}, {-1, 0, 0.0},
    };
    // Number 2 is the speed in km/h: a velocity of (3, 4) is 5 m/s, times 3.6 gives 18. Number 3
    // is the direction of that velocity, atan2(4, 3) = 0.927 rad. A negative number or a vehicle
    // that does not exist reads 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.car << " " << c.number);
        EXPECT_NEAR(doc.GetState(c.car, c.number), c.value, 1e-12);
    }
    // Speed and direction use the horizontal components alone, so a purely vertical velocity gives
    // 0 for both.
    Car().GetDynParams().SetVel(0.0, 0.0, 2.0);
    EXPECT_EQ(doc.GetState(0, 3), 0.0);
    EXPECT_EQ(doc.GetState(0, 2), 0.0);
}

TEST_F(DocStates, BrakingIntensityOfTheActivePhaseThroughItsTransition)
{
    // An earlier braking phase at 20 %, then the active one at 50 % that began
    // at 1.0 s with 0.4 s of transition.
    const struct {
        const char* name;
        int lag;
        double now, value26, expected;
    } cases[] = {
        {"transition over", 0, 1.5, 0.4, -0.5},
        {"half without the linear lag", 0, 1.1, 0.4, -0.25},
        {"from the earlier phase with the linear lag", 1, 1.1, 0.4, -0.275},
        {"linear lag without a lag time", 1, 1.1, 0.0, -0.5},
    };
    // At 1.1 s a quarter of the 0.4 s has passed. Without the linear lag the transition counts as
    // a flat half: 0.5 / 2 = 0.25. With it the level moves on from the earlier braking phase,
    // found past the reaction phase in between: 0.2 + 0.25 * (0.5 - 0.2) = 0.275. A zero in slot
    // 26 leaves nothing to interpolate over, so the full 0.5 applies at once. Braking comes out
    // negative.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNewSeq50 active = Phase(SeqType::Braking, 50.0);
        active.tBegin = 1.0;
        active.rampTime = 0.4;
        active.values[26] = c.value26;
        SetPhases(Car(), {Phase(SeqType::Braking, 20.0), Phase(SeqType::Reaction), active}, 2);
        Car().m_dLocalTime = c.now;
        g_LinBrakeLag = c.lag;
        EXPECT_NEAR(doc.GetState(0, 4), c.expected, 1e-12);
    }

    // Driving counts positive, and so does a phase that neither brakes nor
    // drives: the mean of its level slots. No phase gives 0.
    SetPhases(Car(), {Phase(SeqType::Acceleration, 30.0)}, 0);
    EXPECT_NEAR(doc.GetState(0, 4), 0.3, 1e-12);
    CNewSeq50 reaction = Phase(SeqType::Reaction);
    // The levels 40, -20, 40, -20 tell a mean of amounts from a signed mean: (40 + 20 + 40 + 20) /
    // 4 = 30 %, where the signed mean would be 10 %.
    for (int i = 0; i < 4; ++i) reaction.SetFriction(i, i % 2 ? -20.0 : 40.0);
    reaction.rampTime = 0.0;
    SetPhases(Car(), {reaction}, 0);
    EXPECT_NEAR(doc.GetState(0, 4), 0.3, 1e-12);
    SetPhases(Car(), {Phase(SeqType::Reaction)}, 0);
    EXPECT_EQ(doc.GetState(0, 4), 0.0);
    // Without the last argument no phase is active, so the 50 % of the phase in the list must not
    // show.
    SetPhases(Car(), {Phase(SeqType::Braking, 50.0)});
    EXPECT_EQ(doc.GetState(0, 4), 0.0);
}

TEST_F(DocStates, SettingTheAccelerationChangesTheActivePhaseInPlace)
{
    Setup(Car(), 0.0);
    SetPhases(Car(), {Phase(SeqType::StartPoint), Phase(SeqType::Acceleration, 10.0)}, 1);
    // The sign of the acceleration picks the phase type and its amount over g gives the level:
    // -9.81 becomes braking at 100 %, and 3.0 / 9.81 becomes acceleration at 30.581 %.
    doc.SetState(0, 7, -9.81);
    EXPECT_EQ(PhaseAt(1).type, SeqType::Braking);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(PhaseAt(1).GetFriction(i), 100.0) << i;
    doc.SetState(0, 7, 3.0);
    EXPECT_EQ(PhaseAt(1).type, SeqType::Acceleration);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(PhaseAt(1).GetFriction(i), 30.58104, 1e-5) << i;

    // Another number, another vehicle, a steering phase: nothing changes.
    doc.SetState(0, 4, -9.81);
    doc.SetState(1, 7, -9.81);
    EXPECT_EQ(PhaseAt(1).type, SeqType::Acceleration);
    // A steering phase has no level that an acceleration could replace, so both its type and its
    // slot values must survive the call.
    SetPhases(Car(), {Phase(SeqType::Steering, 10.0)}, 0);
    doc.SetState(0, 7, -9.81);
    EXPECT_EQ(PhaseAt(0).type, SeqType::Steering);
    EXPECT_EQ(PhaseAt(0).GetFriction(0), 10.0);
}

TEST_F(DocStates, BrakingWithACentreOfGravityHeightIsSplitByTheDistributionInOnePass)
{
    CCar& car = Car();
    SetPhases(car, {Phase(SeqType::Braking, 0.0)}, 0);
    // The phase starts at level 0, so the levels found below come from this one call and not from
    // repeated approximation.
    doc.SetState(0, 7, -4.905);
    // z = 0.5; front and rear shares of the installed distribution, scaled by
    // the axle's part of the static load.
    const double l0 = car.m_dStaticLoad[0], l2 = car.m_dStaticLoad[2];
    const double rear = car.m_BrakeDist.GetValRear(0.5);
    // With equal axle loads and a rear share of 0.2, for example, the front level would be 2 *
    // (0.5 - 0.2) = 60 % and the rear level 2 * 0.2 = 40 %. Slots 0 and 1 belong to the front
    // axle, 2 and 3 to the rear one.
    EXPECT_NEAR(PhaseAt(0).GetFriction(0), (l0 + l2) * (0.5 - rear) / l0 * 100.0, 1e-9);
    EXPECT_NEAR(PhaseAt(0).GetFriction(2), (l0 + l2) * rear / l2 * 100.0, 1e-9);
    EXPECT_EQ(PhaseAt(0).GetFriction(1), PhaseAt(0).GetFriction(0));
    EXPECT_EQ(PhaseAt(0).GetFriction(3), PhaseAt(0).GetFriction(2));

    // Without static loads the levels stay finite.
    for (double& load : car.m_dStaticLoad) load = 0.0;
    // The scaling divides by the axle loads, so zero loads would otherwise leave infinities or NaN
    // in the phase.
    doc.SetState(0, 7, -4.905);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(PhaseAt(0).GetFriction(i))) << i;
}

TEST_F(DocStates, ParameterArraysReachParametersPolygonsAndPhases)
{
    QueueingHost frame;
    SetDdeHost(&frame);
    g_FrictionPolygons.AddFlatPolygon(0.7);
    g_FrictionPolygons.AddFlatPolygon(0.3);
    SetPhases(Car(), {Phase(SeqType::StartPoint), Phase(SeqType::Braking, 40.0)});

    // Read the arrays by column: vehicle, selector, number. Selector 0 means the parameter with
    // that number, -1 the friction polygon with that number, and n from 1 on means value n - 1 of
    // the phase with that number. So the columns address parameter 109, polygon 5, which is not in
    // the list of two, and value 1 of phase 1.
    const Json arrays[] = {{0, 0, 0}, {0, -1, 2}, {109, 5, 1}};
    Json reply = Call("SetParameterArray2", {3, arrays[0], arrays[1], arrays[2], {12.5, 0.3, 7.0}, 4, "tag", 70000});
    ASSERT_FALSE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(doc.GetParameterDouble(0, 109), 12.5);
    EXPECT_EQ(doc.GetPolyFriction(0), 0.7);
    EXPECT_EQ(doc.GetPolyFriction(1), 0.3);
    EXPECT_EQ(PhaseAt(1).type, SeqType::Braking);
    EXPECT_EQ(PhaseAt(1).GetLocalWerte(1), 7.0);
    EXPECT_EQ(doc.m_nArrayWord, 4);
    EXPECT_EQ(doc.m_strArrayText, "tag");
    EXPECT_EQ(doc.m_lArrayLong, 70000);
    const std::vector<std::wstring> handed{L"frame send 32802", L"frame send 32803", L"frame send 32802",
                                           L"frame send 32803", L"message 1036"};
    EXPECT_EQ(frame.log, handed);
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "1");
    // Up to here the calculation was only queued, which is why BUSY still read 1. Running it
    // publishes the solution and clears BUSY.
    frame.RunPosted();
    EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "0");
    EXPECT_EQ(g_ServerCardata.GetValue("SOLUTION"), "2.500000");

    // Read back; an element from count on stays as sent.
    reply = Call("GetParameterArray2", {3, arrays[0], arrays[1], arrays[2], {0, 0, 0, 9.5}});
    ASSERT_TRUE(reply.contains("out")) << reply.dump();
    // Polygon 5 does not exist and reads -1, unlike a missing phase value, which reads 0. The
    // fourth element lies past the count of 3 and keeps its 9.5.
    EXPECT_EQ(reply["out"]["vVal"], (Json{12.5, -1.0, 7.0, 9.5}));
    // The polygon that exists reads its friction; a phase value beyond the fifty reads 0.
    reply = Call("GetParameterArray2", {2, {0, 0}, {-1, 51}, {1, 1}, {5, 5}});
    EXPECT_EQ(reply["out"]["vVal"], (Json{0.3, 0.0}));
    // The frame is a local object, so the fixture's host has to take over again before the frame
    // goes out of scope.
    SetDdeHost(&host);
}

TEST_F(DocStates, ParameterArraysOutOfReachChangeNothing)
{
    g_FrictionPolygons.AddFlatPolygon(0.7);
    SetPhases(Car(), {Phase(SeqType::Braking, 40.0)});
    // Polygon beyond the list, phase value 50, phase and vehicle that do not exist.
    doc.SetParameterArray2(4, {0, 0, 0, 1}, {-1, 51, 2, 2}, {1, 0, 3, 0}, {0.1, 0.2, 0.3, 0.4}, 0, "", 0);
    EXPECT_EQ(doc.GetPolyFriction(0), 0.7);
    CNewSeq50 expected = Phase(SeqType::Braking, 40.0);
    // Comparing the whole value table also catches a write that lands in a neighbouring slot.
    for (int i = 0; i < kSeqValues; ++i) EXPECT_EQ(PhaseAt(0).values[i], expected.values[i]) << i;
}

TEST_F(DocStates, BadParameterArraysGetAnErrorBeforeAnythingChanges)
{
    const struct {
        const char* name;
        const char* params;
    } cases[] = {
        {"not an array", R"([1, 0, [0], [109], [1.5], 1, "x", 2])"},
        {"text in an array", R"([1, [0], ["0"], [109], [1.5], 1, "x", 2])"},
        {"shorter than count", R"([2, [0, 0], [0, 0], [109, 110], [1.5], 1, "x", 2])"},
        {"fraction for a vehicle", R"([1, [0.5], [0], [109], [1.5], 1, "x", 2])"},
        {"number beyond a short", R"([1, [0], [0], [40000], [1.5], 1, "x", 2])"},
    };
    // Each case spoils one argument and keeps the others valid, so the refusal can be traced to
    // that argument. The trailing 1, "x" and 2 would show up in the document fields if the call
    // got through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = Call("SetParameterArray2", Json::parse(c.params));
        ASSERT_TRUE(reply.contains("error")) << reply.dump();
        EXPECT_EQ(reply["error"]["code"], automation::kErrParams);
        EXPECT_EQ(doc.GetParameterDouble(0, 109), 0.0);
        EXPECT_EQ(doc.m_nArrayWord, 0);
        EXPECT_TRUE(host.log.empty());
        EXPECT_EQ(g_ServerCardata.GetValue("BUSY"), "");
    }
    // Reading needs a value array of at least count elements too: one element for a count of 2 is
    // refused.
    const Json reply = Call("GetParameterArray2", {2, {0, 0}, {0, 0}, {109, 110}, {0}});
    EXPECT_EQ(reply["error"]["code"], automation::kErrParams);

    // Called directly with short arrays, the document does nothing either.
    std::vector<double> values{4.0};
    // These calls skip the argument checks of the table, so the document has to compare the array
    // lengths with the count itself.
    doc.GetParameterArray2(2, {0, 0}, {0, 0}, {109, 110}, values);
    EXPECT_EQ(values, std::vector<double>{4.0});
    doc.SetParameterArray2(2, {0}, {0, 0}, {109, 110}, {1.0, 2.0}, 3, "x", 4);
    EXPECT_EQ(doc.m_nArrayWord, 0);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(DocStates, RowsAndTheirParameterNames)
{
    const Json d = table.Dispatch({{"id", 1}, {"method", "$describe"}})["result"];
    std::map<int, std::vector<std::string>> names;
    for (const Json& m : d["methods"]) {
        std::vector<std::string> params;
        for (const Json& p : m["params"]) params.push_back(p["name"]);
        names[m["dispid"]] = params;
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(names[15], (V{"iCar", "iSeq", "iIndex", "iType", "pSeqData"}));
    EXPECT_EQ(names[59], (V{"iCar", "iIndex", "dVal"}));
    EXPECT_EQ(names[60], (V{"iCar", "iSeq", "dAcc"}));
    EXPECT_EQ(names[90], (V{"iCar", "iIndex"}));
    EXPECT_EQ(names[92], (V{"iCar", "iIndex", "iSeqType"}));
    EXPECT_EQ(names[22].size(), 8u);
    EXPECT_EQ(names[23].size(), 5u);
    // Looking up a missing id in the map creates an empty list, so a row that is absent fails here
    // as well as one without parameters.
    for (int id : {16, 17, 61, 73, 83, 91}) EXPECT_FALSE(names[id].empty()) << id;

    Car().GetDynParams().SetVel(3.0, 4.0, 0.0);
    EXPECT_NEAR(Call("GetState", {0, 2})["result"].get<double>(), 18.0, 1e-12);
    // The whole replies are compared, so calling by name and calling by dispid must lead to the
    // same row and the same form of answer.
    EXPECT_EQ(Call("GetState", {0, 2}), table.Dispatch({{"id", 1}, {"dispid", 90}, {"params", {0, 2}}}));
}

} // namespace
