#pragma once
// The measured data of a survey mesh, copied as a whole between the mesh and
// its property page, and the one construction step both mesh kinds use.
#include "platform/tensa/Vector2.h"

#include <cstdint>

namespace Zeichna {

// The point at distance a from A and b from B, on the left of A->B; (0, 0)
// when A and B coincide or the lengths form no triangle.
Tensa::Vector2d CalcPoint(const Tensa::Vector2d& A, const Tensa::Vector2d& B, double a, double b);

// 10 ft in the imperial unit system, else 4 m; read when a record is made.
double DefaultMeshSide();

struct CMesh3Data {
    CMesh3Data() : CMesh3Data(DefaultMeshSide()) {}
    explicit CMesh3Data(double length) : m_dSide{length, length, length} {}
    CMesh3Data(const CMesh3Data&) = default;
    CMesh3Data& operator=(const CMesh3Data&) = default;
    bool operator==(const CMesh3Data&) const = default;

    double m_dSide[3];        // P0-P1, P1-P2, P2-P0 [m]
    bool m_bMirrored = false; // P2 right of P0->P1
};

struct CMesh4Data {
    // Which diagonal was measured.
    enum MeshType : int32_t { DiagonalP0P2 = 0, DiagonalP1P3 = 1 };

    CMesh4Data() : CMesh4Data(DefaultMeshSide(), DiagonalP0P2) {}
    CMesh4Data(double length, int32_t type)
        : m_dSide{length, length, length, length}, m_dDiagonal(length * 1.4142135623730951), m_nMeshType(type)
    {}
    CMesh4Data(const CMesh4Data&) = default;
    CMesh4Data& operator=(const CMesh4Data&) = default;
    bool operator==(const CMesh4Data&) const = default;

    double m_dSide[4];   // P0-P1, P1-P2, P2-P3, P3-P0 [m]
    double m_dDiagonal;  // P0-P2 for type 0, P1-P3 otherwise [m]
    int32_t m_nMeshType; // MeshType
};

} // namespace Zeichna
