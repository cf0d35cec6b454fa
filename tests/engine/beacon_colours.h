#pragma once

#include "tests/engine/gl_draw_fixture.h"

// Colours of the beacon pictures (resources/sprites/beacon), as sprite_gen
// draws them: the mast, the pennant to its right, and the lamp of each of
// the four frames.
inline constexpr Rgb MAST = {90, 90, 90};
inline constexpr Rgb PENNANT = {40, 80, 220};
inline constexpr Rgb LAMP[4] = {{255, 40, 40}, {255, 140, 0}, {255, 230, 40}, {255, 140, 0}};
