// Shared by the tests that drive the SDK through its interface (the public
// header alone): the identity matrix, gravity and the game's step.
#ifndef TESTS_PHYSICS_SDK_PHYS_API_HELPERS_H
#define TESTS_PHYSICS_SDK_PHYS_API_HELPERS_H

#include "physics_sdk/phys.h"

inline constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline constexpr float kGravity = 9.8f;
// The game's step: 60 updates a second.
inline constexpr float kStep = 1.0f / 60.0f;

// A force callback: the body's weight along -y, as its whole force.
inline void Weight(PhysBody* body) {
    float mass, ixx, iyy, izz;
    PhysBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    const float force[3] = {0.0f, -kGravity * mass, 0.0f};
    PhysBodySetForce(body, force);
}

#endif
