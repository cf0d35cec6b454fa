// Material files the way a level sets up its world: the groups and the
// pairs applied to a new world of the game's scale.
#include <cstddef>
#include <cstdint>

#include "engine/core/exception.h"
#include "engine/physics/material_groups.h"
#include "engine/physics/mechanica.h"
#include "fuzz/fuzz_file.h"
#include "game/play/play_field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("materials1.txt");
    const std::string& name = file.Write(data, size);
    orvel::Mechanica world;
    world.SetScale(WORLD_SCALE);
    try {
        orvel::LoadMaterialGroups(world, name);
    } catch (const orvel::Exception&) {
    }
    return 0;
}
