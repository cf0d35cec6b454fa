// The settings round trip: whatever settings file the game starts with, the
// settings it then saves read back as the same settings, without a message
// about a damaged file and without a failed save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

#include "app/settings.h"
#include "app/show_message.h"
#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/core/property_file.h"
#include "fuzz/fuzz_file.h"

namespace {

const PropertyKey KEY_SETTINGS("TARNMOORE_Settings");
const char SETTINGS_IN_CONFIG[] = "Orrowick/Gearhaven/settings.txt";

std::string Printed() {
    std::ostringstream text;
    orvel::PrintProperties(*orvel::GlobalProperties().GetProperties(KEY_SETTINGS), text, 0);
    return text.str();
}

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "Settings round trip: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file's private folder stands for the player's configuration folder.
    // Its name is known from a first write, which fails while the game's
    // folder does not exist yet.
    static FuzzFile file(SETTINGS_IN_CONFIG);
    static const boost::filesystem::path gameFolder =
        boost::filesystem::path(file.Write(data, 0)).parent_path();
    static const std::string config = gameFolder.parent_path().parent_path().string();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Each input starts from an empty folder: the game keeps every damaged
    // file aside under a new name, up to a limit.
    boost::filesystem::remove_all(gameFolder);
    boost::filesystem::create_directories(gameFolder);
    file.Write(data, size);

    SetMessageHandler([](const std::string&) {});
    LoadSettings();
    try {
        SaveSettings();
    } catch (const orvel::Exception& error) {
        Fault("the settings read cannot be saved: " + error.What());
    }
    const std::string loaded = Printed();
    SetMessageHandler([](const std::string& text) { Fault("the saved file is refused: " + text); });
    LoadSettings();
    if (Printed() != loaded) {
        Fault("the settings read back differ from those saved:\n" + loaded + "\nread back:\n" +
              Printed());
    }
    return 0;
}
