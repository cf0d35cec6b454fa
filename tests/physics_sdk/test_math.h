// The tests' own math: pi, a matrix placed at a point, and vectors and
// matrices compared within a tolerance.
#ifndef TESTS_PHYSICS_SDK_TEST_MATH_H
#define TESTS_PHYSICS_SDK_TEST_MATH_H

#include "core/matrix.h"
#include "core/vector.h"

#include <gtest/gtest.h>

// Pi and twice pi as floats (twice pi as the SDK writes it in
// collision.cpp: 6.2831855f).
inline constexpr float kPi = 3.14159265f;
inline constexpr float kTwoPi = 2.0f * kPi;

// The rotation's matrix, moved to (x, y, z).
inline phMatrix At(float x, float y, float z, const phMatrix& rotation = phMatrix()) {
    phMatrix m = rotation;
    m[3] = phVector(x, y, z, 1.0f);
    return m;
}

// Each of x, y, z and w within tolerance.
inline void ExpectNear(const phVector& a, const phVector& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// Every row, w included, within tolerance.
inline void ExpectNear(const phMatrix& a, const phMatrix& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i) {
        ExpectNear(a[i], b[i], tolerance);
    }
}

// x, y and z within tolerance; w, which points, directions and velocities do
// not all keep, is not compared. `what` names the check in a failure.
inline void ExpectNearXyz(const phVector& a, const phVector& b, float tolerance,
                          const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

#endif
