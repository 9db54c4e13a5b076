#pragma once
// The joint solver's matrix held as blocks: the equations of one joint
// against the reactions of another are non-zero only when the two joints share
// a body, so a chain is block-tridiagonal and a tree of bodies stays sparse.
// Only the reactions a joint takes have rows and columns.
#include <cstddef>
#include <vector>

class MBJointMatrix {
public:
    // One joint: its two bodies and the reactions it takes (bit i: force
    // along axis i, bit 3 + i: torque about axis i).
    struct Joint {
        const void* first = nullptr;
        const void* second = nullptr;
        unsigned taken = 0;
        bool operator==(const Joint&) const = default;
    };
    // A block of joint k's equations against joint j's reactions.
    struct Neighbour {
        int joint;
        int block;
    };

    // The joints in list order, filled in before each Layout.
    std::vector<Joint>& Joints() { return m_Incoming; }
    // Lays the blocks out for the joints; a layout of the same joints is
    // kept. Joints that take nothing have no place.
    void Layout();
    // Variables of the system; joint j's lie at Offset(j), Count(j) of them.
    int Size() const { return m_nSize; }
    int Offset(int j) const { return m_Offsets[std::size_t(j)]; }
    int Count(int j) const { return m_Counts[std::size_t(j)]; }
    // Where reaction c (0 to 5) of joint j sits among the joint's variables; -1 when not taken.
    int Local(int j, int c) const { return m_Local[std::size_t(j) * 6 + std::size_t(c)]; }
    // The joints sharing a body with j, j itself included, each with the block of its equations against j.
    const std::vector<Neighbour>& Near(int j) const { return m_Near[std::size_t(j)]; }
    // A block, Count(k) rows by Count(j) columns, row by row.
    double* Block(int block) { return m_Values.data() + m_BlockStart[std::size_t(block)]; }
    // Every block to zero, before it is built again.
    void ClearValues();

    // Solves the system for b, in place; false, b untouched, when a pivot
    // comes out too small to trust (a singular system).
    bool Solve(double* b);
    // The system as a dense matrix, variables in the joint list's order of
    // the unblocked matrix: every force first, then every torque.
    void ToDense(double* a) const;
    // Index in that order of each variable.
    int DenseIndex(int variable) const { return m_DenseIndex[std::size_t(variable)]; }
    // Sparse products in that order, for the iterative solver. Zero elements
    // are skipped and the sums run in the dense matrix's order.
    void Diagonal(double* d) const;
    void Times(const double* x, double* r) const;
    void TransposeTimes(const double* x, double* r) const;

private:
    struct Update {
        int left, right, target; // target -= left × right
    };
    void Factor();

    std::vector<Joint> m_Incoming, m_Joints;
    int m_nSize = 0;
    std::vector<int> m_Offsets, m_Counts, m_Local;
    std::vector<std::vector<Neighbour>> m_Near;
    std::vector<std::size_t> m_BlockStart;
    std::vector<int> m_BlockRows, m_BlockCols, m_BlockRowJoint, m_BlockColJoint;
    std::vector<double> m_Values;
    // Elimination: joints in order, each with its diagonal block and the
    // blocks to the joints eliminated after it.
    std::vector<int> m_Order;
    std::vector<int> m_Diagonal;
    std::vector<std::vector<Neighbour>> m_Later; // block (v, c), c later
    std::vector<std::vector<Neighbour>> m_Below; // block (r, v), r later
    std::vector<std::vector<Update>> m_Updates;
    // Factors of the latest matrix, kept while the matrix does not change
    // (the second solve of an internal step meets the same one).
    std::vector<double> m_Factors, m_Factored;
    std::vector<int> m_Pivots;
    bool m_bFactored = false;
    bool m_bSingular = false;
    std::vector<double> m_Scratch;
    // The dense order and the rows of the sparse products in it.
    std::vector<int> m_DenseIndex;
    struct Entry {
        int column;
        std::size_t value;
    };
    std::vector<std::vector<Entry>> m_Rows;
};
