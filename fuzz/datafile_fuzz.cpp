// Datafiles, the game's way: the datafile is indexed from its headers, then
// each member that the index holds is loaded by its resource name, as the
// game loads its font, samples and files. Whatever the index accepts must
// load, or fail with the engine's error, without a fault; a font that loads
// must keep within the bounds on what a font may need.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <allegro.h>
// After allegro.h: the layout of the library's mono fonts.
#include <allegro/internal/aintern.h>

#include "engine/core/exception.h"
#include "engine/resources/datafile_walk.h"
#include "engine/resources/resource.h"
#include "fuzz/fuzz_file.h"

namespace {

const std::string NESTED = ".dat";

// The resource names of the members that the index holds: the names the game
// would look each one up by, its path without the ".dat" of each folder
// ("resources.dat/sounds.dat/beep.wav" is "resources/sounds/beep.wav").
std::vector<std::string> MemberNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    std::vector<std::string> folders;
    orvel::MemoryDatafileSource source(data, size);
    orvel::WalkDatafileIndex(
        source, [&names, &folders](const std::u32string&, const orvel::DatafileMember& member) {
            const std::string folder =
                member.parent == orvel::NO_DATAFILE_PARENT ? std::string() : folders[member.parent];
            names.push_back(folder + member.name);
            std::string asFolder = member.name;
            if (asFolder.size() >= NESTED.size() &&
                asFolder.compare(asFolder.size() - NESTED.size(), NESTED.size(), NESTED) == 0) {
                asFolder.resize(asFolder.size() - NESTED.size());
            }
            folders.push_back(folder + asFolder + "/");
        });
    return names;
}

// Stops the run when the font, as the library built it, reaches past the
// bounds: the game would spend more than it can afford converting it.
void CheckFontBounds(const FONT* font) {
    uint64_t glyphs = 0;
    uint64_t pixels = 0;
    for (auto* range = static_cast<const FONT_MONO_DATA*>(font->data); range != nullptr;
         range = range->next) {
        for (int character = range->begin; character < range->end; ++character) {
            const FONT_GLYPH* glyph = range->glyphs[character - range->begin];
            if (glyph->w <= 0 || glyph->h <= 0 || uint32_t(glyph->w) > orvel::MAX_GLYPH_SIDE ||
                uint32_t(glyph->h) > orvel::MAX_GLYPH_SIDE) {
                std::abort();
            }
            ++glyphs;
            pixels += uint64_t(glyph->w) * uint64_t(glyph->h);
        }
    }
    if (glyphs > orvel::MAX_FONT_GLYPHS || pixels > orvel::MAX_FONT_PIXELS) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("input.dat");
    const std::string& name = file.Write(data, size);
    try {
        orvel::SetDatafilePath(name);
    } catch (const orvel::Exception&) {
        return 0;
    }
    for (const std::string& member : MemberNames(data, size)) {
        try {
            const orvel::AccessInterfacePtr access = orvel::LoadDatafileObject(member);
            if (access->object && access->object->type == DAT_FONT) {
                CheckFontBounds(static_cast<const FONT*>(access->object->dat));
            }
            orvel::ReadResource(member);
        } catch (const orvel::Exception&) {
        }
    }
    orvel::ClearDatafilePath();
    return 0;
}
