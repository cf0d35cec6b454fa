#pragma once

#include <string>
#include <vector>

// Where the game's data (its datafile, and loose files under resources/) is
// found, so that the game starts from any working folder.

// The folders that may hold the data, in the order they are tried: the
// working folder (a game folder laid out by hand, or the repository root),
// the program's own folder (the build layout, where the build puts the
// datafile beside the program), and `<program folder>/../share/gearhaven`
// (the layout that `cmake --install` makes under its prefix). Empty names are
// left out.
std::vector<std::string> DataFolderCandidates(const std::string& workingFolder,
                                              const std::string& programFolder);

// The first of `candidates` that holds a regular file `fileName` (symbolic
// links followed); empty when none does.
std::string FindDataFolder(const std::string& fileName, const std::vector<std::string>& candidates);

// The folder of the running program's executable, symbolic links resolved;
// empty when the system does not say.
std::string ProgramFolder();

// Makes `folder` the working folder, remembering the one the program was
// started in (user files named relative to it are still found, see
// FromLaunchFolder). Throws std::filesystem::filesystem_error when the folder
// cannot be entered.
void EnterDataFolder(const std::string& folder);

// `name`, a path relative to the folder the program was started in, as the
// program can open it from where it works now: joined to that folder while
// the program works in the data folder it entered, unchanged otherwise (no
// data folder entered, the game started in its data folder, or the working
// folder changed since). An absolute `name` is returned as it is.
std::string FromLaunchFolder(const std::string& name);
