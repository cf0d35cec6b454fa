#include "platform/app_data_folder.h"

#include <cstdlib>

namespace {

// Where the folder lies in the home folder.
const char CONFIG_IN_HOME[] = "/.config";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

bool FindAppDataFolder(std::string& folder) {
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(config)) {
        folder = config;
        return true;
    }
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) {
        folder = std::string(home) + CONFIG_IN_HOME;
        return true;
    }
    return false;
}

MissingAppDataFolder DescribeMissingAppDataFolder() {
    const std::string folder = std::string("$HOME") + CONFIG_IN_HOME;
    const char* home = std::getenv("HOME");
    if (home == nullptr) {
        return {folder, "HOME is not set"};
    }
    if (home[0] == '\0') {
        return {folder, "HOME is empty"};
    }
    return {folder, "HOME is \"" + std::string(home) + "\", not an absolute path"};
}
