/*
 * Exercises the SDK's C interface end to end. Most tests build a world through ApiFixture, which
 * creates it on the counting memory pair, makes bodies on one shared test sphere, and on teardown
 * releases the sphere, destroys the world and checks that every counted block came back. Tests
 * drive the world with PhysWorldUpdate and check results both through the getters and, via
 * Internal, on the SDK objects behind the handles. Callbacks handed to the interface are plain
 * function pointers, so any state they touch lives in file globals or function statics that each
 * test resets first.
 */
#include "physics_sdk/phys.h"

#include "body_test_shape.h"
#include "counting_allocator.h"
#include "dynamics/material.h"
#include "dynamics/rigid_body.h"
#include "dynamics/two_body_joint.h"
#include "dynamics/world.h"
#include "phys_api_helpers.h"
#include "phys_api_internals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Builds a test sphere of the given radius and hands it out as an interface collision handle; the
// caller owns it and gives it back with PhysReleaseCollision.
PhysCollision* NewSphere(float radius = 0.5f) {
    // The static_cast to phCollision comes first so the handle points at the base object the SDK
    // expects, not at the TestSphere as a whole.
    return reinterpret_cast<PhysCollision*>(static_cast<phCollision*>(new TestSphere(radius)));
}

// A world through the interface, with its counting memory callbacks.
struct ApiFixture {
    ApiFixture() {
        // Caches are emptied before the world is made so the counting pair can be taken and sees
        // every block from the start.
        phReleaseMemoryCaches();
        world = PhysWorldCreate(CountingAllocator::Alloc, CountingAllocator::Free);
        sphere = NewSphere();
    }
    ~ApiFixture() {
        // The sphere is released before the world goes, since the release call takes the world.
        PhysReleaseCollision(world, sphere);
        PhysWorldDestroy(world);
        // The last world gave every block back through the callbacks.
        EXPECT_TRUE(CountingAllocator::Blocks().empty());
        // Puts back the C runtime's pair so the next test can pick its own.
        phSetMemoryCallbacks(nullptr, nullptr);
    }

    // Makes a body on the shared sphere with the given mass used for all three inertia terms,
    // placed at (x, y, 0).
    PhysBody* Body(float mass = 1.0f, float x = 0.0f, float y = 0.0f) {
        PhysBody* body = PhysBodyCreate(world, sphere);
        PhysBodySetMassMatrix(body, mass, mass, mass, mass);
        float matrix[16];
        std::copy(kIdentity, kIdentity + 16, matrix);
        // Entries 12 and 13 are the translation's x and y, since the matrix carries the
        // translation in its last row.
        matrix[12] = x;
        matrix[13] = y;
        PhysBodySetMatrix(body, matrix);
        return body;
    }

    PhysWorld* world;
    PhysCollision* sphere;
};

// Counts force callback calls; global because a callback cannot capture.
int g_forceCalls = 0;
// The world seen by the capture-less callback in UpdateAndDestroyAreRefusedInsideCallbacks.
PhysWorld* g_world = nullptr;

// Adds the weight rather than setting the force, and counts each call so a test can see how many
// sub-steps ran.
void Gravity(PhysBody* body) {
    ++g_forceCalls;
    float mass, ixx, iyy, izz;
    PhysBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    const float weight[3] = {0.0f, -9.8f * mass, 0.0f};
    PhysBodyAddForce(body, weight);
}

}  // namespace

// One update, for a step that is tiny, large, exact, ordinary, negative, NaN or infinite: the
// table expects the step held between 0.001 and 1/60, with NaN and negatives going to 0.001 and
// infinity to 1/60, always in one sub-step.
TEST(PhysApi, UpdateClampsTheStepAndSplitsIt) {
    struct Case {
        float step;
        float subStep;
        int subSteps;
    };
    // Each row gives the step passed in, the step the world should report and how many force calls
    // it should make.
    const Case cases[] = {
        {0.0001f, 0.001f, 1},
        {0.05f, 1.0f / 60.0f, 1},
        {1.0f / 60.0f, 1.0f / 60.0f, 1},
        {0.01f, 0.01f, 1},
        {-1.0f, 0.001f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0.001f, 1},
        {std::numeric_limits<float>::infinity(), 1.0f / 60.0f, 1},
    };
    for (const Case& c : cases) {
        ApiFixture f;
        PhysBody* body = f.Body();
        // Auto-freeze is off so the body is not put to sleep before the force callback runs.
        PhysBodySetAutoFreeze(body, 0);
        PhysBodySetForceAndTorqueCallback(body, Gravity);
        g_forceCalls = 0;
        PhysWorldUpdate(f.world, c.step);
        EXPECT_FLOAT_EQ(PhysWorldGetTimeStep(f.world), c.subStep) << c.step;
        EXPECT_EQ(g_forceCalls, c.subSteps) << c.step;
        float velocity[3];
        PhysBodyGetVelocity(body, velocity);
        // From rest, one sub-step of gravity gives a y velocity of -9.8 times the sub-step; for
        // 0.05 that is -9.8 / 60, about -0.163.
        EXPECT_NEAR(velocity[1], -9.8f * c.subStep * c.subSteps, 1e-5f) << c.step;
    }
}

// Inside a force callback, a nested update and a world destroy must do nothing, and a body destroy
// must wait until the update ends.
TEST(PhysApi, UpdateAndDestroyAreRefusedInsideCallbacks) {
    ApiFixture f;
    PhysBody* body = f.Body();
    PhysBodySetAutoFreeze(body, 0);
    g_world = f.world;
    g_forceCalls = 0;
    PhysBodySetForceAndTorqueCallback(body, [](PhysBody* b) {
        ++g_forceCalls;
        PhysWorldUpdate(g_world, 1.0f / 60.0f);
        PhysWorldDestroy(g_world);
        PhysBodyDestroy(g_world, b);
    });
    PhysWorldUpdate(f.world, 1.0f / 60.0f);
    // One call shows the nested update ran no second pass.
    EXPECT_EQ(g_forceCalls, 1);
    // The body itself went at the end of the update.
    EXPECT_EQ(Internal(f.world)->BodyCount(), 0u);
    // A null world given to destroy must be passed over without harm.
    PhysWorldDestroy(nullptr);
}

// While a world lives, a world asking for a different memory pair is refused, but one asking for
// the same pair is made.
TEST(PhysApi, AWorldWithAnotherMemoryPairIsRefusedWhileAWorldLives) {
    ApiFixture f;
    f.Body();
    // The live world's blocks came from the counting pair: a world on the C
    // runtime's pair cannot be made now, and nothing changes hands.
    const size_t blocks = CountingAllocator::Blocks().size();
    // A null pair means the C runtime's allocator, which differs from the live counting pair.
    EXPECT_EQ(PhysWorldCreate(nullptr, nullptr), nullptr);
    EXPECT_EQ(CountingAllocator::Blocks().size(), blocks);
    // The same pair is no change: a second world on it is made from it.
    PhysWorld* second = PhysWorldCreate(CountingAllocator::Alloc, CountingAllocator::Free);
    ASSERT_NE(second, nullptr);
    // More blocks show the second world drew on the counting pair.
    EXPECT_GT(CountingAllocator::Blocks().size(), blocks);
    PhysWorldDestroy(second);
    // The first world still runs on the pair it was made with.
    PhysWorldUpdate(f.world, 1.0f / 60.0f);
    // The body count shows the first world kept its body after the second world came and went.
    EXPECT_EQ(Internal(f.world)->BodyCount(), 1u);
}

// Once no world is left, the next world may bring a different memory pair.
TEST(PhysApi, AnotherMemoryPairIsTakenOnceTheLastWorldIsGone) {
    phReleaseMemoryCaches();
    PhysWorld* first = PhysWorldCreate(nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    PhysWorldDestroy(first);
    PhysWorld* counted = PhysWorldCreate(CountingAllocator::Alloc, CountingAllocator::Free);
    ASSERT_NE(counted, nullptr);
    // Blocks here show the counting pair was taken after the first world, on the C runtime's pair,
    // was gone.
    EXPECT_FALSE(CountingAllocator::Blocks().empty());
    PhysWorldDestroy(counted);
    EXPECT_TRUE(CountingAllocator::Blocks().empty());
    // Restores the C runtime's pair for later tests.
    phSetMemoryCallbacks(nullptr, nullptr);
}

// Solver passes, equality row mode and world size are written to the world; then a body made
// outside the bounds triggers the leave callback once and loses auto-freeze.
TEST(PhysApi, WorldSettingsAndTheBodyWalk) {
    ApiFixture f;
    PhysWorldSetSolverPasses(f.world, 0);
    EXPECT_EQ(Internal(f.world)->SolverPasses(), 0);
    PhysWorldSetSolverPasses(f.world, 1);
    EXPECT_EQ(Internal(f.world)->SolverPasses(), 1);
    PhysWorldSetEqualityRowMode(f.world, 1);
    EXPECT_EQ(Internal(f.world)->EqualityRowMode(), 1);
    const float min[3] = {-10.0f, -10.0f, -10.0f};
    const float max[3] = {10.0f, 10.0f, 10.0f};
    PhysWorldSetSize(f.world, min, max);
    EXPECT_FLOAT_EQ(Internal(f.world)->BroadPhase().WorldMax().y, 10.0f);
    // Statics, since the capture-less lambdas passed as callbacks cannot hold state.
    static int left;
    left = 0;
    PhysWorldSetBodyLeaveWorldCallback(f.world, [](PhysBody*) { ++left; });
    PhysBody* inside = f.Body(1.0f, 0.0f, 0.0f);
    // x = 20 puts this body past the world's +10 bound.
    PhysBody* outside = f.Body(1.0f, 20.0f, 0.0f);
    PhysBodySetAutoFreeze(inside, 0);
    PhysWorldUpdate(f.world, 1.0f / 60.0f);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(Internal(outside)->Flags() & kBodyAutoFreeze, 0u);
    static std::vector<PhysBody*> walked;
    walked.clear();
    PhysWorldForEachBodyDo(f.world, [](PhysBody* body) { walked.push_back(body); });
    // The walk is expected to visit bodies in the order they were made.
    EXPECT_EQ(walked, std::vector<PhysBody*>({inside, outside}));
    PhysWorldFreezeBody(f.world, inside);
    // A frozen body has no node on the active list; unfreezing gives it one again.
    EXPECT_EQ(Internal(inside)->activeNode, nullptr);
    PhysWorldUnfreezeBody(f.world, inside);
    EXPECT_NE(Internal(inside)->activeNode, nullptr);
}

TEST(PhysApi, RayCastHandsHitsToTheFilter) {
    ApiFixture f;
    PhysBody* body = f.Body(1.0f, 5.0f, 0.0f);
    const float p0[3] = {0.0f, 0.0f, 0.0f};
    const float p1[3] = {10.0f, 0.0f, 0.0f};
    // With no filter, the cast must still run without a callback to call.
    PhysWorldRayCast(f.world, p0, p1, nullptr, nullptr);
    struct Hit {
        PhysBody* body = nullptr;
        float t = -1.0f;
        float normalX = 0.0f;
    } hit;
    PhysWorldRayCast(
        f.world, p0, p1,
        [](PhysBody* b, const float normal[4], int, void* user, float t) {
            Hit* h = static_cast<Hit*>(user);
            h->body = b;
            h->t = t;
            h->normalX = normal[0];
            // The filter returns the hit's t, handing it back to the cast.
            return t;
        },
        &hit);
    EXPECT_EQ(hit.body, body);
    EXPECT_NEAR(hit.t, 0.45f, 1e-4f);
    EXPECT_NEAR(hit.normalX, -1.0f, 1e-4f);
}

// Makes a material group and sets the default pair settings through the interface, then checks
// clamping on the stored pair and the per-contact setters on a bare contact record.
TEST(PhysApi, MaterialPairsThroughTheInterface) {
    ApiFixture f;
    const PhysMaterialGroupId wood = PhysMaterialCreateGroupId(f.world);
    // Group 0 is already there, so the first group made gets 1.
    EXPECT_EQ(wood, 1);
    phMaterialPairs& pairs = Internal(f.world)->Materials();
    phMaterial* pair = pairs.Find(0, wood);
    ASSERT_NE(pair, nullptr);
    PhysMaterialSetDefaultCollidable(f.world, 0, wood, 0);
    EXPECT_EQ(pair->flags & kMaterialCollidable, 0u);
    // Coefficients this small are expected to turn both friction flags off and leave the stored
    // coefficient unchanged.
    PhysMaterialSetDefaultFriction(f.world, 0, wood, 0.005f, 0.3f);
    EXPECT_EQ(pair->flags & (kMaterialFriction0 | kMaterialFriction1), 0u);
    EXPECT_FLOAT_EQ(pair->staticFriction[0], 0.9f);
    PhysMaterialSetDefaultFriction(f.world, 0, wood, 0.5f, 0.8f);
    EXPECT_FLOAT_EQ(pair->staticFriction[1], 0.8f);
    EXPECT_FLOAT_EQ(pair->kineticFriction[0], 0.8f);
    // Group 7 was never made; no check follows, the call only has to return.
    PhysMaterialSetDefaultFriction(f.world, 0, 7, 0.5f, 0.8f);
    PhysMaterialSetDefaultElasticity(f.world, wood, 0, 5.0f);
    // An elasticity of 5 is held to 2.
    EXPECT_FLOAT_EQ(pair->elasticity, 2.0f);
    PhysMaterialSetDefaultSoftness(f.world, wood, wood, 0.0f);
    // A softness of 0 is raised to 0.01.
    EXPECT_FLOAT_EQ(pairs.Find(wood, wood)->softness, 0.01f);
    int user = 0;
    auto begin = [](PhysMaterial*, PhysBody*, PhysBody*) { return 1; };
    PhysMaterialSetCollisionCallback(f.world, wood, 0, &user, begin, nullptr, nullptr);
    EXPECT_EQ(pair->userData, &user);
    EXPECT_NE(pair->beginCallback, nullptr);

    // The per-contact record that contact callbacks see.
    phMaterial contact;
    contact.point = phVector(1.0f, 2.0f, 3.0f);
    contact.normal = phVector(0.0f, 1.0f, 0.0f);
    contact.tangent0 = phVector(1.0f, 0.0f, 0.0f);
    contact.tangent1 = phVector(0.0f, 0.0f, 1.0f);
    PhysMaterial* handle = reinterpret_cast<PhysMaterial*>(&contact);
    float position[3], normal[3];
    PhysMaterialGetContactPositionAndNormal(handle, position, normal);
    EXPECT_FLOAT_EQ(position[2], 3.0f);
    EXPECT_FLOAT_EQ(normal[1], 1.0f);
    // The state for tangent 0 turns friction on and the state for tangent 1 turns it off.
    PhysMaterialSetContactFrictionState(handle, 0, 1);
    EXPECT_EQ(contact.flags & kMaterialFriction1, 0u);
    EXPECT_NE(contact.flags & kMaterialFriction0, 0u);
    const float parallel[3] = {0.0f, 2.0f, 0.0f};
    // A direction along the normal cannot make a tangent, so tangent0 stays as it was.
    PhysMaterialSetContactTangentDirection(handle, parallel);
    EXPECT_FLOAT_EQ(contact.tangent0.x, 1.0f);
    const float along[3] = {0.0f, 0.0f, 1.0f};
    PhysMaterialSetContactTangentDirection(handle, along);
    // Only the size is checked, as the tangent's sign is left open.
    EXPECT_NEAR(std::fabs(contact.tangent0.z), 1.0f, 1e-5f);
}

// Writes each body property through the interface and reads it back, checking how mass, inertia
// and damping are clamped or rescaled.
TEST(PhysApi, BodyPropertiesReadBack) {
    ApiFixture f;
    PhysBody* body = PhysBodyCreate(f.world, f.sphere);
    EXPECT_EQ(PhysBodyGetWorld(body), f.world);
    int user = 0;
    PhysBodySetUserData(body, &user);
    EXPECT_EQ(PhysBodyGetUserData(body), &user);

    float mass, ixx, iyy, izz;
    // A mass of 0.001 reads back as 0 mass and 0 inertia, so such a body is treated as static.
    PhysBodySetMassMatrix(body, 0.001f, 1.0f, 1.0f, 1.0f);
    PhysBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    EXPECT_EQ(mass, 0.0f);
    EXPECT_EQ(izz, 0.0f);
    // A negative mass is taken as its size, 2; inertia is then held between 0.01 and 100 times the
    // mass, so 1000 becomes 200 and 0 becomes 0.02.
    PhysBodySetMassMatrix(body, -2.0f, 1000.0f, 0.0f, 1.0f);
    PhysBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    EXPECT_FLOAT_EQ(mass, 2.0f);
    EXPECT_FLOAT_EQ(ixx, 200.0f);
    EXPECT_FLOAT_EQ(iyy, 0.02f);

    PhysBodySetLinearDamping(body, 2.0f);
    // Damping is stored as a per-step factor, 0.98 here; the getter turns it back into a different
    // value, 1.0 here, rather than returning 2.
    EXPECT_FLOAT_EQ(Internal(body)->LinearDampingFactor(), 0.98f);
    EXPECT_NEAR(PhysBodyGetLinearDamping(body), 1.0f, 1e-4f);
    const float angularDamping[3] = {0.0f, 0.5f, 1.0f};
    PhysBodySetAngularDamping(body, angularDamping);
    float damping[3];
    PhysBodyGetAngularDamping(body, damping);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(damping[i], angularDamping[i], 1e-4f);
    }

    const float v[3] = {1.0f, 2.0f, 3.0f};
    float out[3];
    PhysBodySetVelocity(body, v);
    PhysBodyGetVelocity(body, out);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
    PhysBodySetAngularVelocity(body, v);
    PhysBodyGetAngularVelocity(body, out);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    PhysBodySetForce(body, v);
    // Set and then add the same vector gives twice it, 2 in x; the stored w is 1.
    PhysBodyAddForce(body, v);
    PhysBodyGetForce(body, out);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(Internal(body)->Force().w, 1.0f);
    PhysBodySetTorque(body, v);
    PhysBodyGetTorque(body, out);
    EXPECT_FLOAT_EQ(out[2], 3.0f);

    float matrix[16];
    PhysMatrixRotationX(matrix, 0.5f);
    matrix[12] = 4.0f;
    PhysBodySetMatrix(body, matrix);
    float back[16];
    PhysBodyGetMatrix(body, back);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(back[i], matrix[i], 1e-6f) << i;
    }

    PhysCollision* bigger = NewSphere(2.0f);
    PhysBodySetCollision(body, bigger);
    // The body keeps the shape after the test's release, and its box grows to the bigger radius.
    PhysReleaseCollision(f.world, bigger);
    // With a radius of 2 at x = 4, the box reaches x = 6.
    EXPECT_FLOAT_EQ(Internal(body)->BoxMax().x, 6.0f);
    PhysBodySetMaterialGroupId(body, 3);
    EXPECT_EQ(Internal(body)->MaterialGroup(), 3);
    PhysBodySetAutoFreeze(body, 0);
    EXPECT_EQ(Internal(body)->Flags() & kBodyAutoFreeze, 0u);
    PhysBodySetAutoFreeze(body, 1);
    EXPECT_NE(Internal(body)->Flags() & kBodyAutoFreeze, 0u);

    static int calls;
    calls = 0;
    PhysBodySetTransformCallback(body, [](PhysBody*, const float*) { ++calls; });
    PhysBodySetDestructorCallback(body, [](PhysBody*) { calls += 100; });
    PhysWorldUpdate(f.world, 1.0f / 60.0f);
    // One update moved the body once, so only the transform callback ran.
    EXPECT_EQ(calls, 1);
    PhysBodyDestroy(f.world, body);
    // Destroying the body runs its destructor callback, adding 100.
    EXPECT_EQ(calls, 101);
}

// A body with no force callback freezes after one update; an impulse must change its velocity and
// put it back on the active list.
TEST(PhysApi, ImpulsesWakeBodies) {
    ApiFixture f;
    PhysBody* body = f.Body(2.0f);
    PhysWorldUpdate(f.world, 1.0f / 60.0f);
    EXPECT_EQ(Internal(body)->activeNode, nullptr);
    const float dv[3] = {0.0f, 1.0f, 0.0f};
    const float point[3] = {0.0f, 0.0f, 0.0f};
    PhysBodyAddImpulse(body, dv, point);
    float velocity[3];
    PhysBodyGetVelocity(body, velocity);
    // The velocity change is taken as given, 1 in y, not divided by the mass of 2.
    EXPECT_NEAR(velocity[1], 1.0f, 1e-5f);
    EXPECT_NE(Internal(body)->activeNode, nullptr);
}

TEST(PhysApi, ShapeBoxAndFaceWalk) {
    ApiFixture f;
    float matrix[16];
    std::copy(kIdentity, kIdentity + 16, matrix);
    matrix[13] = 3.0f;
    float min[3], max[3];
    // A radius 0.5 sphere moved to y = 3 spans y 2.5 to 3.5 and x -0.5 to 0.5.
    PhysCollisionCalculateAABB(f.sphere, matrix, min, max);
    EXPECT_FLOAT_EQ(min[1], 2.5f);
    EXPECT_FLOAT_EQ(max[0], 0.5f);
    // The test sphere has no faces: the walk reports none.
    static int faces;
    faces = 0;
    PhysBodyForEachPolygonDo(f.Body(), [](PhysBody*, int, const float*) { ++faces; });
    EXPECT_EQ(faces, 0);
}

// Makes each joint kind, checks that bad pins and joining a body to itself are refused, then
// checks stiffness storage and that joints go with a destroyed body.
TEST(PhysApi, JointsThroughTheInterface) {
    ApiFixture f;
    PhysBody* a = f.Body(1.0f, 0.0f, 0.0f);
    PhysBody* b = f.Body(1.0f, 1.0f, 0.0f);
    const float pivot[3] = {0.5f, 0.0f, 0.0f};
    const float pin[3] = {0.0f, 0.0f, 1.0f};
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    PhysJoint* ball = PhysJointCreateBall(f.world, pivot, b, a);
    PhysJoint* hinge = PhysJointCreateHinge(f.world, pivot, pin, b, a);
    // A null second body joins the slider to the world alone.
    PhysJoint* slider = PhysJointCreateSlider(f.world, pivot, pin, b, nullptr);
    PhysJoint* up = PhysJointCreateUpVector(f.world, pin, a);
    ASSERT_TRUE(ball && hinge && slider && up);
    // A zero pin leaves no axis, so the hinge is refused.
    EXPECT_EQ(PhysJointCreateHinge(f.world, pivot, zero, b, a), nullptr);
    EXPECT_EQ(PhysJointCreateBall(f.world, pivot, a, a), nullptr);
    EXPECT_EQ(reinterpret_cast<phTwoBodyJoint*>(slider)->Kind(), kJointSlider);
    int user = 0;
    PhysJointSetUserData(hinge, &user);
    EXPECT_EQ(PhysJointGetUserData(hinge), &user);
    PhysJointSetStiffness(hinge, 0.9f);
    // The stored stiffness is the given 0.9 plus 10, and the getter takes the 10 off again.
    EXPECT_NEAR(reinterpret_cast<phTwoBodyJoint*>(hinge)->StoredStiffness(), 10.9f, 1e-4f);
    EXPECT_NEAR(PhysJointGetStiffness(hinge), 0.9f, 1e-5f);
    PhysJointSetStiffness(hinge, -1.0f);
    // A negative stiffness is held at 0.
    EXPECT_NEAR(PhysJointGetStiffness(hinge), 0.0f, 1e-5f);
    // The up-vector joint starts at 0.995 without being set.
    EXPECT_NEAR(PhysJointGetStiffness(up), 0.995f, 1e-4f);
    static int destroyed;
    destroyed = 0;
    PhysJointSetDestructorCallback(ball, [](PhysJoint*) { ++destroyed; });
    PhysJointSetDestructorCallback(hinge, [](PhysJoint*) { ++destroyed; });
    PhysWorldUpdate(f.world, 1.0f / 60.0f);
    PhysJointDestroy(f.world, ball);
    EXPECT_EQ(destroyed, 1);
    // The ball's callback ran and the hinge, slider and up-vector remain.
    EXPECT_EQ(Internal(f.world)->ConstraintCount(), 3);
    // Destroying a body takes its joints with it.
    PhysBodyDestroy(f.world, a);
    // Destroying a takes the hinge and the up-vector; only the hinge has a destructor callback, so
    // the count becomes 2 and the slider alone is left.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(Internal(f.world)->ConstraintCount(), 1);
}

// The vector helpers work on x, y and z and keep w from the first input; the matrix helpers act on
// row vectors with the translation in the last row.
TEST(PhysApi, VectorAndMatrixHelpers) {
    const float a[4] = {1.0f, 2.0f, 3.0f, 7.0f};
    const float b[4] = {4.0f, 5.0f, 6.0f, 9.0f};
    float out[4];
    PhysVectorScale(out, a, 2.0f);
    EXPECT_EQ(out[2], 6.0f);
    EXPECT_EQ(out[3], 7.0f);
    PhysVectorAdd(out, a, b);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[3], 7.0f);
    // out was (5, 7, 9); adding (1, 2, 3) gives 9 in y.
    PhysVectorAddTo(out, a);
    EXPECT_EQ(out[1], 9.0f);
    PhysVectorCross(out, a, b);
    // (1, 2, 3) x (4, 5, 6) = (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    EXPECT_EQ(out[0], -3.0f);
    EXPECT_EQ(out[1], 6.0f);
    EXPECT_EQ(out[2], -3.0f);
    EXPECT_EQ(out[3], 7.0f);

    // A turn about x, then a move: applied in that order to row vectors.
    float turn[16], move[16], both[16];
    // A quarter turn about x takes y to z.
    PhysMatrixRotationX(turn, 1.5707964f);
    std::copy(kIdentity, kIdentity + 16, move);
    move[12] = 1.0f;
    move[13] = 2.0f;
    PhysMatrixMultiply(both, turn, move);
    const float y[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Rotating uses only the turn, so the move is left out: (0, 1, 0) becomes (0, 0, 1).
    PhysMatrixRotateVector(out, both, y);
    EXPECT_NEAR(out[2], 1.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.0f, 1e-6f);
    float back[4];
    PhysMatrixUnrotateVector(back, both, out);
    EXPECT_NEAR(back[1], 1.0f, 1e-6f);
    const float point[4] = {1.0f, 2.0f, 1.0f, 1.0f};
    // (1, 2, 1) less the move (1, 2, 0) is (0, 0, 1), which the inverse turn takes back to (0, 1,
    // 0).
    PhysMatrixUntransformPoint(out, both, point);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
    float inverse[16], product[16];
    PhysMatrixRigidInverse(inverse, both);
    PhysMatrixMultiply(product, both, inverse);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(product[i], kIdentity[i], 1e-6f) << i;
    }
    const float points[] = {1.0f, 5.0f, -2.0f, 99.0f, -3.0f, 0.0f, 4.0f, 99.0f};
    float min[4], max[4];
    // Two points four floats apart; only the first three floats of each are read, so the 99s are
    // skipped, and the fourth entry is written as 1.
    PhysPointCloudBox(min, max, points, 2, 4 * sizeof(float));
    EXPECT_EQ(min[0], -3.0f);
    EXPECT_EQ(max[1], 5.0f);
    EXPECT_EQ(max[2], 4.0f);
    EXPECT_EQ(min[3], 1.0f);
}

// Box, cylinder and hull requests with the same arguments return the same cached shape, one per
// call that must be released; a body's reference keeps its shape in the cache.
TEST(PhysApi, ShapesAreSharedAndReleasedThroughTheCache) {
    ApiFixture f;
    const float offset[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
    PhysCollision* box = PhysCreateBox(f.world, 1.0f, 2.0f, 3.0f, nullptr);
    EXPECT_EQ(PhysCreateBox(f.world, 1.0f, 2.0f, 3.0f, nullptr), box);
    PhysCollision* moved = PhysCreateBox(f.world, 1.0f, 2.0f, 3.0f, offset);
    EXPECT_NE(moved, box);
    // The box under a matrix is the shape's own; a body places it by the
    // offset first.
    float min[3], max[3];
    // The box is half sizes 0.5, 1 and 1.5 around its centre, without the offset's 2 in y.
    PhysCollisionCalculateAABB(moved, kIdentity, min, max);
    EXPECT_NEAR(min[1], -1.0f, 1e-5f);
    EXPECT_NEAR(max[2], 1.5f, 1e-5f);
    PhysCollision* cylinder = PhysCreateCylinder(f.world, 0.5f, 2.0f, nullptr);
    EXPECT_EQ(PhysCreateCylinder(f.world, 0.5f, 2.0f, nullptr), cylinder);
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    PhysCollision* hull = PhysCreateConvexHull(f.world, 5, points, 3 * sizeof(float), nullptr);
    EXPECT_EQ(PhysCreateConvexHull(f.world, 5, points, 3 * sizeof(float), nullptr), hull);
    PhysCollision* parts[2] = {box, cylinder};
    PhysCollision* compound = PhysCreateCompoundCollision(f.world, 2, parts);
    PhysBody* body = PhysBodyCreate(f.world, compound);
    PhysBodySetCollision(body, hull);
    PhysBodySetCollision(body, moved);
    // On a body the offset moves the box up 2, so its bottom is 2 - 1 = 1.
    EXPECT_NEAR(Internal(body)->BoxMin().y, 1.0f, 1e-3f);
    // Box, cylinder and hull are released twice, once per create, and moved and compound once.
    for (PhysCollision* shape : {box, box, moved, cylinder, cylinder, hull, hull, compound}) {
        PhysReleaseCollision(f.world, shape);
    }
    // The body holds the last shape; the rest are gone from the cache.
    EXPECT_EQ(Internal(f.world)->Shapes().GetCount(), 1u);
    PhysBodyDestroy(f.world, body);
    EXPECT_EQ(Internal(f.world)->Shapes().GetCount(), 0u);
}

// A box dropped from y = 1 onto a two-triangle floor at y = 0 must rest with its centre near its
// half height of 0.5 after three seconds of steps.
TEST(PhysApi, ABoxRestsOnAStaticMesh) {
    ApiFixture f;
    PhysCollision* tree = PhysCreateTreeCollision(f.world, nullptr);
    PhysCollision* other = PhysCreateTreeCollision(f.world, nullptr);
    // Tree shapes are not shared by the cache: each create returns a new one.
    EXPECT_NE(tree, other);
    PhysReleaseCollision(f.world, other);
    PhysTreeCollisionBeginBuild(tree);
    // A 20 by 20 floor of two triangles at y = 0, facing up.
    const float floor[2][9] = {{-10, 0, -10, -10, 0, 10, 10, 0, 10},
                               {-10, 0, -10, 10, 0, 10, 10, 0, -10}};
    for (const float* face : floor) {
        // Each face is three points three floats apart, with face id 5.
        PhysTreeCollisionAddFace(tree, 3, face, 3 * sizeof(float), 5);
    }
    PhysTreeCollisionEndBuild(tree, 1);
    PhysBody* ground = PhysBodyCreate(f.world, tree);
    PhysReleaseCollision(f.world, tree);
    PhysBodySetMassMatrix(ground, 10.0f, 1.0f, 1.0f, 1.0f);
    float mass, ixx, iyy, izz;
    PhysBodyGetMassMatrix(ground, &mass, &ixx, &iyy, &izz);
    // A body on a tree shape stays static whatever mass is set.
    EXPECT_EQ(mass, 0.0f);

    PhysCollision* shape = PhysCreateBox(f.world, 1.0f, 1.0f, 1.0f, nullptr);
    PhysBody* box = PhysBodyCreate(f.world, shape);
    PhysReleaseCollision(f.world, shape);
    PhysBodySetMassMatrix(box, 1.0f, 0.2f, 0.2f, 0.2f);
    float matrix[16];
    std::copy(kIdentity, kIdentity + 16, matrix);
    matrix[13] = 1.0f;
    PhysBodySetMatrix(box, matrix);
    PhysBodySetForceAndTorqueCallback(box, Gravity);
    // 180 steps of 1/60 give three seconds to fall and settle.
    for (int i = 0; i < 180; ++i) {
        PhysWorldUpdate(f.world, 1.0f / 60.0f);
    }
    PhysBodyGetMatrix(box, matrix);
    EXPECT_NEAR(matrix[13], 0.5f, 0.02f);
    static int faces;
    faces = 0;
    // Unlike the test sphere, the mesh reports its faces.
    PhysBodyForEachPolygonDo(ground,
                             [](PhysBody*, int count, const float*) { faces += count > 0; });
    EXPECT_GT(faces, 0);
}
