#pragma once

#include <cstddef>

#include "engine/physics/body.h"
#include "engine/physics/collision.h"
#include "game/play/level_file.h"
#include "game/play/play_field.h"

// Places on the play field in pixels, as the player sees them: world units
// times WORLD_SCALE, y up.

// The level's ground height in pixels at x pixels, between its nodes.
inline float GroundAt(const LevelFile& level, float x) {
    const float node = x / float(level.nodeSpacing);
    const size_t i = size_t(node);
    const float t = node - float(i);
    return float(level.nodeHeights[i]) * (1.0f - t) + float(level.nodeHeights[i + 1]) * t;
}

// Half a body's width, in pixels.
inline float HalfWidth(const orvel::Body& body) {
    return body.GetCollision()->GetExtent().x * WORLD_SCALE / 2.0f;
}

// Half a body's height, in pixels.
inline float HalfHeight(const orvel::Body& body) {
    return body.GetCollision()->GetExtent().y * WORLD_SCALE / 2.0f;
}

// A position (or a velocity) of the world in pixels (or pixels a second):
// x and y, z 0.
inline orvel::Vector4 PixelsOf(const orvel::Vector4& world) {
    return orvel::Vector4(world.x * WORLD_SCALE, world.y * WORLD_SCALE, 0.0f);
}

// Where the body is, in pixels.
inline orvel::Vector4 PixelsOf(const orvel::Body& body) { return PixelsOf(body.GetPosition()); }
