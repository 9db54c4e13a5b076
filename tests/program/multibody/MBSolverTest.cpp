/*
 * Checks the solver that finds joint reactions in a multibody system: after solving, joined bodies
 * must no longer accelerate apart. The tests that solve joints first set up bodies and joints,
 * then call InitSimulation, AllocSolverArrays and DetectContacts, add loads to the accelerations
 * where needed, and call SolveJointConstraints last. That call starts from the accelerations
 * present at that moment and corrects them by the reactions. Solver modes 0, 1 and 2 are held to
 * the same results, and two tests pass small matrices straight to the equation solvers.
 */
#include "program/multibody/MBSystem.h"
#include "tests/program/multibody/MBTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MBSolver : public MBTest {
protected:
    // Two turned, spinning bodies of unequal mass with loads of their own,
    // joined halfway between their centres.
    CMBJoint& LoadedPair(CMBJointType type)
    {
        CMultiBodyElement& a = Add({}, 2);
        CMultiBodyElement& b = Add({1, 0, 0.2}, 5);
        // Different start angles keep the axes of the two bodies apart, so a vector left in the
        // wrong axes would change the result.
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
        // The loads come last and are added with +=, so they act on top of gravity and are still
        // there when the joints are solved.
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
        // body accelerates even if the centre does not.
        a.PointAcceleration(j.JointPos1, a.m_Acc, a.m_AngAcc, a.m_Omega, pa);
        b.PointAcceleration(j.JointPos2, b.m_Acc, b.m_AngAcc, b.m_Omega, pb);
        point = a.m_R.TransposeTimes(pb - pa);
        // Angular accelerations are held in each body's own axes. The second body's is turned into
        // world axes by its m_R and then into the first body's axes before the two are subtracted.
        turn = a.m_R.TransposeTimes(b.m_R * b.m_AngAcc) - a.m_AngAcc;
    }
};

} // namespace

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
            // Both loops share one system, so it is emptied before the next pair is built.
            system.Clear();
            system.m_nSolverMode = mode;
            CMBJoint& j = LoadedPair(c.type);
            Tensa::Vector3d point, turn;
            Residual(j, point, turn);
            // Without this check a pair that never moved apart would pass the test for a zero
            // residual after solving.
            ASSERT_GT(point.Length(), 0.1) << "the loads pull the joint apart";
            system.SolveJointConstraints();
            Residual(j, point, turn);
            EXPECT_NEAR(point.Length(), 0, 1e-6);
            const bool blocked[3] = {c.x, c.y, c.z};
            // A blocked axis must have no relative angular acceleration left. A free axis may turn
            // but must carry no torque, and that is compared with exactly 0.0.
            for (int k = 0; k < 3; ++k) {
                if (blocked[k])
                    EXPECT_NEAR(turn[k], 0, 1e-6) << k;
                else
                    EXPECT_EQ(j.m_ReactionTorque[k], 0.0) << k;
            }
            EXPECT_GT(j.m_ReactionForce.Length(), 0.1);
        }
    }
}

TEST_F(MBSolver, BallJointLeavesIdentityTorqueRows)
{
    system.m_nSolverMode = CMBSystem::kOpenCV; // leaves the matrix as built
    LoadedPair(CMBJointType::BALL_SOCKET);
    system.SolveJointConstraints();
    // One joint takes six rows, three for the force and three for the torque.
    ASSERT_EQ(system.m_nSolverSize, 6);
    const double* a = system.m_SolverMatrix.data();
    // A ball joint blocks no turn, so its torque rows hold a 1 on the diagonal and zeros
    // elsewhere. Rows of zeros alone would make the matrix singular.
    for (int r = 3; r < 6; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(a[r * 6 + c], r == c ? 1.0 : 0.0) << r << c;
}

TEST_F(MBSolver, FreeFallNeedsNoReaction)
{
    Add({});
    Add({1, 0, 0}, 3);
    CMBJoint& j = Join(0, 1, {0.5, 0, 0}, {-0.5, 0, 0});
    system.InitSimulation(0);
    system.AllocSolverArrays();
    system.DetectContacts();
    system.SolveJointConstraints();
    // Both bodies fall with the same acceleration in spite of their unequal masses and do not
    // spin, so the joint has nothing to hold.
    EXPECT_NEAR(j.m_ReactionForce.Length(), 0, 1e-12);
    EXPECT_EQ(j.m_ReactionTorque, Tensa::Vector3d());
}

TEST_F(MBSolver, NoJointsNothingBuilt)
{
    Add({});
    system.InitSimulation(0);
    system.AllocSolverArrays();
    system.DetectContacts();
    system.SolveJointConstraints();
    EXPECT_EQ(system.m_nSolverSize, 0);
    EXPECT_TRUE(system.m_SolverMatrix.empty());
    // Without joints the solve leaves the acceleration at plain gravity.
    EXPECT_EQ(system.Body(0).m_Acc, Tensa::Vector3d(0, 0, -9.81));
}

// Column 1 is zero from its pivot row down, so x1 keeps its right-hand
// side; column 0 ties between rows 2 and 3, and taking row 3 would give
// x0 = -2 instead of 1.5.
TEST_F(MBSolver, GaussJordanSkipsZeroColumnsAndTakesTheFirstOfTiedPivots)
{
    // Row 2 is swapped to the top and gives x0 = 3 / 2. Clearing row 3 with it turns its
    // right-hand side into 4 + 3 = 7, and as nothing is left in that row, x3 keeps the 7.
    double a[16] = {0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, -2, 0, 0, 0};
    double b[4] = {1, 2, 3, 4};
    system.m_nSolverMode = CMBSystem::kGaussJordan;
    EXPECT_EQ(system.SolveLinearSystem(4, a, b), 1);
    const double expected[4] = {1.5, 2, 1, 7};
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(b[k], expected[k]) << k;
}

TEST_F(MBSolver, IterativeSolvesADiagonalSystemInOnePass)
{
    double a[36] = {};
    double b[6], x[6] = {};
    for (int k = 0; k < 6; ++k) {
        // In a 6 by 6 matrix stored by rows, element k * 7 lies on the diagonal. Each equation
        // reads (k + 1) x = 2 (k + 1), so each unknown is 2.
        a[k * 7] = k + 1.0;
        b[k] = 2.0 * (k + 1);
    }
    int passes = 0;
    // Starts well above the limit, so the check fails if the call does not set it.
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
    // The joints sit halfway between neighbours, which stand 1 apart in x.
    for (int k = 0; k < 3; ++k) Join(k, k + 1, {0.5, 0, 0}, {-0.5, 0, 0}, types[k]);
    system.AssembleJoints(true);
    system.InitSimulation(0);
    double reactions[3][18];
    for (const int mode : {0, 1, 2}) {
        // Each mode gets a copy of its own, because solving changes the accelerations and would
        // spoil the start for the next mode.
        CMBSystem s(system);
        s.m_nSolverMode = mode;
        s.InitSimulation(0);
        s.AllocSolverArrays();
        s.DetectContacts();
        // The loads act at the two ends of the chain.
        s.Body(3).m_Acc += Tensa::Vector3d(0, 5, 0);
        s.Body(0).m_AngAcc += Tensa::Vector3d(1, 0, 0);
        s.SolveJointConstraints();
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // A joint fills six places, the force first and the torque three places later;
                // joint 1 uses 6 to 11.
                reactions[mode][6 * j + i] = s.m_Joints[size_t(j)]->m_ReactionForce[i];
                reactions[mode][6 * j + 3 + i] = s.m_Joints[size_t(j)]->m_ReactionTorque[i];
            }
    }
    // The iterative solver stops at a relative residual of 1e-6, so it agrees
    // only to about that; the two direct solvers agree to rounding.
    for (int v = 0; v < 18; ++v) {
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
    EXPECT_EQ(system.m_nSolverSize, 12);
    const double* before = system.m_SolverMatrix.data();
    system.RemoveJoint(0);
    system.AllocSolverArrays();
    // One joint would need only 6, but the size stays at the 12 reached earlier. The unchanged
    // data pointer shows that the matrix was not allocated again.
    EXPECT_EQ(system.m_nSolverSize, 12);
    EXPECT_EQ(system.m_SolverMatrix.data(), before);
}
