#pragma once

#include <string>

#include "engine/core/properties.h"
#include "engine/core/property_key.h"

// The file of the unit definitions, read once at start.
extern const char OBJECT_DEFINITIONS_FILE[];  // "resources/objectfile1.txt"

// Values of a unit's definition that the game cannot use are refused when
// the definition is read: when the object file is checked at start (see
// CheckObjectDefinitions), and again when a unit is made. Each reader
// returns the value at `key` of `entry` or throws ExceptionGeneral naming
// the part, the object, the key, the value and the object file, as in "The
// factory Depot has a timeBetweenSpawns of 0; it must be above 0.\nIn file:
// resources/objectfile1.txt".

// An int of 0 or more.
int ReadNotNegativeInt(const orvel::Properties& entry, PropertyKey key, const std::string& part,
                       const std::string& object);
// A finite float above 0.
float ReadPositiveFloat(const orvel::Properties& entry, PropertyKey key, const std::string& part,
                        const std::string& object);
