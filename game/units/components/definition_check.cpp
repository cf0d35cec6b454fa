/*
 * Range checks for definition values: each reader returns the value as read or throws through
 * Refuse, whose message ends with OBJECT_DEFINITIONS_FILE.
 */
#include "game/units/components/definition_check.h"

#include <cmath>
#include <sstream>

#include "engine/core/exception.h"

const char OBJECT_DEFINITIONS_FILE[] = "resources/objectfile1.txt";

namespace {

// A template so that an int prints as an int and a float as a float in the message; [[noreturn]]
// lets the readers go on to return after calling it.
template <typename T>
[[noreturn]] void Refuse(const std::string& part, const std::string& object, PropertyKey key,
                         T value, const char* rule) {
    std::ostringstream text;
    text << "The " << part << " " << object << " has a " << key.GetName() << " of " << value
         << "; it must be " << rule << ".\nIn file: " << OBJECT_DEFINITIONS_FILE;
    throw orvel::ExceptionGeneral(text.str());
}

}  // namespace

int ReadNotNegativeInt(const orvel::Properties& entry, PropertyKey key, const std::string& part,
                       const std::string& object) {
    const int value = entry.GetInt(key);
    if (value < 0) {
        Refuse(part, object, key, value, "0 or more");
    }
    return value;
}

float ReadPositiveFloat(const orvel::Properties& entry, PropertyKey key, const std::string& part,
                        const std::string& object) {
    const float value = entry.GetFloat(key);
    // isfinite refuses NaN, which would pass value <= 0.0f since every comparison with NaN is
    // false, and refuses infinity too.
    if (!std::isfinite(value) || value <= 0.0f) {
        Refuse(part, object, key, value, "above 0");
    }
    return value;
}
