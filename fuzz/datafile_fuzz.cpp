// Datafiles, the game's way: the datafile is indexed from its headers, then
// each member that the index holds is loaded by its resource name, as the
// game loads its font, samples and files. Whatever the index accepts must
// load, or fail with the engine's error, without a fault.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <allegro.h>

#include "engine/core/exception.h"
#include "engine/resources/datafile_walk.h"
#include "engine/resources/resource.h"
#include "fuzz/fuzz_file.h"

namespace {

const std::string NESTED = ".dat/";

// The resource name that the game would look an object up by: its path
// without the ".dat" of each folder ("resources.dat/sounds.dat/beep.wav" is
// "resources/sounds/beep.wav").
std::string ResourceName(std::string path) {
    for (size_t at = path.find(NESTED); at != std::string::npos; at = path.find(NESTED, at)) {
        path.erase(at, NESTED.size() - 1);
        ++at;
    }
    return path;
}

// The resource names of the members that the index holds.
std::vector<std::string> MemberNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    orvel::MemoryDatafileSource source(data, size);
    orvel::WalkDatafileIndex(source,
                             [&names](const std::u32string&, const orvel::DatafileMember& member) {
                                 names.push_back(ResourceName(member.path));
                             });
    return names;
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
            orvel::LoadDatafileObject(member);
            orvel::ReadResource(member);
        } catch (const orvel::Exception&) {
        }
    }
    orvel::ClearDatafilePath();
    return 0;
}
