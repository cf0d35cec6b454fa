/*
 * Tests the physics world: stepping defaults, sleeping and freeze thresholds, freezing, the
 * leave-world callback, callback order, and destruction from inside callbacks. Plain callback
 * functions log into a Record reached through the global g_record. RecordedScene points g_record
 * at its own record when it is built and again before it destroys its world, so callbacks fired
 * during that destruction are still logged. Bodies and joints carry an integer in their user data,
 * and Number reads it back, so every log is keyed by that number. Tests add per-number actions
 * that call the world from inside callbacks; some wrap a scene in a counting allocator to check
 * that no memory block is left.
 */
#include "dynamics/world.h"

#include "body_test_shape.h"
#include "counting_allocator.h"
#include "dynamics/two_body_joint.h"
#include "world_test_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// What the callbacks saw, by body or joint (user data holds a number).
struct Record {
    // Each map counts callback calls by body or joint number. operator[] on a missing key reads as
    // 0, which the tests rely on when they expect no calls.
    std::map<int, int> transforms;
    std::map<int, int> destroyed;
    std::map<int, int> jointsDestroyed;
    // Entries such as "1 off", in the order the activation callback ran, so tests compare whole
    // sequences.
    std::vector<std::string> activations;
    // Body numbers in the order the force callbacks ran within and across updates.
    std::vector<int> forceOrder;
    std::vector<int> leftWorld;
    // Run by the force callback of body `key`.
    std::map<int, std::function<void()>> onForce;
    // Run by the destructor callback of body `key` or joint `key`.
    std::map<int, std::function<void()>> onDestroy;
    // Looked up with the joint's number, so joint 1 and body 1 can carry different actions.
    std::map<int, std::function<void()>> onJointDestroy;
};

// The callbacks receive only the body or joint handle, so this pointer is their only way to reach
// the current scene's record.
Record* g_record = nullptr;

// Reverses the intptr_t round trip done in Body, turning the user-data pointer back into the
// stored number.
int Number(PhysBody* body) {
    return int(reinterpret_cast<intptr_t>(phRigidBody::FromHandle(body)->UserData()));
}

// The joint handle is reinterpreted as phTwoBodyJoint to read the number stored by Joint.
int Number(PhysJoint* joint) {
    return int(reinterpret_cast<intptr_t>(reinterpret_cast<phTwoBodyJoint*>(joint)->UserData()));
}

// The number is logged before the action runs, so a body that destroys itself in its action still
// appears in forceOrder.
void OnForce(PhysBody* body) {
    g_record->forceOrder.push_back(Number(body));
    auto action = g_record->onForce.find(Number(body));
    if (action != g_record->onForce.end()) {
        action->second();
    }
}

// The matrix is ignored; only the number of transform calls per body matters.
void OnTransform(PhysBody* body, const float*) { ++g_record->transforms[Number(body)]; }

// The count rises before the action runs. If the action destroys the same body again and the world
// calls back a second time, the count shows 2.
void OnDestroy(PhysBody* body) {
    ++g_record->destroyed[Number(body)];
    auto action = g_record->onDestroy.find(Number(body));
    if (action != g_record->onDestroy.end()) {
        action->second();
    }
}

void OnJointDestroy(PhysJoint* joint) {
    ++g_record->jointsDestroyed[Number(joint)];
    auto action = g_record->onJointDestroy.find(Number(joint));
    if (action != g_record->onJointDestroy.end()) {
        action->second();
    }
}

void OnActivation(PhysBody* body, unsigned state) {
    g_record->activations.push_back(std::to_string(Number(body)) + (state ? " on" : " off"));
}

// Appends once per call, so a vector of {1} proves the callback fired exactly once.
void OnLeaveWorld(PhysBody* body) { g_record->leftWorld.push_back(Number(body)); }

// A scene whose bodies report to a record.
struct RecordedScene : TestScene {
    // The base TestScene has already created the world here. The most recently built scene owns
    // g_record.
    RecordedScene() { g_record = &record; }
    // The world goes first: its bodies' callbacks still report.
    ~RecordedScene() {
        // Re-pointed because another scene may have taken g_record meanwhile. In the leave-world
        // test, `free` is destroyed first and sets g_record to nullptr; then this scene's
        // callbacks need it back.
        g_record = &record;
        if (world != nullptr) {
            // The world must go in this destructor body. `record` is destroyed before ~TestScene
            // runs, and world destruction fires destructor callbacks into it. Setting world to
            // nullptr keeps ~TestScene from destroying the world a second time.
            phPhysicsWorld::Destroy(world);
            world = nullptr;
        }
        // Cleared so g_record never points at a record that is about to be destroyed.
        g_record = nullptr;
    }

    // Gravity defaults to off, and Cube's own gravity is disabled. Both branches are capture-less,
    // so each converts to the plain function pointer the callback field needs.
    phRigidBody* Body(int number, const phVector& position, float mass = 1.0f,
                      bool gravity = false) {
        phRigidBody* body = Cube(position, mass, 0.1f, false);
        // The number is stored in the pointer value itself; no memory is allocated.
        body->SetUserData(reinterpret_cast<void*>(intptr_t(number)));
        body->forceAndTorqueCallback = gravity ? [](PhysBody* b) {
            OnForce(b);
            ApplyGravity(b);
        } : OnForce;
        body->transformCallback = OnTransform;
        body->destructorCallback = OnDestroy;
        body->activationCallback = OnActivation;
        return body;
    }

    phTwoBodyJoint* Joint(int number, phRigidBody* child, phRigidBody* parent) {
        // The ball joint's pivot is the child's current position.
        phTwoBodyJoint* joint = world->CreateBallJoint(child->Position(), child, parent);
        joint->SetUserData(reinterpret_cast<void*>(intptr_t(number)));
        joint->SetDestructorCallback(OnJointDestroy);
        return joint;
    }

    Record record;
};

}  // namespace

TEST(World, CreationDefaults) {
    TestScene scene;
    phPhysicsWorld& w = *scene.world;
    // The island stamp starts at 2, and one Update moves it to 4.
    EXPECT_EQ(w.IslandStamp(), 2u);
    EXPECT_EQ(w.SolverPasses(), 0);
    EXPECT_EQ(w.EqualityRowMode(), 0);
    EXPECT_FLOAT_EQ(w.TimeStep(), 1.0f / 60.0f);
    EXPECT_EQ(w.LeaveWorldCallback(), nullptr);
    EXPECT_EQ(w.Materials().GroupCount(), 1);
    EXPECT_FLOAT_EQ(w.BroadPhase().WorldMin().x, -100.0f);
    EXPECT_FLOAT_EQ(w.BroadPhase().WorldMax().z, 100.0f);
    EXPECT_FLOAT_EQ(w.FreezeThresholds().linearSpeed, 0.001f);
    w.Update(0.01f);
    EXPECT_EQ(w.IslandStamp(), 4u);
    EXPECT_FLOAT_EQ(w.TimeStep(), 0.01f);
    // The step takes the dt passed to Update: 1 / 0.01 = 100.
    EXPECT_FLOAT_EQ(w.InvTimeStep(), 100.0f);
}

// A speed of 0.01 is below the lone-body limit, so the body sleeps after its first step. The
// impulse wakes it at once, and three steps bring the transform count to 1 + 3 = 4.
TEST(World, ALoneBodyAtRestSleepsAndAnImpulseWakesIt) {
    RecordedScene scene;
    phRigidBody* body = scene.Body(1, phVector(0.0f, 0.0f, 0.0f));
    body->SetVelocity(phVector(0.01f, 0.0f, 0.0f));
    scene.Run(10 * kStep);
    // It slept after its first step: one transform, then nothing.
    EXPECT_EQ(scene.record.transforms[1], 1);
    EXPECT_EQ(body->activeNode, nullptr);
    EXPECT_FALSE(body->IsActive());
    EXPECT_EQ(scene.record.activations, std::vector<std::string>({"1 off"}));
    scene.world->AddImpulse(body, phVector(1.0f, 0.0f, 0.0f), body->Position());
    EXPECT_TRUE(body->IsActive());
    scene.Run(3 * kStep);
    EXPECT_EQ(scene.record.transforms[1], 4);
    EXPECT_EQ(scene.record.activations, std::vector<std::string>({"1 off", "1 on"}));
}

TEST(World, FreezeThresholdsGrowWithTheIslandUpToFive) {
    struct Case {
        const char* name;
        int bodies;
        float speed;
        bool autoFreeze;
        bool sleeps;
    };
    const Case cases[] = {
        {"alone below", 1, 0.030f, true, true},
        {"alone above", 1, 0.033f, true, false},
        {"alone, spinning", 1, 0.0f, true, true},
        {"five, above one body's limit", 5, 0.04f, true, true},
        {"five, above five times it", 5, 0.071f, true, false},
        {"eight, capped at five", 8, 0.071f, true, false},
        {"five, one without auto-freeze", 5, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        RecordedScene scene;
        std::vector<phRigidBody*> bodies;
        for (int i = 0; i < c.bodies; ++i) {
            phRigidBody* body = scene.Body(i + 1, phVector(float(i), 0.0f, 0.0f));
            body->SetVelocity(phVector(0.0f, 0.0f, c.speed));
            // Body i+1 is joined to the previous body by joint i, so every body forms one island.
            if (i > 0) {
                scene.Joint(i, body, bodies.back());
            }
            bodies.push_back(body);
        }
        // Only the last body changes. In the last case bodies[0] is still expected awake, so one
        // body without auto-freeze keeps the whole chain up.
        bodies.back()->SetAutoFreeze(c.autoFreeze);
        scene.world->Update(kStep);
        EXPECT_EQ(bodies[0]->IsActive(), !c.sleeps) << c.name;
        EXPECT_EQ(scene.world->ActiveCount(), c.sleeps ? 0u : (c.autoFreeze ? 1u : 2u)) << c.name;
    }
}

// The squared accelerations may reach six times what the speeds may: a lone
// body (factor 1) whose squared acceleration lies between one and six times
// its threshold of 0.01 still sleeps; beyond six times it stays awake.
TEST(World, FreezeAccelerationsMayReachSixTimesTheSpeedFactor) {
    struct Case {
        const char* name;
        float linear;
        float angular;
        bool sleeps;
    };
    const Case cases[] = {
        {"linear 4 times", 0.2f, 0.0f, true},      {"linear 5.8 times", 0.24f, 0.0f, true},
        {"linear 6.8 times", 0.26f, 0.0f, false},  {"angular 4 times", 0.0f, 0.2f, true},
        {"angular 6.8 times", 0.0f, 0.26f, false},
    };
    for (const Case& c : cases) {
        RecordedScene scene;
        phRigidBody* body = scene.Body(1, phVector(0.0f, 0.0f, 0.0f));
        // .w is the mass and .y the inertia about y, so the force and torque give a linear or
        // angular acceleration equal to c.linear or c.angular. Squared against 0.01: 0.2² = 4×,
        // 0.24² = 5.76× and 0.26² = 6.76×.
        const phVector inertia = body->MassMatrix();
        const phVector force(c.linear * inertia.w, 0.0f, 0.0f, 0.0f);
        const phVector torque(0.0f, c.angular * inertia.y, 0.0f, 0.0f);
        // Added in the force callback so it acts during this very step.
        scene.record.onForce[1] = [body, force, torque]() {
            body->AddForce(force);
            body->AddTorque(torque);
        };
        scene.world->Update(kStep);
        EXPECT_EQ(body->IsActive(), !c.sleeps) << c.name;
    }
}

// A mass of 0 leaves the cube static. It drops out of the active set on its first update without a
// transform callback, and one unfreeze brings it back for a single update only.
TEST(World, StaticBodiesLeaveTheActiveSetWithoutMoving) {
    RecordedScene scene;
    phRigidBody* ground = scene.Body(1, phVector(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_NE(ground->activeNode, nullptr);
    scene.world->Update(kStep);
    EXPECT_EQ(ground->activeNode, nullptr);
    EXPECT_EQ(scene.record.transforms[1], 0);
    EXPECT_EQ(scene.world->VisitedCount(), 1);
    scene.world->UnfreezeBody(ground);
    scene.world->Update(kStep);
    EXPECT_EQ(ground->activeNode, nullptr);
    EXPECT_EQ(scene.record.transforms[1], 0);
    EXPECT_EQ(scene.record.activations, std::vector<std::string>({"1 off", "1 on", "1 off"}));
}

// Repeated freezes or unfreezes log only one activation change each. Frozen for 3 steps gives 0
// transforms; unfrozen for 3 steps gives 3.
TEST(World, FreezeAndUnfreeze) {
    RecordedScene scene;
    phRigidBody* body = scene.Body(1, phVector(0.0f, 0.0f, 0.0f), 1.0f, true);
    scene.world->FreezeBody(body);
    scene.world->FreezeBody(body);
    scene.Run(3 * kStep);
    EXPECT_EQ(scene.record.transforms[1], 0);
    scene.world->UnfreezeBody(body);
    scene.world->UnfreezeBody(body);
    scene.Run(3 * kStep);
    EXPECT_EQ(scene.record.transforms[1], 3);
    EXPECT_EQ(scene.record.activations, std::vector<std::string>({"1 off", "1 on"}));
}

// The pair sleeps after one step. Removing the joint wakes both bodies, fires the joint destructor
// once and leaves no constraints.
TEST(World, DestroyingAJointWakesItsSleepingBodies) {
    RecordedScene scene;
    phRigidBody* a = scene.Body(1, phVector(0.0f, 0.0f, 0.0f));
    phRigidBody* b = scene.Body(2, phVector(1.0f, 0.0f, 0.0f));
    phTwoBodyJoint* joint = scene.Joint(1, b, a);
    scene.world->Update(kStep);
    EXPECT_EQ(scene.world->ActiveCount(), 0u);
    scene.world->DestroyJoint(joint);
    EXPECT_EQ(scene.world->ActiveCount(), 2u);
    EXPECT_EQ(scene.record.jointsDestroyed[1], 1);
    EXPECT_EQ(scene.world->ConstraintCount(), 0);
}

// Starting at x = 95 and moving 60 per second, the body crosses the 100 bound from
// CreationDefaults within a few steps. Without the callback, 60 steps at 1/60 s carry it to about
// 155.
TEST(World, LeavingTheWorldCallsItsCallbackOnce) {
    RecordedScene scene;
    scene.world->SetLeaveWorldCallback(OnLeaveWorld);
    phRigidBody* body = scene.Body(1, phVector(95.0f, 0.0f, 0.0f));
    body->SetVelocity(phVector(60.0f, 0.0f, 0.0f));
    scene.Run(60 * kStep);
    EXPECT_EQ(scene.record.leftWorld, std::vector<int>({1}));
    EXPECT_EQ(body->Flags() & (kBodyActive | kBodyAutoFreeze), 0u);
    EXPECT_EQ(body->activeNode, nullptr);
    // Without the callback nothing tests the box: the body keeps moving.
    RecordedScene free;
    phRigidBody* runaway = free.Body(1, phVector(95.0f, 0.0f, 0.0f));
    runaway->SetVelocity(phVector(60.0f, 0.0f, 0.0f));
    free.Run(60 * kStep);
    EXPECT_GT(runaway->Position().x, 150.0f);
}

// Bodies 1 to 5 are destroyed, so only 6 to 11 remain. Their force callbacks must follow creation
// order.
TEST(World, CallbacksRunInCreationOrderWhateverTheAddresses) {
    RecordedScene scene;
    std::vector<phRigidBody*> bodies;
    for (int i = 1; i <= 6; ++i) {
        bodies.push_back(scene.Body(i, phVector(float(i), 0.0f, 0.0f), 1.0f, true));
    }
    // Freed slots are reused, so the later bodies sit at lower addresses.
    for (int i = 0; i < 5; ++i) {
        scene.world->DestroyBody(bodies[i]);
    }
    for (int i = 7; i <= 11; ++i) {
        scene.Body(i, phVector(float(i), 0.0f, 0.0f), 1.0f, true);
    }
    scene.world->Update(kStep);
    EXPECT_EQ(scene.record.forceOrder, std::vector<int>({6, 7, 8, 9, 10, 11}));
}

// The double destroy inside the callback must produce only one destructor call, and that call
// comes after the update ends. Body 2 is the only body left afterwards.
TEST(World, DestroyingInsideAnUpdateWaitsForItsEnd) {
    RecordedScene scene;
    phRigidBody* a = scene.Body(1, phVector(0.0f, 0.0f, 0.0f), 1.0f, true);
    scene.Body(2, phVector(5.0f, 0.0f, 0.0f), 1.0f, true);
    scene.record.onForce[1] = [&] {
        scene.world->DestroyBody(a);
        scene.world->DestroyBody(a);
        EXPECT_EQ(scene.record.destroyed[1], 0);
    };
    scene.world->Update(kStep);
    // Its transform callback still ran in that step; then it went, once.
    EXPECT_EQ(scene.record.transforms[1], 1);
    EXPECT_EQ(scene.record.destroyed[1], 1);
    EXPECT_EQ(scene.world->BodyCount(), 1u);
}

// In every case, bodies and joints must each report exactly one destruction, including when
// callbacks destroy objects already queued or dying. The allocator must also end with no blocks.
TEST(World, EveryObjectIsDestroyedOnceWhateverItsCallbacksDo) {
    struct Case {
        const char* name;
        bool inUpdate;
        // Sets up the destruction: bodies 1 to 3 (1-2 and 2-3 joined by
        // joints 1 and 2) and what their callbacks do.
        std::function<void(RecordedScene&, phRigidBody**, phTwoBodyJoint**)> start;
        // The callbacks stay for the world's own destruction.
        bool byWorld = false;
    };
    const Case cases[] = {
        {"a body's destructor destroys a queued body", true,
         [](RecordedScene& s, phRigidBody** b, phTwoBodyJoint**) {
             // Body 3 is destroyed by the force action and again by body 1's destructor, yet must
             // die once.
             s.record.onDestroy[1] = [&s, b] { s.world->DestroyBody(b[2]); };
             s.record.onForce[1] = [&s, b] {
                 s.world->DestroyBody(b[0]);
                 s.world->DestroyBody(b[2]);
             };
         }},
        {"a joint's destructor destroys its own body", true,
         [](RecordedScene& s, phRigidBody** b, phTwoBodyJoint** j) {
             s.record.onJointDestroy[1] = [&s, b] { s.world->DestroyBody(b[1]); };
             s.record.onForce[1] = [&s, j] { s.world->DestroyJoint(j[0]); };
         }},
        {"a joint's destructor destroys its own body, directly", false,
         [](RecordedScene& s, phRigidBody** b, phTwoBodyJoint** j) {
             s.record.onJointDestroy[1] = [&s, b] {
                 s.world->DestroyBody(b[1]);
                 s.world->DestroyBody(b[0]);
             };
             s.world->DestroyJoint(j[0]);
         }},
        {"a body dies with its joints while they are queued", true,
         [](RecordedScene& s, phRigidBody** b, phTwoBodyJoint** j) {
             s.record.onJointDestroy[1] = [&s, b, j] {
                 s.world->DestroyJoint(j[1]);
                 // Joint 2 and body 2 were both already queued by body 2's force action.
                 s.world->DestroyBody(b[1]);
             };
             s.record.onForce[2] = [&s, b, j] {
                 s.world->DestroyBody(b[1]);
                 s.world->DestroyJoint(j[1]);
                 s.world->DestroyJoint(j[0]);
             };
         }},
        {"a body's destructor destroys the other bodies, directly", false,
         [](RecordedScene& s, phRigidBody** b, phTwoBodyJoint**) {
             // Body 2's destructor destroys body 2 again while it is being destroyed.
             s.record.onDestroy[2] = [&s, b] {
                 s.world->DestroyBody(b[0]);
                 s.world->DestroyBody(b[2]);
                 s.world->DestroyBody(b[1]);
             };
             s.world->DestroyBody(b[1]);
         }},
        {"destructors run by the world's destruction destroy other objects", false,
         [](RecordedScene& s, phRigidBody** b, phTwoBodyJoint** j) {
             s.record.onDestroy[1] = [&s, b, j] {
                 s.world->DestroyBody(b[2]);
                 s.world->DestroyJoint(j[1]);
             };
             // Joint 1's destructor destroys body 2, one of the joint's own bodies.
             s.record.onJointDestroy[1] = [&s, b] { s.world->DestroyBody(b[1]); };
         },
         true},
    };
    for (const Case& c : cases) {
        // One allocator per case, so leaks are attributed to the right case.
        ScopedCountingAllocator allocator;
        {
            RecordedScene scene;
            phRigidBody* bodies[3];
            for (int i = 0; i < 3; ++i) {
                bodies[i] = scene.Body(i + 1, phVector(float(i), 0.0f, 0.0f), 1.0f, true);
            }
            phTwoBodyJoint* joints[2] = {scene.Joint(1, bodies[1], bodies[0]),
                                         scene.Joint(2, bodies[2], bodies[1])};
            c.start(scene, bodies, joints);
            if (c.inUpdate) {
                scene.world->Update(kStep);
            }
            // The actions are cleared so they cannot fire again. The two extra steps let deferred
            // destructions finish. byWorld cases keep the actions for the world's own destruction.
            if (!c.byWorld) {
                scene.record.onDestroy.clear();
                scene.record.onJointDestroy.clear();
                scene.record.onForce.clear();
                scene.Run(2 * kStep);
            }
            // Destroyed here, while the record is alive and still reachable, so the counts can be
            // checked. Resetting to nullptr stops the scene destructors from destroying the world
            // twice.
            phPhysicsWorld::Destroy(scene.world);
            scene.world = nullptr;
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(scene.record.destroyed[i], 1) << c.name << " body " << i;
            }
            for (int i = 1; i <= 2; ++i) {
                EXPECT_EQ(scene.record.jointsDestroyed[i], 1) << c.name << " joint " << i;
            }
        }
        // Caches are released first so that cached blocks do not count as leaks.
        phReleaseMemoryCaches();
        EXPECT_TRUE(CountingAllocator::Blocks().empty()) << c.name;
    }
}

TEST(World, DestroyingFromTheBodyWalkOrARayFilterIsDeferred) {
    RecordedScene scene;
    for (int i = 1; i <= 4; ++i) {
        scene.Body(i, phVector(float(i) * 2.0f, 0.0f, 0.0f));
    }
    // Static because the lambdas must be capture-less to convert to plain function pointers.
    static phPhysicsWorld* world;
    static int visited;
    world = scene.world;
    visited = 0;
    scene.world->ForEachBody([](PhysBody* body) {
        ++visited;
        world->DestroyBody(phRigidBody::FromHandle(body));
        // A body made during the walk is not visited.
        phCollision* shape = new TestSphere(0.25f);
        // Each visit swaps one body for a new sphere. Four are visited and four remain, all
        // spheres, with no destructor callback logged for them.
        world->CreateBody(shape)->SetUserData(reinterpret_cast<void*>(intptr_t(100)));
        shape->Release();
    });
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(scene.world->BodyCount(), 4u);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(scene.record.destroyed[i], 1);
    }
    for (int i = 1; i <= 3; ++i) {
        scene.Body(10 + i, phVector(float(i) * 2.0f, 5.0f, 0.0f));
    }
    visited = 0;
    // The ray along y = 5 meets the three cubes at x = 2, 4 and 6. Each destroy is deferred until
    // the cast ends, leaving the four spheres.
    scene.world->RayCast(
        phVector(-10.0f, 5.0f, 0.0f), phVector(10.0f, 5.0f, 0.0f),
        [](PhysBody* body, const float*, int, void*, float) {
            ++visited;
            world->DestroyBody(phRigidBody::FromHandle(body));
            return 1.0f;
        },
        nullptr);
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(scene.world->BodyCount(), 4u);
    EXPECT_EQ(scene.record.destroyed[12], 1);
}

TEST(World, AJointMadeInACallbackDoesNotReopenASolvedIsland) {
    RecordedScene scene;
    phRigidBody* first = scene.Body(1, phVector(0.0f, 0.0f, 0.0f), 1.0f, true);
    phRigidBody* second = scene.Body(2, phVector(3.0f, 0.0f, 0.0f), 1.0f, true);
    // The joint between bodies 1 and 2 is made during body 2's force callback, after both were
    // gathered for this step.
    scene.record.onForce[2] = [&] { scene.Joint(1, second, first); };
    scene.world->Update(kStep);
    EXPECT_EQ(scene.record.transforms[1], 1);
    EXPECT_EQ(scene.record.transforms[2], 1);
    EXPECT_EQ(scene.world->VisitedCount(), 2);
    scene.record.onForce.clear();
    scene.world->Update(kStep);
    EXPECT_EQ(scene.record.transforms[1], 2);
    EXPECT_EQ(scene.world->VisitedCount(), 2);
}

TEST(World, CallbacksMayFreezeUnfreezeAndCreateDuringTheIslandPass) {
    RecordedScene scene;
    std::vector<phRigidBody*> bodies;
    for (int i = 1; i <= 4; ++i) {
        bodies.push_back(scene.Body(i, phVector(float(i) * 3.0f, 0.0f, 0.0f), 1.0f, true));
    }
    // Body 1 freezes bodies 2 and 1, unfreezes body 2 and creates body 5, all in its own force
    // callback. All five still get force callbacks this step. Afterwards body 1 stays frozen,
    // while body 5 moves in both steps.
    scene.record.onForce[1] = [&] {
        scene.world->FreezeBody(bodies[1]);
        scene.world->FreezeBody(bodies[0]);
        scene.world->UnfreezeBody(bodies[1]);
        scene.Body(5, phVector(20.0f, 0.0f, 0.0f), 1.0f, true);
    };
    scene.world->Update(kStep);
    EXPECT_EQ(scene.record.forceOrder, std::vector<int>({1, 2, 3, 4, 5}));
    scene.record.onForce.clear();
    scene.world->Update(kStep);
    EXPECT_EQ(scene.record.transforms[1], 1);
    EXPECT_EQ(scene.record.transforms[5], 2);
}

TEST(World, DestroyingTheLastWorldGivesEveryBlockBack) {
    ScopedCountingAllocator allocator;
    // Without the hook, an empty block list would prove nothing.
    ASSERT_TRUE(allocator.Installed());
    phPhysicsWorld* first = phPhysicsWorld::Create();
    phPhysicsWorld* second = phPhysicsWorld::Create();
    for (phPhysicsWorld* world : {first, second}) {
        phCollision* shape = new TestSphere(0.5f);
        phRigidBody* a = world->CreateBody(shape);
        phRigidBody* b = world->CreateBody(shape);
        shape->Release();
        a->SetMass(1.0f, 1.0f, 1.0f, 1.0f);
        b->SetMass(1.0f, 1.0f, 1.0f, 1.0f);
        // Each world gets two bodies, a hinge joint and one step, so freeing has real content to
        // return.
        world->CreateHingeJoint(phVector(0.0f, 0.0f, 0.0f), phVector(0.0f, 0.0f, 1.0f), a, b);
        world->Update(kStep);
    }
    EXPECT_EQ(phPhysicsWorld::LiveCount(), 2);
    phPhysicsWorld::Destroy(first);
    phPhysicsWorld::Destroy(second);
    EXPECT_EQ(phPhysicsWorld::LiveCount(), 0);
    phReleaseMemoryCaches();
    EXPECT_TRUE(CountingAllocator::Blocks().empty());
}
