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

// The key of a path of names that a lookup asks for; false when no object
// can have it.
bool PathKey(const std::string& objectPath, std::u32string& key) {
    key.clear();
    size_t start = 0;
    for (;;) {
        const size_t slash = std::min(objectPath.find('/', start), objectPath.size());
        std::u32string nameKey;
        if (!DatafileNameKey(objectPath.substr(start, slash - start), nameKey)) {
            return false;
        }
        key += nameKey;
        if (slash == objectPath.size()) {
            return true;
        }
        key += U'/';
        start = slash + 1;
    }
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
    const DatafileFault fault =
        WalkDatafileIndex(source, [this](const std::u32string& key, const DatafileMember& member) {
            members.emplace(key, member);
        });
    if (fault.kind != DatafileFault::NONE) {
        throw Refusal(fullPath, fault);
    }
}

const DatafileMember* DatafileIndex::Find(const std::string& objectPath) const {
    std::u32string key;
    if (!PathKey(objectPath, key)) {
        return nullptr;
    }
    const auto found = members.find(key);
    return found == members.end() ? nullptr : &found->second;
}

std::vector<char> DatafileIndex::Read(const DatafileMember& member) const {
    std::vector<char> bytes(member.size);
    if (file.ReadAt(member.offset, bytes.size(), bytes.data()) != bytes.size() ||
        !IsSoundMember(member.type, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        throw ExceptionFile(fullPath,
                            std::string(DATAFILE_DAMAGED) + " in the object " + member.path);
    }
    return bytes;
}

}  // namespace orvel
