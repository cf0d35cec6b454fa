#pragma once

#include "engine/physics/mechanica.h"

// How every test world here measures, as the game's levels do: 30 pixels a
// world unit, and frames of one physics step each.
inline constexpr float SCALE = 30.0f;
inline constexpr float STEP = orvel::Mechanica::kStep;
