#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvel {

// Where one object's body lies in a datafile.
struct DatafileMember {
    uint32_t type = 0;
    // From the start of the file.
    uint64_t offset = 0;
    uint32_t size = 0;
};

// Where a walk reads a datafile's bytes from: memory, or a file read piece
// by piece.
class DatafileSource {
public:
    virtual ~DatafileSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies `count` bytes from `position` to `out`; false when they are not
    // all there.
    virtual bool Fetch(uint64_t position, size_t count, uint8_t* out) = 0;
};

// Called for every named object, with its path of names joined by "/" from
// the top list down ("resources.dat/sounds.dat/beep.wav"), in file order.
// Returns whether the path is the object's: a lookup finds the first object
// of a name, and the objects inside a later one of the same path are not
// visited.
typedef std::function<bool(const std::string& path, const DatafileMember& member)> DatafileVisitor;

// The game library trusts every length it reads (a name longer than its stack
// buffer overflows it, a font whose sizes disagree with its bytes reads past
// them), so the game walks a datafile's structure before the library sees any
// of it. Only the uncompressed form that the build makes is accepted: the
// bytes of a compressed file or object cannot be vouched for before the
// library itself unpacks them. Objects of types the game never stores (it
// stores plain data, samples, fonts and nested datafiles; the datafile tool
// adds a plain note of its own) count as damage too.

// Whether the source is sound as a datafile's structure: the header, and
// in every object list each property and object header, every object within
// its parent, every list holding exactly its count and filling its parent,
// names of sane length, nesting of sane depth. Reads only those headers, never
// the bodies of plain data, samples or fonts (see IsSoundMember), so that it
// touches a small part of a large file. Visits every named object it passes.
bool WalkDatafileIndex(DatafileSource& source, const DatafileVisitor& visit);

// Whether the body of an object of `type` is consistent with its `size`:
// a font's glyphs and a sample's frames fill it exactly, a nested datafile's
// objects are sound, bodies included.
bool IsSoundMember(uint32_t type, const uint8_t* data, size_t size);

// The whole file: its structure and every object's body.
bool IsSoundDatafile(const uint8_t* data, size_t size);

}  // namespace orvel
