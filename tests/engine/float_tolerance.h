#pragma once

// How far a float that the engine works out may be from the value a test
// works out by hand: rounding only.
inline constexpr float TOLERANCE = 1e-6f;
