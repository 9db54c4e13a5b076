/*
 * Solves the linear system that couples joints through the bodies they share, as a sparse LU
 * factorisation made of one small block per joint pair. Layout turns the list of joints into an
 * elimination order, the blocks that order needs and index tables; the other methods walk these
 * tables, so it has to run first. Solve factors on demand into m_Factors and leaves m_Values
 * intact, so the products and ToDense still see the unfactored matrix. Solve takes its vector
 * joint by joint, in Offset order, while ToDense, Diagonal and the products use the DenseIndex
 * order.
 */
#include "program/model/multibody/MBJointMatrix.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// A pivot below this share of its joint's own diagonal block means the
// joint blocks a motion the others already block.
constexpr double kSmallestPivot = 1e-10;

// Keeps the set ascending and drops duplicates, so a set's size in the graph is the true number of
// neighbours, even for two joints that share both bodies.
void InsertSorted(std::vector<int>& set, int value)
{
    const auto at = std::lower_bound(set.begin(), set.end(), value);
    if (at == set.end() || *at != value) set.insert(at, value);
}

void EraseSorted(std::vector<int>& set, int value)
{
    const auto at = std::lower_bound(set.begin(), set.end(), value);
    if (at != set.end() && *at == value) set.erase(at);
}

// d (m × m, factored with its row exchanges) solves in place for the m × cols matrix x.
void LuSolve(const double* d, const int* pivots, int m, double* x, int cols)
{
    // Factor swaps whole rows, the stored multipliers included, so all exchanges can be applied to
    // x up front, in the order they were made.
    for (int i = 0; i < m; ++i)
        if (pivots[i] != i) std::swap_ranges(x + i * cols, x + (i + 1) * cols, x + pivots[i] * cols);
    // Forward substitution; the lower factor has an implied diagonal of ones, so nothing is
    // divided here.
    for (int i = 1; i < m; ++i)
        for (int k = 0; k < i; ++k) {
            const double l = d[i * m + k];
            if (l != 0)
                for (int c = 0; c < cols; ++c) x[i * cols + c] -= l * x[k * cols + c];
        }
    for (int i = m - 1; i >= 0; --i) {
        for (int k = i + 1; k < m; ++k) {
            const double u = d[i * m + k];
            if (u != 0)
                for (int c = 0; c < cols; ++c) x[i * cols + c] -= u * x[k * cols + c];
        }
        const double p = d[i * m + i];
        for (int c = 0; c < cols; ++c) x[i * cols + c] /= p;
    }
}

// target (rows × cols) -= left (rows × inner) × right (inner × cols).
void SubtractProduct(double* target, const double* left, const double* right, int rows, int inner, int cols)
{
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < inner; ++k) {
            const double l = left[r * inner + k];
            if (l != 0)
                for (int c = 0; c < cols; ++c) target[r * cols + c] -= l * right[k * cols + c];
        }
}

} // namespace

// Rebuilds every table from m_Incoming. When the joints are unchanged it returns early and keeps
// the values and factors; otherwise the values restart at zero and the old factors are dropped.
void MBJointMatrix::Layout()
{
    if (m_Incoming == m_Joints && !m_Offsets.empty()) return;
    m_Joints = m_Incoming;
    const std::vector<Joint>& joints = m_Joints;
    m_bFactored = false;
    const int nJ = static_cast<int>(joints.size());
    m_Offsets.assign(size_t(nJ), 0);
    m_Counts.assign(size_t(nJ), 0);
    m_Local.assign(size_t(nJ) * 6, -1);
    m_nSize = 0;
    for (int j = 0; j < nJ; ++j) {
        m_Offsets[size_t(j)] = m_nSize;
        // Taken components are numbered without gaps and the others stay at -1: a mask with bits
        // 0, 2 and 5 gives local rows 0, 1 and 2.
        for (int c = 0; c < 6; ++c)
            if (joints[size_t(j)].taken & (1u << c)) m_Local[size_t(j) * 6 + size_t(c)] = m_Counts[size_t(j)]++;
        m_nSize += m_Counts[size_t(j)];
    }
    // The dense order lists components 0 to 2 of all joints first, then 3 to 5. With two joints
    // that take all six, offset 3 (component 3 of joint 0) becomes dense row 6, after the first
    // three rows of both joints.
    m_DenseIndex.assign(size_t(m_nSize), 0);
    int dense = 0;
    for (const int first : {0, 3})
        for (int j = 0; j < nJ; ++j)
            for (int c = first; c < first + 3; ++c)
                if (Local(j, c) >= 0) m_DenseIndex[size_t(Offset(j) + Local(j, c))] = dense++;

    // Joints meet where they share a body.
    std::map<const void*, std::vector<int>> atBody;
    for (int j = 0; j < nJ; ++j) {
        if (m_Counts[size_t(j)] == 0) continue;
        atBody[joints[size_t(j)].first].push_back(j);
        if (joints[size_t(j)].second != joints[size_t(j)].first) atBody[joints[size_t(j)].second].push_back(j);
    }
    std::vector<std::vector<int>> graph(static_cast<size_t>(nJ));
    for (int j = 0; j < nJ; ++j) {
        if (m_Counts[size_t(j)] == 0) continue;
        for (const void* body : {joints[size_t(j)].first, joints[size_t(j)].second})
            for (const int k : atBody[body])
                if (k != j) InsertSorted(graph[size_t(j)], k);
    }
    // The elimination below eats up graph, so the original contacts are kept here; m_Near needs
    // them without the fill.
    const std::vector<std::vector<int>> touching = graph;

    // Smallest degree first: a tree of bodies goes from its leaves and
    // fills nothing; a closed loop fills only along itself.
    m_Order.clear();
    m_Later.assign(size_t(nJ), {});
    m_Below.assign(size_t(nJ), {});
    m_Updates.assign(size_t(nJ), {});
    m_Diagonal.assign(size_t(nJ), -1);
    std::vector<char> done(static_cast<size_t>(nJ), 0);
    std::vector<std::vector<int>> later(static_cast<size_t>(nJ));
    for (int j = 0; j < nJ; ++j)
        if (m_Counts[size_t(j)] == 0) done[size_t(j)] = 1;
    for (;;) {
        int v = -1;
        // The strict comparison gives ties to the lowest joint index, which makes the order
        // repeatable.
        for (int j = 0; j < nJ; ++j)
            if (!done[size_t(j)] && (v < 0 || graph[size_t(j)].size() < graph[size_t(v)].size())) v = j;
        if (v < 0) break;
        m_Order.push_back(v);
        done[size_t(v)] = 1;
        later[size_t(v)] = graph[size_t(v)];
        for (const int r : later[size_t(v)]) {
            EraseSorted(graph[size_t(r)], v);
            // Eliminating v links all its remaining neighbours with each other. In a ring of
            // joints 0-1-2-3, taking 0 first links 1 and 3, which did not touch before, and that
            // pair gets blocks too.
            for (const int c : later[size_t(v)])
                if (c != r) InsertSorted(graph[size_t(r)], c);
        }
    }

    // Blocks: every diagonal one, and both of every pair the elimination meets.
    std::map<std::pair<int, int>, int> blocks;
    m_BlockStart.clear();
    m_BlockRows.clear();
    m_BlockCols.clear();
    m_BlockRowJoint.clear();
    m_BlockColJoint.clear();
    size_t values = 0;
    const auto addBlock = [&](int r, int c) {
        const int id = static_cast<int>(m_BlockStart.size());
        blocks[{r, c}] = id;
        m_BlockStart.push_back(values);
        m_BlockRows.push_back(Count(r));
        m_BlockCols.push_back(Count(c));
        m_BlockRowJoint.push_back(r);
        m_BlockColJoint.push_back(c);
        values += size_t(Count(r)) * size_t(Count(c));
        return id;
    };
    for (const int v : m_Order) {
        m_Diagonal[size_t(v)] = addBlock(v, v);
        for (const int c : later[size_t(v)]) {
            m_Later[size_t(v)].push_back({c, addBlock(v, c)});
            m_Below[size_t(v)].push_back({c, addBlock(c, v)});
        }
    }
    // Needs a pass of its own, because a target block belongs to a joint eliminated later. The
    // lookup cannot fail: r and c are either the same joint or were linked when v was eliminated.
    for (const int v : m_Order)
        for (const Neighbour& r : m_Below[size_t(v)])
            for (const Neighbour& c : m_Later[size_t(v)])
                m_Updates[size_t(v)].push_back({r.block, c.block, blocks.at({r.joint, c.joint})});
    m_Values.assign(values, 0.0);
    m_Factors.assign(values, 0.0);
    m_Pivots.assign(size_t(nJ) * 6, 0);
    m_Scratch.assign(size_t(m_nSize), 0.0);

    m_Near.assign(size_t(nJ), {});
    for (int j = 0; j < nJ; ++j) {
        if (m_Counts[size_t(j)] == 0) continue;
        m_Near[size_t(j)].push_back({j, blocks.at({j, j})});
        for (const int k : touching[size_t(j)]) m_Near[size_t(j)].push_back({k, blocks.at({k, j})});
        std::sort(m_Near[size_t(j)].begin(), m_Near[size_t(j)].end(),
                  [](const Neighbour& a, const Neighbour& b) { return a.joint < b.joint; });
    }

    // Each dense row lists its entries by ascending column, from the joint's own block and those
    // of the joints it touches; blocks that exist only through fill are left out.
    m_Rows.assign(size_t(m_nSize), {});
    for (int k = 0; k < nJ; ++k)
        for (int lr = 0; lr < Count(k); ++lr) {
            std::vector<Entry>& row = m_Rows[size_t(DenseIndex(Offset(k) + lr))];
            for (const Neighbour& j : m_Near[size_t(k)]) {
                const int block = blocks.at({k, j.joint});
                for (int lc = 0; lc < Count(j.joint); ++lc)
                    row.push_back({DenseIndex(Offset(j.joint) + lc),
                                   m_BlockStart[size_t(block)] + size_t(lr * Count(j.joint) + lc)});
            }
            std::sort(row.begin(), row.end(), [](const Entry& a, const Entry& b) { return a.column < b.column; });
        }
}

void MBJointMatrix::ClearValues()
{
    std::fill(m_Values.begin(), m_Values.end(), 0.0);
}

void MBJointMatrix::Factor()
{
    m_Factors = m_Values;
    // This snapshot lets Solve notice changed values without being told.
    m_Factored = m_Values;
    m_bFactored = true;
    m_bSingular = false;
    for (const int v : m_Order) {
        const int m = Count(v);
        const int diagonal = m_Diagonal[size_t(v)];
        double* d = m_Factors.data() + m_BlockStart[size_t(diagonal)];
        int* pivots = m_Pivots.data() + size_t(v) * 6;
        // The scale comes from the block before elimination, so a pivot that earlier joints have
        // cancelled down to rounding noise is still measured against its original size. A block of
        // zeros fails as well, since 0 > 0 is false.
        double scale = 0;
        for (int k = 0; k < m * m; ++k)
            scale = std::max(scale, std::fabs(m_Values[m_BlockStart[size_t(diagonal)] + size_t(k)]));
        for (int i = 0; i < m; ++i) {
            int pivot = i;
            for (int r = i + 1; r < m; ++r)
                if (std::fabs(d[r * m + i]) > std::fabs(d[pivot * m + i])) pivot = r;
            // Also false for a value that is not a number.
            if (!(std::fabs(d[pivot * m + i]) > kSmallestPivot * scale)) {
                m_bSingular = true;
                return;
            }
            pivots[i] = pivot;
            if (pivot != i) std::swap_ranges(d + i * m, d + (i + 1) * m, d + pivot * m);
            for (int r = i + 1; r < m; ++r) {
                const double l = d[r * m + i] /= d[i * m + i];
                if (l != 0)
                    for (int c = i + 1; c < m; ++c) d[r * m + c] -= l * d[i * m + c];
            }
        }
        // The blocks right of the diagonal become D⁻¹U, while those below it stay undivided. Their
        // plain product is then the update for the remaining blocks, and the backward pass of
        // Solve needs no division.
        for (const Neighbour& c : m_Later[size_t(v)])
            LuSolve(d, pivots, m, m_Factors.data() + m_BlockStart[size_t(c.block)], Count(c.joint));
        for (const Update& u : m_Updates[size_t(v)])
            SubtractProduct(m_Factors.data() + m_BlockStart[size_t(u.target)],
                            m_Factors.data() + m_BlockStart[size_t(u.left)],
                            m_Factors.data() + m_BlockStart[size_t(u.right)], m_BlockRows[size_t(u.left)], m,
                            m_BlockCols[size_t(u.right)]);
    }
}

// Overwrites b with the solution. If the matrix is singular it returns false before touching b,
// and repeated calls with the same values don't factor again.
bool MBJointMatrix::Solve(double* b)
{
    if (!m_bFactored || m_Values != m_Factored) Factor();
    if (m_bSingular) return false;
    // Forward pass: b of v is final for this pass once the joints before it have been subtracted,
    // so it is solved first and then carried into the later joints.
    for (const int v : m_Order) {
        const int m = Count(v);
        double* bv = b + Offset(v);
        LuSolve(m_Factors.data() + m_BlockStart[size_t(m_Diagonal[size_t(v)])], m_Pivots.data() + size_t(v) * 6, m, bv,
                1);
        for (const Neighbour& r : m_Below[size_t(v)])
            SubtractProduct(b + Offset(r.joint), m_Factors.data() + m_BlockStart[size_t(r.block)], bv, Count(r.joint),
                            m, 1);
    }
    // Backward pass in reverse order, so each joint subtracts neighbours that already hold their
    // solution.
    for (auto v = m_Order.rbegin(); v != m_Order.rend(); ++v)
        for (const Neighbour& c : m_Later[size_t(*v)])
            SubtractProduct(b + Offset(*v), m_Factors.data() + m_BlockStart[size_t(c.block)], b + Offset(c.joint),
                            Count(*v), Count(c.joint), 1);
    return true;
}

void MBJointMatrix::ToDense(double* a) const
{
    const size_t n = size_t(m_nSize);
    std::fill(a, a + n * n, 0.0);
    for (size_t row = 0; row < n; ++row)
        for (const Entry& e : m_Rows[row]) a[row * n + size_t(e.column)] = m_Values[e.value];
}

void MBJointMatrix::Diagonal(double* d) const
{
    for (size_t row = 0; row < m_Rows.size(); ++row) {
        // Stays zero if the row has no entry in its own column.
        d[row] = 0;
        for (const Entry& e : m_Rows[row])
            if (size_t(e.column) == row) d[row] = m_Values[e.value];
    }
}

void MBJointMatrix::Times(const double* x, double* r) const
{
    for (size_t row = 0; row < m_Rows.size(); ++row) {
        double s = 0;
        for (const Entry& e : m_Rows[row]) {
            const double v = m_Values[e.value];
            // Skipping zeros also keeps an infinite x from turning the sum into NaN through 0 ·
            // inf.
            if (v != 0) s += v * x[e.column];
        }
        r[row] = s;
    }
}

void MBJointMatrix::TransposeTimes(const double* x, double* r) const
{
    // The result is scattered over the columns row by row, so r must start at zero and must not
    // overlap x.
    std::fill(r, r + m_Rows.size(), 0.0);
    for (size_t row = 0; row < m_Rows.size(); ++row)
        for (const Entry& e : m_Rows[row]) {
            const double v = m_Values[e.value];
            if (v != 0) r[e.column] += v * x[row];
        }
}
