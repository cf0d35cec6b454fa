#pragma once

#include <cmath>

#include "engine/physics/vector4.h"

// How far apart two points lie in the plane the units move in; depth does
// not count.
inline float Distance(const orvel::Vector4& a, const orvel::Vector4& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}
