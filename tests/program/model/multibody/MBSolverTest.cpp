/*
 * Checks the joint solver of the multibody system in two ways: against conditions its result must
 * meet, such as joint points that no longer accelerate apart, and against a dense solve of the
 * same equations on a copy of the system. The fixture builds the larger models and compares whole
 * states. A single solve calls InitSimulation, AllocSolverArrays and DetectContacts in that order,
 * adds its extra loads to the accelerations, and then calls SolveJointConstraints, which corrects
 * the accelerations and leaves the joint reactions. The longer runs go through Step instead.
 */
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/multibody/MBDenseJointSolve.h"
#include "tests/program/model/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

class MBSolver : public MBTest {
protected:
    // Two turned, spinning bodies of unequal mass with loads of their own,
    // joined halfway between their centres.
    CMBJoint& LoadedPair(CMBJointType type)
    {
        CMultiBodyElement& a = Add({}, 2);
        CMultiBodyElement& b = Add({1, 0, 0.2}, 5);
        a.SetInitPhi({0.1, -0.2, 0.3});
        b.SetInitPhi({-0.3, 0.2, 1.0});
        b.m_InitOmega = {0.5, -1, 2};
        a.m_InitOmega = {0, 0.3, 0};
        CMBJoint& j = Join(0, 1, {0.5, 0, 0.1}, {0, 0, 0});
        j.m_nType = type;
        system.AssembleJoints(true);
        system.InitSimulation(0);
        system.AllocSolverArrays();
        system.DetectContacts();
        // The loads go straight into the accelerations, after the set-up calls and with +=, so
        // they add to what is already there, such as gravity.
        a.m_Acc += Tensa::Vector3d(3, -1, 2);
        b.m_AngAcc += Tensa::Vector3d(1, 4, -2);
        a.m_AngAcc += Tensa::Vector3d(-2, 0, 1);
        return j;
    }

    // Relative acceleration of the joint points and relative angular
    // acceleration, both first-body axes.
    static void Residual(const CMBJoint& j, Tensa::Vector3d& point, Tensa::Vector3d& turn)
    {
        const CMultiBodyElement& a = *j.m_pBody1;
        const CMultiBodyElement& b = *j.m_pBody2;
        Tensa::Vector3d pa, pb;
        // The angular velocity goes in as well, because a point away from the centre of a spinning
        // body accelerates even when m_AngAcc is zero.
        a.PointAcceleration(j.JointPos1, a.m_Acc, a.m_AngAcc, a.m_Omega, pa);
        b.PointAcceleration(j.JointPos2, b.m_Acc, b.m_AngAcc, b.m_Omega, pb);
        point = a.m_R.TransposeTimes(pb - pa);
        // m_AngAcc is held in each body's own axes. The second body's value is turned to world
        // axes and then into the first body's before the subtraction; without both turns the
        // difference would mix two frames.
        turn = a.m_R.TransposeTimes(b.m_R * b.m_AngAcc) - a.m_AngAcc;
    }

    // A chain of turning bodies of unequal size, every fourth joint of each
    // of four types, some with a little friction and stiffness (more makes
    // the explicit step run away), and spring-dampers across every other pair.
    void Chain(int bodies)
    {
        const CMBJointType types[] = {CMBJointType::BALL_SOCKET, CMBJointType::HINGE_Y, CMBJointType::FIXED,
                                      CMBJointType::HINGE_X};
        for (int k = 0; k < bodies; ++k) {
            // The centres lie 0.2 apart and the masses run from 1.0 to 1.4, repeating every five
            // bodies.
            CMultiBodyElement& b = Add({0.2 * k, 0, 2}, 1 + 0.1 * (k % 5));
            b.m_nContactEnabled = 0;
            b.m_dA = 0.1;
            b.m_dB = 0.05 + 0.01 * (k % 3);
            b.m_dC = 0.04;
            // Comes after the mass and the three half axes are set, so that the inertia belongs to
            // this shape.
            b.CalcInertia();
            b.m_InitOmega = {0.5 * std::sin(k), 1.0 * std::cos(0.7 * k), 0.3};
            b.m_InitVel = {0, 0.2 * std::sin(0.3 * k), 0};
        }
        for (int k = 0; k + 1 < bodies; ++k) {
            // Each joint sits 0.1 from both centres, which is the middle of the 0.2 gap, so the
            // chain starts out assembled.
            CMBJoint& j = Join(k, k + 1, {0.1, 0, 0}, {-0.1, 0, 0}, types[k % 4]);
            // The periods of 3 and 5 mix the cases: joint 0 has friction and stiffness, joint 3
            // friction alone, joint 5 stiffness alone, and joint 1 neither.
            j.m_dFriction = k % 3 == 0 ? 0.005 : 0;
            j.m_dStiffness = k % 5 == 0 ? 0.2 : 0;
        }
        // Links the even bodies past their odd neighbours: 0-2, 2-4 and so on. A chain of 16 gets
        // seven springs, the last one 12-14.
        for (int k = 0; k + 2 < bodies; k += 2) Spring(k, k + 2);
        system.AssembleJoints(true);
        system.InitSimulation(0);
    }

    // A standing pedestrian: torso, hip, neck and head, legs with knees and
    // feet, arms with elbows, two bodies fixed to the left thigh and a
    // loose one; every body is turning.
    void Figure()
    {
        const struct {
            Tensa::Vector3d pos;
            double mass;
        } bodies[] = {{{0, 0, 1.25}, 19},       {{0, 0, 0.95}, 11},     {{0, 0, 1.52}, 3},
                      {{0, 0, 1.65}, 5},        {{0, 0.1, 0.7}, 8.5},   {{0, -0.1, 0.7}, 8.5},
                      {{0, 0.1, 0.3}, 3.5},     {{0, -0.1, 0.3}, 3.5},  {{0.05, 0.1, 0.05}, 1},
                      {{0.05, -0.1, 0.05}, 1},  {{0, 0.22, 1.3}, 2},    {{0, -0.22, 1.3}, 2},
                      {{0, 0.24, 1.0}, 1.5},    {{0, -0.24, 1.0}, 1.5}, {{0.05, 0.1, 0.5}, 0.5},
                      {{-0.05, 0.1, 0.7}, 0.5}, {{0.1, 0, 1.3}, 2}};
        for (size_t k = 0; k < std::size(bodies); ++k) {
            CMultiBodyElement& b = Add(bodies[k].pos, bodies[k].mass);
            b.m_nContactEnabled = 0;
            b.m_dA = 0.06 + 0.01 * double(k % 4);
            b.m_dB = 0.08;
            b.m_dC = 0.1 + 0.02 * double(k % 3);
            b.CalcInertia();
            b.m_InitOmega = {0.4 * std::sin(double(k)), 0.6 * std::cos(double(k)), 0.2};
        }
        // The numbers are positions in the bodies table, so reordering that table breaks the
        // joints. The 15 joints tie bodies 0 to 15 into one tree without loops; body 16 appears in
        // none and moves freely.
        const struct {
            int first, second;
            CMBJointType type;
        } joints[] = {
            {0, 1, CMBJointType::BALL_SOCKET},  {0, 2, CMBJointType::HINGE_Y},      {2, 3, CMBJointType::BALL_SOCKET},
            {1, 4, CMBJointType::BALL_SOCKET},  {1, 5, CMBJointType::BALL_SOCKET},  {4, 6, CMBJointType::HINGE_Y},
            {5, 7, CMBJointType::HINGE_Y},      {6, 8, CMBJointType::HINGE_Z},      {7, 9, CMBJointType::HINGE_Z},
            {0, 10, CMBJointType::BALL_SOCKET}, {0, 11, CMBJointType::BALL_SOCKET}, {10, 12, CMBJointType::HINGE_Y},
            {11, 13, CMBJointType::HINGE_Y},    {4, 14, CMBJointType::FIXED},       {4, 15, CMBJointType::FIXED}};
        for (const auto& j : joints) {
            // The joint lies midway between the two centres and is given to Join as an offset from
            // each. For torso and hip, z = 1.25 and 0.95 give a middle of 1.10 and offsets of
            // -0.15 and +0.15.
            const Tensa::Vector3d mid = 0.5 * (bodies[j.first].pos + bodies[j.second].pos);
            Join(j.first, j.second, mid - bodies[j.first].pos, mid - bodies[j.second].pos, j.type).m_dFriction = 0.01;
        }
        system.AssembleJoints(true);
        system.InitSimulation(0);
    }

    // a agrees with the reference b to 1e-9, relative above 1.
    static void ExpectClose(const Tensa::Vector3d& a, const Tensa::Vector3d& b, const std::string& what)
    {
        // A reference value of 250 allows a difference of 2.5e-7, while one of 0.01 still allows
        // 1e-9, so values near zero do not ask for an impossible relative match.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::fabs(b[i]))) << what << " " << i;
    }

    // Both systems must hold the same bodies and joints in the same order, since they are compared
    // by index.
    static void ExpectSameState(const CMBSystem& s, const CMBSystem& reference)
    {
        for (size_t k = 0; k < s.BodyCount(); ++k) {
            const CMultiBodyElement& a = s.Body(k);
            const CMultiBodyElement& b = reference.Body(k);
            const std::string body = "body " + std::to_string(k);
            ExpectClose(a.m_Pos, b.m_Pos, body + " position");
            ExpectClose(a.m_Vel, b.m_Vel, body + " velocity");
            ExpectClose(a.m_Omega, b.m_Omega, body + " angular velocity");
            ExpectClose(a.m_Acc, b.m_Acc, body + " acceleration");
            ExpectClose(a.m_AngAcc, b.m_AngAcc, body + " angular acceleration");
            // The components are compared as they stand, so q and -q would count as different
            // although they describe the same turn.
            ExpectClose({a.m_Quat.x, a.m_Quat.y, a.m_Quat.z}, {b.m_Quat.x, b.m_Quat.y, b.m_Quat.z}, body + " turn");
        }
        for (size_t k = 0; k < s.m_Joints.size(); ++k) {
            const std::string joint = "joint " + std::to_string(k);
            ExpectClose(s.m_Joints[k]->m_ReactionForce, reference.m_Joints[k]->m_ReactionForce, joint + " force");
            ExpectClose(s.m_Joints[k]->m_ReactionTorque, reference.m_Joints[k]->m_ReactionTorque, joint + " torque");
        }
    }
};

} // namespace

// Solves one loaded pair per joint type and solver mode, and measures the relative accelerations
// before and after. TRANS_X is expected to hold its point and leave all turns free, just as the
// ball joint does.
TEST_F(MBSolver, JointsHoldTheirPointsAndBlockedTurns)
{
    const struct {
        CMBJointType type;
        bool x, y, z; // blocked turns
    } cases[] = {{CMBJointType::BALL_SOCKET, false, false, false},
                 {CMBJointType::FIXED, true, true, true},
                 {CMBJointType::HINGE_Z, true, true, false},
                 {CMBJointType::HINGE_X, false, true, true},
                 {CMBJointType::TRANS_X, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE(mode);
            // Each mode gets a newly built pair, because a solve changes the accelerations and
            // would leave the next mode nothing to correct.
            system.Clear();
            system.m_nSolverMode = mode;
            CMBJoint& j = LoadedPair(c.type);
            Tensa::Vector3d point, turn;
            Residual(j, point, turn);
            // Makes sure there is something to solve: if the points already moved together, the
            // check for a zero residual below would pass without any solver.
            ASSERT_GT(point.Length(), 0.1) << "the loads pull the joint apart";
            system.SolveJointConstraints();
            Residual(j, point, turn);
            EXPECT_NEAR(point.Length(), 0, 1e-6);
            const bool blocked[3] = {c.x, c.y, c.z};
            for (int k = 0; k < 3; ++k) {
                // A blocked turn must have no relative angular acceleration left. A free turn must
                // carry a torque of exactly 0.0, not merely a small one.
                if (blocked[k])
                    EXPECT_NEAR(turn[k], 0, 1e-6) << k;
                else
                    EXPECT_EQ(j.m_ReactionTorque[k], 0.0) << k;
            }
            EXPECT_GT(j.m_ReactionForce.Length(), 0.1);
        }
    }
}

// The torques a ball joint does not take get no rows: the dense solver sees
// the three force equations alone.
TEST_F(MBSolver, BallJointSolvesItsForcesAlone)
{
    system.m_nSolverMode = CMBSystem::kOpenCV; // leaves the matrix as built
    LoadedPair(CMBJointType::BALL_SOCKET);
    CMBSystem reference(system);
    reference.InitSimulation(0);
    reference.DetectContacts();
    for (size_t k = 0; k < 2; ++k) {
        // The loaded accelerations are copied before either solve, since SolveJointConstraints
        // overwrites them. Both solvers thus start from the same input.
        reference.Body(k).m_Acc = system.Body(k).m_Acc;
        reference.Body(k).m_AngAcc = system.Body(k).m_AngAcc;
    }
    mbtest::SolveJointsDense(reference);
    system.SolveJointConstraints();
    // The size still counts six rows for the joint, although only three equations are built.
    ASSERT_EQ(system.m_nSolverSize, 6);
    const double* a = system.m_SolverMatrix.data();
    for (int r = 0; r < 3; ++r) {
        // The three rows are packed with a stride of 3 at the front of the array, not 6. The
        // matrix must be symmetric with a positive diagonal.
        EXPECT_GT(a[r * 3 + r], 0) << r;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[r * 3 + c], a[c * 3 + r], 1e-12) << r << c;
    }
    ExpectClose(system.m_Joints[0]->m_ReactionForce, reference.m_Joints[0]->m_ReactionForce, "force");
    EXPECT_EQ(system.m_Joints[0]->m_ReactionTorque, Tensa::Vector3d());
}

// Runs of chains and of a branched figure, each mode against the same run
// with the whole dense system solved at every step.
TEST_F(MBSolver, RunsAsTheDenseSolveRan)
{
    const struct {
        const char* name;
        int bodies; // 0: the figure
        int steps;
    } cases[] = {{"chain of 16", 16, 300}, {"chain of 64", 64, 12}, {"figure", 0, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        if (c.bodies > 0)
            Chain(c.bodies);
        else
            Figure();
        for (const int mode : {CMBSystem::kGaussJordan, CMBSystem::kIterative}) {
            SCOPED_TRACE(mode);
            // Both copies start from the same model and are initialised again under their own
            // mode, so the loop over the modes never carries state from one run into the next.
            CMBSystem s(system), reference(system);
            for (CMBSystem* each : {&s, &reference}) {
                each->m_nSolverMode = mode;
                each->m_dTimeStep = 0.001;
                each->InitSimulation(0);
            }
            for (int k = 0; k < c.steps; ++k) {
                // The two runs advance side by side, each from its own previous state, so a small
                // difference in one solve can grow over the steps and show at the end.
                ASSERT_TRUE(s.Step(0.001, false));
                mbtest::StepDense(reference, 0.001);
            }
            for (const int k : {1, 40}) {
                // Body 40 exists only in the chain of 64; the chain of 16 and the figure check
                // body 1 alone.
                if (size_t(k) >= s.BodyCount()) continue;
                // The bounds rule out a run at rest and one that has run away, where agreement
                // would say little.
                EXPECT_GT(s.Body(size_t(k)).m_Omega.Length(), 0.1) << "the bodies turn";
                EXPECT_LT(s.Body(size_t(k)).m_Omega.Length(), 100) << "the bodies turn";
            }
            ExpectSameState(s, reference);
        }
    }
}

// Random trees of bodies, some closed into loops, with every joint type the
// solver tells apart, in every mode; two fixed joints between the same two
// bodies make a singular system, which Gauss-Jordan solves as far as it goes.
TEST_F(MBSolver, SolvesAsTheDenseSolveOnRandomSystems)
{
    // The fixed seed makes each run of the test draw the same systems, so a failing trial number
    // can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    const auto vector = [&](double scale) {
        return Tensa::Vector3d(scale * unit(random), scale * unit(random), scale * unit(random));
    };
    const CMBJointType types[] = {CMBJointType::BALL_SOCKET, CMBJointType::FIXED,   CMBJointType::HINGE_X,
                                  CMBJointType::HINGE_Y,     CMBJointType::HINGE_Z, CMBJointType::UNIVERSAL};
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        system.Clear();
        const int bodies = 2 + trial % 12;
        for (int k = 0; k < bodies; ++k) {
            // unit gives -1 to 1, so the masses lie between 0.5 and 20.5 and the half axes below
            // between 0.1 and 0.5, never zero.
            CMultiBodyElement& b = Add(vector(2), 0.5 + 10 * (1 + unit(random)));
            b.m_nContactEnabled = 0;
            b.m_dA = 0.1 + 0.2 * (1 + unit(random));
            b.m_dB = 0.1 + 0.2 * (1 + unit(random));
            b.m_dC = 0.1 + 0.2 * (1 + unit(random));
            b.CalcInertia();
            b.SetInitPhi(vector(3));
            b.m_InitOmega = vector(3);
        }
        const auto join = [&](int first, int second) {
            Join(first, second, vector(0.3), vector(0.3), types[random() % std::size(types)]);
        };
        // Each body is joined to one with a lower number, which makes a connected tree. Body 1 can
        // only draw body 0, so these two are joined in every trial.
        for (int k = 1; k < bodies; ++k) join(int(random() % unsigned(k)), k);
        // Trials 9, 19, 29 and 39 are the singular ones. They have 11, 9, 7 and 5 bodies, so
        // bodies 0 and 1 exist for the doubled joints.
        const bool singular = trial % 10 == 9;
        if (singular) {
            Join(0, 1, {}, {}, CMBJointType::FIXED);
            Join(1, 0, {}, {}, CMBJointType::FIXED);
        } else {
            for (int extra = 0; extra < trial % 4 && bodies > 2; ++extra) {
                const int first = int(random() % unsigned(bodies));
                // The step added to first lies between 1 and bodies - 1, so a body is never joined
                // to itself. With 5 bodies, first = 3 and a draw of 3, the partner is (3 + 1 + 3)
                // % 5 = 2. With two bodies no extra joint is made.
                join(first, (first + 1 + int(random() % unsigned(bodies - 1))) % bodies);
            }
        }
        system.InitSimulation(0);
        std::vector<Tensa::Vector3d> loads;
        // Two vectors per body, drawn once before the modes: entry 2k loads the acceleration of
        // body k and entry 2k + 1 its angular acceleration. Both copies in every mode get the same
        // loads.
        for (int k = 0; k < 2 * bodies; ++k) loads.push_back(vector(5));
        for (const int mode : {CMBSystem::kGaussJordan, CMBSystem::kIterative, CMBSystem::kOpenCV}) {
            SCOPED_TRACE(mode);
            CMBSystem s(system), reference(system);
            for (CMBSystem* each : {&s, &reference}) {
                each->m_nSolverMode = mode;
                each->InitSimulation(0);
                each->AllocSolverArrays();
                each->DetectContacts();
                for (size_t k = 0; k < each->BodyCount(); ++k) {
                    each->Body(k).m_Acc += loads[2 * k];
                    each->Body(k).m_AngAcc += loads[2 * k + 1];
                }
            }
            s.SolveJointConstraints();
            mbtest::SolveJointsDense(reference);
            // Gauss-Jordan on the singular system exactly as before; the
            // iterative solver does the same sums in the same order.
            if (singular && mode == CMBSystem::kGaussJordan) {
                // Compared without tolerance: a singular system has no unique solution, so another
                // pivot or order of sums could give quite different reactions.
                for (size_t k = 0; k < s.m_Joints.size(); ++k) {
                    EXPECT_EQ(s.m_Joints[k]->m_ReactionForce, reference.m_Joints[k]->m_ReactionForce) << k;
                    EXPECT_EQ(s.m_Joints[k]->m_ReactionTorque, reference.m_Joints[k]->m_ReactionTorque) << k;
                }
            } else if (!singular || mode == CMBSystem::kIterative) {
                // In the singular trials kOpenCV is run but its result is not compared.
                ExpectSameState(s, reference);
            }
        }
    }
}

// Both bodies fall with the same acceleration and do not turn, so the joint points have no
// relative acceleration and the right-hand side is zero, whatever the masses.
TEST_F(MBSolver, FreeFallNeedsNoReaction)
{
    Add({});
    Add({1, 0, 0}, 3);
    CMBJoint& j = Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
    system.InitSimulation(0);
    system.AllocSolverArrays();
    system.DetectContacts();
    system.SolveJointConstraints();
    EXPECT_NEAR(j.m_ReactionForce.Length(), 0, 1e-12);
    EXPECT_EQ(j.m_ReactionTorque, Tensa::Vector3d());
}

// AllocSolverArrays and SolveJointConstraints must both cope with an empty joint list: no array is
// allocated and the acceleration stays that of gravity.
TEST_F(MBSolver, NoJointsNothingBuilt)
{
    Add({});
    system.InitSimulation(0);
    system.AllocSolverArrays();
    system.DetectContacts();
    system.SolveJointConstraints();
    EXPECT_EQ(system.m_nSolverSize, 0);
    EXPECT_TRUE(system.m_SolverMatrix.empty());
    EXPECT_EQ(system.Body(0).m_Acc, Tensa::Vector3d(0, 0, -9.81));
}

// Column 1 is zero from its pivot row down, so x1 keeps its right-hand
// side; column 0 ties between rows 2 and 3, and taking row 3 would give
// x0 = -2 instead of 1.5.
TEST_F(MBSolver, GaussJordanSkipsZeroColumnsAndTakesTheFirstOfTiedPivots)
{
    double a[16] = {0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, -2, 0, 0, 0};
    double b[4] = {1, 2, 3, 4};
    system.m_nSolverMode = CMBSystem::kGaussJordan;
    // Returns 1 although two columns have no pivot, so a singular matrix is not reported as a
    // failure.
    EXPECT_EQ(system.SolveLinearSystem(4, a, b), 1);
    // Row 2 is the first pivot: x0 = 3 / 2 = 1.5, and adding it to row 3 gives 4 + 3 = 7. Column 2
    // then gives x2 = 1. Column 3 is zero in the last row, so 7 stays as x3 and x1 keeps its 2.
    const double expected[4] = {1.5, 2, 1, 7};
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(b[k], expected[k]) << k;
}

TEST_F(MBSolver, IterativeSolvesADiagonalSystemInOnePass)
{
    double a[36] = {};
    double b[6], x[6] = {};
    for (int k = 0; k < 6; ++k) {
        // k * 7 steps along the diagonal of a 6 x 6 matrix. The entries k + 1 against right-hand
        // sides 2(k + 1) make every unknown 2.
        a[k * 7] = k + 1.0;
        b[k] = 2.0 * (k + 1);
    }
    // Both start with values the checks below would reject, so the call has to write them.
    int passes = 0;
    double error = 1;
    system.SolveIterative(a, b, x, 6, 1, 1e-6, 1000, passes, error);
    EXPECT_EQ(passes, 1);
    EXPECT_LE(error, 1e-12);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(x[k], 2.0, 1e-12);
}

TEST_F(MBSolver, ModesAgreeOnAChain)
{
    for (int k = 0; k < 4; ++k) {
        CMultiBodyElement& b = Add({double(k), 0, 0}, 1 + k);
        b.SetInitPhi({0.1 * k, 0, -0.2 * k});
        b.m_InitOmega = {0.3 * k, 1.0 - k, 0.5};
    }
    const CMBJointType types[] = {CMBJointType::FIXED, CMBJointType::HINGE_Y, CMBJointType::BALL_SOCKET};
    for (int k = 0; k < 3; ++k) Join(k, k + 1, {0.5, 0, 0}, {-0.5, 0, 0}, types[k]);
    system.AssembleJoints(true);
    system.InitSimulation(0);
    // One row per mode, with six values for each of the three joints: the force first, then the
    // torque. The z torque of joint 2 is at 6 * 2 + 3 + 2 = 17, the last place.
    double reactions[3][18];
    for (const int mode : {0, 1, 2}) {
        CMBSystem s(system);
        s.m_nSolverMode = mode;
        s.InitSimulation(0);
        s.AllocSolverArrays();
        s.DetectContacts();
        // The loads act on the two ends of the chain, so their effect has to pass through all
        // three joint types.
        s.Body(3).m_Acc += Tensa::Vector3d(0, 5, 0);
        s.Body(0).m_AngAcc += Tensa::Vector3d(1, 0, 0);
        s.SolveJointConstraints();
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                reactions[mode][6 * j + i] = s.m_Joints[size_t(j)]->m_ReactionForce[i];
                reactions[mode][6 * j + 3 + i] = s.m_Joints[size_t(j)]->m_ReactionTorque[i];
            }
    }
    // The iterative solver stops at a relative residual of 1e-6, so it agrees
    // only to about that; the two direct solvers agree to rounding.
    for (int v = 0; v < 18; ++v) {
        // Mode 0 is the yardstick for both others; mode 1 is the iterative solver and gets the
        // wider tolerance.
        EXPECT_NEAR(reactions[2][v], reactions[0][v], 1e-9) << v;
        EXPECT_NEAR(reactions[1][v], reactions[0][v], 1e-5) << v;
    }
}

TEST_F(MBSolver, ArraysOnlyGrow)
{
    Add({});
    Add({1, 0, 0});
    Join(0, 1, {}, {});
    Join(0, 1, {}, {});
    system.AllocSolverArrays();
    // Two joints with six rows each.
    EXPECT_EQ(system.m_nSolverSize, 12);
    const double* before = system.m_SolverMatrix.data();
    system.RemoveJoint(0);
    system.AllocSolverArrays();
    // With one joint left, six rows would do, but the size stays at 12 and the unchanged address
    // shows that the storage was not allocated again.
    EXPECT_EQ(system.m_nSolverSize, 12);
    EXPECT_EQ(system.m_SolverMatrix.data(), before);
}
