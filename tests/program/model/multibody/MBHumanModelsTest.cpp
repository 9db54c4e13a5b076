/*
 * Covers human models held as named bodies linked by joints: sizing them from age, height and
 * weight, telling model kinds apart, anchoring seat springs, and reading, scaling, moving and
 * restoring whole subsystems. The System number ties these together: its ten-thousands give the
 * kind, and calls select bodies by it. Sizing recognises bodies and joints by body name, so the
 * fixture builds pedestrians from one name table and one pair table, and the tests rely on the
 * order of both.
 */
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <stdexcept>

namespace {

// The bodies of a pedestrian as the model files name them, and the joints
// between them, first body first.
const wchar_t* const kBodyNames[] = {L"Torso",          L"Hip",
                                     L"neck",           L"head",
                                     L"Femur left",     L"Femur right",
                                     L"lower leg left", L"lower leg right",
                                     L"foot left",      L"Foot right",
                                     L"left upper arm", L"right upper arm",
                                     L"left lower arm", L"right lower arm",
                                     L"left knee",      L"dummy femur left",
                                     L"chest rifht"};
// Entries are indices into kBodyNames. The fifteen pairs tie bodies 0 to 15 into one tree, while
// body 16, the chest, stays without a joint. Tests address joints by their position here, such as
// 9 for Torso to left upper arm, so new rows belong at the end.
const int kJointPairs[][2] = {{0, 1}, {0, 2},  {2, 3},  {1, 4},   {1, 5},   {4, 6},  {5, 7}, {6, 8},
                              {7, 9}, {0, 10}, {0, 11}, {10, 12}, {11, 13}, {4, 14}, {4, 15}};

} // namespace

class MBHumanModels : public MBTest {
protected:
    // A pedestrian of the given System number; returns its first body.
    int AddPedestrian(int32_t number)
    {
        const int first = int(system.BodyCount());
        for (const wchar_t* name : kBodyNames) {
            CMultiBodyElement& b = Add({0, 0, 1});
            b.m_strName = name;
            b.System = number;
        }
        for (const auto& p : kJointPairs) Join(first + p[0], first + p[1], {}, {});
        return first;
    }
    // The search starts at first but runs on to the last body of the system, so a name missing
    // from one model may be answered from a later one.
    CMultiBodyElement& Named(const wchar_t* name, int first = 0)
    {
        for (size_t i = size_t(first); i < system.BodyCount(); ++i)
            if (system.Body(i).m_strName == name) return system.Body(i);
        throw std::runtime_error("no body");
    }
};

TEST_F(MBHumanModels, SizesAnAdultFromAgeHeightAndWeight)
{
    MBPedestrianData d;
    d.m_nAge = 30;
    d.m_dHeight = 1800;
    d.m_dWeight = 80;
    ASSERT_EQ(system.CalcPedestrianData(d), 1);
    // Reference weight 80 kg, no overweight: k = 70.8 / 73.370618.
    EXPECT_DOUBLE_EQ(d.m_Masses[kSegHead], 5.0);
    // Head, neck and 1.2 kg come off first: 80 - 5 - 3 - 1.2 = 70.8 kg, which k then spreads over
    // the remaining segments.
    EXPECT_DOUBLE_EQ(d.m_Masses[kSegNeck], 3.0);
    EXPECT_NEAR(d.m_Masses[kSegTorso], 19.299279, 1e-6);
    EXPECT_NEAR(d.m_Masses[kSegHip], 11.028159, 1e-6);
    EXPECT_NEAR(d.m_Masses[kSegFemur], 8.577457, 1e-6);
    // Height goes in as millimetres and half-lengths come out in metres: 1800 / 9.1 / 1000 is
    // about 0.198.
    EXPECT_DOUBLE_EQ(d.m_SemiC[kSegTorso], 1800 / 9.1 / 1000);
    EXPECT_DOUBLE_EQ(d.m_SemiC[kSegFemur], 1800 / 7.0 / 1000);
    EXPECT_NEAR(d.m_SemiA[kSegHead], 0.098901, 1e-6);
    EXPECT_NEAR(d.m_SemiB[kSegHead], 0.092784, 1e-6);
    EXPECT_NEAR(d.m_SemiC[kSegHead], 0.118421, 1e-6);
    // The whole weight less 1.2 kg is spread over the segments (limbs twice).
    double sum = d.m_Masses[kSegHead] + d.m_Masses[kSegNeck] + d.m_Masses[kSegTorso] + d.m_Masses[kSegHip];
    for (int s : {kSegFemur, kSegKnee, kSegLowerLeg, kSegUpperArm, kSegLowerArm, kSegFoot}) sum += 2 * d.m_Masses[s];
    EXPECT_NEAR(sum, 80 - 1.2, 1e-9);
}

TEST_F(MBHumanModels, ReferenceWeightByHeight)
{
    // A weight that makes the overweight ratio 1 widens the torso to twice
    // its normal half-length: the weight tells the band.
    struct Case {
        double height, weightForRatioOne;
    };
    // A ratio of 1 means twice the reference weight, so 144 kg at 1750 mm stands for a reference
    // of 72 kg. The neighbouring heights 1161 and 1162, and 1700 and 1701, sit on either side of a
    // band edge.
    const Case cases[] = {{1750, 144}, {1789, 157.8}, {1161, 32}, {1162, 34}, {1700, 52 + 52.2}, {1701, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        MBPedestrianData d;
        d.m_dHeight = c.height;
        d.m_dWeight = c.weightForRatioOne;
        ASSERT_EQ(system.CalcPedestrianData(d), 1);
        EXPECT_NEAR(d.m_SemiA[kSegTorso], 2 * c.height / 17.5 / 1000, 1e-12);
    }
}

TEST_F(MBHumanModels, RefusesAWeightThatLeavesNegativeMasses)
{
    AddPedestrian(30000);
    MBPedestrianData d;
    d.m_nAge = 0;
    d.m_dHeight = 500;
    d.m_dWeight = 4; // head 2.66489 kg: 4 - head - neck - 1.2 < 0
    const double massBefore = Named(L"Torso").m_dMass;
    EXPECT_EQ(system.CalcPedestrianData(d), 0);
    // The data must be refused before a body is touched: mass and age are still the old ones, 18
    // being the age a body starts with.
    EXPECT_EQ(system.ApplyPedestrianData(d, true, false, 30000), 0);
    EXPECT_EQ(Named(L"Torso").m_dMass, massBefore);
    EXPECT_EQ(Named(L"Torso").m_nAge, 18);

    d.m_dWeight = 0;
    EXPECT_EQ(system.CalcPedestrianData(d), 0);
}

TEST_F(MBHumanModels, AppliesBodyDataToEveryBodyAndJointOfTheModel)
{
    AddPedestrian(30000);
    MBPedestrianData d;
    d.m_nAge = 30;
    d.m_dHeight = 1800;
    d.m_dWeight = 80;
    ASSERT_EQ(system.ApplyPedestrianData(d, true, false, 30000), 1);

    const CMultiBodyElement& torso = Named(L"Torso");
    EXPECT_EQ(torso.m_nAge, 30);
    EXPECT_EQ(torso.m_dMass, d.m_Masses[kSegTorso]);
    EXPECT_EQ(torso.m_dC, 1800 / 9.1 / 1000);
    // A solid ellipsoid has Ixx = m (b² + c²) / 5, so the c part alone is a lower bound. Passing
    // it with the new mass and size shows that the inertia was worked out again after resizing.
    EXPECT_GT(torso.m_Inertia.m[0][0], 0.2 * torso.m_dMass * torso.m_dC * torso.m_dC);
    const CMultiBodyElement& dummy = Named(L"dummy femur left");
    // This helper body gets a fixed 0.3 kg instead of a share of the weight, and borrows the
    // femur's half-width for its own size.
    EXPECT_EQ(dummy.m_dMass, 0.3);
    EXPECT_EQ(dummy.m_dA, d.m_SemiB[kSegFemur]);
    EXPECT_EQ(dummy.m_dC, d.m_SemiB[kSegFemur]);
    EXPECT_EQ(Named(L"chest rifht").m_dMass, 0.3);

    // h is the height less head and foot, in metres.
    const double h = 1.8 - 1800 / 15.2 / 1000 - 1800 / 60.7 / 1000;
    const CMBJoint& hip = *system.m_Joints[0];
    // Anchor offsets are parts of 1685 scaled by h, which is about 1.652 m here: 180 × 1.652 /
    // 1685 is about 0.176 m.
    EXPECT_NEAR(hip.JointPos1.z, -180 * h / 1685, 1e-12);
    EXPECT_NEAR(hip.JointPos2.z, 80 * h / 1685, 1e-12);
    const CMBJoint& arm = *system.m_Joints[9]; // Torso - left upper arm
    // The shoulder's sideways offset follows the hip's half-width, not the torso's.
    EXPECT_DOUBLE_EQ(arm.JointPos1.y, 1.2 * d.m_SemiB[kSegHip]);
    EXPECT_DOUBLE_EQ(arm.JointPos1.z, d.m_SemiC[kSegTorso]);
    const CMBJoint& foot = *system.m_Joints[7]; // lower leg left - foot left
    EXPECT_NEAR(foot.JointPos2.x, -d.m_SemiA[kSegFoot] * 0.1 / 0.15, 1e-12);
    const CMBJoint& knee = *system.m_Joints[13]; // Femur left - left knee
    EXPECT_NEAR(knee.JointPos1.z, -240 * h / 1685, 1e-12);
    EXPECT_EQ(knee.JointPos2, Tensa::Vector3d());
}

TEST_F(MBHumanModels, StopsAtANameOutsideTheTables)
{
    MBPedestrianData d;
    d.m_dHeight = 1800;
    d.m_dWeight = 80;
    {
        SCOPED_TRACE("chest spelled right");
        AddPedestrian(30000);
        // The table accepts only the odd spelling. The chest is the last body of the model, so the
        // others have been resized by the time the lookup fails, and nothing is rolled back.
        Named(L"chest rifht").m_strName = L"chest right";
        EXPECT_EQ(system.ApplyPedestrianData(d, false, false, 30000), 0);
        // Bodies before it keep their new values; joints are not reached.
        EXPECT_EQ(Named(L"Torso").m_dMass, d.m_Masses[kSegTorso]);
        EXPECT_EQ(system.m_Joints[0]->JointPos1, Tensa::Vector3d());
    }
    system.Clear();
    {
        SCOPED_TRACE("joint from hip to torso");
        AddPedestrian(30000);
        // The table knows this pair only with the torso first. As the sixteenth joint it is met
        // after the good ones have received their anchors.
        Join(1, 0, {}, {});
        EXPECT_EQ(system.ApplyPedestrianData(d, false, false, 30000), 0);
        EXPECT_NE(system.m_Joints[0]->JointPos1, Tensa::Vector3d());
        EXPECT_EQ(system.m_Joints.back()->JointPos1, Tensa::Vector3d());
    }
    system.Clear();
    EXPECT_EQ(system.ApplyPedestrianData(d, false, false, 30000), 0);
}

TEST_F(MBHumanModels, WholeBlockSizesEveryModelOfTheKind)
{
    AddPedestrian(30000);
    const int second = AddPedestrian(39999);
    const int other = AddPedestrian(40000);
    const int single = AddPedestrian(30001);
    MBPedestrianData d;
    d.m_dHeight = 1800;
    d.m_dWeight = 80;
    d.m_nAge = 40;
    // No model bears 30005; with the whole-block flag it stands for 30000 to 39999, so 30001 is
    // reached even though the bodies of 40000 lie in between.
    ASSERT_EQ(system.ApplyPedestrianData(d, false, true, 30005), 1);
    EXPECT_EQ(Named(L"head").m_nAge, 40);
    EXPECT_EQ(Named(L"head", second).m_nAge, 40);
    EXPECT_EQ(Named(L"head", single).m_nAge, 40);
    EXPECT_EQ(Named(L"head", other).m_nAge, 18);

    d.m_nAge = 50;
    ASSERT_EQ(system.ApplyPedestrianData(d, false, false, 30001), 1);
    EXPECT_EQ(Named(L"head", single).m_nAge, 50);
    EXPECT_EQ(Named(L"head").m_nAge, 40);
}

TEST_F(MBHumanModels, NumbersJointConnectedModelsByKind)
{
    // Two pedestrians, a rider whose chain names the torso before the wheel,
    // one whose depth-first walk reaches the torso last, and a loose body.
    AddPedestrian(0);
    AddPedestrian(0);
    const int r = int(system.BodyCount());
    for (const wchar_t* name : {L"Frame", L"Front Wheel", L"Torso", L"Seat"}) Add({}).m_strName = name;
    // The order of these Join calls is part of the test, since the walk follows joints in list
    // order: from Frame it goes to Seat and Torso, and only then to Front Wheel.
    Join(r + 2, r + 3, {}, {}); // Torso - Seat
    Join(r, r + 3, {}, {});     // Frame - Seat
    Join(r, r + 1, {}, {});     // Frame - Front Wheel: last in depth-first order
    const int p = int(system.BodyCount());
    for (const wchar_t* name : {L"Frame", L"Front Wheel", L"Torso"}) Add({}).m_strName = name;
    // Here the wheel is met before the torso, and the model counts as a pedestrian, the third of
    // its kind, hence 30002.
    Join(p, p + 1, {}, {});
    Join(p, p + 2, {}, {});
    // A body without a joint belongs to no model and keeps the number it had.
    CMultiBodyElement& loose = Add({});
    loose.System = 77;

    system.AssignSystemNumbers();
    EXPECT_EQ(system.Body(0).System, 30000);
    EXPECT_EQ(system.Body(15).System, 30000);
    EXPECT_EQ(system.Body(16).System, 0); // the chest has no joint
    EXPECT_EQ(system.Body(17).System, 30001);
    EXPECT_EQ(system.Body(size_t(r)).System, 20000);
    EXPECT_EQ(system.Body(size_t(r + 2)).System, 20000);
    EXPECT_EQ(system.Body(size_t(p)).System, 30002);
    EXPECT_EQ(loose.System, 77);

    // The flag turns what were pedestrians into occupants, whose numbers start at 10000.
    system.m_nFlags = CMBSystem::kFlagOccupant;
    system.AssignSystemNumbers();
    EXPECT_EQ(system.Body(0).System, 10000);
    EXPECT_EQ(system.Body(17).System, 10001);

    // The caller seeds the list with the start body. The expected size is the number of joints,
    // 15, one less than the 16 bodies they tie together.
    std::vector<int> visited{5};
    int kind = 0;
    EXPECT_TRUE(system.ClassifyModel(5, visited, kind));
    EXPECT_EQ(visited.size(), std::size(kJointPairs));
    EXPECT_EQ(kind, kModelOccupant);
}

TEST_F(MBHumanModels, ALongChainIsOneModel)
{
    constexpr int kJoints = 20000;
    // A chain of n joints needs n + 1 bodies. At this length, a walk that called itself once per
    // body would go very deep.
    for (int i = 0; i <= kJoints; ++i) Add({});
    for (int i = 0; i < kJoints; ++i) Join(i, i + 1, {}, {});
    system.AssignSystemNumbers();
    EXPECT_EQ(system.Body(0).System, 40000);
    EXPECT_EQ(system.Body(kJoints).System, 40000);
    std::vector<int> visited{kJoints / 2};
    int kind = 0;
    EXPECT_TRUE(system.ClassifyModel(kJoints / 2, visited, kind));
    EXPECT_EQ(visited.size(), size_t(kJoints));
    // Joint i - 1 stands before joint i in the list, so the walk from the middle turns to the
    // lower side first.
    EXPECT_EQ(visited[1], kJoints / 2 - 1); // the lower neighbour comes first in list order
}

TEST_F(MBHumanModels, SeatSpringsTakeTheirVehicleAnchorFromTheBody)
{
    g_nCars = 1;
    MakeCar(g_Cars[0]);
    g_Cars[0].m_DynParams.SetPos({5, 1, 0.5});
    CMultiBodyElement& seat = Add({6, 1, 1});
    seat.m_strName = L"Occupant SEAT";
    CMultiBodyElement& other = Add({4, 1, 1});
    other.m_strName = L"Occupant seat";
    Spring(0, -1, {0, 0, -0.2}, {9, 9, 9});
    Spring(1, -1, {}, {9, 9, 9});
    Spring(0, -40, {}, {9, 9, 9}); // beyond the vehicle table
    // The two names differ only in case: without the flag just the SEAT spring is moved, with it
    // the other one too.
    system.AttachSeatSprings(false);
    // The body's anchor lies at (6, 1, 0.8) in the world; less the vehicle's position (5, 1, 0.5)
    // that gives (1, 0, 0.3).
    EXPECT_NEAR((system.m_SpringDampers[0]->JointPos2 - Tensa::Vector3d(1, 0, 0.3)).Length(), 0, 1e-12);
    EXPECT_EQ(system.m_SpringDampers[1]->JointPos2, Tensa::Vector3d(9, 9, 9));
    EXPECT_EQ(system.m_SpringDampers[2]->JointPos2, Tensa::Vector3d(9, 9, 9));
    system.AttachSeatSprings(true);
    EXPECT_NEAR((system.m_SpringDampers[1]->JointPos2 - Tensa::Vector3d(-1, 0, 0.5)).Length(), 0, 1e-12);
}

TEST_F(MBHumanModels, PropertiesOfASubsystem)
{
    // Two bodies of one rider model: the box is in the first body's heading frame.
    CMultiBodyElement& a = Add({10, 0, 1}, 50);
    a.SetShape(1, 0.5, 0.5, 2);
    // A quarter turn makes the box's x axis run along world y, so body b, 2 m away in y, lies
    // straight ahead.
    a.SetInitPhi({0, 0, M_PI / 2});
    a.System = 20000;
    a.m_dFrictionCars = 0.3;
    a.m_nAge = 12;
    CMultiBodyElement& b = Add({10, 2, 1}, 30);
    b.SetShape(0.5, 0.5, 0.5, 2);
    b.System = 20000;
    Add({100, 0, 0}).System = 40000;
    CMBSystemProps props;
    system.GetSystemProperties(props, 20000);
    EXPECT_EQ(props.m_dMass, 80);
    EXPECT_EQ(props.m_nAge, 12);
    EXPECT_EQ(props.m_dFrictionCars, 0.3);
    EXPECT_EQ(props.m_InitPos, Tensa::Vector3d(10, 0, 1));
    // Along the heading: body a ±1, body b 1.5 .. 2.5; across: ±0.5.
    EXPECT_NEAR(props.m_BoxMin.x, -1, 1e-9);
    EXPECT_NEAR(props.m_BoxMax.x, 2.5, 1e-9);
    EXPECT_NEAR(props.m_dLength, 3.5, 1e-9);
    EXPECT_NEAR(props.m_dWidth, 1, 1e-9);
    EXPECT_NEAR(props.m_dHeight, 1, 1e-9);

    CMBSystemProps none;
    system.GetSystemProperties(none, 12345);
    EXPECT_EQ(none.m_nAge, 18);
    EXPECT_EQ(none.m_dMass, 0);
}

TEST_F(MBHumanModels, AnOccupantsHeightIsItsAnatomicalHeight)
{
    const int first = AddPedestrian(10000);
    MBPedestrianData d;
    d.m_dHeight = 1800;
    d.m_dWeight = 80;
    ASSERT_EQ(system.ApplyPedestrianData(d, false, false, 10000), 1);
    CMBSystemProps props;
    // AddPedestrian puts its bodies at one point, so a box around them could not give 1.8 m; the
    // height has to come from the joint anchors.
    system.GetSystemProperties(props, 10000);
    // head c + foot c + the anchors along head-neck-torso-hip-femur-lower leg-foot (right side).
    const double h = 1.8 - d.m_SemiC[kSegHead] - d.m_SemiC[kSegFoot];
    const double chain = (100 + 60 + 180 + 60 + 180 + 80 + 60 + 240 + 240 + 230 + 240 + 15) * h / 1685;
    EXPECT_NEAR(props.m_dHeight, d.m_SemiC[kSegHead] + d.m_SemiC[kSegFoot] + chain, 1e-12);
    EXPECT_NEAR(props.m_dHeight, 1.8, 1e-12); // the chain's anchors add up to h

    // Under a rider's number the same bodies are measured by their box instead.
    for (size_t i = size_t(first); i < system.BodyCount(); ++i) system.Body(i).System = 20000;
    system.GetSystemProperties(props, 20000);
    EXPECT_NEAR(props.m_dHeight, props.m_BoxMax.z - props.m_BoxMin.z, 1e-12);
}

TEST_F(MBHumanModels, EditedPropertiesScaleTheSubsystem)
{
    CMultiBodyElement& a = Add({1, 2, 0.5}, 40);
    a.SetShape(0.4, 0.3, 0.5, 2);
    a.System = 20000;
    a.CalcInertia();
    CMultiBodyElement& b = Add({1, 2, 1.5}, 20);
    b.SetShape(0.2, 0.2, 0.5, 2);
    b.System = 20000;
    b.CalcInertia();
    CMultiBodyElement& c = Add({5, 5, 5}, 10);
    c.System = 40000;
    Join(0, 1, {0, 0, 0.5}, {0, 0, -0.5});
    Join(1, 2, {0, 0, 0.25}, {0, 0, 0.25});
    system.m_nFlags = 2;
    const Tensa::Matrix3d inertiaBefore = a.m_Inertia;

    CMBSystemProps props;
    system.GetSystemProperties(props, 20000);
    ASSERT_NEAR(props.m_dHeight, 2, 1e-12);
    // Only the height is edited, yet the factor 2 reaches length, width, positions and the anchors
    // of joints inside the subsystem.
    props.m_dHeight *= 2;
    props.m_dMass = 90; // m = 1.5
    props.m_nEllipsoidContact = 1;
    props.m_nUseODE = 0;
    system.SetSystemProperties(props, 20000);

    EXPECT_EQ(a.m_dA, 0.8);
    EXPECT_EQ(a.m_dC, 1.0);
    EXPECT_EQ(a.m_InitPos, Tensa::Vector3d(2, 4, 1));
    EXPECT_EQ(a.m_dMass, 60);
    // Inertia grows with the square of the size and with the mass: 4 × 1.5 = 6 times.
    EXPECT_NEAR(a.m_Inertia.m[0][0], inertiaBefore.m[0][0] * 4 * 1.5, 1e-12);
    EXPECT_EQ(system.m_Joints[0]->JointPos1, Tensa::Vector3d(0, 0, 1));
    EXPECT_EQ(system.m_Joints[1]->JointPos1, Tensa::Vector3d(0, 0, 0.25)); // reaches another model
    EXPECT_EQ(c.m_dMass, 10);
    EXPECT_EQ(c.m_InitPos, Tensa::Vector3d(5, 5, 5));
    EXPECT_EQ(system.m_nFlags, uint32_t(CMBSystem::kFlagEllipsoidContact));
    EXPECT_FALSE(system.m_bUseODE);
}

TEST_F(MBHumanModels, InitialStatesSaveMoveAndRestore)
{
    Add({1, 0, 0}).SetInitPhi({0, 0, 0.5});
    Add({2, 0, 0}).SetInitVelocity({3, 0, 0});
    Add({0, 0, 0}).System = 40000;
    // The stale 7 shows that the list is emptied before it is filled.
    std::vector<int> indices{7};
    system.GetSubsystemBodyIndices(0, indices);
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    system.GetSubsystemBodyIndices(-1, indices);
    EXPECT_EQ(indices.size(), 3u);

    std::vector<MBInitialState> saved;
    system.SaveInitialStates(saved);
    ASSERT_EQ(saved.size(), 3u);
    Tensa::AffineTransformation3d t;
    // Rotation comes first, then translation: body 1 goes from (2, 0, 0) to y = 5 + 2 sin 1, and
    // headings gain 1 rad.
    t.RotateZ(1.0);
    t.Translate({5, 5, 0});
    system.TransformBodies(t);
    EXPECT_NEAR(system.Body(0).m_InitPhi.z, 1.5, 1e-12);
    EXPECT_NEAR(system.Body(1).m_InitPos.y, 5 + 2 * std::sin(1.0), 1e-12);

    system.RestoreInitialStates(saved);
    EXPECT_NEAR(system.Body(0).m_InitPhi.z, 0.5, 1e-12);
    // Restoring must bring back the live angles, matrix and velocity as well, not just the stored
    // start values.
    EXPECT_NEAR(system.Body(0).m_Phi.z, 0.5, 1e-12);
    EXPECT_NEAR(system.Body(0).m_R.m[1][0], std::sin(0.5), 1e-12);
    EXPECT_EQ(system.Body(1).m_InitPos, Tensa::Vector3d(2, 0, 0));
    EXPECT_EQ(system.Body(1).m_Vel, Tensa::Vector3d(3, 0, 0));
}
