/*
 * Computes the forces and torques that hold the joints together and adds their effect to the
 * accelerations of the bodies. SolveJointConstraints applies a unit load for each reaction, and
 * AddColumn records how the accelerations at neighbouring joints respond; that gives the matrix,
 * and the present relative accelerations give the right-hand side. The solver mode decides between
 * block elimination, biconjugate gradients and OpenCV, with a dense Gauss-Jordan elimination
 * behind the first. AllocSolverArrays must have made room for the joints beforehand. The solvers
 * share m_IterScratch, so each part of it has a fixed use.
 */
#include "program/model/multibody/MBSystem.h"

#include "program/model/multibody/MBJointMatrix.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>

namespace {

const Tensa::Vector3d kAxes[3] = {Tensa::Vector3d::UNIT_X, Tensa::Vector3d::UNIT_Y, Tensa::Vector3d::UNIT_Z};

bool Locked(const CMBJoint& j, int axis)
{
    return axis == 0 ? j.IsRotXLocked() : (axis == 1 ? j.IsRotYLocked() : j.IsRotZLocked());
}

// The reactions a joint takes: its three forces, and the torques about the
// axes whose turns it blocks; a joint without both bodies takes none.
unsigned TakenReactions(const CMBJoint& j)
{
    if (!j.HasBodies()) return 0;
    // The value 7 sets bits 0 to 2, the three forces. A joint with only its z turn locked gets 7 |
    // 32 = 39 and so four variables.
    unsigned taken = 7;
    for (int i = 0; i < 3; ++i)
        if (Locked(j, i)) taken |= 1u << (3 + i);
    return taken;
}

// The matrix of the joint solver through the products the iterative solver asks for.
class DenseProducts {
public:
    DenseProducts(const CMBSystem& s, const double* a, int n) : m_s(s), m_a(a), m_n(n) {}
    void Precondition(const double* r, double* z) const { m_s.JacobiPrecondition(m_a, r, z, m_n); }
    void Times(const double* x, double* r) const { m_s.MatVec(m_a, x, r, m_n); }
    void TransposeTimes(const double* x, double* r) const { m_s.MatTVec(m_a, x, r, m_n); }

private:
    const CMBSystem& m_s;
    const double* m_a;
    int m_n;
};

class SparseProducts {
public:
    SparseProducts(const MBJointMatrix& m, const double* diagonal) : m_m(m), m_d(diagonal) {}
    void Precondition(const double* r, double* z) const
    {
        // A zero on the diagonal passes the residual through unscaled instead of dividing by it,
        // just as JacobiPrecondition does for the dense matrix.
        for (int i = 0; i < m_m.Size(); ++i) z[i] = m_d[i] != 0 ? r[i] / m_d[i] : r[i];
    }
    void Times(const double* x, double* r) const { m_m.Times(x, r); }
    void TransposeTimes(const double* x, double* r) const { m_m.TransposeTimes(x, r); }

private:
    const MBJointMatrix& m_m;
    const double* m_d;
};

// The preconditioned biconjugate gradients; scratch holds 6 n values.
template <class Products>
void BiConjugateGradient(const CMBSystem& s, const Products& a, const double* b, double* x, int n, int convergence,
                         double tolerance, int limit, int& iterations, double& error, double* scratch)
{
    // Six vectors of n values lie one after another. The callers put x outside them, at 6 n when
    // it shares the buffer.
    double* r = scratch;
    double* rr = r + n;
    double* z = rr + n;
    double* zz = z + n;
    double* p = zz + n;
    double* pp = p + n;
    auto dot = [n](const double* u, const double* v) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += u[i] * v[i];
        return sum;
    };

    a.Times(x, r);
    // Both residuals start out equal, b - A x; rr is then carried along with the transposed
    // matrix.
    for (int i = 0; i < n; ++i) rr[i] = r[i] = b[i] - r[i];
    double bnrm = 0, znrm = 0;
    // Criterion 1 compares the residual with b, criterion 2 does so after preconditioning both,
    // and from 3 on the error of x itself is estimated. For 1 and 2 a zero reference norm keeps
    // the error above the tolerance.
    if (convergence == 1) {
        bnrm = s.VecNorm(b, n, convergence);
        a.Precondition(r, z);
    } else {
        a.Precondition(b, z);
        bnrm = s.VecNorm(z, n, convergence);
        a.Precondition(r, z);
        if (convergence >= 3) znrm = s.VecNorm(z, n, convergence);
    }
    iterations = 0;
    error = tolerance + 1;
    double rhoPrev = 0;
    // The counter rises at the top of the loop, so a limit of 1000 allows up to 1001 passes.
    while (iterations <= limit) {
        ++iterations;
        a.Precondition(rr, zz);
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
        // From here z and zz hold the matrix products of the directions, no longer the
        // preconditioned residuals; rho has been taken from z before. Precondition refills z after
        // the update, and zz at the start of the next pass.
        a.Times(p, z);
        const double sigma = dot(z, pp);
        // With sigma zero the step is zero, leaving x and the residuals as they are instead of
        // filling them with infinities.
        const double alpha = sigma != 0 ? rho / sigma : 0.0;
        a.TransposeTimes(pp, zz);
        for (int i = 0; i < n; ++i) {
            x[i] += alpha * p[i];
            r[i] -= alpha * z[i];
            rr[i] -= alpha * zz[i];
        }
        a.Precondition(r, z);
        if (convergence == 1 || convergence == 2) {
            const double num = s.VecNorm(convergence == 1 ? r : z, n, convergence);
            error = bnrm != 0 ? num / bnrm : tolerance + 1;
        } else {
            const double zPrev = znrm;
            znrm = s.VecNorm(z, n, convergence);
            bool tested = false;
            // The estimate scales the last step by how fast the residual norm falls: from 10 to 2
            // with a step of 0.4 it is 2 / 8 * 0.4 = 0.1. A norm that hardly changes would make
            // the quotient meaningless. The result counts only when it is at most half the norm of
            // x, and is then made relative to it.
            if (std::fabs(zPrev - znrm) > 1e-14 * znrm) {
                const double dxnrm = std::fabs(alpha) * s.VecNorm(p, n, convergence);
                error = znrm / std::fabs(zPrev - znrm) * dxnrm;
                const double xnrm = s.VecNorm(x, n, convergence);
                if (error <= 0.5 * xnrm) {
                    error /= xnrm;
                    tested = true;
                }
            }
            if (!tested) {
                error = bnrm != 0 ? znrm / bnrm : tolerance + 1;
                // Skips the tolerance test, since this fallback value is not an estimate of the
                // error of x.
                continue;
            }
        }
        if (error <= tolerance) break;
    }
}

} // namespace

void CMBSystem::AllocSolverArrays()
{
    // Six variables a joint is the upper bound; the system solved is smaller when turns are free.
    // The arrays only grow, and growing clears them.
    const int n = 6 * static_cast<int>(m_Joints.size());
    if (n <= m_nSolverSize) return;
    m_nSolverSize = n;
    m_SolverMatrix.assign(size_t(n) * size_t(n), 0.0);
    m_SolverVector.assign(size_t(n), 0.0);
    // Nine parts of n values: six for the vectors of the gradient method, then its x, the
    // right-hand side in dense order and the matrix diagonal.
    m_IterScratch.assign(size_t(n) * 9, 0.0);
}

void CMBSystem::JointMatrixDeleter::operator()(MBJointMatrix* m) const
{
    // The delete stands here because MBJointMatrix is a complete type in this file.
    delete m;
}

void CMBSystem::ZeroTests()
{
    // AddColumn takes a zero test acceleration to mean that the load does not reach a body, so
    // values left on any body would show up as false matrix entries.
    for (auto& b : m_Bodies) {
        b->m_TestAcc = Tensa::Vector3d();
        b->m_TestAngAcc = Tensa::Vector3d();
    }
}

// One column of the matrix from the test accelerations of the joint's two
// bodies: only the joints sharing one of them get entries.
void CMBSystem::AddColumn(int joint, int local)
{
    MBJointMatrix& m = *m_pJointMatrix;
    const int columns = m.Count(joint);
    for (const MBJointMatrix::Neighbour& near : m.Near(joint)) {
        const CMBJoint& j = *m_Joints[size_t(near.joint)];
        const CMultiBodyElement& p = *j.m_pBody1;
        const CMultiBodyElement& q = *j.m_pBody2;
        // Neither body of this neighbour responds to the load, so its entries stay at the zero set
        // by ClearValues.
        if (p.m_TestAcc == Tensa::Vector3d() && p.m_TestAngAcc == Tensa::Vector3d() &&
            q.m_TestAcc == Tensa::Vector3d() && q.m_TestAngAcc == Tensa::Vector3d())
            continue;
        // The acceleration of the joint point on each body due to the test load alone. Effects of
        // the present motion belong to the right-hand side.
        const Tensa::Vector3d qa = p.m_TestAcc + p.m_R * p.m_TestAngAcc.Cross(j.JointPos1);
        const Tensa::Vector3d qb = q.m_TestAcc + q.m_R * q.m_TestAngAcc.Cross(j.JointPos2);
        // First body minus second, in the first body's axes. The right-hand side is second minus
        // first, so the solution brings the relative acceleration at the joint to zero.
        const Tensa::Vector3d lin = p.m_R.TransposeTimes(qa - qb);
        const Tensa::Vector3d rot = p.m_R.TransposeTimes(p.m_R * p.m_TestAngAcc - q.m_R * q.m_TestAngAcc);
        double* block = m.Block(near.block);
        for (int i = 0; i < 3; ++i) {
            // The force rows need no test for -1: TakenReactions gives a joint either all three
            // forces or nothing. Torque rows exist only for locked axes.
            block[m.Local(near.joint, i) * columns + local] = lin[i];
            const int row = m.Local(near.joint, 3 + i);
            if (row >= 0) block[row * columns + local] = rot[i];
        }
    }
}

void CMBSystem::SolveJointConstraints()
{
    const int nJ = static_cast<int>(m_Joints.size());
    const int n = 6 * nJ;
    // Without room for all the joints the call returns and changes nothing.
    if (nJ == 0 || m_nSolverSize < n) return;
    if (!m_pJointMatrix) m_pJointMatrix.reset(new MBJointMatrix);
    MBJointMatrix& m = *m_pJointMatrix;
    m.Joints().resize(size_t(nJ));
    for (int k = 0; k < nJ; ++k) {
        const CMBJoint& j = *m_Joints[size_t(k)];
        m.Joints()[size_t(k)] = {j.m_pBody1, j.m_pBody2, TakenReactions(j)};
    }
    m.Layout();
    const int size = m.Size();
    double* b = m_SolverVector.data();
    // This size also matters further down: `dense` points into the buffer, and a reallocation
    // inside SolveLinearSystem would leave it dangling. With 9 n values in place, the check there
    // for 7 n does not trigger one.
    if (m_IterScratch.size() < size_t(n) * 9) m_IterScratch.assign(size_t(n) * 9, 0.0);

    for (int k = 0; k < nJ; ++k) {
        const CMBJoint& j = *m_Joints[size_t(k)];
        if (m.Count(k) == 0) continue;
        const CMultiBodyElement& p = *j.m_pBody1;
        const CMultiBodyElement& q = *j.m_pBody2;
        Tensa::Vector3d pa, pb;
        p.PointAcceleration(j.JointPos1, p.m_Acc, p.m_AngAcc, p.m_Omega, pa);
        q.PointAcceleration(j.JointPos2, q.m_Acc, q.m_AngAcc, q.m_Omega, pb);
        const Tensa::Vector3d lin = p.m_R.TransposeTimes(pb - pa);
        const Tensa::Vector3d rot = p.m_R.TransposeTimes(q.m_R * q.m_AngAcc) - p.m_AngAcc;
        for (int i = 0; i < 3; ++i) {
            // The right-hand side is kept in block order, joint by joint, as Solve expects it.
            b[m.Offset(k) + m.Local(k, i)] = lin[i];
            if (m.Local(k, 3 + i) >= 0) b[m.Offset(k) + m.Local(k, 3 + i)] = rot[i];
        }
    }

    // Needed on every call, because Layout keeps the blocks for unchanged joints and AddColumn
    // leaves out those a load does not reach.
    m.ClearValues();
    ZeroTests();
    for (int jx = 0; jx < nJ; ++jx) {
        if (m.Count(jx) == 0) continue;
        const CMBJoint& j = *m_Joints[size_t(jx)];
        CMultiBodyElement& p = *j.m_pBody1;
        CMultiBodyElement& q = *j.m_pBody2;
        for (int i = 0; i < 3; ++i) {
            // A unit force along axis i of the first body, turned into world axes. The first body
            // gets it and the second its opposite; each lever arm is crossed with the force in
            // that body's own axes, because the inertia is held there.
            const Tensa::Vector3d f = p.m_R * kAxes[i];
            p.m_TestAcc = f / p.m_dMass;
            p.m_TestAngAcc = p.m_InvInertia * j.JointPos1.Cross(kAxes[i]);
            q.m_TestAcc = -f / q.m_dMass;
            q.m_TestAngAcc = q.m_InvInertia * j.JointPos2.Cross(q.m_R.TransposeTimes(-f));
            AddColumn(jx, m.Local(jx, i));
            // The next column must see only its own load, so both bodies are cleared straight
            // away.
            p.m_TestAcc = p.m_TestAngAcc = q.m_TestAcc = q.m_TestAngAcc = Tensa::Vector3d();
        }
        for (int i = 0; i < 3; ++i) {
            if (m.Local(jx, 3 + i) < 0) continue;
            const Tensa::Vector3d t = p.m_R * kAxes[i];
            // A pure torque gives no linear acceleration, and m_TestAcc is still zero from the
            // loop above.
            p.m_TestAngAcc = p.m_InvInertia * kAxes[i];
            q.m_TestAngAcc = q.m_InvInertia * q.m_R.TransposeTimes(-t);
            AddColumn(jx, m.Local(jx, 3 + i));
            p.m_TestAngAcc = q.m_TestAngAcc = Tensa::Vector3d();
        }
    }

    // The iterative and the dense solvers take the variables in the order of
    // the whole matrix: every force, then every torque.
    double* dense = m_IterScratch.data() + size_t(n) * 7;
    bool solved = false;
    // A singular matrix returns false with b untouched, so the dense path below can start from the
    // same right-hand side. In the other modes that path is the regular one.
    if (m_nSolverMode == kGaussJordan) solved = m.Solve(b);
    if (!solved) {
        // With two joints taking one torque each, the forces fill places 0 to 5 and the torques 6
        // and 7. The last loop of this block takes the solution back to block order.
        for (int v = 0; v < size; ++v) dense[m.DenseIndex(v)] = b[v];
        if (m_nSolverMode == kIterative) {
            double* x = m_IterScratch.data() + size_t(n) * 6;
            double* diagonal = m_IterScratch.data() + size_t(n) * 8;
            std::fill(x, x + size, 0.0);
            // A zero right-hand side leaves every iterate at zero: the passes
            // would only count up to the limit.
            if (std::any_of(dense, dense + size, [](double v) { return v != 0; })) {
                m.Diagonal(diagonal);
                int iterations = 0;
                double error = 0;
                BiConjugateGradient(*this, SparseProducts(m, diagonal), dense, x, size, 1, 1e-6, 1000, iterations,
                                    error, m_IterScratch.data());
            }
            std::copy(x, x + size, dense);
        } else {
            // OpenCV, or a singular system, which Gauss-Jordan solves as far as it goes.
            m.ToDense(m_SolverMatrix.data());
            SolveLinearSystem(size, m_SolverMatrix.data(), dense);
        }
        for (int v = 0; v < size; ++v) b[v] = dense[m.DenseIndex(v)];
    }

    for (int jx = 0; jx < nJ; ++jx) {
        if (m.Count(jx) == 0) continue;
        CMBJoint& j = *m_Joints[size_t(jx)];
        CMultiBodyElement& p = *j.m_pBody1;
        CMultiBodyElement& q = *j.m_pBody2;
        double reaction[6] = {};
        // Free axes have no variable and keep a reaction of zero.
        for (int c = 0; c < 6; ++c)
            if (m.Local(jx, c) >= 0) reaction[c] = b[m.Offset(jx) + m.Local(jx, c)];
        const Tensa::Vector3d f(reaction[0], reaction[1], reaction[2]);
        const Tensa::Vector3d t(reaction[3], reaction[4], reaction[5]);
        // Reactions and accelerations are added to, not set. A further call starts from the
        // accelerations left here and so yields only a correction; clearing the reactions for a
        // new step is left to the caller.
        j.m_ReactionForce += f;
        j.m_ReactionTorque += t;
        const Tensa::Vector3d fw = p.m_R * f;
        const Tensa::Vector3d tw = p.m_R * t;
        p.m_Acc += fw / p.m_dMass;
        p.m_AngAcc += p.m_InvInertia * (j.JointPos1.Cross(p.m_R.TransposeTimes(fw)) + p.m_R.TransposeTimes(tw));
        // The second body gets the opposite force and torque, matching the signs of the test
        // loads.
        q.m_Acc -= fw / q.m_dMass;
        q.m_AngAcc += q.m_InvInertia * (j.JointPos2.Cross(q.m_R.TransposeTimes(-fw)) + q.m_R.TransposeTimes(-tw));
    }
}

int CMBSystem::SolveLinearSystem(int n, double* a, double* b)
{
    if (n <= 0) return 1;
    if (m_nSolverMode == kOpenCV) {
        if (m_IterScratch.size() < size_t(n) * 7) m_IterScratch.assign(size_t(n) * 7, 0.0);
        // These headers wrap the caller's arrays without copying them, so a and b must stay valid
        // during the solve.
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
        double* x = m_IterScratch.data() + size_t(n) * 6;
        std::fill(x, x + n, 0.0);
        int iterations = 0;
        double error = 0;
        SolveIterative(a, b, x, n, 1, 1e-6, 1000, iterations, error);
        std::copy(x, x + n, b);
        return 1;
    }
    // Gauss-Jordan elimination with row pivoting; it destroys a and leaves the solution in b. For
    // the rows (0, 2) and (4, 0) with b = (6, 8), the rows are swapped, b becomes (8, 6), and the
    // divisions by 4 and 2 give (2, 3).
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
        // Rows above the pivot are cleared as well as those below, so no back substitution is
        // needed.
        for (int k = 0; k < n; ++k) {
            // Copied before the loop, which overwrites this very element.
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
    std::fill(r, r + n, 0.0);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            if (a[k * n + i] != 0) r[i] += a[k * n + i] * x[k];
}

double CMBSystem::VecNorm(const double* v, int n, int convergence) const
{
    // Criteria up to 3 use the Euclidean norm, higher ones the largest magnitude: (3, -4) gives 5
    // or 4.
    if (convergence <= 3) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += v[i] * v[i];
        return std::sqrt(s);
    }
    double m = 0;
    for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

void CMBSystem::SolveIterative(const double* a, const double* b, double* x, int n, int convergence, double tolerance,
                               int limit, int& iterations, double& error)
{
    // SolveLinearSystem passes an x that lies in this buffer. It has already made the buffer large
    // enough, so this line does not move it.
    if (m_IterScratch.size() < size_t(n) * 7) m_IterScratch.assign(size_t(n) * 7, 0.0);
    BiConjugateGradient(*this, DenseProducts(*this, a, n), b, x, n, convergence, tolerance, limit, iterations, error,
                        m_IterScratch.data());
}
