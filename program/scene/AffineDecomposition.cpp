/*
 * Splits an affine matrix, with the translation in its last column, into translation, sign,
 * rotation and a stretch given by three factors along rotated axes. DecomposeAffine leads the way:
 * PolarDecomposition separates the orthogonal part from a symmetric stretch, SpectralDecomposition
 * finds the stretch's factors and axes, and AdjustAxes picks among equivalent axis choices the one
 * with the least turn. The sign is taken out before the conversion to a quaternion, which cannot
 * express a reflection. The helpers work on the upper 3 x 3 part; Pad and Identity supply the
 * corner element that QuaternionFromMatrix reads.
 */
#include "program/scene/AffineDecomposition.h"

#include <cmath>
#include <utility>

namespace dx {

namespace {

using M4 = double[4][4];
constexpr double kSqrtHalf = 0.7071067811865475244;
constexpr int X = 0, Y = 1, Z = 2, W = 3;
// The polar iteration converges in fewer than 20 steps on finite input.
constexpr int kMaxPolarSteps = 100;

void Identity(M4 m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1 : 0;
}

void Copy3(M4 to, const M4 from)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) to[i][j] = from[i][j];
}

// The 4 x 4 border of a 3 x 3 matrix: last row and column 0, corner 1.
void Pad(M4 m)
{
    for (int i = 0; i < 3; ++i) m[i][3] = m[3][i] = 0;
    m[3][3] = 1;
}

double Dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double* a, const double* b, double* out)
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    // Written last, so out may be one of the inputs.
    out[0] = x, out[1] = y, out[2] = z;
}

// Largest absolute column sum (transposed) or row sum.
double Norm(const M4 m, bool columns)
{
    double max = 0;
    for (int i = 0; i < 3; ++i) {
        const double sum = columns ? std::fabs(m[0][i]) + std::fabs(m[1][i]) + std::fabs(m[2][i])
                                   : std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
        if (max < sum) max = sum;
    }
    return max;
}
double NormOne(const M4 m)
{
    return Norm(m, true);
}
double NormInf(const M4 m)
{
    return Norm(m, false);
}

// The column holding the largest absolute element (strictly larger wins,
// row by row); -1 for a zero matrix.
int FindMaxColumn(const M4 m)
{
    double max = 0;
    int column = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m[i][j]) > max) {
                max = std::fabs(m[i][j]);
                column = j;
            }
    return column;
}

// Builds u of length sqrt(2), so that subtracting u (u . v) mirrors v onto the Z axis: (3, 0, 4)
// ends as (0, 0, -5). v must not be zero, or the division below yields no number. u and v may be
// the same array.
void MakeReflector(const double* v, double* u)
{
    double s = std::sqrt(Dot(v, v));
    u[0] = v[0];
    u[1] = v[1];
    // Adding s with the sign of v[2] avoids cancellation when v already lies close to the Z axis.
    u[2] = v[2] + (v[2] < 0 ? -s : s);
    s = std::sqrt(2 / Dot(u, u));
    u[0] *= s, u[1] *= s, u[2] *= s;
}

// Multiplies m from the left by the reflection of u; ReflectRows does it from the right. A
// reflection is its own inverse, so applying the same u again undoes it.
void ReflectColumns(M4 m, const double* u)
{
    for (int i = 0; i < 3; ++i) {
        const double s = u[0] * m[0][i] + u[1] * m[1][i] + u[2] * m[2][i];
        for (int j = 0; j < 3; ++j) m[j][i] -= u[j] * s;
    }
}

void ReflectRows(M4 m, const double* u)
{
    for (int i = 0; i < 3; ++i) {
        const double s = Dot(u, m[i]);
        for (int j = 0; j < 3; ++j) m[i][j] -= u[j] * s;
    }
}

// Orthogonal factor for a matrix of rank one or zero; overwrites m. The two reflections bring the
// whole content of m into m[2][2], whose sign goes to q, and the same reflections then carry q
// back. A zero matrix gives the identity.
void RankOne(M4 m, M4 q)
{
    Identity(q);
    const int column = FindMaxColumn(m);
    if (column < 0) return;
    double v1[3] = {m[0][column], m[1][column], m[2][column]};
    MakeReflector(v1, v1);
    ReflectColumns(m, v1);
    // The first reflection moved the chosen column into this row, so it is not zero here.
    double v2[3] = {m[2][0], m[2][1], m[2][2]};
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    if (m[2][2] < 0) q[2][2] = -1;
    ReflectColumns(q, v1);
    ReflectRows(q, v2);
}

// Orthogonal factor for a singular matrix; overwrites m. For rank two, the columns of adjT lie
// along the direction that m's columns do not reach, so reflecting it onto Z empties the last row.
// The cross product of the remaining rows does the same for the last column, and a 2 x 2 problem
// is left.
void RankTwo(M4 m, const M4 adjT, M4 q)
{
    const int column = FindMaxColumn(adjT);
    // All 2 x 2 minors are zero, so the rank is below two and the reflectors here would be built
    // from a zero vector.
    if (column < 0) {
        RankOne(m, q);
        return;
    }
    double v1[3] = {adjT[0][column], adjT[1][column], adjT[2][column]};
    MakeReflector(v1, v1);
    ReflectColumns(m, v1);
    double v2[3];
    Cross(m[0], m[1], v2);
    MakeReflector(v2, v2);
    ReflectRows(m, v2);
    const double w = m[0][0], x = m[0][1], y = m[1][0], z = m[1][1];
    Identity(q);
    // The sign of the 2 x 2 determinant decides: positive gives a rotation, otherwise a
    // reflection. For w = 3, z = 1, x = y = 0, c is 4 and s is 0, which gives the identity.
    if (w * z > x * y) {
        double c = z + w, s = y - x;
        const double d = std::sqrt(c * c + s * s);
        c /= d, s /= d;
        q[0][0] = q[1][1] = c;
        q[1][0] = s;
        q[0][1] = -s;
    } else {
        double c = z - w, s = y + x;
        const double d = std::sqrt(c * c + s * s);
        c /= d, s /= d;
        q[1][1] = c;
        q[0][0] = -c;
        q[0][1] = q[1][0] = s;
    }
    ReflectColumns(q, v1);
    ReflectRows(q, v2);
}

// Its rows are cross products of m's rows. For a regular matrix this is the determinant times the
// inverse transpose, and a row of m times the same row here gives the determinant.
void AdjointTranspose(const M4 m, M4 out)
{
    Cross(m[1], m[2], out[0]);
    Cross(m[2], m[0], out[1]);
    Cross(m[0], m[1], out[2]);
}

// M = Q S; returns the determinant.
double PolarDecomposition(const M4 m, M4 q, M4 s)
{
    // The iteration runs on the transpose of m, so mk ends as the transpose of q.
    M4 mk, adjT, e;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mk[i][j] = m[j][i];
    double mOne = NormOne(mk), mInf = NormInf(mk);
    double det = 0;
    for (int step = 0; step < kMaxPolarSteps; ++step) {
        AdjointTranspose(mk, adjT);
        det = Dot(mk[0], adjT[0]);
        // Must come before gamma, which divides by the determinant and by the norms. A singular
        // matrix, zero included, gets its factor from RankTwo instead, and 0 is returned.
        if (det == 0) {
            M4 orthogonal;
            RankTwo(mk, adjT, orthogonal);
            Copy3(mk, orthogonal);
            break;
        }
        const double adjOne = NormOne(adjT), adjInf = NormInf(adjT);
        // Averages mk with its inverse transpose, scaled by gamma to converge faster. Twice the
        // identity has det 8 and gamma 0.5, so g1 = 0.25, g2 = 0.125, and the step gives 0.25 * 2
        // + 0.125 * 4 = 1. Steps keep the determinant's sign but not its size: here the next step
        // finds 1, and that is returned, so callers can rely on the sign alone.
        const double gamma = std::sqrt(std::sqrt((adjOne * adjInf) / (mOne * mInf)) / std::fabs(det));
        const double g1 = gamma * 0.5, g2 = 0.5 / (gamma * det);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                e[i][j] = mk[i][j];
                mk[i][j] = g1 * mk[i][j] + g2 * adjT[i][j];
                e[i][j] -= mk[i][j];
            }
        const double eOne = NormOne(e);
        mOne = NormOne(mk);
        mInf = NormInf(mk);
        // Written as a negation so that NaN ends the loop too.
        if (!(eOne > mOne * 1e-6)) break;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q[i][j] = mk[j][i];
    Pad(q);
    // mk is the transpose of q, so this is q transposed times m.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s[i][j] = mk[i][0] * m[0][j] + mk[i][1] * m[1][j] + mk[i][2] * m[2][j];
    Pad(s);
    // Evens out rounding differences. SpectralDecomposition reads one element of each mirrored
    // pair and relies on the two being equal.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);
    return det;
}

// Jacobi's method: each step turns one pair of axes so that their shared off-diagonal element
// becomes zero, and u gathers the turns. The factors are returned unsorted, each belonging to the
// column of u with the same index. With 2, 2, 3 on the diagonal and s[X][Y] = 1, one step gives
// the factors 1, 3, 3.
Vector4D SpectralDecomposition(const M4 s, M4 u)
{
    static constexpr int next[3] = {Y, Z, X};
    Identity(u);
    double diag[3] = {s[X][X], s[Y][Y], s[Z][Z]};
    // off[i] is the element shared by the two axes other than i, which are p and q in the loop.
    double off[3] = {s[Y][Z], s[Z][X], s[X][Y]};
    for (int sweep = 20; sweep > 0; --sweep) {
        if (std::fabs(off[X]) + std::fabs(off[Y]) + std::fabs(off[Z]) == 0) break;
        for (int i = Z; i >= X; --i) {
            const int p = next[i], q = next[p];
            const double absOff = std::fabs(off[i]);
            const double g = 100 * absOff;
            if (absOff > 0) {
                const double h = diag[q] - diag[p];
                const double absH = std::fabs(h);
                double t;
                // The off-diagonal element is negligible beside the difference, so the simple
                // quotient is accurate enough and theta, which could become huge, is not squared.
                if (absH + g == absH) {
                    t = off[i] / h;
                } else {
                    const double theta = 0.5 * h / off[i];
                    // The smaller of the two possible tangents, so no step turns by more than 45
                    // degrees.
                    t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                    if (theta < 0) t = -t;
                }
                const double c = 1 / std::sqrt(t * t + 1), sn = t * c;
                const double tau = sn / (c + 1);
                const double ta = t * off[i];
                off[i] = 0;
                diag[p] -= ta;
                diag[q] += ta;
                // off[q] is overwritten next, while the line for off[p] still needs its old value.
                const double offQ = off[q];
                off[q] -= sn * (off[p] + tau * off[q]);
                off[p] += sn * (offQ - tau * off[p]);
                for (int j = Z; j >= X; --j) {
                    const double a = u[j][p], b = u[j][q];
                    u[j][p] -= sn * (b + tau * a);
                    u[j][q] += sn * (a - tau * b);
                }
            }
        }
    }
    return {diag[X], diag[Y], diag[Z], 1};
}

QuaternionD Multiply(const QuaternionD& l, const QuaternionD& r)
{
    return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
            l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
}

QuaternionD Conjugate(const QuaternionD& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

void Swap(double* a, int i, int j)
{
    std::swap(a[i], a[j]);
}
// Forward: a0 <- a1 <- a2 <- a0; backward the other way.
void Cycle(double* a, bool forward)
{
    if (forward) {
        const double t = a[0];
        a[0] = a[1], a[1] = a[2], a[2] = t;
    } else {
        const double t = a[2];
        a[2] = a[1], a[1] = a[0], a[0] = t;
    }
}

// The axis permutation (and free turn in the plane of equal factors) p that
// gives q p the largest w; permutes k to go with q p.
QuaternionD AdjustAxes(QuaternionD q, Vector4D& k)
{
    double ka[4] = {k.x, k.y, k.z, 0};
    // -1 means three different factors. Otherwise it names the axis whose factor differs from the
    // two equal ones, or W if all are equal. The comparison is exact, so nearly equal factors
    // count as different.
    int turn = -1;
    if (ka[X] == ka[Y])
        turn = ka[X] == ka[Z] ? W : Z;
    else if (ka[X] == ka[Z])
        turn = Y;
    else if (ka[Y] == ka[Z])
        turn = X;
    QuaternionD p;
    if (turn >= 0) {
        static constexpr QuaternionD qxtoz{0, kSqrtHalf, 0, kSqrtHalf};
        static constexpr QuaternionD qytoz{kSqrtHalf, 0, 0, kSqrtHalf};
        static constexpr QuaternionD qppmm{0.5, 0.5, -0.5, -0.5};
        static constexpr QuaternionD qpppp{0.5, 0.5, 0.5, 0.5};
        static constexpr QuaternionD qmpmm{-0.5, 0.5, -0.5, -0.5};
        static constexpr QuaternionD qpppm{0.5, 0.5, 0.5, -0.5};
        static constexpr QuaternionD q0001{0, 0, 0, 1};
        static constexpr QuaternionD q1000{1, 0, 0, 0};
        QuaternionD qtoz;
        switch (turn) {
        case X:
            qtoz = qxtoz;
            // Turns the axis with the odd factor onto Z, so that the rest can treat Z as the odd
            // one; the factors are exchanged to match.
            q = Multiply(q, qtoz);
            Swap(ka, X, Z);
            break;
        case Y:
            qtoz = qytoz;
            q = Multiply(q, qtoz);
            Swap(ka, Y, Z);
            break;
        case Z: qtoz = q0001; break;
        // With equal factors the stretch has no preferred axes, so the inverse of q is allowed and
        // makes the product the identity.
        default: return Conjugate(q);
        }
        q = Conjugate(q);
        // Scores three ways of placing the odd axis. Half plus the score is the largest squared w
        // that a turn about Z can still reach; a negative score means that the opposite direction
        // does better by the same amount.
        double mag[3] = {q.z * q.z + q.w * q.w - 0.5, q.x * q.z - q.y * q.w, q.y * q.z + q.x * q.w};
        bool neg[3];
        for (int i = 0; i < 3; ++i) {
            neg[i] = mag[i] < 0;
            if (neg[i]) mag[i] = -mag[i];
        }
        int win;
        if (mag[0] > mag[1])
            win = mag[0] > mag[2] ? 0 : 2;
        else
            win = mag[1] > mag[2] ? 1 : 2;
        switch (win) {
        case 0: p = neg[0] ? q1000 : q0001; break;
        case 1:
            p = neg[1] ? qppmm : qpppp;
            Cycle(ka, true);
            break;
        default:
            p = neg[2] ? qmpmm : qpppm;
            Cycle(ka, false);
            break;
        }
        const QuaternionD qp = Multiply(q, p);
        // mag[win] is not negative here, so t is at least sqrt(0.5) and the divisions below are
        // sound.
        const double t = std::sqrt(mag[win] + 0.5);
        p = Multiply(p, QuaternionD{0, 0, -qp.z / t, qp.w / t});
        p = Multiply(qtoz, Conjugate(p));
    } else {
        double qa[4] = {q.x, q.y, q.z, q.w}, pa[4] = {0, 0, 0, 0};
        bool neg[4];
        bool parity = false;
        // Works on magnitudes and restores the signs in pa, so that the terms of the product's w
        // add up. parity is true for an odd number of negative components.
        for (int i = 0; i < 4; ++i) {
            neg[i] = qa[i] < 0;
            if (neg[i]) qa[i] = -qa[i];
            parity ^= neg[i];
        }
        // The two largest components: hi and lo.
        int lo = qa[0] > qa[1] ? 0 : 1;
        int hi = qa[2] > qa[3] ? 2 : 3;
        // index ^ 1 is the other member of the pair 0 and 1 or 2 and 3, so the loser of the first
        // comparison can still come second overall.
        if (qa[lo] > qa[hi]) {
            if (qa[lo ^ 1] > qa[hi]) {
                hi = lo;
                lo ^= 1;
            } else {
                std::swap(hi, lo);
            }
        } else if (qa[hi ^ 1] > qa[lo]) {
            lo = hi ^ 1;
        }
        // The w that q p would get from three kinds of p: a third of a turn using all components,
        // a quarter or half turn using two, or one component alone. For (0, 0, 0.6, 0.8) they are
        // 0.7, 0.99 and 0.8, so two wins.
        const double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
        const double two = (qa[hi] + qa[lo]) * kSqrtHalf;
        const double big = qa[hi];
        auto sgn = [](bool n, double v) { return n ? -v : v; };
        if (all > two) {
            if (all > big) {
                for (int i = 0; i < 4; ++i) pa[i] = sgn(neg[i], 0.5);
                // A third of a turn moves the factors round by one place; the parity of the signs
                // gives its direction.
                Cycle(ka, parity);
            } else {
                pa[hi] = sgn(neg[hi], 1.0);
            }
        } else if (two > big) {
            pa[hi] = sgn(neg[hi], kSqrtHalf);
            pa[lo] = sgn(neg[lo], kSqrtHalf);
            // Puts W, if it is one of the two, into hi. The turn is then a quarter turn about axis
            // lo, which exchanges the other two factors: for lo = Z, hi becomes X and lo becomes
            // Y.
            if (lo > hi) std::swap(hi, lo);
            if (hi == W) {
                static constexpr int successor[3] = {1, 2, 0};
                hi = successor[lo];
                lo = 3 - hi - lo;
            }
            Swap(ka, hi, lo);
        } else {
            pa[hi] = sgn(neg[hi], 1.0);
        }
        // The conjugate of pa, so that the w of q p is the scalar product of q and pa.
        p = {-pa[0], -pa[1], -pa[2], pa[3]};
    }
    k.x = ka[X], k.y = ka[Y], k.z = ka[Z];
    return p;
}

} // namespace

// Expects a rotation for column vectors in the upper 3 x 3 part and a positive corner element,
// which serves as a common scale.
QuaternionD QuaternionFromMatrix(const double m[4][4])
{
    QuaternionD q;
    const double trace = m[X][X] + m[Y][Y] + m[Z][Z];
    // Here w is at least one half for a unit corner, so dividing by s is accurate. The identity
    // has trace 3, s = 2 and w = 1.
    if (trace >= 0) {
        double s = std::sqrt(trace + m[W][W]);
        q.w = s * 0.5;
        s = 0.5 / s;
        q.x = (m[Z][Y] - m[Y][Z]) * s;
        q.y = (m[X][Z] - m[Z][X]) * s;
        q.z = (m[Y][X] - m[X][Y]) * s;
    } else {
        // w may be near zero, so the component with the largest diagonal element becomes the
        // divisor. A half turn about X has the diagonal 1, -1, -1, which gives s = 2 and x = 1.
        int h = X;
        if (m[Y][Y] > m[X][X]) h = Y;
        if (m[Z][Z] > m[h][h]) h = Z;
        const int i = h, j = (h + 1) % 3, k = (h + 2) % 3;
        double c[3];
        double s = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + m[W][W]);
        c[i] = s * 0.5;
        s = 0.5 / s;
        c[j] = (m[i][j] + m[j][i]) * s;
        c[k] = (m[k][i] + m[i][k]) * s;
        q.w = (m[k][j] - m[j][k]) * s;
        q.x = c[0], q.y = c[1], q.z = c[2];
    }
    if (m[W][W] != 1) {
        const double f = 1 / std::sqrt(m[W][W]);
        q.x *= f, q.y *= f, q.z *= f, q.w *= f;
    }
    return q;
}

void DecomposeAffine(const double a[4][4], AffineDecomposition& out)
{
    out = AffineDecomposition{};
    out.translation = {a[X][W], a[Y][W], a[Z][W], 0};
    // With an element that is infinite or NaN the result keeps the translation and the defaults
    // set above.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(a[i][j])) return;
    M4 q, s, u;
    const double det = PolarDecomposition(a, q, s);
    // Negating all of q turns a reflection into a rotation. The mirror with diagonal -1, 1, 1
    // becomes a half turn about X with sign -1. A singular matrix reports 0 and takes the sign 1.
    if (det < 0) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) q[i][j] = -q[i][j];
        out.sign = -1;
    } else {
        out.sign = 1;
    }
    out.rotation = QuaternionFromMatrix(q);
    out.scale = SpectralDecomposition(s, u);
    out.stretchRotation = QuaternionFromMatrix(u);
    // May reorder out.scale in place, so the axes have to be multiplied by the returned p
    // afterwards.
    const QuaternionD p = AdjustAxes(out.stretchRotation, out.scale);
    out.stretchRotation = Multiply(out.stretchRotation, p);
}

} // namespace dx
