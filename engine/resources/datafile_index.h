#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/resources/datafile_walk.h"
#include "engine/resources/regular_file.h"

namespace orvel {

// A datafile opened once for as long as it is in use: the index of its
// objects by path, made from their headers alone, and the open file that
// each member is read from in one read of its own bytes. Its messages name
// the datafile by its full path and the object by its path inside.
class DatafileIndex {
public:
    // Opens `path` as RegularFile does, never blocking on it. Throws
    // ExceptionFileNotFound when nothing exists at `path`,
    // ExceptionFileNotRegular when it is a folder, a FIFO or a device, and
    // ExceptionFile when it cannot be read, its structure is not sound or
    // two objects of a list have one name (see WalkDatafileIndex).
    explicit DatafileIndex(const std::string& path);
    DatafileIndex(const DatafileIndex&) = delete;
    DatafileIndex& operator=(const DatafileIndex&) = delete;

    const std::string& GetPath() const { return path; }
    // The path made absolute when the datafile was opened, for messages.
    const std::string& GetFullPath() const { return fullPath; }

    // The object at `objectPath` ("resources.dat/sounds.dat/beep.wav"),
    // its names compared as the game library compares them (see
    // DatafileNameKey). Null when there is none.
    const DatafileMember* Find(const std::string& objectPath) const;

    // The member's body. A body the file no longer holds whole, or one that
    // is not sound for its type (see IsSoundMember), is ExceptionFile
    // ("The game's data file is damaged") naming the member.
    std::vector<char> Read(const DatafileMember& member) const;

    // The member's names as written, joined by "/" from the top list down
    // ("resources.dat/sounds.dat/beep.wav"), for messages.
    std::string PathOf(const DatafileMember& member) const;

private:
    std::string path;
    std::string fullPath;
    RegularFile file;
    // The members in the order of the walk's visits, so that a member's
    // parent is its number here.
    std::vector<DatafileMember> members;
    // Each member's number by the key of its place: its parent's number as
    // the first character, then the DatafileNameKey of its own name. A
    // lookup goes down the path one name at a time.
    std::unordered_map<std::u32string, uint32_t> children;
};

}  // namespace orvel
