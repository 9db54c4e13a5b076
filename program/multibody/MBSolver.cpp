/*
 * Finds the joint reactions that make the two bodies of a joint accelerate together at the joint
 * point and about its locked axes, and adds their effect to the bodies. SolveJointConstraints sets
 * up six unknowns per joint: the right side is the present mismatch in acceleration, and each
 * column is the response to one unit reaction, taken from the test accelerations by AddColumn.
 * SolveLinearSystem then turns the right side into the solution. AllocSolverArrays has to run
 * first, and other loads must already be in the accelerations.
 */
#include "program/multibody/MBSystem.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace {

const Tensa::Vector3d kAxes[3] = {Tensa::Vector3d::UNIT_X, Tensa::Vector3d::UNIT_Y, Tensa::Vector3d::UNIT_Z};

bool Locked(const CMBJoint& j, int axis)
{
    return axis == 0 ? j.IsRotXLocked() : (axis == 1 ? j.IsRotYLocked() : j.IsRotZLocked());
}

void SetVector(double* at, const Tensa::Vector3d& v)
{
    at[0] = v.x;
    at[1] = v.y;
    at[2] = v.z;
}

// Row and column of one variable made an identity row: that component is 0.
void DropVariable(double* a, double* b, int n, int v)
{
    // The column can go too, because a component fixed at 0 adds nothing to the other equations.
    // The 1 on the diagonal keeps this row solvable.
    for (int k = 0; k < n; ++k) a[v * n + k] = a[k * n + v] = 0;
    a[v * n + v] = 1;
    b[v] = 0;
}

} // namespace

void CMBSystem::AllocSolverArrays()
{
    // Two joints give n = 12, so 144 matrix entries and 84 scratch values. The arrays only grow; a
    // smaller system uses their front part.
    const int n = 6 * static_cast<int>(m_Joints.size());
    if (n <= m_nSolverSize) return;
    m_nSolverSize = n;
    m_SolverMatrix.assign(size_t(n) * size_t(n), 0.0);
    m_SolverVector.assign(size_t(n), 0.0);
    m_IterScratch.assign(size_t(n) * 7, 0.0);
}

void CMBSystem::ZeroTests()
{
    // Has to run before each unit load, or the bodies moved by the previous one would show up in
    // the next column.
    for (auto& b : m_Bodies) {
        b->m_TestAcc = Tensa::Vector3d();
        b->m_TestAngAcc = Tensa::Vector3d();
    }
}

// One column of the matrix from the bodies' test accelerations.
void CMBSystem::AddColumn(int column, int n, int nJ)
{
    double* a = m_SolverMatrix.data();
    for (int k = 0; k < nJ; ++k) {
        const CMBJoint& j = *m_Joints[size_t(k)];
        if (!j.HasBodies()) continue;
        const CMultiBodyElement& p = *j.m_pBody1;
        const CMultiBodyElement& q = *j.m_pBody2;
        // If neither body responds, the entries keep the zeros SolveJointConstraints filled in, so
        // the matrix must be cleared before the first column.
        if (p.m_TestAcc == Tensa::Vector3d() && p.m_TestAngAcc == Tensa::Vector3d() &&
            q.m_TestAcc == Tensa::Vector3d() && q.m_TestAngAcc == Tensa::Vector3d())
            continue;
        // Linear test accelerations are in world axes and angular ones in body axes, hence the
        // turn by m_R. No velocity term belongs here: a column must be proportional to its
        // reaction, and m_Omega enters through the right side.
        const Tensa::Vector3d qa = p.m_TestAcc + p.m_R * p.m_TestAngAcc.Cross(j.JointPos1);
        const Tensa::Vector3d qb = q.m_TestAcc + q.m_R * q.m_TestAngAcc.Cross(j.JointPos2);
        const Tensa::Vector3d lin = p.m_R.TransposeTimes(qa - qb);
        const Tensa::Vector3d rot = p.m_R.TransposeTimes(p.m_R * p.m_TestAngAcc - q.m_R * q.m_TestAngAcc);
        for (int i = 0; i < 3; ++i) {
            // With nJ = 2, joint 1 fills rows 3 to 5 with the linear part and rows 9 to 11 with
            // the angular part.
            a[(3 * k + i) * n + column] = lin[i];
            a[(3 * nJ + 3 * k + i) * n + column] = rot[i];
        }
    }
}

void CMBSystem::SolveJointConstraints()
{
    // Unknowns and rows share one order: three force components for each joint in turn, then three
    // torque components for each, all in the axes of the joint's first body. With no joints, or
    // arrays too small for n, nothing is changed.
    const int nJ = static_cast<int>(m_Joints.size());
    const int n = 6 * nJ;
    if (nJ == 0 || m_nSolverSize < n) return;
    double* a = m_SolverMatrix.data();
    double* b = m_SolverVector.data();
    std::fill(a, a + size_t(n) * size_t(n), 0.0);
    std::fill(b, b + n, 0.0);

    for (int k = 0; k < nJ; ++k) {
        const CMBJoint& j = *m_Joints[size_t(k)];
        if (!j.HasBodies()) continue;
        const CMultiBodyElement& p = *j.m_pBody1;
        const CMultiBodyElement& q = *j.m_pBody2;
        Tensa::Vector3d pa, pb;
        p.PointAcceleration(j.JointPos1, p.m_Acc, p.m_AngAcc, p.m_Omega, pa);
        q.PointAcceleration(j.JointPos2, q.m_Acc, q.m_AngAcc, q.m_Omega, pb);
        // Second body minus first, while AddColumn takes first minus second, so the solved
        // reactions cancel the mismatch. With pa = 2 and pb = 5 along an axis, they must supply a
        // relative acceleration of 3.
        SetVector(b + 3 * k, p.m_R.TransposeTimes(pb - pa));
        SetVector(b + 3 * nJ + 3 * k, p.m_R.TransposeTimes(q.m_R * q.m_AngAcc) - p.m_AngAcc);
    }

    for (int jx = 0; jx < nJ; ++jx) {
        const CMBJoint& j = *m_Joints[size_t(jx)];
        if (!j.HasBodies()) continue;
        CMultiBodyElement& p = *j.m_pBody1;
        CMultiBodyElement& q = *j.m_pBody2;
        for (int i = 0; i < 3; ++i) {
            ZeroTests();
            // A unit force along one axis of the first body, with its opposite on the second. Each
            // moment is formed in its own body's axes, where the joint position is given, so the
            // second body needs the force turned by its own m_R.
            const Tensa::Vector3d f = p.m_R * kAxes[i];
            p.m_TestAcc = f / p.m_dMass;
            p.m_TestAngAcc = p.m_InvInertia * j.JointPos1.Cross(kAxes[i]);
            q.m_TestAcc = -f / q.m_dMass;
            q.m_TestAngAcc = q.m_InvInertia * j.JointPos2.Cross(q.m_R.TransposeTimes(-f));
            AddColumn(3 * jx + i, n, nJ);
        }
        for (int i = 0; i < 3; ++i) {
            // A free axis transmits no torque, so no column is built for it and DropVariable later
            // fixes its component at 0.
            if (!Locked(j, i)) continue;
            ZeroTests();
            const Tensa::Vector3d t = p.m_R * kAxes[i];
            p.m_TestAngAcc = p.m_InvInertia * kAxes[i];
            q.m_TestAngAcc = q.m_InvInertia * q.m_R.TransposeTimes(-t);
            AddColumn(3 * nJ + 3 * jx + i, n, nJ);
        }
    }
    ZeroTests();

    // Comes after the last AddColumn, which also writes into the rows of free axes and would undo
    // the identity rows.
    for (int jx = 0; jx < nJ; ++jx) {
        const CMBJoint& j = *m_Joints[size_t(jx)];
        // A joint without both bodies takes no part: all its reactions are 0.
        for (int i = 0; i < 3; ++i) {
            if (!j.HasBodies()) DropVariable(a, b, n, 3 * jx + i);
            if (!j.HasBodies() || !Locked(j, i)) DropVariable(a, b, n, 3 * nJ + 3 * jx + i);
        }
    }

    SolveLinearSystem(n, a, b);

    // From here b holds the reactions in the order of the unknowns.
    for (int jx = 0; jx < nJ; ++jx) {
        CMBJoint& j = *m_Joints[size_t(jx)];
        if (!j.HasBodies()) continue;
        CMultiBodyElement& p = *j.m_pBody1;
        CMultiBodyElement& q = *j.m_pBody2;
        const Tensa::Vector3d f(b[3 * jx], b[3 * jx + 1], b[3 * jx + 2]);
        const Tensa::Vector3d t(b[3 * nJ + 3 * jx], b[3 * nJ + 3 * jx + 1], b[3 * nJ + 3 * jx + 2]);
        // Added rather than assigned: a further call solves only for the mismatch still left, and
        // the sum stays the whole reaction.
        j.m_ReactionForce += f;
        j.m_ReactionTorque += t;
        const Tensa::Vector3d fw = p.m_R * f;
        const Tensa::Vector3d tw = p.m_R * t;
        p.m_Acc += fw / p.m_dMass;
        // The formulas and signs must match those of the unit loads above; otherwise the reactions
        // would not close the mismatch they were solved for.
        p.m_AngAcc += p.m_InvInertia * (j.JointPos1.Cross(p.m_R.TransposeTimes(fw)) + p.m_R.TransposeTimes(tw));
        q.m_Acc -= fw / q.m_dMass;
        q.m_AngAcc += q.m_InvInertia * (j.JointPos2.Cross(q.m_R.TransposeTimes(-fw)) + q.m_R.TransposeTimes(-tw));
    }
}

int CMBSystem::SolveLinearSystem(int n, double* a, double* b)
{
    // On return b holds the solution. The elimination also destroys a, while the other two modes
    // only read it. The result is 1 on every path.
    if (n <= 0) return 1;
    if (m_nSolverMode == kOpenCV) {
        if (m_IterScratch.size() < size_t(n) * 7) m_IterScratch.assign(size_t(n) * 7, 0.0);
        const cv::Mat matrix(n, n, CV_64F, a);
        const cv::Mat rhs(n, 1, CV_64F, b);
        // The solution goes into scratch of this system, so OpenCV finds it the right size.
        cv::Mat x(n, 1, CV_64F, m_IterScratch.data());
        cv::solve(matrix, rhs, x, cv::DECOMP_LU);
        std::copy(x.ptr<double>(), x.ptr<double>() + n, b);
        return 1;
    }
    if (m_nSolverMode == kIterative) {
        if (m_IterScratch.size() < size_t(n) * 7) m_IterScratch.assign(size_t(n) * 7, 0.0);
        // The solution sits behind the six work vectors of SolveIterative. The scratch must be
        // large enough before this pointer is taken, so that SolveIterative has no cause to
        // reallocate it under x.
        double* x = m_IterScratch.data() + size_t(n) * 6;
        std::fill(x, x + n, 0.0);
        int iterations = 0;
        double error = 0;
        SolveIterative(a, b, x, n, 1, 1e-6, 1000, iterations, error);
        std::copy(x, x + n, b);
        return 1;
    }
    // Gauss-Jordan elimination with row pivoting clears each column above and below the pivot, so
    // no back substitution follows. For 2x + y = 5 and x + 3y = 10, the first row becomes x + 0.5y
    // = 2.5, the second 2.5y = 7.5, giving y = 3 and x = 1.
    for (int i = 0; i < n; ++i) {
        int pivot = i;
        for (int r = i + 1; r < n; ++r)
            if (std::fabs(a[r * n + i]) > std::fabs(a[pivot * n + i])) pivot = r;
        if (pivot != i) {
            std::swap_ranges(a + i * n, a + (i + 1) * n, a + pivot * n);
            std::swap(b[i], b[pivot]);
        }
        const double d = a[i * n + i];
        // A column that is zero from here down leaves its component at b.
        if (d == 0) continue;
        for (int c = i; c < n; ++c) a[i * n + c] /= d;
        b[i] /= d;
        for (int k = 0; k < n; ++k) {
            // Copied first, because the loop below overwrites this entry while b still needs its
            // old value.
            const double factor = a[k * n + i];
            if (k == i || factor == 0) continue;
            for (int c = 0; c < n; ++c)
                if (a[i * n + c] != 0) a[k * n + c] -= factor * a[i * n + c];
            b[k] -= factor * b[i];
        }
    }
    return 1;
}

void CMBSystem::JacobiPrecondition(const double* a, const double* r, double* z, int n) const
{
    for (int i = 0; i < n; ++i) {
        const double d = a[i * n + i];
        // A zero diagonal entry lets the residual through unscaled instead of dividing by 0.
        z[i] = d != 0 ? r[i] / d : r[i];
    }
}

void CMBSystem::MatVec(const double* a, const double* x, double* r, int n) const
{
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = 0; k < n; ++k)
            if (a[i * n + k] != 0) s += a[i * n + k] * x[k];
        r[i] = s;
    }
}

void CMBSystem::MatTVec(const double* a, const double* x, double* r, int n) const
{
    // Walks the matrix by rows and sums into r, which therefore has to start at 0 and must not be
    // the same array as x.
    std::fill(r, r + n, 0.0);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            if (a[k * n + i] != 0) r[i] += a[k * n + i] * x[k];
}

double CMBSystem::VecNorm(const double* v, int n, int convergence) const
{
    // Up to 3 this is the Euclidean length, above that the largest magnitude: (3, -4) gives 5 or
    // 4.
    if (convergence <= 3) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += v[i] * v[i];
        return std::sqrt(s);
    }
    double m = 0;
    for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

void CMBSystem::SolveIterative(const double* a, const double* b, double* x, int n, int convergence,
                               double tolerance, int limit, int& iterations, double& error)
{
    // Biconjugate gradients, which do not need a symmetric matrix: rr, zz and pp follow the
    // transposed system beside r, z and p. On entry x is the starting guess. Mode 1 tests the
    // plain residual, mode 2 the preconditioned one, and higher modes an estimate of the error in
    // x.
    if (m_IterScratch.size() < size_t(n) * 7) m_IterScratch.assign(size_t(n) * 7, 0.0);
    double* r = m_IterScratch.data();
    double* rr = r + n;
    double* z = rr + n;
    double* zz = z + n;
    double* p = zz + n;
    double* pp = p + n;
    auto dot = [n](const double* u, const double* v) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += u[i] * v[i];
        return s;
    };

    MatVec(a, x, r, n);
    for (int i = 0; i < n; ++i) rr[i] = r[i] = b[i] - r[i];
    double bnrm = 0, znrm = 0;
    if (convergence == 1) {
        bnrm = VecNorm(b, n, convergence);
        JacobiPrecondition(a, r, z, n);
    } else {
        JacobiPrecondition(a, b, z, n);
        bnrm = VecNorm(z, n, convergence);
        JacobiPrecondition(a, r, z, n);
        if (convergence >= 3) znrm = VecNorm(z, n, convergence);
    }
    iterations = 0;
    error = tolerance + 1;
    double rhoPrev = 0;
    // Because the count is raised inside, limit = 1000 allows up to 1001 passes.
    while (iterations <= limit) {
        ++iterations;
        // The preconditioner is diagonal and so its own transpose; the same routine serves both
        // residuals.
        JacobiPrecondition(a, rr, zz, n);
        const double rho = dot(z, rr);
        if (iterations == 1) {
            std::copy(z, z + n, p);
            std::copy(zz, zz + n, pp);
        } else if (rhoPrev != 0) {
            const double beta = rho / rhoPrev;
            for (int i = 0; i < n; ++i) {
                p[i] = beta * p[i] + z[i];
                pp[i] = beta * pp[i] + zz[i];
            }
        }
        rhoPrev = rho;
        MatVec(a, p, z, n);
        const double sigma = dot(z, pp);
        // With sigma 0 no step length exists, so x and the residuals stay as they are for this
        // pass.
        const double alpha = sigma != 0 ? rho / sigma : 0.0;
        MatTVec(a, pp, zz, n);
        for (int i = 0; i < n; ++i) {
            x[i] += alpha * p[i];
            r[i] -= alpha * z[i];
            rr[i] -= alpha * zz[i];
        }
        JacobiPrecondition(a, r, z, n);
        if (convergence == 1 || convergence == 2) {
            const double num = VecNorm(convergence == 1 ? r : z, n, convergence);
            error = bnrm != 0 ? num / bnrm : tolerance + 1;
        } else {
            const double zPrev = znrm;
            znrm = VecNorm(z, n, convergence);
            bool tested = false;
            // The estimate divides by the change in znrm, so it is tried only if that change is
            // noticeable, and accepted only if it is at most half the size of x. Otherwise a
            // residual ratio is stored and the next pass starts without the tolerance test.
            if (std::fabs(zPrev - znrm) > 1e-14 * znrm) {
                const double dxnrm = std::fabs(alpha) * VecNorm(p, n, convergence);
                error = znrm / std::fabs(zPrev - znrm) * dxnrm;
                const double xnrm = VecNorm(x, n, convergence);
                if (error <= 0.5 * xnrm) {
                    error /= xnrm;
                    tested = true;
                }
            }
            if (!tested) {
                error = bnrm != 0 ? znrm / bnrm : tolerance + 1;
                continue;
            }
        }
        if (error <= tolerance) break;
    }
}
