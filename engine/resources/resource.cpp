#include "engine/resources/resource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <allegro.h>
// After allegro.h: the table of the library's readers by object type.
#include <allegro/internal/aintern.h>
#include <boost/filesystem.hpp>

#include "engine/core/exception.h"
#include "engine/resources/byte_stream.h"
#include "engine/resources/datafile_index.h"
#include "engine/resources/memory_packfile.h"
#include "engine/resources/regular_file.h"

namespace orvel {

namespace detail {
void DatafileObjectUnloader::operator()(DATAFILE* object) const {
    if (object != nullptr) {
        unload_datafile_object(object);
    }
}
}  // namespace detail

// The process-wide resource tree: where resources are looked up. Created
// empty on first use and kept for the life of the process.
struct ResourceTreeImpl {
    // Null: no datafile, every resource is a loose file.
    std::unique_ptr<DatafileIndex> datafile;
};

namespace {

ResourceTreeImpl& ResourceTree() {
    static ResourceTreeImpl tree;
    return tree;
}

// The datafile's member for the resource `name`, or null when there is no
// datafile or it lacks the resource.
const DatafileMember* FindMember(const std::string& name) {
    const std::unique_ptr<DatafileIndex>& datafile = ResourceTree().datafile;
    return datafile ? datafile->Find(DatafileObjectPath(name)) : nullptr;
}

void RefuseLargerMember(const DatafileMember& member, uint64_t maxBytes) {
    if (member.size > maxBytes) {
        const DatafileIndex& datafile = *ResourceTree().datafile;
        throw ExceptionFileTooLarge(datafile.GetFullPath(), datafile.PathOf(member), maxBytes);
    }
}

// The member's bytes, refused unread when there are more than `maxBytes`.
std::vector<char> ReadMember(const DatafileMember& member, uint64_t maxBytes) {
    RefuseLargerMember(member, maxBytes);
    return ResourceTree().datafile->Read(member);
}

// The error for a member whose bytes are not what its reader takes.
ExceptionFileFormatInvalid InvalidMember(const DatafileMember& member) {
    const DatafileIndex& datafile = *ResourceTree().datafile;
    return ExceptionFileFormatInvalid(datafile.GetFullPath(), datafile.PathOf(member));
}

// A game-library object that frees itself as the library's own do: the
// object and what it points at come from malloc.
std::shared_ptr<DATAFILE> MakeObject(int type, void* body, long size) {
    auto* object = static_cast<DATAFILE*>(std::calloc(1, sizeof(DATAFILE)));
    if (object == nullptr) {
        throw std::bad_alloc();
    }
    object->type = type;
    object->dat = body;
    object->size = size;
    return std::shared_ptr<DATAFILE>(object, detail::DatafileObjectUnloader());
}

std::shared_ptr<DATAFILE> MakeDataObject(const std::vector<char>& bytes) {
    void* body = std::malloc(std::max<size_t>(bytes.size(), 1));
    if (body == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(body, bytes.data(), bytes.size());
    return MakeObject(DAT_DATA, body, long(bytes.size()));
}

uint32_t BigEndian(const std::vector<char>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    }
    return value;
}

// A sample object as the library makes it from a checked body (see
// IsSoundMember): a signed bit count, negative for stereo, the frequency and
// the frame count, big-endian, then the frames, 16-bit ones little-endian.
std::shared_ptr<DATAFILE> MakeSampleObject(const std::vector<char>& bytes) {
    const int16_t bits = int16_t(BigEndian(bytes, 0, 2));
    const int frequency = int(BigEndian(bytes, 2, 2));
    const uint32_t length = BigEndian(bytes, 4, 4);
    const bool stereo = bits < 0;
    const int sampleBits = stereo ? -bits : bits;
    SAMPLE* sample = create_sample(sampleBits, stereo, frequency, int(length));
    if (sample == nullptr) {
        throw std::bad_alloc();
    }
    const size_t values = size_t(length) * (stereo ? 2 : 1);
    const char* frames = bytes.data() + 8;
    if (sampleBits == 8) {
        std::memcpy(sample->data, frames, values);
    } else {
        auto* data = static_cast<uint16_t*>(sample->data);
        for (size_t i = 0; i < values; ++i) {
            data[i] = uint16_t(uint8_t(frames[2 * i]) | uint8_t(frames[2 * i + 1]) << 8);
        }
    }
    return MakeObject(DAT_SAMPLE, sample, long(bytes.size()));
}

// How the library reads an object's body of `size` bytes from a file.
typedef void* (*ObjectReader)(PACKFILE* file, long size);

// The library's reader of objects of `type`.
ObjectReader LibraryReader(int type) {
    for (int i = 0; i < MAX_DATAFILE_TYPES && _datafile_type[i].type != DAT_END; ++i) {
        if (_datafile_type[i].type == type) {
            return _datafile_type[i].load;
        }
    }
    return nullptr;
}

// A font is the library's own structure: its font reader builds it from the
// checked bytes in memory, so that the font the game uses is the one
// checked, read once.
std::shared_ptr<DATAFILE> MakeFontObject(const std::vector<char>& bytes) {
    const MemoryPackfile file(bytes);
    const ObjectReader reader = LibraryReader(DAT_FONT);
    // The bytes are checked: only a lack of memory fails.
    void* font = file.Get() != nullptr && reader != nullptr ? reader(file.Get(), long(bytes.size()))
                                                            : nullptr;
    if (font == nullptr) {
        throw std::bad_alloc();
    }
    return MakeObject(DAT_FONT, font, long(bytes.size()));
}

// Plain data, samples and fonts are what the game loads; a nested datafile
// is a folder of them, no object of its own.
std::shared_ptr<DATAFILE> LoadObject(const DatafileMember& member, uint64_t maxBytes) {
    switch (member.type) {
        case DAT_DATA:
            return MakeDataObject(ReadMember(member, maxBytes));
        case DAT_SAMPLE:
            return MakeSampleObject(ReadMember(member, maxBytes));
        case DAT_FONT:
            return MakeFontObject(ReadMember(member, maxBytes));
        default:
            throw InvalidMember(member);
    }
}

}  // namespace

void SetDatafilePath(const std::string& path) {
    ResourceTree().datafile.reset(new DatafileIndex(path));
}

const std::string& GetDatafilePath() {
    static const std::string none;
    const std::unique_ptr<DatafileIndex>& datafile = ResourceTree().datafile;
    return datafile ? datafile->GetPath() : none;
}

void ClearDatafilePath() { ResourceTree().datafile.reset(); }

std::string NormaliseResourceName(const std::string& name) {
    boost::filesystem::path result;
    for (const boost::filesystem::path& part : boost::filesystem::path(name)) {
        if (part == ".") {
            continue;
        }
        if (part == ".." && !result.empty() && result.filename() != "..") {
            result.remove_filename();
            continue;
        }
        result /= part;
    }
    return result.generic_string();
}

std::string DatafileObjectPath(const std::string& name) {
    std::string path = name;
    size_t slash = path.find('/');
    while (slash != std::string::npos) {
        path.insert(slash, ".dat");
        // Resume two characters after the "/" just handled, so a "/" that
        // directly follows another gets no ".dat".
        slash = path.find('/', slash + 4 + 2);
    }
    return path;
}

std::vector<char> ReadResource(const std::string& rawName, uint64_t maxBytes) {
    const std::string name = NormaliseResourceName(rawName);
    const DatafileMember* member = FindMember(name);
    if (member == nullptr) {
        return ReadRegularFile(name, maxBytes);
    }
    // Other object types are structures, not plain bytes.
    if (member->type != DAT_DATA) {
        throw InvalidMember(*member);
    }
    return ReadMember(*member, maxBytes);
}

ResourceFile::ResourceFile(const std::string& rawName, uint64_t maxBytes) {
    const std::string name = NormaliseResourceName(rawName);
    if (FindMember(name) == nullptr) {
        file.reset(new RegularFile(name));
        if (file->GetSize() > maxBytes) {
            throw ExceptionFileTooLarge(name, maxBytes);
        }
        return;
    }
    bytes = ReadResource(name, maxBytes);
}

ResourceFile::~ResourceFile() = default;

uint64_t ResourceFile::GetSize() const { return file ? file->GetSize() : bytes.size(); }

size_t ResourceFile::ReadAt(uint64_t offset, size_t count, char* out) const {
    if (file) {
        return file->ReadAt(offset, count, out);
    }
    if (offset >= bytes.size()) {
        return 0;
    }
    const size_t read = size_t(std::min<uint64_t>(count, bytes.size() - offset));
    std::memcpy(out, bytes.data() + offset, read);
    return read;
}

IStreamPtr OpenResource(const std::string& name, uint64_t maxBytes) {
    return std::make_shared<ByteStream>(ReadResource(name, maxBytes));
}

uint64_t CheckResource(const std::string& rawName, uint64_t maxBytes) {
    const std::string name = NormaliseResourceName(rawName);
    const DatafileMember* member = FindMember(name);
    if (member == nullptr) {
        return CheckRegularFile(name, maxBytes);
    }
    RefuseLargerMember(*member, maxBytes);
    return member->size;
}

AccessInterfacePtr LoadDatafileObject(const std::string& rawName, uint64_t maxBytes) {
    const std::string name = NormaliseResourceName(rawName);
    auto access = std::make_shared<AccessInterfacePtr::element_type>();
    const DatafileMember* member = FindMember(name);
    if (member != nullptr) {
        access->object = LoadObject(*member, maxBytes);
        return access;
    }
    access->bytes = ReadRegularFile(name, maxBytes);
    return access;
}

ExceptionFileFormatInvalid InvalidResourceFormat(const std::string& rawName) {
    const std::string name = NormaliseResourceName(rawName);
    const DatafileMember* member = FindMember(name);
    return member == nullptr ? ExceptionFileFormatInvalid(name) : InvalidMember(*member);
}

}  // namespace orvel
