#pragma once

#include "engine/core/properties.h"

// Checks every unit definition of the object file (OBJECT_DEFINITIONS_FILE)
// for the values that its components refuse, so that a fault of the file
// shows when it is read at start, as its syntax errors do, and not when a
// level that places such a unit is built. Throws the component's
// orvel::ExceptionGeneral naming the object, the key and the file. What the
// check cannot see without making a unit (a component name that no class
// answers to, a missing key) is still found when the unit is made.
void CheckObjectDefinitions(const orvel::Properties& definitions);
