#pragma once
// Splits an affine transform into translation, rotation, stretch rotation,
// scale factors and the sign of the determinant (polar decomposition with
// Higham's iteration and a Jacobi spectral decomposition), in doubles.
namespace dx {

struct QuaternionD {
    double x = 0, y = 0, z = 0, w = 1;
};

struct Vector4D {
    double x = 0, y = 0, z = 0, w = 0;
};

// The given matrix is T F R U K Uᵀ.
struct AffineDecomposition {
    Vector4D translation;        // w always 0
    QuaternionD rotation;        // R
    QuaternionD stretchRotation; // U, the orientation of the scale axes
    Vector4D scale{1, 1, 1, 1};  // K, w always 1
    double sign = 1;             // F, the sign of the determinant
};

// m in the column-vector convention: the translation is m[0][3], m[1][3], m[2][3].
// A 3 x 3 part with a non-finite element gives the identity rotations, unit
// scale and sign +1, with the translation as given.
void DecomposeAffine(const double m[4][4], AffineDecomposition& out);

// The unit quaternion of a rotation matrix (upper 3 x 3, column vectors,
// right-handed), scaled by 1 / sqrt(m33) when m33 is not 1.
QuaternionD QuaternionFromMatrix(const double m[4][4]);

} // namespace dx
