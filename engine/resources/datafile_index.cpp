/*
 * Builds an index of a datafile's reachable objects from their headers alone, then reads each
 * object's body when asked. The constructor runs WalkDatafileIndex over a FileSource, which reads
 * the file in blocks of at least 4096 bytes. Each visit appends a member and keys it by its
 * parent's number plus its name key. Find walks a path down that map one name at a time. Read
 * checks a body with IsSoundMember before handing it out, and PathOf rebuilds a member's path from
 * its parent numbers for messages.
 */
#include "engine/resources/datafile_index.h"

#include <algorithm>

#include <boost/filesystem.hpp>

#include "engine/core/exception.h"
#include "engine/resources/datafile_name.h"

namespace orvel {

namespace {

const char DATAFILE_DAMAGED[] = "The game's data file is damaged";
// The headers of neighbouring small objects share a block; a large object's
// body is skipped without being read.
const size_t HEADER_BLOCK = 4096;

const char REPEATED_NAME[] = "The game's data file holds two objects of one name: ";

// The key of a member among its parent's children (see
// DatafileIndex::children).
std::u32string ChildKey(uint32_t parent, const std::u32string& nameKey) {
    // The parent's number as the first character keeps the keys of different lists apart, so the
    // same name in two lists never collides.
    std::u32string key(1, char32_t(parent));
    key += nameKey;
    return key;
}

// Why the datafile at `fullPath` is refused.
ExceptionFile Refusal(const std::string& fullPath, const DatafileFault& fault) {
    if (fault.kind == DatafileFault::REPEATED_NAME) {
        return ExceptionFile(fullPath, REPEATED_NAME + fault.where);
    }
    return ExceptionFile(fullPath, std::string(DATAFILE_DAMAGED) + " " + fault.where);
}

// Reads the file a block at a time where the walk asks, keeping the last
// block for the headers that follow in it.
class FileSource : public DatafileSource {
public:
    explicit FileSource(const RegularFile& file) : file(file), size(file.GetSize()) {}

    uint64_t Size() const override { return size; }

    bool Fetch(uint64_t position, size_t count, uint8_t* out) override {
        if (position > size || count > size - position) {
            return false;
        }
        // A fetch that falls outside the kept block reloads from `position`, taking at least
        // HEADER_BLOCK bytes but stopping at the file's end. For example, with size 5000, position
        // 3000 and count 8, it loads 2000 bytes.
        if (position < blockStart || position + count > blockStart + block.size()) {
            if (!Load(position, std::max<uint64_t>(count, HEADER_BLOCK))) {
                return false;
            }
        }
        const auto from = block.begin() + std::ptrdiff_t(position - blockStart);
        std::copy(from, from + std::ptrdiff_t(count), out);
        return true;
    }

private:
    bool Load(uint64_t position, uint64_t length) {
        block.resize(size_t(std::min(length, size - position)));
        blockStart = position;
        if (file.ReadAt(position, block.size(), reinterpret_cast<char*>(block.data())) !=
            block.size()) {
            block.clear();
            return false;
        }
        return true;
    }

    const RegularFile& file;
    uint64_t size;
    uint64_t blockStart = 0;
    std::vector<uint8_t> block;
};

}  // namespace

DatafileIndex::DatafileIndex(const std::string& path)
    : path(path),
      fullPath(boost::filesystem::absolute(path).lexically_normal().string()),
      file(path) {
    FileSource source(file);
    const DatafileFault fault = WalkDatafileIndex(
        source, [this](const std::u32string& nameKey, const DatafileMember& member) {
            // The member's number is its index in `members` before the push, which matches the
            // walk's own count of visits; later members use that number as their parent.
            children.emplace(ChildKey(member.parent, nameKey), uint32_t(members.size()));
            members.push_back(member);
        });
    if (fault.kind != DatafileFault::NONE) {
        throw Refusal(fullPath, fault);
    }
}

const DatafileMember* DatafileIndex::Find(const std::string& objectPath) const {
    uint32_t parent = NO_DATAFILE_PARENT;
    size_t start = 0;
    for (;;) {
        // A path with no further slash makes `slash` the path's length, so the last name runs to
        // the end. An empty name, left by a leading, doubled or trailing slash, fails
        // DatafileNameKey and gives null.
        const size_t slash = std::min(objectPath.find('/', start), objectPath.size());
        std::u32string nameKey;
        if (!DatafileNameKey(objectPath.substr(start, slash - start), nameKey)) {
            return nullptr;
        }
        const auto found = children.find(ChildKey(parent, nameKey));
        if (found == children.end()) {
            return nullptr;
        }
        if (slash == objectPath.size()) {
            return &members[found->second];
        }
        parent = found->second;
        start = slash + 1;
    }
}

std::vector<char> DatafileIndex::Read(const DatafileMember& member) const {
    std::vector<char> bytes(member.size);
    if (file.ReadAt(member.offset, bytes.size(), bytes.data()) != bytes.size() ||
        !IsSoundMember(member.type, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        throw ExceptionFile(fullPath,
                            std::string(DATAFILE_DAMAGED) + " in the object " + PathOf(member));
    }
    return bytes;
}

std::string DatafileIndex::PathOf(const DatafileMember& member) const {
    std::string memberPath = PrintableName(member.name);
    // Climbs by parent numbers until NO_DATAFILE_PARENT, putting each name in front of the path
    // built so far.
    for (uint32_t parent = member.parent; parent != NO_DATAFILE_PARENT;
         parent = members[parent].parent) {
        memberPath = PrintableName(members[parent].name) + "/" + memberPath;
    }
    return memberPath;
}

}  // namespace orvel
