/*
 * Tests the rigid body's mass, damping, integration, rotation, impulse and ray behaviour. Each
 * case builds a BodyFixture, which puts one body with a fresh shape into a broad-phase grid and
 * shuts the body down at the end. The case then drives the body through its setters, through Step
 * or Integrate, and reads the result back. Mass and damping setters clamp their input, so the
 * tables pair inputs with read-back values and show the clamp ranges as numbers. Integration cases
 * are checked against a double-precision recurrence or a closed form. The last cases cover the
 * transform callback, a ray cast through the grid, and two body_math helpers.
 */
#include "dynamics/rigid_body.h"

#include "body_test_shape.h"
#include "collision/broadphase.h"
#include "collision/collision.h"
#include "core/class_ids.h"
#include "dynamics/body_math.h"
#include "dynamics/body_ray_filter.h"
#include "test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A shape that says it is a static mesh.
class TestMesh : public TestSphere {
public:
    // The geometry is a plain radius-1 sphere; only the class identity differs, so the body sees a
    // static mesh.
    TestMesh() : TestSphere(1.0f) {}
    uint32_t GetClassId() const override { return kClassIdPolygonalSoup; }
    // Yes for polygonal soup and for every class a sphere answers to, so checks for either kind
    // still pass.
    bool IsClass(uint32_t classId) const override {
        return classId == kClassIdPolygonalSoup || TestSphere::IsClass(classId);
    }
};

// A body on a grid, released with its shape at the end.
struct BodyFixture {
    // The default shape is a sphere of radius 0.5, so the body's box spans ±0.5 about its
    // position, as the first test reads.
    explicit BodyFixture(phCollision* shape = new TestSphere(0.5f)) {
        grid.SetWorldSize(phVector(-100.0f, -100.0f, -100.0f), phVector(100.0f, 100.0f, 100.0f));
        // Id 7 is the value that Id() reads back in the first test.
        body.Init(nullptr, &grid, shape, 7, 0, phFreezeThresholds());
        // Dropping the creator's reference leaves the body's as the only one, which is the count
        // of 1 that the first test reads.
        shape->Release();
    }
    // The destructor body runs before either member is destroyed, so the grid still exists while
    // the body shuts down.
    ~BodyFixture() { body.Shutdown(); }

    phBroadPhase grid;
    phRigidBody body;
};

// Compares rows 0 to 2, the axes, and leaves out row 3, the translation, so bodies at different
// positions can still match.
void ExpectRotationNear(const phMatrix& a, const phMatrix& b, float tolerance, const char* what) {
    for (int i = 0; i < 3; ++i) {
        ExpectNearXyz(a[i], b[i], tolerance, what);
    }
}

// One step as the island solver drives a lone body: the force callback's
// force, damping (when asked for), then integration.
void Step(phRigidBody& body, const phVector& force, float dt, bool damped) {
    body.SetForce(force);
    // Torque is zeroed on every step, so only the force acts and the free-fall reference needs no
    // spin term.
    body.SetTorque(phVector(0.0f, 0.0f, 0.0f));
    if (damped) {
        // Damping scales the velocities before integration, which is why the reference multiplies
        // by the factor before adding g·dt.
        body.ApplyDamping();
    }
    body.Integrate(dt);
}

}  // namespace

TEST(RigidBody, ANewBodyIsStaticAwakeAndInItsCell) {
    BodyFixture f;
    const phRigidBody& body = f.body;
    // A new body has only the active and auto-freeze flags set.
    EXPECT_EQ(body.Flags(), kBodyActive | kBodyAutoFreeze);
    EXPECT_EQ(body.Id(), 7u);
    EXPECT_TRUE(body.IsStatic());
    EXPECT_TRUE(body.IsActive());
    float mass, ixx, iyy, izz;
    body.GetMass(mass, ixx, iyy, izz);
    // A mass of 0 read back is the static state that IsStatic reports above.
    EXPECT_EQ(mass, 0.0f);
    EXPECT_EQ(izz, 0.0f);
    // The factor follows 0.9999 − 0.0199·d for damping d, so the default of 0.1 gives 0.99791, the
    // same line that the damping table traces.
    EXPECT_FLOAT_EQ(body.LinearDampingFactor(), 0.99791f);
    EXPECT_NEAR(body.GetLinearDamping(), 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(body.Rotation().w, 1.0f);
    EXPECT_EQ(body.Shape()->GetRefCount(), 1u);
    ExpectNearXyz(body.BoxMin(), phVector(-0.5f, -0.5f, -0.5f), 0.0f);
    ASSERT_NE(body.Cell(), nullptr);
    EXPECT_EQ(body.Cell(), &f.grid.Level(0).GetCell(0, 0, 0));
}

TEST(RigidBody, MassClampsReadBackThroughTheGetter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in[4];
        float out[4];
        bool isStatic;
    };
    // Signs are dropped and each inertia is clamped to [0.01·mass, 100·mass]: mass 10 takes iyy
    // 2000 down to 1000 and 0.01 up to 0.1, and mass 4e14 lifts an inertia of 1 to 4e12. Masses of
    // 0.001, 0, NaN and 2e15 read back all zeros, and the body becomes static.
    const Case cases[] = {
        {{10.0f, 1.0f, 2000.0f, 5.0f}, {10.0f, 1.0f, 1000.0f, 5.0f}, false},
        {{-10.0f, -3.0f, 0.01f, 0.0f}, {10.0f, 3.0f, 0.1f, 0.1f}, false},
        {{0.01f, 1.0f, 1.0f, 1.0f}, {0.01f, 1.0f, 1.0f, 1.0f}, false},
        {{0.001f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true},
        {{0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true},
        {{nan, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true},
        {{2e15f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true},
        {{4e14f, 1.0f, 1.0f, 1.0f}, {4e14f, 4e12f, 4e12f, 4e12f}, false},
    };
    for (const Case& c : cases) {
        BodyFixture f;
        f.body.SetMass(c.in[0], c.in[1], c.in[2], c.in[3]);
        float out[4];
        f.body.GetMass(out[0], out[1], out[2], out[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(out[i], c.out[i]) << "mass " << c.in[0] << ", entry " << i;
        }
        EXPECT_EQ(f.body.IsStatic(), c.isStatic) << c.in[0];
        if (!c.isStatic) {
            // For a dynamic body the w entry of the inverse mass matrix is 1/mass, so mass 10
            // gives 0.1.
            EXPECT_FLOAT_EQ(f.body.InvMassMatrix().w * c.out[0], 1.0f);
        }
    }
}

TEST(RigidBody, AStaticMeshShapeMakesTheBodyStatic) {
    BodyFixture f;
    f.body.SetMass(10.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_FALSE(f.body.IsStatic());
    phCollision* mesh = new TestMesh;
    // A static-mesh shape makes the body static even though a mass was set.
    f.body.SetShape(mesh);
    mesh->Release();
    EXPECT_TRUE(f.body.IsStatic());
    EXPECT_EQ(f.body.MassMatrix().w, kInfiniteMass);
    // Setting a mass again does not undo the static state: the shape's class decides it.
    f.body.SetMass(10.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(f.body.IsStatic());
}

TEST(RigidBody, DampingClampsReadBackThroughTheGetters) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, factor, readBack;
    };
    // Damping is clamped to [0, 1], and negative values and NaN become 0. The factor is 0.9999 −
    // 0.0199·d, so 0.5 gives 0.98995 and any d of 1 or more gives 0.98.
    const Case cases[] = {
        {0.0f, 0.9999f, 0.0f}, {0.1f, 0.99791f, 0.1f}, {0.5f, 0.98995f, 0.5f}, {1.0f, 0.98f, 1.0f},
        {2.0f, 0.98f, 1.0f},   {-1.0f, 0.9999f, 0.0f}, {nan, 0.9999f, 0.0f},
    };
    for (const Case& c : cases) {
        BodyFixture f;
        f.body.SetLinearDamping(c.in);
        EXPECT_NEAR(f.body.LinearDampingFactor(), c.factor, 1e-6f) << c.in;
        EXPECT_NEAR(f.body.GetLinearDamping(), c.readBack, 1e-4f) << c.in;
        // y is held at 0.5 to show that each axis is clamped and read back on its own.
        f.body.SetAngularDamping(phVector(c.in, 0.5f, c.in));
        EXPECT_NEAR(f.body.AngularDampingFactors().x, c.factor, 1e-6f) << c.in;
        EXPECT_NEAR(f.body.GetAngularDamping().x, c.readBack, 1e-4f) << c.in;
        EXPECT_NEAR(f.body.GetAngularDamping().y, 0.5f, 1e-4f) << c.in;
        EXPECT_NEAR(f.body.GetAngularDamping().z, c.readBack, 1e-4f) << c.in;
    }
}

TEST(RigidBody, AngularDampingActsPerBodyAxis) {
    BodyFixture f;
    f.body.SetMass(1.0f, 1.0f, 1.0f, 1.0f);
    // Body x axis along world y.
    f.body.SetMatrix(phMatrix::RotationZ(0.5f * kPi));
    // The damping is per body axis, and body x lies along world y after the quarter turn above.
    f.body.SetAngularDamping(phVector(1.0f, 0.0f, 0.0f));
    f.body.SetLinearDamping(1.0f);
    f.body.SetVelocity(phVector(2.0f, 0.0f, 0.0f));
    f.body.SetAngularVelocity(phVector(1.0f, 1.0f, 1.0f));
    f.body.ApplyDamping();
    // Linear damping of 1 gives the factor 0.98, and 2 × 0.98 = 1.96.
    ExpectNearXyz(f.body.Velocity(), phVector(1.96f, 0.0f, 0.0f), 1e-6f);
    // World y is body x, which has damping 1 and factor 0.98. The other axes have damping 0 and
    // factor 0.9999.
    ExpectNearXyz(f.body.AngularVelocity(), phVector(0.9999f, 0.98f, 0.9999f), 1e-5f);
}

TEST(RigidBody, FreeFallFollowsTheStepRecurrence) {
    struct Case {
        bool damped;
        float damping;
        float dt;
    };
    const Case cases[] = {{false, 0.0f, 1.0f / 60.0f},
                          {true, 0.0f, 1.0f / 60.0f},
                          {true, 0.1f, 1.0f / 60.0f},
                          {true, 1.0f, 0.01f}};
    for (const Case& c : cases) {
        BodyFixture f;
        const float mass = 3.0f;
        f.body.SetMass(mass, 1.0f, 1.0f, 1.0f);
        f.body.SetLinearDamping(c.damping);
        f.body.SetMatrix(phMatrix(phQuaternion(), phVector(0.0f, 50.0f, 0.0f)));
        f.body.SetVelocity(phVector(1.0f, 2.0f, 0.0f));
        // Even at damping 0 a damped step multiplies by 0.9999, so the second case differs from
        // the undamped first.
        const double factor = c.damped ? f.body.LinearDampingFactor() : 1.0;
        const double g = -9.8;
        // Symplectic order: velocity first, then position with the new velocity.
        double vx = 1.0, vy = 2.0, x = 0.0, y = 50.0;
        for (int i = 0; i < 120; ++i) {
            // The force is g·mass, so the acceleration is g whatever the mass is.
            Step(f.body, phVector(0.0f, float(g) * mass, 0.0f), c.dt, c.damped);
            vx = vx * factor;
            vy = vy * factor + g * c.dt;
            x += vx * c.dt;
            y += vy * c.dt;
        }
        EXPECT_NEAR(f.body.Velocity().x, vx, 1e-4) << c.damping;
        EXPECT_NEAR(f.body.Velocity().y, vy, 1e-4) << c.damping;
        EXPECT_NEAR(f.body.Position().x, x, 1e-3) << c.damping;
        EXPECT_NEAR(f.body.Position().y, y, 1e-3) << c.damping;
        // The force field holds the step's acceleration.
        EXPECT_NEAR(f.body.Force().y, g, 1e-5) << c.damping;
        // The box followed the body.
        EXPECT_NEAR(f.body.BoxMin().y, y - 0.5, 1e-3) << c.damping;
        if (!c.damped) {
            // Undamped, the recurrence has a closed form: each step's position
            // moves with the velocity at the step's end.
            const int n = 120;
            // With n = 120 and dt = 1/60, y = 50 + 4 − 9.8·7260/3600 ≈ 34.24.
            EXPECT_NEAR(y, 50.0 + 2.0 * n * c.dt + g * c.dt * c.dt * n * (n + 1) / 2.0, 1e-9);
            EXPECT_NEAR(f.body.Position().y, y, 1e-3);
        }
    }
}

TEST(RigidBody, SpinClampScalesInOneStepAndDropsNonFiniteValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float dt = 1.0f / 60.0f;
    // The turn limit per step is 45°, about 0.785 rad, which at dt = 1/60 allows about 47 rad/s.
    const float limit = 45.0f * kPi / 180.0f;
    struct Case {
        phVector omega;
        phVector expected;  // x < 0: only check that one step's turn is within the limit
    };
    // 100 is scaled to 40.96, while 40 is already under the limit and kept. Infinite and NaN
    // components become 0 while finite ones are kept. Huge finite values are only checked to be
    // scaled into range.
    const Case cases[] = {
        {phVector(0.0f, 0.0f, 100.0f), phVector(0.0f, 0.0f, 40.96f)},
        {phVector(0.0f, 40.0f, 0.0f), phVector(0.0f, 40.0f, 0.0f)},
        {phVector(inf, 0.0f, 0.0f), phVector(0.0f, 0.0f, 0.0f)},
        {phVector(inf, 0.0f, 30.0f), phVector(0.0f, 0.0f, 30.0f)},
        {phVector(nan, -inf, 1.0f), phVector(0.0f, 0.0f, 1.0f)},
        {phVector(1e30f, 0.0f, 0.0f), phVector(-1.0f, 0.0f, 0.0f)},
        {phVector(3e38f, 3e38f, 3e38f), phVector(-1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        BodyFixture f;
        f.body.SetMass(1.0f, 1.0f, 1.0f, 1.0f);
        f.body.SetAngularVelocity(c.omega);
        f.body.Integrate(dt);
        const phVector w = f.body.AngularVelocity();
        // No component may be left infinite or NaN after one step, whatever the input.
        ASSERT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
        if (c.expected.x >= 0.0f) {
            ExpectNearXyz(w, c.expected, 1e-3f);
        } else {
            // The turn is |ω|·dt, which must land between 0.8 of the limit and the limit.
            const float turn = phLength(w) * dt;
            EXPECT_LE(turn, limit * 1.0001f);
            EXPECT_GT(turn, 0.8f * limit * 0.9999f);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(f.body.Matrix()[i].x));
        }
    }
}

TEST(RigidBody, RotationAdvancesByTheBodyRate) {
    BodyFixture f;
    f.body.SetMass(1.0f, 1.0f, 1.0f, 1.0f);
    f.body.SetAngularVelocity(phVector(0.0f, 0.0f, 1.0f));
    const float dt = 1.0f / 60.0f;
    // Sixty steps of 1/60 s at 1 rad/s make one second, and the rotation checked below is 1.05
    // rad.
    for (int i = 0; i < 60; ++i) {
        f.body.Integrate(dt);
    }
    // The local rate carries a factor 1.05.
    ExpectRotationNear(f.body.Matrix(), phMatrix::RotationZ(1.05f), 1e-4f, "about z");

    // A tumbling body's axes stay orthonormal.
    f.body.SetAngularVelocity(phVector(3.0f, -2.0f, 5.0f));
    // The 600 steps at a mixed rate check that the axes are kept orthonormal against drift.
    for (int i = 0; i < 600; ++i) {
        f.body.Integrate(dt);
    }
    const phMatrix& m = f.body.Matrix();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(phLength(m[i]), 1.0f, 1e-5f);
        EXPECT_NEAR(phDot(m[i], m[(i + 1) % 3]), 0.0f, 1e-5f);
    }
    // The quaternion stays of unit length as well as the matrix.
    EXPECT_NEAR(f.body.Rotation().DotProduct(f.body.Rotation()), 1.0f, 1e-5f);
}

TEST(RigidBody, SlowSpinKeepsTheRotationWhileThePositionMoves) {
    BodyFixture f;
    f.body.SetMass(1.0f, 1.0f, 1.0f, 1.0f);
    f.body.SetAngularVelocity(phVector(0.0f, 0.0001f, 0.0f));
    f.body.SetVelocity(phVector(1.0f, 0.0f, 0.0f));
    // The turn is 0.0001 · 0.5 = 5e-5 rad, and the rotation stays exactly the identity while the
    // position moves 1 · 0.5 = 0.5.
    f.body.Integrate(0.5f);
    EXPECT_EQ(f.body.Rotation().w, 1.0f);
    EXPECT_EQ(f.body.Matrix()[0].x, 1.0f);
    EXPECT_FLOAT_EQ(f.body.Position().x, 0.5f);
}

TEST(RigidBody, RotationFromMatrixRoundTrips) {
    struct Case {
        const char* what;
        phMatrix matrix;
    };
    // The half turns give quaternions with w = 0, so they are listed about each axis and about a
    // diagonal.
    const Case cases[] = {
        {"identity", phMatrix()},
        {"90 about x", phMatrix::RotationX(0.5f * kPi)},
        {"90 about y", phMatrix::RotationY(0.5f * kPi)},
        {"90 about z", phMatrix::RotationZ(0.5f * kPi)},
        {"180 about x", phMatrix::RotationX(kPi)},
        {"180 about y", phMatrix::RotationY(kPi)},
        {"180 about z", phMatrix::RotationZ(kPi)},
        {"-90 about z", phMatrix::RotationZ(-0.5f * kPi)},
        {"mixed",
         phMatrix::RotationX(0.3f) * phMatrix::RotationY(-1.2f) * phMatrix::RotationZ(2.9f)},
        {"180 about a diagonal",
         phMatrix(phQuaternion::FromAxisAngle(phNormalize(phVector(1.0f, 1.0f, 0.0f)), kPi),
                  phVector(0.0f, 0.0f, 0.0f))},
    };
    for (const Case& c : cases) {
        const phQuaternion q = phRotationFromMatrix(c.matrix);
        EXPECT_NEAR(q.DotProduct(q), 1.0f, 1e-5f) << c.what;
        // The rebuilt matrix is compared, not the quaternion, because q and −q give the same
        // rotation.
        ExpectRotationNear(phMatrix(q, phVector(0.0f, 0.0f, 0.0f)), c.matrix, 1e-5f, c.what);
    }
    // A half turn set on a body gives the quaternion of that turn, up to sign.
    BodyFixture f;
    f.body.SetMatrix(phMatrix::RotationY(kPi));
    const phQuaternion expected = phQuaternion::FromAxisAngle(phVector(0.0f, 1.0f, 0.0f), kPi);
    // The absolute value of the dot product accepts either sign of the quaternion.
    EXPECT_NEAR(std::fabs(f.body.Rotation().DotProduct(expected)), 1.0f, 1e-5f);
    // The rotation of a 90 degree turn matches the axis-angle quaternion.
    const phQuaternion quarter = phRotationFromMatrix(phMatrix::RotationX(0.5f * kPi));
    const phQuaternion quarterExpected =
        phQuaternion::FromAxisAngle(phVector(1.0f, 0.0f, 0.0f), 0.5f * kPi);
    EXPECT_NEAR(std::fabs(quarter.DotProduct(quarterExpected)), 1.0f, 1e-5f);
}

TEST(RigidBody, SetMatrixRefitsTheBoxThroughTheShapeOffset) {
    phMatrix offset;
    offset[3] = phVector(0.0f, 2.0f, 0.0f);
    BodyFixture f(new TestSphere(1.0f, offset));
    // A quarter turn about z sends the offset (0, 2, 0) to (−2, 0, 0), so the shape's centre is
    // (10, 5, 5) − (2, 0, 0) = (8, 5, 5).
    f.body.SetMatrix(phMatrix(phQuaternion::FromAxisAngle(phVector(0.0f, 0.0f, 1.0f), 0.5f * kPi),
                              phVector(10.0f, 5.0f, 5.0f)));
    // The offset's +y lands on world -x after a quarter turn about z.
    ExpectNearXyz(f.body.ShapeMatrix()[3], phVector(8.0f, 5.0f, 5.0f), 1e-5f);
    // A sphere of radius 1 about (8, 5, 5) spans 7–9, 4–6 and 4–6.
    ExpectNearXyz(f.body.BoxMin(), phVector(7.0f, 4.0f, 4.0f), 1e-5f);
    ExpectNearXyz(f.body.BoxMax(), phVector(9.0f, 6.0f, 6.0f), 1e-5f);
    EXPECT_EQ(f.body.Cell(), &f.grid.Level(3).GetCell(4, 4, 4));
}

TEST(RigidBody, WorldInverseInertiaFollowsTheBodyAxes) {
    BodyFixture f;
    f.body.SetMass(1.0f, 1.0f, 2.0f, 4.0f);
    f.body.SetMatrix(phMatrix::RotationX(0.7f) * phMatrix::RotationZ(-0.4f));
    // The principal inertias 1, 2 and 4 invert to 1, 0.5 and 0.25 along the body's own axes.
    const phMatrix j = f.body.WorldInverseInertia();
    const float inverse[3] = {1.0f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        const phVector axis = f.body.Matrix()[i];
        // J·axis_i = axis_i / I_i, so for example body z is scaled by 0.25.
        ExpectNearXyz(j.RotateVector(axis), axis * inverse[i], 1e-5f);
    }
}

TEST(RigidBody, ImpulsesChangeThePointVelocityByTheAskedAmount) {
    BodyFixture f;
    // A static body refuses the impulse: it returns false and the velocity stays zero.
    EXPECT_FALSE(f.body.AddImpulse(phVector(1.0f, 0.0f, 0.0f), phVector(0.0f, 0.0f, 0.0f)));
    ExpectNearXyz(f.body.Velocity(), phVector(0.0f, 0.0f, 0.0f), 0.0f);

    f.body.SetMass(2.0f, 1.0f, 3.0f, 2.0f);
    f.body.SetMatrix(
        phMatrix(phQuaternion::FromAxisAngle(phNormalize(phVector(1.0f, 2.0f, 3.0f)), 0.8f),
                 phVector(1.0f, 1.0f, 1.0f)));
    // At the centre of mass only the velocity changes.
    ASSERT_TRUE(f.body.AddImpulse(phVector(1.0f, 0.0f, 0.0f), phVector(1.0f, 1.0f, 1.0f)));
    ExpectNearXyz(f.body.Velocity(), phVector(1.0f, 0.0f, 0.0f), 1e-5f);
    ExpectNearXyz(f.body.AngularVelocity(), phVector(0.0f, 0.0f, 0.0f), 1e-5f);

    // Off the centre the point's velocity changes by exactly the request.
    const phVector point(1.5f, 2.0f, 0.2f);
    const phVector r = point - f.body.Position();
    // The velocity of a point is v + ω × r, with r taken from the centre of mass.
    const phVector before = f.body.Velocity() + phCross(f.body.AngularVelocity(), r);
    const phVector delta(0.3f, -1.0f, 2.0f);
    ASSERT_TRUE(f.body.AddImpulse(delta, point));
    const phVector after = f.body.Velocity() + phCross(f.body.AngularVelocity(), r);
    ExpectNearXyz(after - before, delta, 1e-4f);
}

TEST(RigidBody, RayTestInTheShapesFrame) {
    BodyFixture f(new TestSphere(1.0f));
    f.body.SetMatrix(phMatrix(phQuaternion::FromAxisAngle(phVector(0.0f, 1.0f, 0.0f), 1.0f),
                              phVector(5.0f, 0.0f, 0.0f)));
    phVector normal;
    int attribute = 0;
    // The sphere of radius 1 at x = 5 is first met at x = 4, so t = 4/10 = 0.4. The turn about y
    // leaves a sphere unchanged.
    const float t =
        f.body.RayHit(phVector(0.0f, 0.0f, 0.0f), phVector(10.0f, 0.0f, 0.0f), normal, attribute);
    EXPECT_NEAR(t, 0.4f, 1e-5f);
    ExpectNearXyz(normal, phVector(-1.0f, 0.0f, 0.0f), 1e-5f);
    EXPECT_EQ(attribute, 3);
    // A ray at y = 3 passes over the sphere, and a miss gives t ≥ 1.
    EXPECT_GE(
        f.body.RayHit(phVector(0.0f, 3.0f, 0.0f), phVector(10.0f, 3.0f, 0.0f), normal, attribute),
        1.0f);
}

namespace {

// The results are held in a global because the callback has no user-data argument.
std::vector<float> g_transformHeights;

void RecordTransform(PhysBody*, const float matrix[16]) {
    // Element 13 of the flat matrix is read as the height. With velocity 3 and dt 0.5 it must be
    // 1.5.
    g_transformHeights.push_back(matrix[13]);
}

}  // namespace

TEST(RigidBody, IntegrationCallsTheTransformCallback) {
    BodyFixture f;
    f.body.SetMass(1.0f, 1.0f, 1.0f, 1.0f);
    f.body.transformCallback = RecordTransform;
    f.body.SetVelocity(phVector(0.0f, 3.0f, 0.0f));
    g_transformHeights.clear();
    f.body.Integrate(0.5f);
    // The callback is made exactly once per Integrate call.
    ASSERT_EQ(g_transformHeights.size(), 1u);
    EXPECT_FLOAT_EQ(g_transformHeights[0], 1.5f);
}

TEST(BodyMath, FastInverseSquareRootMatchesTheLibrary) {
    const float values[] = {1e-20f, 1e-6f, 0.01f,    0.25f, 1.0f, 2.0f,
                            3.0f,   10.0f, 12345.0f, 1e12f, 1e30f};
    for (float x : values) {
        const double expected = 1.0 / std::sqrt(double(x));
        // The relative error stays within 1e-6 across inputs from 1e-20 to 1e30.
        EXPECT_NEAR(phFastInvSqrt(x) / expected, 1.0, 1e-6) << x;
    }
}

TEST(BodyMath, RandomSequenceFollowsItsRecurrence) {
    const uint32_t a = phRandomNext();
    const uint32_t b = phRandomNext();
    // The product wraps modulo 2^32 in uint32_t. Only a consecutive pair is compared, so any
    // earlier state of the sequence works.
    EXPECT_EQ(b, a * 31415821u + 1u);
}

namespace {

struct FilterLog {
    PhysBody* body = nullptr;
    float normal[4] = {};
    int attribute = 0;
    float t = -1.0f;
};

// Returning t unchanged lets the grid's hit stand, and the log keeps what the filter was handed.
float RecordFilter(PhysBody* body, const float normal[4], int attribute, void* userData, float t) {
    FilterLog* log = static_cast<FilterLog*>(userData);
    log->body = body;
    for (int i = 0; i < 4; ++i) {
        log->normal[i] = normal[i];
    }
    log->attribute = attribute;
    log->t = t;
    return t;
}

}  // namespace

TEST(RigidBody, RayCastThroughTheGridReachesTheCallersFilter) {
    BodyFixture f(new TestSphere(1.0f));
    f.body.SetMatrix(phMatrix(phQuaternion(), phVector(20.0f, 5.0f, 5.0f)));
    FilterLog log;
    phBodyRayFilter filter(RecordFilter, &log);
    // From outside the world box: the parameter is along the caller's segment.
    f.grid.RayCastGrid(phVector(-180.0f, 5.0f, 5.0f), phVector(220.0f, 5.0f, 5.0f), filter);
    EXPECT_EQ(log.body, f.body.Handle());
    EXPECT_NEAR(log.t, 199.0f / 400.0f, 1e-5f);
    EXPECT_NEAR(log.normal[0], -1.0f, 1e-5f);
    // The fourth normal component comes through as 1, not 0.
    EXPECT_EQ(log.normal[3], 1.0f);
    EXPECT_EQ(log.attribute, 3);
}
