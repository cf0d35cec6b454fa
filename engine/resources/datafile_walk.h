#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvel {

// The parent of the members of the top list: no member has its number.
const uint32_t NO_DATAFILE_PARENT = UINT32_MAX;

// Where one object's body lies in a datafile, and where the object sits in
// its tree of lists. Each member holds its own name only, never its path, so
// that a deep tree of long names costs no more than the names' own bytes.
struct DatafileMember {
    uint32_t type = 0;
    // From the start of the file.
    uint64_t offset = 0;
    uint32_t size = 0;
    // The member whose list holds this one, by its number in the order of
    // visits (from 0); NO_DATAFILE_PARENT in the top list.
    uint32_t parent = NO_DATAFILE_PARENT;
    // Its name as written.
    std::string name;
};

// Why a walk refused a datafile, and where.
struct DatafileFault {
    enum Kind { NONE, DAMAGED, REPEATED_NAME };
    Kind kind = NONE;
    // DAMAGED: where the damage was found ("in its header", "in the object
    // resources.dat/font.pcx", "in object 2 of resources.dat"). REPEATED_NAME:
    // the paths of the two objects ("a.dat and A.DAT").
    std::string where;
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

// Bytes held in memory.
class MemoryDatafileSource : public DatafileSource {
public:
    MemoryDatafileSource(const uint8_t* data, size_t size) : data(data), size(size) {}
    uint64_t Size() const override { return size; }
    bool Fetch(uint64_t position, size_t count, uint8_t* out) override;

private:
    const uint8_t* data;
    size_t size;
};

// Called for every object that a lookup by names can reach (it and every
// list above it named), in file order, with the DatafileNameKey of its own
// name. A member's parent is visited before it.
typedef std::function<void(const std::u32string& nameKey, const DatafileMember& member)>
    DatafileVisitor;

// Bounds on a datafile's structure that keep its index, and the time to make
// it, a small multiple of what the game's own datafile takes, however its
// bytes are spent: objects in all lists together, nested ones included, with
// the properties other than names that they carry (each is one more header
// to read), and the bytes of all their names. The game's datafile holds 1468
// objects, no other properties and 19015 bytes of names, so a datafile twenty
// times as rich still fits.
const uint32_t MAX_DATAFILE_OBJECTS = 32768;
const uint64_t MAX_DATAFILE_NAME_BYTES = 512 << 10;

// What a font may need, well within what start-up can afford: the library's
// font reader allocates a glyph's memory and a range's table of glyphs, and
// the conversion into a GL font packs each range's glyphs into textures, at a
// cost that grows faster than the glyphs' count and area (a range of 8192
// glyphs of one pixel takes a minute and half a gigabyte). Any font within
// these bounds converts in about a second or two and some 20 MB. The game's
// font has 95 glyphs in one range, 20640 pixels in all, none larger than
// 12 x 20, so a font ten times as rich or six times as large still fits.
const uint32_t MAX_FONT_GLYPHS = 1024;
// The sum of the glyphs' widths times their heights.
const uint64_t MAX_FONT_PIXELS = 131072;
// Wider or taller than the game's window, and so never shown whole; the
// library keeps a glyph's sides as 16-bit signed numbers, and the conversion
// faults on a glyph that no texture can hold.
const uint32_t MAX_GLYPH_SIDE = 1024;

// The game library trusts every length it reads (a name longer than its stack
// buffer overflows it, a font whose sizes disagree with its bytes reads past
// them), so the game walks a datafile's structure itself and hands the
// library only a font's bytes, once checked. Only the uncompressed form that the build makes is
// accepted: the bytes of a compressed file or object cannot be vouched for before the library
// itself unpacks them. Objects of types the game never stores (it stores plain data, samples, fonts
// and nested datafiles; the datafile tool adds a plain note of its own) count as damage too.

// Whether the source is sound as a datafile's structure: the header, and
// in every object list each property and object header, every object within
// its parent, every list holding exactly its count and filling its parent,
// names of sane length that the library reads as written (see
// DatafileNameKey), no two names in a list that it takes for one, nesting of
// sane depth, objects and names within the bounds above (a list's count is
// held to them before its objects are walked), no font larger than a font
// within the bounds can be. Reads only those headers, never the bodies of
// plain data, samples or fonts (see IsSoundMember), so that it touches a
// small part of a large file. Visits the objects that lookups reach; stops
// at the first fault and returns it.
DatafileFault WalkDatafileIndex(DatafileSource& source, const DatafileVisitor& visit);

// Whether the body of a font or a sample is consistent with its `size`: its
// glyphs or frames fill it exactly, and a font's glyphs keep within the
// bounds above. Any other body is plain bytes.
bool IsSoundMember(uint32_t type, const uint8_t* data, size_t size);

}  // namespace orvel
