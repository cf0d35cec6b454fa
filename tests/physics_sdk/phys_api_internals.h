// The SDK's objects behind the interface's handles, for the tests of the
// interface that look inside.
#ifndef TESTS_PHYSICS_SDK_PHYS_API_INTERNALS_H
#define TESTS_PHYSICS_SDK_PHYS_API_INTERNALS_H

#include "physics_sdk/phys.h"

#include "dynamics/rigid_body.h"
#include "dynamics/world.h"

inline phPhysicsWorld* Internal(PhysWorld* world) {
    return reinterpret_cast<phPhysicsWorld*>(world);
}
inline phRigidBody* Internal(PhysBody* body) { return phRigidBody::FromHandle(body); }

#endif
