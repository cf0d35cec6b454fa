// Bad input through the interface: each case is an entry point with one bad
// argument, and what must come of it. Nothing may crash, nothing non-finite
// may reach the world, and no exception may leave the interface.
#include "physics_sdk/phys.h"

#include "core/memory.h"
#include "dynamics/material.h"
#include "dynamics/world.h"
#include "phys_api_helpers.h"
#include "phys_api_internals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The two non-finite values that the cases feed in.
const float kNaN = std::nanf("");
const float kInf = INFINITY;
// A unit cube of mass 1 over a static slab whose top is y = 0.
struct Scene {
    // The slab is 1 high and placed at y = −0.5, so its top is at y = 0. It keeps a new body's
    // mass, which reads as zero.
    Scene() : world(PhysWorldCreate(nullptr, nullptr)) {
        box = PhysCreateBox(world, 1.0f, 1.0f, 1.0f, nullptr);
        PhysCollision* slab = PhysCreateBox(world, 20.0f, 1.0f, 20.0f, nullptr);
        ground = PhysBodyCreate(world, slab);
        // The slab shape is released as soon as the ground body holds it; only box stays with the
        // scene, and the destructor releases it.
        PhysReleaseCollision(world, slab);
        Place(ground, 0.0f, -0.5f);
        body = PhysBodyCreate(world, box);
        // 1/6 is the inertia of a unit cube of mass 1 about each axis: m (a² + b²) / 12 = 2 / 12.
        PhysBodySetMassMatrix(body, 1.0f, 1.0f / 6.0f, 1.0f / 6.0f, 1.0f / 6.0f);
        PhysBodySetForceAndTorqueCallback(body, Weight);
        // At y = 2 the cube's bottom is 1.5 above the slab.
        Place(body, 0.0f, 2.0f);
    }
    ~Scene() {
        PhysReleaseCollision(world, box);
        PhysWorldDestroy(world);
    }

    // Keeps the identity rotation and sets x and y of the position row; z stays 0.
    static void Place(PhysBody* body, float x, float y) {
        float matrix[16];
        std::memcpy(matrix, kIdentity, sizeof(matrix));
        matrix[12] = x;
        matrix[13] = y;
        PhysBodySetMatrix(body, matrix);
    }

    // Each step is 1/60 s, so Run(60) covers one second and Run(120) two.
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            PhysWorldUpdate(world, 1.0f / 60.0f);
        }
    }

    // A static mesh of two triangles, its build opened and, when asked,
    // ended with the given faces.
    PhysCollision* Mesh(int faces, bool end) {
        PhysCollision* mesh = PhysCreateTreeCollision(world, nullptr);
        PhysTreeCollisionBeginBuild(mesh);
        // Two triangles in the plane y = 0, each nine floats read with a stride of three floats.
        // Together they cover the unit square from x, z = 0 to 1.
        const float triangles[2][9] = {{0, 0, 0, 0, 0, 1, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0, 1}};
        // faces is at most 2; a value of 0 leaves the mesh with no face at all.
        for (int i = 0; i < faces; ++i) {
            PhysTreeCollisionAddFace(mesh, 3, triangles[i], 3 * sizeof(float), 0);
        }
        // With end false the build stays open, which one of the refusal cases needs.
        if (end) {
            PhysTreeCollisionEndBuild(mesh, 0);
        }
        return mesh;
    }

    PhysWorld* world;
    PhysCollision* box;
    PhysBody* ground;
    PhysBody* body;
};

// Everything an entry point could change: the body's state, the default
// material pair and the world box.
struct Snapshot {
    float matrix[16];
    float velocity[3];
    float omega[3];
    float mass[4];
    float force[3];
    float torque[3];
    float friction[2];
    float elasticity;
    float softness;
    float worldMin[3];
    float worldMax[3];

    explicit Snapshot(const Scene& scene) {
        // The whole object is zeroed first so that operator== can compare raw bytes; each field is
        // then read from the scene.
        std::memset(this, 0, sizeof(*this));
        PhysBodyGetMatrix(scene.body, matrix);
        PhysBodyGetVelocity(scene.body, velocity);
        PhysBodyGetAngularVelocity(scene.body, omega);
        PhysBodyGetMassMatrix(scene.body, &mass[0], &mass[1], &mass[2], &mass[3]);
        PhysBodyGetForce(scene.body, force);
        PhysBodyGetTorque(scene.body, torque);
        // Internal exposes the world's internals, where the default pair (0, 0) and the broad
        // phase's bounds are read, so the snapshot covers materials and the world box as well as
        // the body.
        const phMaterial& pair = *Internal(scene.world)->Materials().Find(0, 0);
        friction[0] = pair.staticFriction[0];
        friction[1] = pair.kineticFriction[0];
        elasticity = pair.elasticity;
        softness = pair.softness;
        const phBroadPhase& grid = Internal(scene.world)->BroadPhase();
        for (int i = 0; i < 3; ++i) {
            worldMin[i] = grid.WorldMin()[i];
            worldMax[i] = grid.WorldMax()[i];
        }
    }

    // A bitwise compare: a NaN written anywhere shows as a change, and so would 0 turning into −0.
    bool operator==(const Snapshot& other) const {
        return std::memcmp(this, &other, sizeof(*this)) == 0;
    }
};

// PhysWorldForEachBodyDo passes its callback only a body, so the finiteness result is gathered in
// this global.
bool g_finite = true;
// ANDs the finiteness of the 16 matrix entries and the 6 velocity components into g_finite. Once
// it is false it stays false until WorldIsFinite resets it.
void CheckFinite(PhysBody* body) {
    float matrix[16], velocity[3], omega[3];
    PhysBodyGetMatrix(body, matrix);
    PhysBodyGetVelocity(body, velocity);
    PhysBodyGetAngularVelocity(body, omega);
    for (float v : matrix) {
        g_finite = g_finite && std::isfinite(v);
    }
    for (int i = 0; i < 3; ++i) {
        g_finite = g_finite && std::isfinite(velocity[i]) && std::isfinite(omega[i]);
    }
}

// Resets the flag, visits every body and reports whether all of them were finite. Because of the
// global, it cannot be nested inside itself.
bool WorldIsFinite(PhysWorld* world) {
    g_finite = true;
    PhysWorldForEachBodyDo(world, CheckFinite);
    return g_finite;
}

}  // namespace

// Each case passes one NaN or infinite input to a setter. The call must leave the snapshot
// unchanged bit for bit, and after 30 steps every body must still be finite.
TEST(PhysBadInput, NonFiniteNumbersAreRefusedAndChangeNothing) {
    struct Case {
        const char* call;
        void (*apply)(Scene&);
    };
    const Case cases[] = {
        {"SetMassMatrix NaN mass", [](Scene& s) { PhysBodySetMassMatrix(s.body, kNaN, 1, 1, 1); }},
        {"SetMassMatrix inf inertia",
         [](Scene& s) { PhysBodySetMassMatrix(s.body, 1, kInf, 1, 1); }},
        {"SetMatrix NaN position",
         [](Scene& s) {
             float m[16];
             std::memcpy(m, kIdentity, sizeof(m));
             m[13] = kNaN;
             PhysBodySetMatrix(s.body, m);
         }},
        {"SetMatrix inf rotation",
         [](Scene& s) {
             float m[16];
             std::memcpy(m, kIdentity, sizeof(m));
             m[5] = kInf;
             PhysBodySetMatrix(s.body, m);
         }},
        {"SetVelocity NaN",
         [](Scene& s) {
             const float v[3] = {0, kNaN, 0};
             PhysBodySetVelocity(s.body, v);
         }},
        {"SetAngularVelocity inf",
         [](Scene& s) {
             const float w[3] = {kInf, 0, 0};
             PhysBodySetAngularVelocity(s.body, w);
         }},
        {"SetForce NaN",
         [](Scene& s) {
             const float f[3] = {kNaN, 0, 0};
             PhysBodySetForce(s.body, f);
         }},
        {"AddForce inf",
         [](Scene& s) {
             const float f[3] = {0, 0, -kInf};
             PhysBodyAddForce(s.body, f);
         }},
        {"SetTorque NaN",
         [](Scene& s) {
             const float t[3] = {0, kNaN, 0};
             PhysBodySetTorque(s.body, t);
         }},
        {"AddImpulse NaN velocity",
         [](Scene& s) {
             const float dv[3] = {kNaN, 0, 0};
             const float p[3] = {0, 2, 0};
             PhysBodyAddImpulse(s.body, dv, p);
         }},
        {"AddImpulse inf point",
         [](Scene& s) {
             const float dv[3] = {1, 0, 0};
             const float p[3] = {0, kInf, 0};
             PhysBodyAddImpulse(s.body, dv, p);
         }},
        {"SetDefaultFriction NaN",
         [](Scene& s) { PhysMaterialSetDefaultFriction(s.world, 0, 0, kNaN, 0.5f); }},
        {"SetDefaultElasticity NaN",
         [](Scene& s) { PhysMaterialSetDefaultElasticity(s.world, 0, 0, kNaN); }},
        {"SetDefaultSoftness inf",
         [](Scene& s) { PhysMaterialSetDefaultSoftness(s.world, 0, 0, kInf); }},
        {"WorldSetSize inf",
         [](Scene& s) {
             const float lo[3] = {-10, -10, -10};
             const float hi[3] = {10, kInf, 10};
             PhysWorldSetSize(s.world, lo, hi);
         }},
        {"WorldSetSize whose cells overflow",
         [](Scene& s) {
             // The bound is finite but near the largest float; the case expects the whole size to
             // be refused, since its cells would overflow.
             const float lo[3] = {-100, -100, -100};
             const float hi[3] = {100, 3.4e38f, 100};
             PhysWorldSetSize(s.world, lo, hi);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Scene scene;
        // Taken after the scene is built and before the call, so only the call's effect is
        // compared.
        const Snapshot before(scene);
        c.apply(scene);
        EXPECT_TRUE(Snapshot(scene) == before);
        // Thirty steps show that no non-finite value reached the bodies by some other path.
        scene.Run(30);
        EXPECT_TRUE(WorldIsFinite(scene.world));
        // A ray across the whole float range walks the grid safely.
        const float p0[3] = {-3e38f, -3e38f, 0};
        const float p1[3] = {3e38f, 3e38f, 0};
        // Only that the cast over the whole float range finishes is checked; its hits are not
        // inspected.
        PhysWorldRayCast(
            scene.world, p0, p1, [](PhysBody*, const float*, int, void*, float t) { return t; },
            nullptr);
    }
}

// Each case tries to make a shape, body or joint from degenerate input and must get nullptr; after
// ten steps the world must still be finite.
TEST(PhysBadInput, DegenerateShapesBodiesAndJointsAreRefused) {
    struct Case {
        const char* call;
        void* (*create)(Scene&);
    };
    // Boxes with a zero side, a NaN side or a side of 1e18 are all refused, as is a box whose
    // offset matrix holds NaN. The last test places the longest accepted side at 1e6.
    const Case cases[] = {
        {"CreateBox zero size",
         [](Scene& s) -> void* { return PhysCreateBox(s.world, 1, 0, 1, nullptr); }},
        {"CreateBox NaN size",
         [](Scene& s) -> void* { return PhysCreateBox(s.world, kNaN, 1, 1, nullptr); }},
        {"CreateBox 1e18 long",
         [](Scene& s) -> void* { return PhysCreateBox(s.world, 1e18f, 1, 1, nullptr); }},
        {"CreateBox NaN offset",
         [](Scene& s) -> void* {
             float m[16];
             std::memcpy(m, kIdentity, sizeof(m));
             m[12] = kNaN;
             return PhysCreateBox(s.world, 1, 1, 1, m);
         }},
        {"CreateCylinder radius 0",
         [](Scene& s) -> void* { return PhysCreateCylinder(s.world, 0, 1, nullptr); }},
        {"CreateCylinder inf height",
         [](Scene& s) -> void* { return PhysCreateCylinder(s.world, 1, kInf, nullptr); }},
        {"CreateConvexHull three points",
         [](Scene& s) -> void* {
             const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
             // Stride 12 is in bytes, so three floats per point. Three points, or four in one
             // plane, enclose no volume.
             return PhysCreateConvexHull(s.world, 3, p, 12, nullptr);
         }},
        {"CreateConvexHull four coplanar points",
         [](Scene& s) -> void* {
             const float p[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
             return PhysCreateConvexHull(s.world, 4, p, 12, nullptr);
         }},
        {"CreateConvexHull NaN point",
         [](Scene& s) -> void* {
             // The last float is z of the fourth point.
             const float p[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, kNaN};
             return PhysCreateConvexHull(s.world, 4, p, 12, nullptr);
         }},
        {"CreateConvexHull null points",
         [](Scene& s) -> void* { return PhysCreateConvexHull(s.world, 4, nullptr, 12, nullptr); }},
        {"CreateCompoundCollision no parts",
         [](Scene& s) -> void* { return PhysCreateCompoundCollision(s.world, 0, nullptr); }},
        {"CreateCompoundCollision only a mesh and a null",
         [](Scene& s) -> void* {
             // A mesh alone or beside any other part is refused as a compound part, and so is a
             // null part next to a box.
             PhysCollision* mesh = s.Mesh(2, true);
             PhysCollision* parts[2] = {mesh, nullptr};
             void* compound = PhysCreateCompoundCollision(s.world, 2, parts);
             // In every compound case the parts are released right after the call, so the returned
             // pointer is the only thing checked.
             PhysReleaseCollision(s.world, mesh);
             return compound;
         }},
        {"CreateCompoundCollision a box and a mesh",
         [](Scene& s) -> void* {
             PhysCollision* box = PhysCreateBox(s.world, 1, 1, 1, nullptr);
             PhysCollision* mesh = s.Mesh(2, true);
             PhysCollision* parts[2] = {box, mesh};
             void* compound = PhysCreateCompoundCollision(s.world, 2, parts);
             PhysReleaseCollision(s.world, mesh);
             PhysReleaseCollision(s.world, box);
             return compound;
         }},
        {"CreateCompoundCollision a box and a null",
         [](Scene& s) -> void* {
             PhysCollision* box = PhysCreateBox(s.world, 1, 1, 1, nullptr);
             PhysCollision* parts[2] = {box, nullptr};
             void* compound = PhysCreateCompoundCollision(s.world, 2, parts);
             PhysReleaseCollision(s.world, box);
             return compound;
         }},
        {"BodyCreate on a mesh whose build never ended",
         [](Scene& s) -> void* {
             // The mesh's build was opened but never ended.
             PhysCollision* mesh = s.Mesh(2, false);
             void* body = PhysBodyCreate(s.world, mesh);
             PhysReleaseCollision(s.world, mesh);
             return body;
         }},
        {"BodyCreate on a mesh that holds no face",
         [](Scene& s) -> void* {
             // A finished build to which no face was added.
             PhysCollision* mesh = s.Mesh(0, true);
             void* body = PhysBodyCreate(s.world, mesh);
             PhysReleaseCollision(s.world, mesh);
             return body;
         }},
        {"JointCreateBall NaN pivot",
         [](Scene& s) -> void* {
             const float pivot[3] = {0, kNaN, 0};
             return PhysJointCreateBall(s.world, pivot, s.body, nullptr);
         }},
        {"JointCreateHinge inf pin",
         [](Scene& s) -> void* {
             const float pivot[3] = {0, 2, 0};
             const float pin[3] = {kInf, 0, 0};
             return PhysJointCreateHinge(s.world, pivot, pin, s.body, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Scene scene;
        // A null result is the refusal. The result is never released; the scene's world is
        // destroyed when the case ends.
        EXPECT_EQ(c.create(scene), nullptr);
        scene.Run(10);
        EXPECT_TRUE(WorldIsFinite(scene.world));
    }
}

TEST(PhysBadInput, NullHandlesAreIgnored) {
    // Each call gives a null handle where one is expected; the result is the
    // entry point's failure value (true for those that return nothing).
    struct Case {
        const char* call;
        bool (*apply)(Scene&);
    };
    // Static, so the captureless lambdas can read it without capturing it.
    static const float v[3] = {1, 2, 3};
    const Case cases[] = {
        {"WorldUpdate",
         [](Scene&) {
             PhysWorldUpdate(nullptr, 0.01f);
             return true;
         }},
        {"WorldGetTimeStep", [](Scene&) { return PhysWorldGetTimeStep(nullptr) == 0.0f; }},
        {"WorldSetSize",
         [](Scene&) {
             PhysWorldSetSize(nullptr, v, v);
             return true;
         }},
        {"WorldSetSize null corner",
         [](Scene& s) {
             // A real world with one null corner must still leave everything unchanged, bounds
             // included.
             PhysWorldSetSize(s.world, nullptr, v);
             return true;
         }},
        {"WorldSetSolverPasses",
         [](Scene&) {
             PhysWorldSetSolverPasses(nullptr, 1);
             return true;
         }},
        {"WorldFreezeBody",
         [](Scene& s) {
             // A real world with a null body.
             PhysWorldFreezeBody(s.world, nullptr);
             return true;
         }},
        {"WorldUnfreezeBody",
         [](Scene&) {
             PhysWorldUnfreezeBody(nullptr, nullptr);
             return true;
         }},
        {"WorldForEachBodyDo",
         [](Scene& s) {
             // With a real world and a null callback, the call must not call through the null
             // pointer.
             PhysWorldForEachBodyDo(s.world, nullptr);
             return true;
         }},
        {"WorldRayCast",
         [](Scene&) {
             PhysWorldRayCast(nullptr, v, v, nullptr, nullptr);
             return true;
         }},
        {"MaterialCreateGroupId", [](Scene&) { return PhysMaterialCreateGroupId(nullptr) == -1; }},
        {"MaterialSetDefaultFriction",
         [](Scene&) {
             PhysMaterialSetDefaultFriction(nullptr, 0, 0, 1, 1);
             return true;
         }},
        {"MaterialGetContactPositionAndNormal",
         [](Scene&) {
             float p[3], n[3];
             PhysMaterialGetContactPositionAndNormal(nullptr, p, n);
             return true;
         }},
        {"MaterialSetContactTangentDirection",
         [](Scene&) {
             PhysMaterialSetContactTangentDirection(nullptr, v);
             return true;
         }},
        {"CreateBox", [](Scene&) { return PhysCreateBox(nullptr, 1, 1, 1, nullptr) == nullptr; }},
        {"CreateTreeCollision",
         [](Scene&) { return PhysCreateTreeCollision(nullptr, nullptr) == nullptr; }},
        {"TreeCollisionBeginBuild",
         [](Scene&) {
             PhysTreeCollisionBeginBuild(nullptr);
             return true;
         }},
        {"TreeCollisionAddFace",
         [](Scene&) {
             PhysTreeCollisionAddFace(nullptr, 3, nullptr, 12, 0);
             return true;
         }},
        {"TreeCollisionEndBuild",
         [](Scene&) {
             PhysTreeCollisionEndBuild(nullptr, 1);
             return true;
         }},
        {"ReleaseCollision",
         [](Scene& s) {
             PhysReleaseCollision(s.world, nullptr);
             return true;
         }},
        {"CollisionCalculateAABB",
         [](Scene&) {
             float lo[3], hi[3];
             PhysCollisionCalculateAABB(nullptr, kIdentity, lo, hi);
             return true;
         }},
        {"BodyCreate null world",
         [](Scene& s) { return PhysBodyCreate(nullptr, s.box) == nullptr; }},
        {"BodyCreate null collision",
         [](Scene& s) { return PhysBodyCreate(s.world, nullptr) == nullptr; }},
        {"BodyDestroy",
         [](Scene& s) {
             PhysBodyDestroy(s.world, nullptr);
             return true;
         }},
        {"BodyGetUserData", [](Scene&) { return PhysBodyGetUserData(nullptr) == nullptr; }},
        {"BodyGetWorld", [](Scene&) { return PhysBodyGetWorld(nullptr) == nullptr; }},
        {"BodySetMassMatrix",
         [](Scene&) {
             PhysBodySetMassMatrix(nullptr, 1, 1, 1, 1);
             return true;
         }},
        {"BodyGetMassMatrix",
         [](Scene&) {
             float m, x, y, z;
             PhysBodyGetMassMatrix(nullptr, &m, &x, &y, &z);
             return true;
         }},
        {"BodySetMatrix",
         [](Scene&) {
             PhysBodySetMatrix(nullptr, kIdentity);
             return true;
         }},
        {"BodyGetMatrix",
         [](Scene&) {
             float m[16];
             PhysBodyGetMatrix(nullptr, m);
             return true;
         }},
        {"BodyGetMatrix null out",
         [](Scene& s) {
             // A real body with a null destination must not be written through.
             PhysBodyGetMatrix(s.body, nullptr);
             return true;
         }},
        {"BodySetVelocity",
         [](Scene&) {
             PhysBodySetVelocity(nullptr, v);
             return true;
         }},
        {"BodySetVelocity null vector",
         [](Scene& s) {
             PhysBodySetVelocity(s.body, nullptr);
             return true;
         }},
        {"BodyAddForce",
         [](Scene&) {
             PhysBodyAddForce(nullptr, v);
             return true;
         }},
        {"BodyGetLinearDamping", [](Scene&) { return PhysBodyGetLinearDamping(nullptr) == 0.0f; }},
        {"BodySetCollision",
         [](Scene& s) {
             // Clearing a body's shape with null must leave the body as it was snapshotted.
             PhysBodySetCollision(s.body, nullptr);
             return true;
         }},
        {"BodyAddImpulse",
         [](Scene&) {
             PhysBodyAddImpulse(nullptr, v, v);
             return true;
         }},
        {"BodyForEachPolygonDo",
         [](Scene&) {
             PhysBodyForEachPolygonDo(nullptr, nullptr);
             return true;
         }},
        {"JointCreateBall null world",
         [](Scene& s) { return PhysJointCreateBall(nullptr, v, s.body, nullptr) == nullptr; }},
        {"JointCreateUpVector null pin",
         [](Scene& s) { return PhysJointCreateUpVector(s.world, nullptr, s.body) == nullptr; }},
        {"JointGetStiffness", [](Scene&) { return PhysJointGetStiffness(nullptr) == 0.0f; }},
        {"JointGetUserData", [](Scene&) { return PhysJointGetUserData(nullptr) == nullptr; }},
        {"JointDestroy",
         [](Scene& s) {
             PhysJointDestroy(s.world, nullptr);
             return true;
         }},
        {"WorldDestroy",
         [](Scene&) {
             // Destroying a null world leaves the scene's own world for its destructor.
             PhysWorldDestroy(nullptr);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Scene scene;
        const Snapshot before(scene);
        // Each case must report its failure value and change nothing the snapshot covers.
        EXPECT_TRUE(c.apply(scene));
        EXPECT_TRUE(Snapshot(scene) == before);
    }
}

// The body is set resting on the slab and given two seconds to fall asleep. Each call that sets
// its state must make it active at once, and one second later it must have moved as that call
// implies.
TEST(PhysBadInput, SettingTheStateOfASleepingBodyWakesIt) {
    struct Case {
        const char* call;
        void (*apply)(PhysBody*);
        // What the body must have done one second later.
        bool (*moved)(const float matrix[16]);
    };
    // Lifted to y = 3, the body must fall below 1. Given mass 2, it must settle with its centre
    // within 0.05 of 0.5, resting on the slab.
    const Case cases[] = {
        {"SetVelocity",
         [](PhysBody* b) {
             // Moving at 4 along x, the body must be past x = 0.5 a second later.
             const float v[3] = {4, 0, 0};
             PhysBodySetVelocity(b, v);
         },
         [](const float m[16]) { return m[12] > 0.5f; }},
        {"SetAngularVelocity",
         [](PhysBody* b) {
             // A spin about y turns the x-axis row out of the x–y plane, so its z entry m[2] must
             // exceed 0.1 in size.
             const float w[3] = {0, 3, 0};
             PhysBodySetAngularVelocity(b, w);
         },
         [](const float m[16]) { return std::fabs(m[2]) > 0.1f; }},
        {"SetMatrix in the air", [](PhysBody* b) { Scene::Place(b, 0.0f, 3.0f); },
         [](const float m[16]) { return m[13] < 1.0f; }},
        {"SetMassMatrix", [](PhysBody* b) { PhysBodySetMassMatrix(b, 2, 0.4f, 0.4f, 0.4f); },
         [](const float m[16]) { return std::fabs(m[13] - 0.5f) < 0.05f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Scene scene;
        // At y = 0.5 the unit cube rests on the slab's top at y = 0. The assertion after 120 steps
        // checks that it actually froze.
        Scene::Place(scene.body, 0.0f, 0.5f);
        scene.Run(120);
        ASSERT_EQ(Internal(scene.world)->ActiveCount(), 0u);
        c.apply(scene.body);
        // Checked right after the call, before any step.
        EXPECT_EQ(Internal(scene.world)->ActiveCount(), 1u);
        scene.Run(60);
        float matrix[16];
        PhysBodyGetMatrix(scene.body, matrix);
        EXPECT_TRUE(c.moved(matrix));
    }
}

namespace {

// Memory callbacks that fail on request, with the blocks they hand out
// counted so that a leak shows.
struct FailingAllocator {
    // Function-local statics give the static callbacks shared state without definitions outside
    // the struct; this flag switches failure on and off.
    static bool& Failing() {
        static bool failing = false;
        return failing;
    }
    // Every live block maps to its size; an entry left after the world is gone is a leak.
    static std::map<void*, int>& Blocks() {
        static std::map<void*, int> blocks;
        return blocks;
    }
    // While failing, returns null and records nothing; otherwise records the block obtained from
    // malloc.
    static void* Alloc(int size) {
        if (Failing()) {
            return nullptr;
        }
        void* ptr = std::malloc(size_t(size));
        Blocks()[ptr] = size;
        return ptr;
    }
    // Forgets the block before freeing it; the size argument is not used.
    static void Free(void* ptr, int) {
        Blocks().erase(ptr);
        std::free(ptr);
    }
};

}  // namespace

TEST(PhysBadInput, AFailingAllocatorMakesEntryPointsReturnTheirFailureValue) {
    // The caches are emptied before the callbacks change, and the swap itself must be accepted.
    phReleaseMemoryCaches();
    ASSERT_TRUE(phSetMemoryCallbacks(FailingAllocator::Alloc, FailingAllocator::Free));
    FailingAllocator::Failing() = true;
    // No world can be made while every allocation fails.
    EXPECT_EQ(PhysWorldCreate(FailingAllocator::Alloc, FailingAllocator::Free), nullptr);
    FailingAllocator::Failing() = false;

    struct Case {
        const char* call;
        bool (*apply)(PhysWorld*, PhysCollision* box);
    };
    // Each case runs one entry point while allocation fails and must get that entry point's
    // failure value. WorldUpdate returns nothing, so it only has to come through.
    const Case cases[] = {
        {"CreateBox", [](PhysWorld* w,
                         PhysCollision*) { return PhysCreateBox(w, 2, 3, 4, nullptr) == nullptr; }},
        {"CreateCylinder",
         [](PhysWorld* w, PhysCollision*) {
             return PhysCreateCylinder(w, 1, 2, nullptr) == nullptr;
         }},
        {"CreateConvexHull",
         [](PhysWorld* w, PhysCollision*) {
             const float p[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
             return PhysCreateConvexHull(w, 4, p, 12, nullptr) == nullptr;
         }},
        {"CreateTreeCollision",
         [](PhysWorld* w, PhysCollision*) {
             return PhysCreateTreeCollision(w, nullptr) == nullptr;
         }},
        {"BodyCreate",
         [](PhysWorld* w, PhysCollision* box) { return PhysBodyCreate(w, box) == nullptr; }},
        {"MaterialCreateGroupId",
         [](PhysWorld* w, PhysCollision*) { return PhysMaterialCreateGroupId(w) == -1; }},
        {"WorldUpdate",
         [](PhysWorld* w, PhysCollision*) {
             PhysWorldUpdate(w, 1.0f / 60.0f);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        PhysWorld* world = PhysWorldCreate(FailingAllocator::Alloc, FailingAllocator::Free);
        ASSERT_NE(world, nullptr);
        // Allocation still works at this point, so the box and the bodies are made normally.
        PhysCollision* box = PhysCreateBox(world, 1, 1, 1, nullptr);
        // Two boxes touching, so that a step has contacts to make.
        for (int i = 0; i < 2; ++i) {
            PhysBody* body = PhysBodyCreate(world, box);
            PhysBodySetMassMatrix(body, 1, 1, 1, 1);
            float m[16];
            std::memcpy(m, kIdentity, sizeof(m));
            // Centres at 0 and 0.95 make the two unit cubes overlap by 0.05.
            m[13] = 0.95f * float(i);
            PhysBodySetMatrix(body, m);
        }
        // Failure is on only around the single call under test.
        FailingAllocator::Failing() = true;
        EXPECT_TRUE(c.apply(world, box));
        FailingAllocator::Failing() = false;
        // The world carries on once memory is there again.
        PhysWorldUpdate(world, 1.0f / 60.0f);
        EXPECT_TRUE(WorldIsFinite(world));
        PhysReleaseCollision(world, box);
        PhysWorldDestroy(world);
        // Once the world is destroyed, no block from these callbacks may remain, which shows the
        // failed call leaked nothing.
        EXPECT_TRUE(FailingAllocator::Blocks().empty());
    }
    phSetMemoryCallbacks(nullptr, nullptr);
}

// The box is never released, the compound's pointer is dropped and the mesh's build is left open;
// destroying the world alone must free every block.
TEST(PhysBadInput, DestroyingTheWorldDestroysShapesNeverReleased) {
    phReleaseMemoryCaches();
    ASSERT_TRUE(phSetMemoryCallbacks(FailingAllocator::Alloc, FailingAllocator::Free));
    PhysWorld* world = PhysWorldCreate(FailingAllocator::Alloc, FailingAllocator::Free);
    // Allocation never fails in this test, so creation results are not checked.
    PhysCollision* box = PhysCreateBox(world, 1, 1, 1, nullptr);
    PhysCollision* parts[1] = {box};
    ASSERT_NE(PhysCreateCompoundCollision(world, 1, parts), nullptr);
    PhysCollision* mesh = PhysCreateTreeCollision(world, nullptr);
    PhysTreeCollisionBeginBuild(mesh);
    PhysWorldDestroy(world);
    EXPECT_TRUE(FailingAllocator::Blocks().empty());
    phSetMemoryCallbacks(nullptr, nullptr);
}

TEST(PhysBadInput, TheLargestBoxesMeetWithoutLeavingTheFloatRange) {
    // Two boxes of the largest accepted length at one place, one of them
    // spinning: every distance the contacts compare stays a number.
    PhysWorld* world = PhysWorldCreate(nullptr, nullptr);
    // 2e6 is refused while 1e6 is accepted, and the test treats 1e6 as the largest length.
    EXPECT_EQ(PhysCreateBox(world, 2e6f, 1, 1, nullptr), nullptr);
    PhysCollision* rod = PhysCreateBox(world, 1e6f, 1, 1, nullptr);
    ASSERT_NE(rod, nullptr);
    // Both bodies sit at the origin with identity rotation, fully overlapping; still keeps a new
    // body's zero mass.
    PhysBody* still = PhysBodyCreate(world, rod);
    PhysBody* spinning = PhysBodyCreate(world, rod);
    PhysReleaseCollision(world, rod);
    PhysBodySetMassMatrix(spinning, 1, 1, 1, 1);
    const float spin[3] = {0, 5, 0};
    // A spin of 5 about y sweeps the long axis round through the other body over the ten steps.
    PhysBodySetAngularVelocity(spinning, spin);
    for (int i = 0; i < 10; ++i) {
        PhysWorldUpdate(world, 1.0f / 60.0f);
    }
    EXPECT_TRUE(WorldIsFinite(world));
    // Shows the still body was made; it is not read again before the world is destroyed.
    EXPECT_NE(still, nullptr);
    PhysWorldDestroy(world);
}
