/*
 * Checks the conventions of the math core. Vectors carry a w, and a matrix stores its axes as rows
 * with the position in row 3. Row vectors are multiplied from the left, so A * B applies A first.
 * Further checks cover inverses, a quaternion's matrix against the axis rotations, and which side
 * of a plane an oriented box lies on, as reported by phBoxPlaneSide. ExpectNear compares within
 * the tolerance given.
 */
#include "core/box_plane.h"
#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/vector.h"
#include "test_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(VectorTest, ArithmeticKeepsTheLeftW) {
    const phVector a(1, 2, 3);
    const phVector b(4, 5, 6, 0);
    // a has the default w of 1 and b has w 0; every result keeps a's 1. phDot4 equals phDot here
    // because the w term is 1 × 0.
    ExpectNear(a + b, phVector(5, 7, 9, 1), 1e-5f);
    ExpectNear(a - b, phVector(-3, -3, -3, 1), 1e-5f);
    ExpectNear(a * 2.0f, phVector(2, 4, 6, 1), 1e-5f);
    ExpectNear(phCross(a, b), phVector(-3, 6, -3, 1), 1e-5f);
    EXPECT_FLOAT_EQ(phDot(a, b), 32.0f);
    EXPECT_FLOAT_EQ(phDot4(a, b), 32.0f);
    EXPECT_FLOAT_EQ(phLength(phVector(3, 4, 0)), 5.0f);
    // Normalising a zero vector gives zero, not NaN.
    ExpectNear(phNormalize(phVector(0, 0, 0)), phVector(0, 0, 0), 1e-5f);
}

TEST(MatrixTest, RowsAreAxesAndRowVectorsAreMultipliedFromTheLeft) {
    // A quarter turn about z moves x onto y.
    const phMatrix rz = phMatrix::RotationZ(kPi / 2);
    ExpectNear(rz.RotateVector(phVector(1, 0, 0)), phVector(0, 1, 0), 1e-5f);
    phMatrix moved = rz;
    moved[3] = phVector(10, 0, 0, 1);
    ExpectNear(moved.TransformVector(phVector(1, 0, 0)), phVector(10, 1, 0), 1e-5f);
    ExpectNear(moved.UntransformVector(phVector(10, 1, 0)), phVector(1, 0, 0), 1e-5f);
    ExpectNear(moved.UnrotateVector(phVector(0, 1, 0)), phVector(1, 0, 0), 1e-5f);
    // A * B applies A first.
    phMatrix shift;
    shift[3] = phVector(0, 5, 0, 1);
    // rz * shift turns (1,0,0) to (0,1,0) and then lifts it to (0,6,0). shift * rz first lifts it
    // to (1,5,0) and then turns it to (−5,1,0).
    ExpectNear((rz * shift).TransformVector(phVector(1, 0, 0)), phVector(0, 6, 0), 1e-5f);
    ExpectNear((shift * rz).TransformVector(phVector(1, 0, 0)), phVector(-5, 1, 0), 1e-5f);
    // The rotation about x has the documented rows.
    const phMatrix rx = phMatrix::RotationX(0.3f);
    ExpectNear(rx[1], phVector(0, std::cos(0.3f), std::sin(0.3f), 0), 1e-5f);
}

TEST(MatrixTest, InversesUndoTheMatrix) {
    phMatrix m = phMatrix::RotationX(0.4f) * phMatrix::RotationY(1.1f);
    m[3] = phVector(1, -2, 3, 1);
    // Inverse is checked on a rotation that also has a position. Inverse4x4 agrees with it there,
    // and it also inverts a general matrix; for a singular matrix it gives the identity.
    ExpectNear(m * m.Inverse(), phMatrix(), 1e-5f);
    ExpectNear(m.Inverse4x4(), m.Inverse(), 1e-5f);
    phMatrix general(phVector(2, 0, 0, 0), phVector(1, 3, 0, 0), phVector(0, 0, 4, 0),
                     phVector(1, 1, 1, 1));
    ExpectNear(general * general.Inverse4x4(), phMatrix(), 1e-5f);
    phMatrix singular(phVector(0, 0, 0, 0), phVector(0, 1, 0, 0), phVector(0, 0, 1, 0),
                      phVector(0, 0, 0, 1));
    ExpectNear(singular.Inverse4x4(), phMatrix(), 1e-5f);
    ExpectNear(general.Transpose4x4().Transpose4x4(), general, 1e-5f);
}

TEST(QuaternionTest, MatrixOfAQuaternionMatchesTheAxisRotations) {
    const phVector axes[] = {phVector(1, 0, 0), phVector(0, 1, 0), phVector(0, 0, 1)};
    const phMatrix expected[] = {phMatrix::RotationX(0.7f), phMatrix::RotationY(0.7f),
                                 phMatrix::RotationZ(0.7f)};
    for (int i = 0; i < 3; ++i) {
        const phQuaternion q = phQuaternion::FromAxisAngle(axes[i], 0.7f);
        ExpectNear(phMatrix(q, phVector(0, 0, 0)), expected[i], 1e-5f);
    }
    // The product of rotations composes like the matrices (a applied first).
    const phQuaternion a = phQuaternion::FromAxisAngle(axes[0], 0.5f);
    const phQuaternion b = phQuaternion::FromAxisAngle(axes[1], 0.9f);
    // Quaternion products run opposite to matrix products here: a * b matches matrix(b) *
    // matrix(a).
    ExpectNear(phMatrix(a * b, phVector(0, 0, 0)),
               phMatrix(b, phVector(0, 0, 0)) * phMatrix(a, phVector(0, 0, 0)), 1e-5f);
    // (0, 0, 3, 4) has length 5, so normalising gives 0.6 and 0.8, and the self dot product is
    // 0.36 + 0.64 = 1.
    const phQuaternion n = phQuaternion(0, 0, 3, 4).Normalized();
    EXPECT_FLOAT_EQ(n.DotProduct(n), 1.0f);
}

// A result of 0 means wholly on the side the normal points to, 1 means the plane cuts the box, and
// −1 means wholly behind. A plane (n, w) holds the points where n · p + w = 0.
TEST(BoxPlaneTest, SidesOfAnOrientedBox) {
    const phVector half(1, 2, 3);
    phMatrix placed = phMatrix::RotationZ(kPi / 2);  // the box's x axis is world y
    // After the quarter turn the half sizes 1, 2 and 3 lie along world y, x and z, so the box at
    // (0,5,0) spans y 4..6, x −2..2 and z −3..3. The last plane is z = −3.5 with normal −z, and
    // every corner gives at most −0.5 there, so the box is behind it.
    placed[3] = phVector(0, 5, 0, 1);
    struct Case {
        phVector plane;
        int side;
    };
    const Case cases[] = {
        {phVector(0, 1, 0, -3.9f), 0},   // y = 3.9: box spans y 4..6, above
        {phVector(0, 1, 0, -4.1f), 1},   // cuts
        {phVector(0, 1, 0, -6.1f), -1},  // below the plane
        {phVector(1, 0, 0, 2.1f), 0},    // x = -2.1: box spans x -2..2
        {phVector(1, 0, 0, 1.9f), 1},   {phVector(0, 0, -1, -3.5f), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phBoxPlaneSide(half, placed, c.plane), c.side) << c.plane.w;
    }
}

}  // namespace
