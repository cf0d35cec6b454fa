#pragma once

#include "engine/core/property_key.h"

// The registry key of the GL font that text draws with: the game stores its
// font there, and tests of text store one of their own.
inline const PropertyKey GL_FONT("glFont");
