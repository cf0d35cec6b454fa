#pragma once

#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/resources/datafile_walk.h"

namespace orvel {

// A datafile opened once for as long as it is in use: the index of its
// objects by path, made from their headers alone, and the open file that
// each member is read from in one read of its own bytes.
class DatafileIndex {
public:
    // Throws ExceptionFileNotFound when nothing exists at `path`, and
    // ExceptionFile ("The game's data file is damaged") when it cannot be
    // read or its structure is not sound (see WalkDatafileIndex).
    explicit DatafileIndex(const std::string& path);
    DatafileIndex(const DatafileIndex&) = delete;
    DatafileIndex& operator=(const DatafileIndex&) = delete;

    const std::string& GetPath() const { return path; }

    // The object at `objectPath` ("resources.dat/sounds.dat/beep.wav"),
    // its names compared as the game library compares them, without regard
    // to case; the first of equal names, as the library finds it. Null when
    // there is none.
    const DatafileMember* Find(const std::string& objectPath) const;

    // The member's body. A body the file no longer holds whole, or one that
    // is not sound for its type (see IsSoundMember), is ExceptionFile
    // ("The game's data file is damaged") naming the resource `name`.
    std::vector<char> Read(const DatafileMember& member, const std::string& name);

private:
    std::string path;
    std::ifstream file;
    std::unordered_map<std::string, DatafileMember> members;
};

}  // namespace orvel
