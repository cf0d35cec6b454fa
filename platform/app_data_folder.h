#pragma once

#include <string>

// The per-user folder for application data: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config (HOME must be absolute too). Returns
// false, and leaves `folder` alone, when neither is usable. The folder may
// not exist yet.
bool FindAppDataFolder(std::string& folder);

// What FindAppDataFolder tried when it found no folder, for telling the
// player: the folder as the shell writes it, "$HOME/.config", and why HOME
// cannot give it: "HOME is not set", "HOME is empty" or
// "HOME is \"x\", not an absolute path".
struct MissingAppDataFolder {
    std::string folder;
    std::string reason;
};
MissingAppDataFolder DescribeMissingAppDataFolder();
