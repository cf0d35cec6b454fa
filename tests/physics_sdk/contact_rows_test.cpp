/*
 * Tests how a contact joint turns contact points into solver rows. The fixture places a unit box
 * on a static floor and creates a contact between them. Build passes points and the pair material
 * to the joint's Update, clears every row bound, then calls BuildRows to fill params with
 * Jacobians, right-hand sides, stiffness and bounds. The tests check row order and count, the
 * values a row gets from penetration, velocity and friction, and, through SolveBoxRows, that the
 * built rows hold the box's weight and resist sliding when solved.
 */
#include "dynamics/contact_rows.h"

#include "collision/box.h"
#include "contact_test_world.h"
#include "dynamics/contact_joint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A point on the floor plane y = 0 with an upward unit normal; w = 0 puts the plane through the
// origin.
phContactPoint FloorPointAt(float x, float z, float penetration = 0.0f) {
    phContactPoint p;
    p.position = phVector(x, 0, z);
    p.normal = phVector(0, 1, 0, 0);
    p.penetration = penetration;
    return p;
}

// A unit box (first body) on a static floor (second body), touching at y = 0.
class ContactRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The unit box is centred at y = 0.5 and the 10-by-1-by-10 floor at y = -0.5, so the box's
        // bottom face meets the floor top at y = 0.
        box = world.AddBody(new phCollisionBox(0, 1, 1, 1, phMatrix()), At(0, 0.5f, 0));
        floor = world.AddBody(new phCollisionBox(0, 10, 1, 10, phMatrix()), At(0, -0.5f, 0), 0.0f);
        contact = world.contacts.Create(box, floor);
        params.dt = 1.0f / 60.0f;
        // Right-hand sides are velocity terms scaled by invDt; the tables below multiply by 60 to
        // match.
        params.invDt = 60.0f;
    }

    int Build(const phContactPoint* points, int count) {
        contact->Update(pair, points, count, 2);
        // Bounds are reset to defaults each time so rows a previous Build filled cannot leak stale
        // values into this one.
        for (phRowBound& bound : params.bounds) {
            bound = phRowBound();
        }
        return contact->BuildRows(params);
    }

    ContactTestWorld world;
    phRigidBody* box = nullptr;
    phRigidBody* floor = nullptr;
    phContactJoint* contact = nullptr;
    phMaterial pair;
    phJointRowParams params;
};

TEST_F(ContactRowsTest, TwoPointsGiveNormalRowsFirstThenFrictionRowsInPointOrder) {
    const phContactPoint points[] = {FloorPointAt(0.5f, 0.5f), FloorPointAt(-0.5f, -0.5f)};
    // Two points give 2 normal rows plus 2 friction rows each, 6 in all. Normal rows come first,
    // then friction rows grouped by point.
    ASSERT_EQ(Build(points, 2), 6);
    EXPECT_EQ(contact->FrictionRowCount(), 4);
    phMaterial& first = contact->FirstPoint()->material;
    phMaterial& second = contact->FirstPoint()->next->material;
    struct RowCase {
        int row;
        int32_t kind;
        float* force;
    };
    // Normal rows are one-sided. A friction row's kind is the index of the normal row whose force
    // scales its bound, as SolveBoxRows reads it: 0 for the first point and 1 for the second. Each
    // row's force pointer is its slot in the point's contactForces, [0] for the normal and [1],
    // [2] for the tangents.
    const RowCase rows[] = {
        {0, kRowOneSided, &first.contactForces[0]},
        {1, kRowOneSided, &second.contactForces[0]},
        {2, 0, &first.contactForces[1]},
        {3, 0, &first.contactForces[2]},
        {4, 1, &second.contactForces[1]},
        {5, 1, &second.contactForces[2]},
    };
    for (const RowCase& r : rows) {
        EXPECT_EQ(params.bounds[r.row].kind, r.kind) << r.row;
        EXPECT_EQ(params.bounds[r.row].force, r.force) << r.row;
        EXPECT_FLOAT_EQ(params.stiffness[r.row], 1.0f) << r.row;
    }
    EXPECT_FLOAT_EQ(params.bounds[0].lower, 0.0f);
    // A normal row can only push: its force runs from 0 up to an effectively unlimited 1e15.
    EXPECT_FLOAT_EQ(params.bounds[0].upper, 1e15f);
    // Normal row Jacobian: the normal and r0 x n for the box, their negatives
    // through the floor's centre for the floor.
    const phJacobian& j = params.jacobians[0];
    EXPECT_FLOAT_EQ(j.linear0.y, 1.0f);
    // The lever arm runs from the box centre (0, 0.5, 0) to the point (0.5, 0, 0.5), that is (0.5,
    // -0.5, 0.5).
    const phVector r0x = phCross(phVector(0.5f, -0.5f, 0.5f, 0), phVector(0, 1, 0, 0));
    EXPECT_NEAR(j.angular0.x, r0x.x, 1e-6f);
    EXPECT_NEAR(j.angular0.z, r0x.z, 1e-6f);
    EXPECT_FLOAT_EQ(j.linear1.y, -1.0f);
    // Friction rows run along the tangents.
    EXPECT_NEAR(phDot(params.jacobians[2].linear0, first.tangent0), 1.0f, 1e-5f);
    EXPECT_NEAR(phDot(params.jacobians[3].linear0, first.tangent1), 1.0f, 1e-5f);
}

TEST_F(ContactRowsTest, FrictionSwitchedOffLeavesOneRowPerPoint) {
    // With both friction coefficients 0, only the normal rows remain, one per point.
    world.materials.SetFriction(0, 0, 0.0f, 0.0f);
    pair = *world.materials.Find(0, 0);
    const phContactPoint points[] = {FloorPointAt(0.5f, 0.5f), FloorPointAt(-0.5f, -0.5f)};
    EXPECT_EQ(Build(points, 2), 2);
    EXPECT_EQ(contact->FrictionRowCount(), 0);
}

TEST_F(ContactRowsTest, NormalRowRightHandSideTable) {
    struct RhsCase {
        const char* name;
        float penetration;
        float boxSpeedY;
        float expected;
    };
    // Softness 0.1, elasticity 0.4. The relative velocity is the floor's
    // less the box's, so a box falling at speed v approaches with vr.n = v.
    const RhsCase cases[] = {
        {"resting, no penetration", 0.0f, 0.0f, 0.0f},
        {"resting, penetration corrected", 0.2f, 0.0f, 10 * 0.1f * 0.2f * 60},
        {"deep penetration capped", 0.9f, 0.0f, 10 * 0.1f * 0.5f * 60},
        {"approaching gets restitution", 0.0f, -2.0f, 1.4f * 2.0f * 60},
        {"separating keeps its speed", 0.0f, 2.0f, -2.0f * 60},
        {"barely approaching gets none", 0.0f, -0.001f, 0.001f * 60},
    };
    for (const RhsCase& c : cases) {
        box->SetVelocity(phVector(0, c.boxSpeedY, 0));
        const phContactPoint point = FloorPointAt(0, 0, c.penetration);
        // One point always gives one normal row and two friction rows.
        ASSERT_EQ(Build(&point, 1), 3) << c.name;
        EXPECT_NEAR(params.rhs[0], c.expected, 1e-3f) << c.name;
    }
}

TEST_F(ContactRowsTest, StaticAndKineticFrictionBySlidingSpeed) {
    pair.staticFriction[0] = pair.staticFriction[1] = 0.9f;
    pair.kineticFriction[0] = pair.kineticFriction[1] = 0.5f;
    struct SpeedCase {
        float speed;
        float expectedBound;
    };
    // Up to 0.3 the static bound 0.9 applies, and from 0.31 the kinetic 0.5, so the switch lies
    // between those speeds.
    const SpeedCase cases[] = {
        {0.0f, 0.9f}, {0.2f, 0.9f}, {0.3f, 0.9f}, {0.31f, 0.5f}, {3.0f, 0.5f}};
    for (const SpeedCase& c : cases) {
        box->SetVelocity(phVector(c.speed, 0, 0));
        const phContactPoint point = FloorPointAt(0, 0);
        ASSERT_EQ(Build(&point, 1), 3);
        // Tangent 0 runs along the sliding, tangent 1 across it (never
        // sliding).
        EXPECT_FLOAT_EQ(params.bounds[1].upper, c.expectedBound) << c.speed;
        EXPECT_FLOAT_EQ(params.bounds[1].lower, -c.expectedBound) << c.speed;
        // The cross-slide row keeps the static bound at every speed, as the comment below
        // explains.
        EXPECT_FLOAT_EQ(params.bounds[2].upper, 0.9f) << c.speed;
        EXPECT_EQ(params.bounds[1].kind, 0);
        EXPECT_EQ(params.bounds[2].kind, 0);
        // The sliding row wants the tangential speed gone.
        const float vt =
            phDot(phVector(-c.speed, 0, 0, 0), contact->FirstPoint()->material.tangent0);
        EXPECT_NEAR(params.rhs[1], vt * 60.0f, 1e-3f) << c.speed;
    }
}

TEST_F(ContactRowsTest, OnlyPointsInUseMakeRows) {
    const phContactPoint four[] = {FloorPointAt(0.5f, 0.5f), FloorPointAt(-0.5f, 0.5f),
                                   FloorPointAt(-0.5f, -0.5f), FloorPointAt(0.5f, -0.5f)};
    // Four points give 12 rows. The next Build with one point keeps all four point records but
    // uses only the first, giving 3 rows; zero points give none.
    ASSERT_EQ(Build(four, 4), 12);
    // Next step only one point is left; the other three records stay unused.
    ASSERT_EQ(Build(four, 1), 3);
    EXPECT_EQ(contact->PointCount(), 4);
    EXPECT_EQ(contact->MaxRowCount(), 3);
    EXPECT_EQ(Build(four, 0), 0);
}

TEST_F(ContactRowsTest, ContactWithoutSecondBodyHasZeroSecondJacobian) {
    // With no second body, only the first body's Jacobian halves may be filled.
    contact->SetBodies(box, nullptr);
    const phContactPoint point = FloorPointAt(0.5f, 0.5f);
    ASSERT_EQ(Build(&point, 1), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_FLOAT_EQ(phLength(params.jacobians[row].linear1), 0.0f);
        EXPECT_FLOAT_EQ(phLength(params.jacobians[row].angular1), 0.0f);
        // Length about 1 because each row's linear part is a unit normal or tangent.
        EXPECT_GT(phLength(params.jacobians[row].linear0), 0.99f);
    }
}

// The box's accelerations when its contact rows are solved against an
// outside force: the bounded system A x = b, A = J M^-1 J^T + diag(c), by
// projected Gauss-Seidel, the friction bounds following the normal forces.
struct Motion {
    phVector linear;
    phVector angular;
    float normalForce = 0.0f;
};

// Solves only the first body's side, since the floor is static. Each row k stores M^-1 J_k^T as
// scaledLinear/scaledAngular. Diagonal A_ii gets a 0.1% bump per unit of stiffness. b subtracts
// the applied force's effect; the force acts through the centre, so it has no angular term.
Motion SolveBoxRows(const phRigidBody& body, phJointRowParams& params, int rows,
                    const phVector& force) {
    const float invMass = body.InvMassMatrix().w;
    const phMatrix invInertia = body.WorldInverseInertia();
    std::vector<phVector> scaledLinear(rows);
    std::vector<phVector> scaledAngular(rows);
    std::vector<float> b(rows);
    std::vector<float> diagonal(rows);
    std::vector<float> x(rows, 0.0f);
    for (int i = 0; i < rows; ++i) {
        const phJacobian& j = params.jacobians[i];
        scaledLinear[i] = j.linear0 * invMass;
        scaledAngular[i] = invInertia.RotateVector(j.angular0);
        const float d = phDot(j.linear0, scaledLinear[i]) + phDot(j.angular0, scaledAngular[i]);
        diagonal[i] = d * (1.0f + 0.001f * params.stiffness[i]);
        b[i] = params.rhs[i] - phDot(scaledLinear[i], force);
    }
    // Each pass solves one row at a time using the other rows' latest forces (Gauss-Seidel), then
    // clamps to the bounds; 500 passes let the friction bounds settle with the normal forces.
    for (int pass = 0; pass < 500; ++pass) {
        for (int i = 0; i < rows; ++i) {
            float ax = 0.0f;
            for (int k = 0; k < rows; ++k) {
                if (k != i) {
                    const phJacobian& j = params.jacobians[i];
                    ax += x[k] *
                          (phDot(j.linear0, scaledLinear[k]) + phDot(j.angular0, scaledAngular[k]));
                }
            }
            float value = (b[i] - ax) / diagonal[i];
            const phRowBound& bound = params.bounds[i];
            float lower = bound.lower;
            float upper = bound.upper;
            // A friction row's bound scales with its normal row's current force, taken as at least
            // 0, so friction never exceeds μ times the normal force.
            if (bound.kind >= 0) {
                lower *= std::max(x[bound.kind], 0.0f);
                upper *= std::max(x[bound.kind], 0.0f);
            }
            x[i] = std::min(std::max(value, lower), upper);
        }
    }
    Motion motion;
    phVector total = force;
    phVector torque(0, 0, 0, 0);
    // The net force is the applied force plus each row's J^T x; only one-sided rows count toward
    // the supporting normal force.
    for (int i = 0; i < rows; ++i) {
        total += params.jacobians[i].linear0 * x[i];
        torque += params.jacobians[i].angular0 * x[i];
        if (params.bounds[i].kind == kRowOneSided) {
            motion.normalForce += x[i];
        }
    }
    motion.linear = total * invMass;
    motion.angular = invInertia.RotateVector(torque);
    return motion;
}

// A unit box resting on the floor under gravity, pushed sideways: the solved
// rows must hold its weight, and let it slide only past the friction bound.
TEST_F(ContactRowsTest, SolvedRowsHoldTheWeightAndResistSliding) {
    pair.staticFriction[0] = pair.staticFriction[1] = 0.9f;
    pair.kineticFriction[0] = pair.kineticFriction[1] = 0.5f;
    const float g = 9.8f;
    struct FrictionCase {
        const char* name;
        float speed;
        float push;
        float expectedAcceleration;
    };
    // The static limit is 0.9 × 9.8 = 8.82. A push of 4.41 stays below it, so the box holds still.
    // A push of 12 leaves 12 - 8.82 = 3.18. Sliding at 2 brakes at 0.5 × 9.8 = 4.9.
    const FrictionCase cases[] = {
        {"resting", 0.0f, 0.0f, 0.0f},
        {"pushed below static friction", 0.0f, 0.5f * 0.9f * g, 0.0f},
        {"pushed past static friction", 0.0f, 12.0f, 12.0f - 0.9f * g},
        {"sliding slows by kinetic friction", 2.0f, 0.0f, -0.5f * g},
    };
    const phContactPoint corners[] = {FloorPointAt(0.5f, 0.5f), FloorPointAt(-0.5f, 0.5f),
                                      FloorPointAt(-0.5f, -0.5f), FloorPointAt(0.5f, -0.5f)};
    for (const FrictionCase& c : cases) {
        box->SetVelocity(phVector(c.speed, 0, 0));
        const int rows = Build(corners, 4);
        ASSERT_EQ(rows, 12) << c.name;
        const Motion motion = SolveBoxRows(*box, params, rows, phVector(c.push, -g, 0, 0));
        // The normal forces sum to g, balancing the downward g in the applied force, so there is
        // no vertical acceleration.
        EXPECT_NEAR(motion.normalForce, g, 0.05f) << c.name;
        EXPECT_NEAR(motion.linear.y, 0.0f, 0.05f) << c.name;
        EXPECT_NEAR(motion.linear.x, c.expectedAcceleration, 0.05f) << c.name;
        // The four corners share the load, so the box should barely turn; the tolerance is looser
        // than for the linear checks.
        EXPECT_NEAR(phLength(motion.angular), 0.0f, 0.2f) << c.name;
    }
}

}  // namespace
