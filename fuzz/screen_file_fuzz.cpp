// Screen files the way a menu reads its own: built into the morph tree of a
// screen. Beside the file lies one small picture, "picture.bbq", which the
// seeds' sprite morphs show; any other picture is missing, and its sprite
// morph ends the build with that error.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/exception.h"
#include "engine/ui/screen_file.h"
#include "engine/ui/screen_morph.h"
#include "fuzz/fuzz_file.h"

namespace {

const char PICTURE[] = GEARHAVEN_SOURCE_DIR "/fuzz/corpus/bbq_image/tiny_rgba.bbq";

// Puts the picture beside the screen file and returns the file's name. The
// standard library's copy, because Boost 1.74's fails with "Invalid
// cross-device link" where the temporary folder is on another file system
// than the source tree (a /tmp in memory, for one).
std::string PlacePictureBeside(const std::string& screenFile) {
    std::filesystem::copy_file(PICTURE,
                               std::filesystem::path(screenFile).parent_path() / "picture.bbq");
    return screenFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFile file("screen.txt");
    static const std::string name = PlacePictureBeside(file.Write(data, 0));
    file.Write(data, size);
    const std::shared_ptr<orvel::ScreenMorph> screen = std::make_shared<orvel::ScreenMorph>();
    try {
        orvel::LoadScreen(screen.get(), name);
    } catch (const orvel::Exception&) {
    }
    return 0;
}
