#pragma once

#include <string>

#include <allegro.h>

#include "engine/resources/resource.h"

// The bytes of a loaded resource, whichever form it came in: an object of
// the datafile or a loose file.
inline std::string ReadAccess(const orvel::AccessInterfacePtr& access) {
    if (access->object) {
        const char* data = static_cast<const char*>(access->object->dat);
        return std::string(data, data + access->object->size);
    }
    return std::string(access->bytes.begin(), access->bytes.end());
}
