/*
 * Checks the list of vehicle outlines that a view queues for drawing. A pose goes in through the
 * plain form or the form with depth, is compared with the poses already queued for nearly the same
 * place, and is dropped if it repeats one. Clearing the list forgets those poses as well and keeps
 * the nodes for later use.
 */
#include "program/windows/planview/CarDrawList.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"

namespace {

using CarDrawListTest = PlanViewTest;
using V3 = Tensa::Vector3d;

// Fills the arguments that don't matter here with fixed values, so the tests vary only position,
// angles and index.
int AddPose(CarDrawList& list, const V3& pos, const V3& phi, int index)
{
    return list.Add(pos, phi, V3(1, 0, 0), nullptr, 0, index, 0.0, 0, nullptr, nullptr, 0);
}

TEST_F(CarDrawListTest, EachPoseIsQueuedOnce)
{
    WorkedExample(0);
    const V3 p(10, 5, 0), phi(0, 0, 0);
    const struct {
        const char* what;
        V3 pos, phi;
        int index;
        size_t nodes;
    } cases[] = {
        {"0.00005 m apart", p + V3(0.00005, 0, 0), phi, 0, 1},
        {"0.0002 m apart", p + V3(0.0002, 0, 0), phi, 0, 2},
        {"0.01 rad apart", p, phi + V3(0, 0, 0.01), 0, 1},
        {"0.011 rad apart", p, phi + V3(0.011, 0, 0), 0, 2},
        {"impact outline of the same pose", p, phi, kImpactOutlineIndex, 2},
        {"across a strip of x", V3(p.x + 0.00009, p.y, 0), phi, 0, 1},
        {"0.00005 m apart in y", p + V3(0, 0.00005, 0), phi, 0, 1},
    };
    // Each case starts with an empty list and the same first pose. A second pose that counts as
    // equal returns 0 and leaves one node. The limits lie between 0.00005 and 0.0002 m, and an
    // angle difference of 0.01 rad is still equal while 0.011 is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CarDrawList list;
        EXPECT_EQ(AddPose(list, p, phi, 0), 1);
        EXPECT_EQ(AddPose(list, c.pos, c.phi, c.index), c.nodes == 2 ? 1 : 0);
        EXPECT_EQ(list.GetCount(), c.nodes);
    }
}

TEST_F(CarDrawListTest, PlacesOffEveryStripAreNeverTheSame)
{
    WorkedExample(0);
    CarDrawList list;
    const double nan = std::nan("");
    EXPECT_EQ(AddPose(list, V3(nan, 0, 0), V3(), 0), 1);
    // NaN compares unequal even to itself, so the same call adds a second node. The huge but
    // ordinary 1e300 is recognised when it is repeated.
    EXPECT_EQ(AddPose(list, V3(nan, 0, 0), V3(), 0), 1);
    EXPECT_EQ(AddPose(list, V3(1e300, 0, 0), V3(), 0), 1);
    EXPECT_EQ(AddPose(list, V3(1e300, 0, 0), V3(), 0), 0);
    // Strips either side of one: 0.99999e-4 and 1.00001e-4 lie 2e-9 m apart.
    EXPECT_EQ(AddPose(list, V3(0.99999e-4, 0, 0), V3(), 0), 1);
    // The two places fall in neighbouring strips, so a search of the pose's own strip alone would
    // miss the match.
    EXPECT_EQ(AddPose(list, V3(1.00001e-4, 0, 0), V3(), 0), 0);
    EXPECT_EQ(list.GetCount(), 4u);
    list.Clear();
    // After Clear the place is new again, so the record used to find duplicates must be emptied
    // together with the nodes.
    EXPECT_EQ(AddPose(list, V3(1e300, 0, 0), V3(), 0), 1);
}

TEST_F(CarDrawListTest, NodesKeepThePoseAndTheVehiclesWheels)
{
    CCar& car = WorkedExample(0);
    // With two wheels, only entries 0 and 1 of the four given are copied; the rest of the node's
    // arrays stay zero.
    car.m_nWheels = 2;
    CarDrawList list;
    const double steer[4] = {0.1, 0.2, 0.3, 0.4};
    const V3 points[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    CarWheelState states[4];
    ASSERT_EQ(list.Add(V3(1, 2, 3), V3(0.1, 0.2, 0.3), V3(0, 5, 0), steer, kCarPoseRest, 0, 1.5, 5, states, points, 1),
              1);
    const CarDrawList::Node& n = *list.GetHead();
    EXPECT_EQ(n.kind, kCarPoseRest);
    EXPECT_EQ(n.status, 5);
    EXPECT_EQ(n.secondary, 1);
    EXPECT_EQ(n.time, 1.5);
    // The node holds the caller's pointer here, so the states must live as long as the node is
    // used.
    EXPECT_EQ(n.wheelStates, states);
    EXPECT_EQ(n.steer[1], 0.2);
    EXPECT_EQ(n.steer[2], 0.0); // beyond the vehicle's wheels
    EXPECT_EQ(n.wheelPoints[1].x, 2.0);
    EXPECT_EQ(n.wheelPoints[2].x, 0.0);
}

TEST_F(CarDrawListTest, DeactivatedVehiclesOnlyWhenShown)
{
    WorkedExample(0).Deactivate();
    CarDrawList list;
    Refresh().m_bShowInactiveCars = 0;
    // The result is 1 although nothing is queued, so only the count shows whether a node was
    // added.
    EXPECT_EQ(AddPose(list, V3(1, 1, 0), V3(), 0), 1);
    EXPECT_EQ(AddPose(list, V3(1, 1, 0), V3(), kImpactOutlineIndex), 1);
    EXPECT_EQ(list.GetCount(), 0u);
    // The side view's form queues it anyway.
    EXPECT_EQ(list.AddWithDepth(m_dc, V3(1, 1, 0), V3(), V3(), nullptr, 0, 0.0, nullptr, nullptr, true), 1);
    EXPECT_EQ(list.GetCount(), 1u);
    Refresh().m_bShowInactiveCars = 1;
    EXPECT_EQ(AddPose(list, V3(2, 1, 0), V3(), 0), 1);
    EXPECT_EQ(list.GetCount(), 2u);
}

TEST_F(CarDrawListTest, SideViewSortsByDepth)
{
    WorkedExample(0);
    WorkedExample(1);
    WorkedExample(2);
    CarDrawList list;
    // Three poses whose depths come in the order 3, 1, 2.
    const V3 poses[3] = {{0, 0, 3}, {0, 0, 1}, {0, 0, 2}};
    float depth[3];
    for (int k = 0; k < 3; ++k) {
        Tensa::Vector3f mapped;
        m_dc.MapPointWithDepth(poses[k], mapped);
        depth[k] = mapped.z;
        EXPECT_EQ(list.AddWithDepth(m_dc, poses[k], V3(), V3(), nullptr, k, 0.0, nullptr, nullptr, true), 1);
    }
    // With equal depths any order would pass, so the poses must differ in depth for the check to
    // mean something.
    ASSERT_NE(depth[0], depth[1]);
    std::vector<float> order;
    for (const CarDrawList::Node* n = list.GetHead(); n; n = n->next) order.push_back(n->depth);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_LE(order[0], order[1]);
    EXPECT_LE(order[1], order[2]);
    // The same pose again is a duplicate; unsorted nodes go to the end.
    EXPECT_EQ(list.AddWithDepth(m_dc, poses[1], V3(), V3(), nullptr, 1, 0.0, nullptr, nullptr, true), 0);
    EXPECT_EQ(list.AddWithDepth(m_dc, V3(0, 0, -5), V3(), V3(), nullptr, 0, 0.0, nullptr, nullptr, false), 1);
    const CarDrawList::Node* last = list.GetHead();
    while (last->next) last = last->next;
    EXPECT_EQ(last->pos.z, -5.0);
}

TEST_F(CarDrawListTest, ClearedNodesAreReused)
{
    WorkedExample(0);
    CarDrawList list;
    for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 5; ++k) EXPECT_EQ(AddPose(list, V3(k, 0, 0), V3(), 0), 1);
        EXPECT_EQ(list.GetCount(), 5u);
        list.Clear();
        EXPECT_EQ(list.GetCount(), 0u);
    }
    // Ten poses were added in all, but never more than five were held at once, as the second round
    // takes nodes that Clear gave back.
    EXPECT_EQ(list.GetBlockCount(), 2u);
}

} // namespace
