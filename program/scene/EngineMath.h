#pragma once
// Matrix, quaternion and vector helpers of the scene engine that the D3DX
// maths lacks in the form the engine needs. Matrices are row-vector
// (p' = p x M, translation in row 3). "Pre" forms act first, in the matrix's
// local axes (M := X x M); the others act after it (M := M x X).
#include "platform/d3d/D3DXMath.h"

namespace dx {

void MatrixRotateX(D3DXMATRIX& m, float c, float s);
void MatrixRotateY(D3DXMATRIX& m, float c, float s);
void MatrixRotateZ(D3DXMATRIX& m, float c, float s);
void MatrixRotateX(D3DXMATRIX& m, float angle);
void MatrixRotateY(D3DXMATRIX& m, float angle);
void MatrixRotateZ(D3DXMATRIX& m, float angle);

// The pre forms touch columns 0 to 2 only: m must be affine.
void MatrixPreRotateX(D3DXMATRIX& m, float c, float s);
void MatrixPreRotateY(D3DXMATRIX& m, float c, float s);
void MatrixPreRotateZ(D3DXMATRIX& m, float c, float s);
void MatrixPreRotateY(D3DXMATRIX& m, float angle);
void MatrixPreRotateZ(D3DXMATRIX& m, float angle);

void MatrixScale(D3DXMATRIX& m, float sx, float sy, float sz);
void MatrixPreScale(D3DXMATRIX& m, float sx, float sy, float sz);
void MatrixPreTranslate(D3DXMATRIX& m, float x, float y, float z);

// Destination and source may be the same matrix. False (destination
// untouched) for a singular matrix.
bool MatrixInvert(D3DXMATRIX& out, const D3DXMATRIX& m);
// Column 3 must be (0, 0, 0, 1); a near-singular 3 x 3 part takes the general way.
bool MatrixInvertAffine(D3DXMATRIX& out, const D3DXMATRIX& m);
// Rotation and translation only.
void MatrixInvertRigid(D3DXMATRIX& out, const D3DXMATRIX& m);

// The rotation D3DXMatrixRotationQuaternion(q) applies to the row vector v.
D3DXVECTOR3 QuaternionRotateVector(const D3DXVECTOR3& v, const D3DXQUATERNION& q);
// The shortest rotation taking unit vector a to unit vector b.
D3DXQUATERNION QuaternionFromTo(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// Two unit axes perpendicular to n, by the arbitrary-axis rule (threshold 1/64).
void ArbitraryAxes(const D3DXVECTOR3& n, D3DXVECTOR3& u, D3DXVECTOR3& v);
// Rows u, v, n of ArbitraryAxes, row 3 (0, 0, 0, 1).
void MatrixFromNormal(D3DXMATRIX& out, const D3DXVECTOR3& n);

} // namespace dx
