#pragma once

#include <string>
#include <vector>

#include "game/play/level_loading_stopped.h"

// One row of the skirmish level list.
struct SkirmishLevelEntry {
    std::string name;    // shown in the list
    std::string folder;  // the level's folder; empty for a separator
    bool unlocked = false;
};

// The folder, relative to the folder the game was started from (the working
// directory at launch, not the data folder the game then works in), where
// users put levels of their own, one folder each.
extern const char EXTRA_LEVELS_FOLDER[];

// The rows of the list: the built-in levels, each unlocked once the campaign
// has reached it (`highestLevelReached`); a separator; every level folder
// inside `extraFolder` (a relative one taken from the folder the game was
// started from), in the order the directory lists them; a final
// separator. A user folder whose "level.txt" is missing, empty or a folder
// is not a level and is passed over; one whose "level.txt" cannot be read as
// a level file, is no regular file or is larger than any level (it is then
// not read at all), names a file that CheckNamedFiles refuses, or cannot be
// read for want of memory, is left out with a line in `problems` that names
// it and says why, as is a folder that cannot be listed at all. A missing
// `extraFolder` adds no rows. Reading many large user levels takes long, so
// `stopRequested` is asked before each user folder and each file that a
// level names; once it is true no more is read, and the rows made so far
// are returned with the final separator.
std::vector<SkirmishLevelEntry> SkirmishLevelEntries(int highestLevelReached,
                                                     const std::string& extraFolder,
                                                     std::vector<std::string>& problems,
                                                     StopRequestedCheck stopRequested);
