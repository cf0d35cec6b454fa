#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exception.h"

struct DATAFILE;

namespace orvel {

namespace detail {
// Unloads a game-library datafile object when its last owner lets go.
struct DatafileObjectUnloader {
    void operator()(DATAFILE* object) const;
};
}  // namespace detail

// The loaded form of one resource: either the game-library object from the
// datafile or the bytes of the loose file, never both.
struct AccessInterface {
    std::shared_ptr<DATAFILE> object;
    std::vector<char> bytes;
};

typedef std::shared_ptr<std::istream> IStreamPtr;
typedef std::shared_ptr<AccessInterface> AccessInterfacePtr;

// Every resource is named by a relative path with "/" separators. Once a
// datafile is set, a resource is looked up in it first (see
// DatafileObjectPath) and read from the loose file when the datafile lacks it.

// Opens the datafile and indexes its objects, reading only their headers.
// Throws ExceptionFileNotFound when nothing exists at `path`, and
// ExceptionFile naming the datafile's full path and the object when its
// structure is not sound or two objects of a list have one name (see
// WalkDatafileIndex); the datafile in use is then kept. A member whose own
// bytes are damaged is found out when it is read: reading it throws
// ExceptionFile naming it.
void SetDatafilePath(const std::string& path);
// The datafile in use, or the empty string.
const std::string& GetDatafilePath();
// Forgets the datafile; later lookups read loose files only.
void ClearDatafilePath();

// "x/./y" and "x/z/../y" name the same resource as "x/y".
std::string NormaliseResourceName(const std::string& name);
// The object path inside the datafile: ".dat" inserted before each "/".
std::string DatafileObjectPath(const std::string& name);

// The most bytes read of a resource whose kind sets no tighter bound: many
// times the largest file of the game's own.
const uint64_t MAX_RESOURCE_BYTES = 16 << 20;

// A resource is read whole, so each one is bounded: one larger than
// `maxBytes`, a loose file or an object of the datafile, is
// ExceptionFileTooLarge before a byte of it is read. A loose file is opened
// as RegularFile opens it: without blocking, and only when it is a regular
// file (ExceptionFileNotRegular otherwise).

// The resource's bytes, read whole in one read. Only plain data objects of
// the datafile are such bytes; any other object type is
// ExceptionFileFormatInvalid naming the object and the datafile.
std::vector<char> ReadResource(const std::string& name, uint64_t maxBytes = MAX_RESOURCE_BYTES);
class RegularFile;

// A resource opened for reading piece by piece, refused as ReadResource
// refuses it: a header check reads only the bytes it needs of a loose file,
// and a datafile member, which the game reads whole anyway, is held in
// memory.
class ResourceFile {
public:
    ResourceFile(const std::string& name, uint64_t maxBytes);
    ~ResourceFile();
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    uint64_t GetSize() const;
    // Reads up to `count` bytes from `offset` into `out` and returns how many
    // it read: fewer only where the resource ends.
    size_t ReadAt(uint64_t offset, size_t count, char* out) const;

private:
    std::unique_ptr<RegularFile> file;  // a loose file; null for a member
    std::vector<char> bytes;            // a member's bytes
};
// The same bytes as a stream that owns them.
IStreamPtr OpenResource(const std::string& name, uint64_t maxBytes = MAX_RESOURCE_BYTES);
// Refuses the resource as ReadResource would for want of it, of a regular
// file or of room (missing, no regular file, larger than `maxBytes`) and
// reads none of it: a file is checked before its reader is chosen or run.
// Returns its size.
uint64_t CheckResource(const std::string& name, uint64_t maxBytes);

// The resource as a game-library object, or the loose file's bytes. The
// object is made from the bytes the index checked, never by the library
// reading the datafile again: plain data, a sample or a font. A nested
// datafile is ExceptionFileFormatInvalid naming it and the datafile.
AccessInterfacePtr LoadDatafileObject(const std::string& name,
                                      uint64_t maxBytes = MAX_RESOURCE_BYTES);

// The error for a resource whose bytes are not of its format: it names the
// datafile's object and the datafile when the bytes came from there, else
// the loose file.
ExceptionFileFormatInvalid InvalidResourceFormat(const std::string& name);

}  // namespace orvel
