// Level files the way the game takes a player's level: the skirmish list
// parses it and opens the files it names, the level reads and checks it and
// those files in either mode, and a level that reads has its ground built in
// a world set up as a level's is.
#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/filesystem.hpp>

#include "engine/core/exception.h"
#include "engine/physics/material_groups.h"
#include "engine/physics/mechanica.h"
#include "fuzz/fuzz_file.h"
#include "game/play/level_file.h"
#include "game/play/level_ground.h"
#include "game/play/play_field.h"

namespace {

bool NeverStop() { return false; }

// Tiles exactly as wide as the ground's nodes span, which the check of the
// ground against its tiles accepts.
void BuildGround(const LevelFile& level) {
    const uint32_t width = uint32_t(level.nodeHeights.size() - 1) * uint32_t(level.nodeSpacing);
    CheckGroundFitsTiles(level, width);
    orvel::Mechanica world;
    world.SetScale(WORLD_SCALE);
    orvel::LoadMaterialGroups(world, GEARHAVEN_SOURCE_DIR "/resources/materials1.txt");
    BuildLevelGround(world, level, width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("level.txt");
    const std::string& name = file.Write(data, size);
    const std::string folder = boost::filesystem::path(name).parent_path().string();
    try {
        CheckLevelFolder(folder, NeverStop);
    } catch (const orvel::Exception&) {
    }
    try {
        CheckNamedFiles(ReadLevelFile(folder, false), NeverStop);
    } catch (const orvel::Exception&) {
    }
    // The ground is built whether or not the files named exist, which the
    // input cannot make.
    try {
        BuildGround(ReadLevelFile(folder, true));
    } catch (const orvel::Exception&) {
    }
    return 0;
}
