// The C entry points: each unpacks its arguments, applies the interface's
// clamps and defaults and forwards to the world, a body, the material pairs,
// a shape or a joint.
#include "physics_sdk/phys.h"

#include "collision/collision.h"
#include "collision/compound.h"
#include "collision/static_mesh_tree.h"
#include "core/class_ids.h"
#include "core/matrix.h"
#include "core/memory.h"
#include "dynamics/body_math.h"
#include "dynamics/rigid_body.h"
#include "dynamics/two_body_joint.h"
#include "dynamics/world.h"

#include <cmath>
#include <exception>

namespace {

// Shapes larger than this (in metres, along any size) are refused: their
// products and squared distances would leave the float range.
constexpr float kMaxShapeSize = 1e6f;

// Each handle type is the internal object cast with reinterpret_cast; the const overloads keep a
// const handle const, so getters taking a const handle reach only const members.
phPhysicsWorld* World(PhysWorld* world) { return reinterpret_cast<phPhysicsWorld*>(world); }
const phPhysicsWorld* World(const PhysWorld* world) {
    return reinterpret_cast<const phPhysicsWorld*>(world);
}
phRigidBody* Body(PhysBody* body) { return reinterpret_cast<phRigidBody*>(body); }
const phRigidBody* Body(const PhysBody* body) { return reinterpret_cast<const phRigidBody*>(body); }
phCollision* Shape(PhysCollision* shape) { return reinterpret_cast<phCollision*>(shape); }
const phCollision* Shape(const PhysCollision* shape) {
    return reinterpret_cast<const phCollision*>(shape);
}
phTwoBodyJoint* Joint(PhysJoint* joint) { return reinterpret_cast<phTwoBodyJoint*>(joint); }
const phTwoBodyJoint* Joint(const PhysJoint* joint) {
    return reinterpret_cast<const phTwoBodyJoint*>(joint);
}
phMaterial* Material(PhysMaterial* material) { return reinterpret_cast<phMaterial*>(material); }
const phMaterial* Material(const PhysMaterial* material) {
    return reinterpret_cast<const phMaterial*>(material);
}
// A creator that refuses a joint gives null, which passes on as a null handle instead of calling
// Handle through a null pointer.
PhysJoint* JointHandle(phTwoBodyJoint* joint) { return joint ? joint->Handle() : nullptr; }
// A null shape becomes a null handle, which is the failure value of each shape creator.
PhysCollision* ShapeHandle(phCollision* shape) { return reinterpret_cast<PhysCollision*>(shape); }

// A null offset gives a default-built phMatrix, which the interface documents as the identity.
phMatrix Offset(const float offset[16]) { return offset ? phMatrix(offset) : phMatrix(); }

// The static mesh behind a tree handle; null for any other shape.
phCollisionPolygonalSoup* Tree(PhysCollision* tree) {
    // The class check keeps the build entry points from treating a box, hull or compound as a
    // mesh; with such a handle they do nothing.
    phCollision* shape = Shape(tree);
    if (shape == nullptr || !shape->IsClass(kClassIdPolygonalSoup)) {
        return nullptr;
    }
    return static_cast<phCollisionPolygonalSoup*>(shape);
}

// A shape a body may carry: anything but a static mesh whose build is still
// open or that holds no face.
bool Usable(const phCollision* shape) {
    if (shape == nullptr) {
        return false;
    }
    if (!shape->IsClass(kClassIdPolygonalSoup)) {
        return true;
    }
    // When no tree mesh comes back, the shape is accepted. Otherwise a mesh between the begin and
    // end of a build, or one with no node, is refused. This is how PhysBodyCreate and
    // PhysBodySetCollision turn down open or empty meshes.
    const phTreeCollisionMesh* mesh =
        phGetTreeCollisionMesh(*static_cast<const phCollisionPolygonalSoup*>(shape));
    return mesh == nullptr || (!mesh->IsBuilding() && mesh->GetNodeCount() > 0);
}

// A null array counts as not finite, so one check refuses both a missing vector and NaN or
// infinity inside one.
bool Finite(const float* values, int count) {
    if (values == nullptr) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}
bool Finite3(const float* v) { return Finite(v, 3); }
bool FiniteMatrix(const float* m) { return Finite(m, 16); }
// An offset matrix may be null (the identity).
bool FiniteOffset(const float* m) { return m == nullptr || FiniteMatrix(m); }

// The absolute value is tested, so -2 passes as 2. A size of 0 or NaN fails value > 0, and 2e6
// fails the upper bound.
bool UsableSize(float size) {
    const float value = std::fabs(size);
    return value > 0.0f && value <= kMaxShapeSize;
}

// At least four points, each finite and within the largest shape size.
bool PointsWithin(int count, int strideInBytes, const float* points) {
    // Four is the fewest points that can span a volume; fewer are refused without reading the
    // array.
    if (count < 4) {
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(points);
    for (int i = 0; i < count; ++i) {
        // size_t arithmetic keeps i times the stride from overflowing int on large point clouds.
        const float* p = reinterpret_cast<const float*>(bytes + size_t(i) * size_t(strideInBytes));
        for (int k = 0; k < 3; ++k) {
            // The test is a negated <=, so NaN, whose comparisons are all false, is refused
            // together with infinity and anything past 1e6. A point with x = 2e6, for example,
            // refuses the whole hull.
            if (!(std::fabs(p[k]) <= kMaxShapeSize)) {
                return false;
            }
        }
    }
    return true;
}

// The work of an entry point. Nothing may leave the C interface as an
// exception: a failing allocator (or any other failure of the SDK's memory)
// ends the call with the entry point's failure value.
template <class Result, class Work>
Result Guarded(Result failure, Work work) noexcept {
    try {
        return work();
    } catch (const std::exception&) {
        return failure;
    }
}

// The form for entry points with no result. A failure just ends the call, and nothing the work did
// before the throw is undone here.
template <class Work>
void Guarded(Work work) noexcept {
    try {
        work();
    } catch (const std::exception&) {
    }
}

// Setting the state of a sleeping body wakes it, so that what was set takes
// effect in the next step.
void Wake(phRigidBody* body) {
    // A static body has nothing to wake, so UnfreezeBody is asked for only when the body is not
    // static.
    if (!body->IsStatic()) {
        body->World()->UnfreezeBody(body);
    }
}

// A point or direction as the SDK keeps it: x, y, z and w = 1.
phVector Vector(const float v[3]) { return phVector(v[0], v[1], v[2], 1.0f); }

// Only x, y and z are written; w is dropped because the interface hands back three floats.
void Store3(const phVector& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The face walk of a body: each face goes to the caller's iterator with the
// body's handle.
struct PolygonWalk {
    // Built on the stack for one walk. The shape sees it only as the void* context that
    // ForwardPolygon casts back, so it must outlive the ForEachPolygon call.
    PhysBody* body;
    PhysPolygonIterator iterator;
};

// Turns the shape's context-based face callback into the interface's callback, which takes the
// body handle first.
void ForwardPolygon(void* context, int vertexCount, const float* vertices) {
    const PolygonWalk* walk = static_cast<const PolygonWalk*>(context);
    walk->iterator(walk->body, vertexCount, vertices);
}

}  // namespace

extern "C" {

// The memory pair is installed before the world exists, so the world's own blocks already come
// through it. When phSetMemoryCallbacks refuses, null comes back and no world is made.
PhysWorld* PhysWorldCreate(PhysAllocCallback alloc, PhysFreeCallback free) {
    return Guarded(static_cast<PhysWorld*>(nullptr), [&] {
        if (!phSetMemoryCallbacks(alloc, free)) {
            return static_cast<PhysWorld*>(nullptr);
        }
        return reinterpret_cast<PhysWorld*>(phPhysicsWorld::Create());
    });
}

void PhysWorldDestroy(PhysWorld* world) {
    // Busy stands for the world being inside one of its own callbacks, so a destroy issued from
    // there is ignored.
    if (world == nullptr || World(world)->Busy()) {
        return;
    }
    Guarded([&] {
        phPhysicsWorld::Destroy(World(world));
        // phReleaseMemoryCaches runs only once no world is left; destroying one of two worlds
        // keeps the caches for the other.
        if (phPhysicsWorld::LiveCount() == 0) {
            phReleaseMemoryCaches();
        }
    });
}

void PhysWorldUpdate(PhysWorld* world, float step) {
    // The same Busy guard keeps a callback from stepping the world it is called from.
    if (world == nullptr || World(world)->Busy()) {
        return;
    }
    float s = step;
    // The test is negated so that NaN also takes the smallest step. A step of 0, -1 or NaN becomes
    // 0.001, and 0.5 becomes kDefaultTimeStep.
    if (!(s >= 0.001f)) {
        s = 0.001f;
    } else if (s > kDefaultTimeStep) {
        s = kDefaultTimeStep;
    }
    // Because s is at most kDefaultTimeStep, the quotient stays below 1. For s = kDefaultTimeStep
    // the quotient is just under 1, the floor is 0 and count is 1; the 1e-6 keeps a step of
    // exactly the default from splitting into two.
    const int count = int(std::floor(double(s) / (double(kDefaultTimeStep) + 1e-6))) + 1;
    const float subStep = s / float(count);
    Guarded([&] {
        for (int i = 0; i < count; ++i) {
            // Each sub-step is a full Update. If an exception ends the loop, the sub-steps already
            // done stay done.
            World(world)->Update(subStep);
        }
    });
}

float PhysWorldGetTimeStep(const PhysWorld* world) {
    return world != nullptr ? World(world)->TimeStep() : 0.0f;
}

void PhysWorldSetSize(PhysWorld* world, const float min[3], const float max[3]) {
    if (world == nullptr || !Finite3(min) || !Finite3(max)) {
        return;
    }
    // Only finiteness is checked here; the size limit of the interface is left to SetWorldSize.
    Guarded([&] { World(world)->SetWorldSize(Vector(min), Vector(max)); });
}

void PhysWorldSetSolverPasses(PhysWorld* world, int mode) {
    if (world != nullptr) {
        // The mode goes through unchanged; what 0, 1 and larger values mean is decided by the
        // world.
        World(world)->SetSolverPasses(mode);
    }
}

void PhysWorldSetEqualityRowMode(PhysWorld* world, int mode) {
    if (world != nullptr) {
        World(world)->SetEqualityRowMode(mode);
    }
}

void PhysWorldSetBodyLeaveWorldCallback(PhysWorld* world, PhysBodyLeaveWorldCallback callback) {
    if (world != nullptr) {
        World(world)->SetLeaveWorldCallback(callback);
    }
}

void PhysWorldFreezeBody(PhysWorld* world, PhysBody* body) {
    if (world != nullptr && body != nullptr) {
        Guarded([&] { World(world)->FreezeBody(Body(body)); });
    }
}

void PhysWorldUnfreezeBody(PhysWorld* world, PhysBody* body) {
    if (world != nullptr && body != nullptr) {
        Guarded([&] { World(world)->UnfreezeBody(Body(body)); });
    }
}

void PhysWorldForEachBodyDo(PhysWorld* world, PhysBodyIterator iterator) {
    if (world != nullptr && iterator != nullptr) {
        // A null iterator is refused here, so ForEachBody always has a function to call.
        Guarded([&] { World(world)->ForEachBody(iterator); });
    }
}

void PhysWorldRayCast(PhysWorld* world, const float p0[3], const float p1[3],
                      PhysRayFilterCallback filter, void* userData) {
    if (world == nullptr || !Finite3(p0) || !Finite3(p1)) {
        return;
    }
    Guarded([&] { World(world)->RayCast(Vector(p0), Vector(p1), filter, userData); });
}

PhysMaterialGroupId PhysMaterialCreateGroupId(PhysWorld* world) {
    if (world == nullptr) {
        return -1;
    }
    // -1 is the failure value for both a null world and a failed allocation.
    return Guarded(-1, [&] { return World(world)->Materials().CreateGroup(); });
}

void PhysMaterialSetDefaultCollidable(PhysWorld* world, PhysMaterialGroupId id0,
                                      PhysMaterialGroupId id1, int state) {
    if (world != nullptr) {
        World(world)->Materials().SetCollidable(id0, id1, state);
    }
}

void PhysMaterialSetCollisionCallback(PhysWorld* world, PhysMaterialGroupId id0,
                                      PhysMaterialGroupId id1, void* userData,
                                      PhysContactBeginCallback begin,
                                      PhysContactProcessCallback process,
                                      PhysContactEndCallback end) {
    if (world != nullptr) {
        World(world)->Materials().SetCollisionCallback(id0, id1, userData, begin, process, end);
    }
}

void PhysMaterialSetDefaultFriction(PhysWorld* world, PhysMaterialGroupId id0,
                                    PhysMaterialGroupId id1, float staticFriction,
                                    float kineticFriction) {
    // Only finiteness is checked here. The switch-off below 0.01 and the clamps the interface
    // documents for friction, elasticity and softness are left to the material pairs.
    if (world != nullptr && std::isfinite(staticFriction) && std::isfinite(kineticFriction)) {
        World(world)->Materials().SetFriction(id0, id1, staticFriction, kineticFriction);
    }
}

void PhysMaterialSetDefaultElasticity(PhysWorld* world, PhysMaterialGroupId id0,
                                      PhysMaterialGroupId id1, float elasticity) {
    if (world != nullptr && std::isfinite(elasticity)) {
        World(world)->Materials().SetElasticity(id0, id1, elasticity);
    }
}

void PhysMaterialSetDefaultSoftness(PhysWorld* world, PhysMaterialGroupId id0,
                                    PhysMaterialGroupId id1, float softness) {
    if (world != nullptr && std::isfinite(softness)) {
        World(world)->Materials().SetSoftness(id0, id1, softness);
    }
}

void PhysMaterialGetContactPositionAndNormal(const PhysMaterial* material, float position[3],
                                             float normal[3]) {
    if (material != nullptr && position != nullptr && normal != nullptr) {
        // Both outputs must be given; if either is null, nothing is written.
        Material(material)->GetContactPositionAndNormal(position, normal);
    }
}

void PhysMaterialSetContactFrictionState(PhysMaterial* material, int state, int index) {
    if (material != nullptr) {
        Material(material)->SetContactFrictionState(state, index);
    }
}

void PhysMaterialSetContactTangentDirection(PhysMaterial* material, const float direction[3]) {
    if (material != nullptr && Finite3(direction)) {
        Material(material)->SetContactTangentDirection(direction);
    }
}

PhysCollision* PhysCreateBox(PhysWorld* world, float dx, float dy, float dz,
                             const float offset[16]) {
    // Every size and the offset are checked before any work, so a refused box costs no allocation.
    // The world's shapes may hand back an existing equal box with one more reference.
    if (world == nullptr || !UsableSize(dx) || !UsableSize(dy) || !UsableSize(dz) ||
        !FiniteOffset(offset)) {
        return nullptr;
    }
    return Guarded(static_cast<PhysCollision*>(nullptr), [&] {
        return ShapeHandle(World(world)->Shapes().CreateBox(dx, dy, dz, Offset(offset)));
    });
}

PhysCollision* PhysCreateCylinder(PhysWorld* world, float radius, float height,
                                  const float offset[16]) {
    // Radius and height pass the same size test as box sides, so a negative radius counts by its
    // magnitude.
    if (world == nullptr || !UsableSize(radius) || !UsableSize(height) || !FiniteOffset(offset)) {
        return nullptr;
    }
    return Guarded(static_cast<PhysCollision*>(nullptr), [&] {
        return ShapeHandle(World(world)->Shapes().CreateCylinder(radius, height, Offset(offset)));
    });
}

PhysCollision* PhysCreateConvexHull(PhysWorld* world, int count, const float* points,
                                    int strideInBytes, const float offset[16]) {
    // Order matters here. Null points and a stride under 12 bytes are refused before PointsWithin
    // reads the array, so it never steps by a stride shorter than one point.
    if (world == nullptr || points == nullptr || strideInBytes < int(3 * sizeof(float)) ||
        !FiniteOffset(offset) || !PointsWithin(count, strideInBytes, points)) {
        return nullptr;
    }
    return Guarded(static_cast<PhysCollision*>(nullptr), [&] {
        return ShapeHandle(
            World(world)->Shapes().CreateConvexHull(count, strideInBytes, points, Offset(offset)));
    });
}

PhysCollision* PhysCreateCompoundCollision(PhysWorld* world, int count,
                                           PhysCollision* const* parts) {
    // Only the count and the array are checked here; the parts themselves are left to
    // CreateCompound.
    if (world == nullptr || count <= 0 || parts == nullptr) {
        return nullptr;
    }
    return Guarded(static_cast<PhysCollision*>(nullptr), [&] {
        // The handle array is cast as a whole, which holds because ShapeHandle makes a handle the
        // shape pointer itself.
        return ShapeHandle(World(world)->Shapes().CreateCompound(
            count, reinterpret_cast<phCollision* const*>(parts)));
    });
}

PhysCollision* PhysCreateTreeCollision(PhysWorld* world, PhysTreeCollisionFaceCallback callback) {
    if (world == nullptr) {
        return nullptr;
    }
    return Guarded(static_cast<PhysCollision*>(nullptr), [&] {
        // Three draws of the SDK's sequence key the new mesh apart from every
        // other.
        const uint32_t draw0 = phRandomNext();
        const uint32_t draw1 = phRandomNext();
        const uint32_t draw2 = phRandomNext();
        phCollisionPolygonalSoup* tree =
            phCreateTreeCollision(World(world), callback, draw0, draw1, draw2);
        // The mesh is registered with the world's shapes right away, before it holds any face, so
        // that UpdateStaticMesh at the end of the build has an entry to move.
        World(world)->Shapes().AddStaticMesh(tree);
        return ShapeHandle(tree);
    });
}

void PhysTreeCollisionBeginBuild(PhysCollision* tree) {
    if (phCollisionPolygonalSoup* mesh = Tree(tree)) {
        Guarded([&] { phTreeCollisionBeginBuild(*mesh); });
    }
}

void PhysTreeCollisionAddFace(PhysCollision* tree, int vertexCount, const float* vertices,
                              int strideInBytes, int faceAttribute) {
    phCollisionPolygonalSoup* mesh = Tree(tree);
    if (mesh == nullptr || vertexCount < 3 || vertices == nullptr ||
        strideInBytes < int(3 * sizeof(float))) {
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(vertices);
    // Every vertex is checked at its stride before anything is added, so one non-finite vertex
    // drops the whole face. With three vertices at stride 12, the reads are at bytes 0, 12 and 24.
    for (int i = 0; i < vertexCount; ++i) {
        if (!Finite3(reinterpret_cast<const float*>(bytes + size_t(i) * size_t(strideInBytes)))) {
            return;
        }
    }
    Guarded([&] {
        // The face attribute is passed through unchanged.
        phTreeCollisionAddFace(*mesh, vertexCount, vertices, strideInBytes, faceAttribute);
    });
}

void PhysTreeCollisionEndBuild(PhysCollision* tree, int optimize) {
    phCollisionPolygonalSoup* mesh = Tree(tree);
    if (mesh == nullptr) {
        return;
    }
    Guarded([&] {
        // If phTreeCollisionEndBuild reports failure, the cache entry stays where it was.
        if (!phTreeCollisionEndBuild(*mesh, optimize)) {
            return;
        }
        // The mesh knows its world; the cache moves it to its new key.
        phTreeCollisionMesh* treeMesh = phGetTreeCollisionMesh(*mesh);
        // This entry point takes no world parameter, so the world is read from the mesh.
        static_cast<phPhysicsWorld*>(treeMesh->GetWorld())->Shapes().UpdateStaticMesh(mesh);
    });
}

void PhysReleaseCollision(PhysWorld* world, PhysCollision* collision) {
    if (world != nullptr && collision != nullptr) {
        // The release goes through the world, because the shapes were made by its Shapes() and are
        // shared from there.
        Guarded([&] { World(world)->ReleaseShape(Shape(collision)); });
    }
}

void PhysCollisionCalculateAABB(const PhysCollision* collision, const float matrix[16],
                                float min[3], float max[3]) {
    // The matrix must be given and finite, and nothing is written unless both outputs exist.
    if (collision == nullptr || !FiniteMatrix(matrix) || min == nullptr || max == nullptr) {
        return;
    }
    phVector boxMin;
    phVector boxMax;
    // CalcAABB fills phVector pairs, and Store3 copies their x, y and z into the caller's arrays.
    Shape(collision)->CalcAABB(phMatrix(matrix), boxMin, boxMax);
    Store3(boxMin, min);
    Store3(boxMax, max);
}

PhysBody* PhysBodyCreate(PhysWorld* world, PhysCollision* collision) {
    // Usable also returns false for a null handle, so a missing shape, an open mesh and an empty
    // mesh all give null before anything is allocated.
    if (world == nullptr || !Usable(Shape(collision))) {
        return nullptr;
    }
    // The result is the body's Handle(), the value that Body() casts back in every other body
    // entry point.
    return Guarded(static_cast<PhysBody*>(nullptr),
                   [&] { return World(world)->CreateBody(Shape(collision))->Handle(); });
}

void PhysBodyDestroy(PhysWorld* world, PhysBody* body) {
    if (world != nullptr && body != nullptr) {
        Guarded([&] { World(world)->DestroyBody(Body(body)); });
    }
}

void PhysBodySetUserData(PhysBody* body, void* userData) {
    if (body != nullptr) {
        Body(body)->SetUserData(userData);
    }
}

void* PhysBodyGetUserData(const PhysBody* body) {
    return body != nullptr ? Body(body)->UserData() : nullptr;
}

PhysWorld* PhysBodyGetWorld(const PhysBody* body) {
    return body != nullptr ? reinterpret_cast<PhysWorld*>(Body(body)->World()) : nullptr;
}

void PhysBodySetTransformCallback(PhysBody* body, PhysBodyTransformCallback callback) {
    if (body != nullptr) {
        // The callback fields are written directly; a null callback is stored as given.
        Body(body)->transformCallback = callback;
    }
}

void PhysBodySetForceAndTorqueCallback(PhysBody* body, PhysBodyForceAndTorqueCallback callback) {
    if (body != nullptr) {
        Body(body)->forceAndTorqueCallback = callback;
    }
}

void PhysBodySetDestructorCallback(PhysBody* body, PhysBodyDestructorCallback callback) {
    if (body != nullptr) {
        Body(body)->destructorCallback = callback;
    }
}

void PhysBodySetMassMatrix(PhysBody* body, float mass, float ixx, float iyy, float izz) {
    // All four values are checked together, so a NaN inertia is refused along with a NaN mass.
    // Absolute values and clamping are left to SetMass.
    const float values[4] = {mass, ixx, iyy, izz};
    if (body == nullptr || !Finite(values, 4)) {
        return;
    }
    Guarded([&] {
        Body(body)->SetMass(mass, ixx, iyy, izz);
        // Wake runs after SetMass, so a mass that makes the body static skips the wake.
        Wake(Body(body));
    });
}

void PhysBodyGetMassMatrix(const PhysBody* body, float* mass, float* ixx, float* iyy, float* izz) {
    // All four outputs are required; one null pointer means nothing is written.
    if (body == nullptr || mass == nullptr || ixx == nullptr || iyy == nullptr || izz == nullptr) {
        return;
    }
    Body(body)->GetMass(*mass, *ixx, *iyy, *izz);
}

void PhysBodySetMatrix(PhysBody* body, const float matrix[16]) {
    if (body == nullptr || !FiniteMatrix(matrix)) {
        return;
    }
    Guarded([&] {
        Body(body)->SetMatrix(phMatrix(matrix));
        Wake(Body(body));
    });
}

void PhysBodyGetMatrix(const PhysBody* body, float matrix[16]) {
    if (body != nullptr && matrix != nullptr) {
        // Store writes all 16 floats of the body's matrix.
        Body(body)->Matrix().Store(matrix);
    }
}

void PhysBodySetForce(PhysBody* body, const float force[3]) {
    if (body != nullptr && Finite3(force)) {
        // Unlike the matrix and velocity setters, setting force or torque does not wake the body.
        Body(body)->SetForce(Vector(force));
    }
}

void PhysBodyAddForce(PhysBody* body, const float force[3]) {
    if (body != nullptr && Finite3(force)) {
        Body(body)->AddForce(phVector(force[0], force[1], force[2], 0.0f));
    }
}

void PhysBodyGetForce(const PhysBody* body, float force[3]) {
    if (body != nullptr && force != nullptr) {
        Store3(Body(body)->Force(), force);
    }
}

void PhysBodySetTorque(PhysBody* body, const float torque[3]) {
    if (body != nullptr && Finite3(torque)) {
        Body(body)->SetTorque(Vector(torque));
    }
}

void PhysBodyGetTorque(const PhysBody* body, float torque[3]) {
    if (body != nullptr && torque != nullptr) {
        Store3(Body(body)->Torque(), torque);
    }
}

void PhysBodySetVelocity(PhysBody* body, const float velocity[3]) {
    if (body == nullptr || !Finite3(velocity)) {
        return;
    }
    Guarded([&] {
        Body(body)->SetVelocity(Vector(velocity));
        Wake(Body(body));
    });
}

void PhysBodyGetVelocity(const PhysBody* body, float velocity[3]) {
    if (body != nullptr && velocity != nullptr) {
        Store3(Body(body)->Velocity(), velocity);
    }
}

void PhysBodySetAngularVelocity(PhysBody* body, const float omega[3]) {
    if (body == nullptr || !Finite3(omega)) {
        return;
    }
    Guarded([&] {
        Body(body)->SetAngularVelocity(Vector(omega));
        Wake(Body(body));
    });
}

void PhysBodyGetAngularVelocity(const PhysBody* body, float omega[3]) {
    if (body != nullptr && omega != nullptr) {
        Store3(Body(body)->AngularVelocity(), omega);
    }
}

void PhysBodySetLinearDamping(PhysBody* body, float damping) {
    if (body != nullptr) {
        // The clamp into [0, 1] and the per-step factor are left to the body.
        Body(body)->SetLinearDamping(damping);
    }
}

float PhysBodyGetLinearDamping(const PhysBody* body) {
    return body != nullptr ? Body(body)->GetLinearDamping() : 0.0f;
}

void PhysBodySetAngularDamping(PhysBody* body, const float damping[3]) {
    if (body != nullptr && damping != nullptr) {
        // The three per-axis values are packed with w = 1, like any other vector passed in.
        Body(body)->SetAngularDamping(Vector(damping));
    }
}

void PhysBodyGetAngularDamping(const PhysBody* body, float damping[3]) {
    if (body != nullptr && damping != nullptr) {
        Store3(Body(body)->GetAngularDamping(), damping);
    }
}

void PhysBodySetCollision(PhysBody* body, PhysCollision* collision) {
    if (body == nullptr || !Usable(Shape(collision))) {
        return;
    }
    // The same Usable test as in PhysBodyCreate applies, so this path also turns down an open or
    // empty mesh. The change itself goes through the body's world.
    Guarded([&] { Body(body)->World()->SetBodyShape(Body(body), Shape(collision)); });
}

void PhysBodySetMaterialGroupId(PhysBody* body, PhysMaterialGroupId id) {
    if (body != nullptr) {
        Body(body)->SetMaterialGroup(id);
    }
}

void PhysBodySetAutoFreeze(PhysBody* body, int state) {
    if (body != nullptr) {
        // Any nonzero state turns auto-freeze on.
        Body(body)->SetAutoFreeze(state != 0);
    }
}

void PhysBodyAddImpulse(PhysBody* body, const float deltaVelocity[3], const float point[3]) {
    if (body == nullptr || !Finite3(deltaVelocity) || !Finite3(point)) {
        return;
    }
    // The velocity change and the point must both be finite; the impulse itself is applied by the
    // body's world.
    Guarded(
        [&] { Body(body)->World()->AddImpulse(Body(body), Vector(deltaVelocity), Vector(point)); });
}

void PhysBodyForEachPolygonDo(PhysBody* body, PhysPolygonIterator iterator) {
    if (body == nullptr || iterator == nullptr) {
        return;
    }
    Guarded([&] {
        // The walk lives in this frame for the whole ForEachPolygon call, which hands each face to
        // ForwardPolygon with the walk as context.
        PolygonWalk walk = {body, iterator};
        Body(body)->Shape()->ForEachPolygon(Body(body)->ShapeMatrix(), &walk, ForwardPolygon);
    });
}

PhysJoint* PhysJointCreateBall(PhysWorld* world, const float pivot[3], PhysBody* child,
                               PhysBody* parent) {
    // Child and parent are passed unchecked to the world's creator. A refusal comes back as null,
    // which JointHandle keeps as null.
    if (world == nullptr || !Finite3(pivot)) {
        return nullptr;
    }
    return Guarded(static_cast<PhysJoint*>(nullptr), [&] {
        return JointHandle(World(world)->CreateBallJoint(Vector(pivot), Body(child), Body(parent)));
    });
}

PhysJoint* PhysJointCreateHinge(PhysWorld* world, const float pivot[3], const float pin[3],
                                PhysBody* child, PhysBody* parent) {
    // The pin is checked only for finiteness here; a zero-length pin is left to the world.
    if (world == nullptr || !Finite3(pivot) || !Finite3(pin)) {
        return nullptr;
    }
    return Guarded(static_cast<PhysJoint*>(nullptr), [&] {
        return JointHandle(
            World(world)->CreateHingeJoint(Vector(pivot), Vector(pin), Body(child), Body(parent)));
    });
}

PhysJoint* PhysJointCreateSlider(PhysWorld* world, const float pivot[3], const float pin[3],
                                 PhysBody* child, PhysBody* parent) {
    if (world == nullptr || !Finite3(pivot) || !Finite3(pin)) {
        return nullptr;
    }
    return Guarded(static_cast<PhysJoint*>(nullptr), [&] {
        return JointHandle(
            World(world)->CreateSliderJoint(Vector(pivot), Vector(pin), Body(child), Body(parent)));
    });
}

PhysJoint* PhysJointCreateUpVector(PhysWorld* world, const float pin[3], PhysBody* body) {
    if (world == nullptr || !Finite3(pin)) {
        return nullptr;
    }
    return Guarded(static_cast<PhysJoint*>(nullptr), [&] {
        // The up-vector joint takes one body and no pivot, so only the pin is checked.
        return JointHandle(World(world)->CreateUpVectorJoint(Vector(pin), Body(body)));
    });
}

void PhysJointSetUserData(PhysJoint* joint, void* userData) {
    if (joint != nullptr) {
        Joint(joint)->SetUserData(userData);
    }
}

void* PhysJointGetUserData(const PhysJoint* joint) {
    return joint != nullptr ? Joint(joint)->UserData() : nullptr;
}

void PhysJointSetStiffness(PhysJoint* joint, float stiffness) {
    // Only finiteness is checked; the stiffness range is left to the joint.
    if (joint != nullptr && std::isfinite(stiffness)) {
        Joint(joint)->SetStiffness(stiffness);
    }
}

float PhysJointGetStiffness(const PhysJoint* joint) {
    return joint != nullptr ? Joint(joint)->GetStiffness() : 0.0f;
}

void PhysJointSetDestructorCallback(PhysJoint* joint, PhysJointDestructorCallback callback) {
    if (joint != nullptr) {
        Joint(joint)->SetDestructorCallback(callback);
    }
}

void PhysJointDestroy(PhysWorld* world, PhysJoint* joint) {
    if (world != nullptr && joint != nullptr) {
        // The joint is destroyed through the world, which is also where its destructor callback
        // lives.
        Guarded([&] { World(world)->DestroyJoint(Joint(joint)); });
    }
}
}
