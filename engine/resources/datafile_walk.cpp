#include "engine/resources/datafile_walk.h"

#include <algorithm>
#include <unordered_map>

#include <allegro.h>

#include "engine/resources/datafile_name.h"

namespace orvel {

namespace {

// The library reads an object name into a fixed buffer on its stack; names
// the build writes are file names, far shorter than this.
const uint32_t MAX_NAME_LENGTH = 255;
// Deeper nesting than the resource tree ever has; keeps the walk's recursion
// and the library's bounded.
const int MAX_DEPTH = 16;
// A font object of the current form starts with this size field.
const uint16_t FONT_CURRENT_FORM = 0;
// Unicode has no characters above this one.
const uint32_t LAST_CHARACTER = 0x10FFFF;
// The game's font is monochrome, one bit a pixel; only that glyph form is
// taken, so that every glyph's byte count is certain.
const uint8_t MONO_GLYPHS = 1;
// The datafile tool's own note about the file, a plain object of this type.
const uint32_t TOOL_INFORMATION = DAT_ID('i', 'n', 'f', 'o');
// No font within the bounds holds more bytes: its form and range count, each
// range's depth and characters (every range has a glyph), each glyph's sides,
// and its rows, which take at most a byte for each pixel.
const uint64_t MAX_FONT_BYTES = 4 + uint64_t(MAX_FONT_GLYPHS) * (9 + 4) + MAX_FONT_PIXELS;

// Reads big-endian numbers from a span of a source, never past its end.
class Cursor {
public:
    Cursor() = default;
    Cursor(DatafileSource& source, uint64_t position, uint64_t size)
        : source(&source), position(position), end(position + size) {}

    uint64_t Left() const { return end - position; }
    bool AtEnd() const { return position == end; }
    uint64_t Position() const { return position; }

    bool Read8(uint8_t& value) { return Fetch(1, &value); }

    bool Read16(uint16_t& value) {
        uint8_t bytes[2];
        if (!Fetch(2, bytes)) {
            return false;
        }
        value = uint16_t(bytes[0] << 8 | bytes[1]);
        return true;
    }

    bool Read32(uint32_t& value) {
        uint8_t bytes[4];
        if (!Fetch(4, bytes)) {
            return false;
        }
        value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
                uint32_t(bytes[3]);
        return true;
    }

    bool ReadText(uint32_t size, std::string& text) {
        text.assign(size, '\0');
        return Fetch(size, reinterpret_cast<uint8_t*>(&text[0]));
    }

    // Splits off the next `size` bytes as a span of their own, unread.
    bool Take(uint64_t size, Cursor& part) {
        if (size > Left()) {
            return false;
        }
        part = Cursor(*source, position, size);
        position += size;
        return true;
    }

private:
    bool Fetch(size_t count, uint8_t* out) {
        if (count > Left() || !source->Fetch(position, count, out)) {
            return false;
        }
        position += count;
        return true;
    }

    DatafileSource* source = nullptr;
    uint64_t position = 0;
    uint64_t end = 0;
};

// What a font's glyphs have taken so far of its bounds.
struct GlyphBudget {
    uint32_t glyphs = 0;
    uint64_t pixels = 0;
};

bool IsGlyphSide(uint16_t side) { return side > 0 && side <= MAX_GLYPH_SIDE; }

bool WalkGlyphs(Cursor& font, uint32_t first, uint32_t last, GlyphBudget& budget) {
    // Counted before the glyphs are walked, so that a range of a million
    // characters is refused at once.
    const uint32_t count = last - first + 1;
    if (count > MAX_FONT_GLYPHS - budget.glyphs) {
        return false;
    }
    budget.glyphs += count;
    for (uint64_t character = first; character <= last; ++character) {
        uint16_t width = 0;
        uint16_t height = 0;
        if (!font.Read16(width) || !font.Read16(height) || !IsGlyphSide(width) ||
            !IsGlyphSide(height)) {
            return false;
        }
        budget.pixels += uint64_t(width) * height;
        if (budget.pixels > MAX_FONT_PIXELS) {
            return false;
        }
        const uint64_t rowBytes = (uint64_t(width) + 7) / 8;
        Cursor pixels;
        if (!font.Take(rowBytes * height, pixels)) {
            return false;
        }
    }
    return true;
}

bool WalkFont(Cursor& font) {
    uint16_t form = 0;
    uint16_t ranges = 0;
    if (!font.Read16(form) || form != FONT_CURRENT_FORM || !font.Read16(ranges) || ranges == 0) {
        return false;
    }
    GlyphBudget budget;
    for (uint16_t range = 0; range < ranges; ++range) {
        uint8_t depth = 0;
        uint32_t first = 0;
        uint32_t last = 0;
        if (!font.Read8(depth) || depth != MONO_GLYPHS || !font.Read32(first) ||
            !font.Read32(last) || first > last || last > LAST_CHARACTER ||
            !WalkGlyphs(font, first, last, budget)) {
            return false;
        }
    }
    return font.AtEnd();
}

bool WalkSample(Cursor& sample) {
    uint16_t bits = 0;
    uint16_t frequency = 0;
    uint32_t length = 0;
    if (!sample.Read16(bits) || !sample.Read16(frequency) || !sample.Read32(length)) {
        return false;
    }
    // Negative bit counts mark stereo.
    const int16_t signedBits = int16_t(bits);
    const int channels = signedBits < 0 ? 2 : 1;
    const int sampleBits = signedBits < 0 ? -signedBits : signedBits;
    if (sampleBits != 8 && sampleBits != 16) {
        return false;
    }
    return uint64_t(length) * channels * (sampleBits / 8) == sample.Left();
}

// What a walk knows of the list it is in: the object holding it, and
// whether lookups reach it. Paths for messages are made from the chain of
// places only when a message needs one, so that a deep tree of long names
// costs the walk no copies of its paths.
struct ListPlace {
    // Null for the top list.
    const ListPlace* parent = nullptr;
    // The holding object's index in its parent's list (from 0), and its name
    // as written when it has one.
    uint32_t index = 0;
    bool hasName = false;
    std::string name;
    // Lookups reach the list: every object above it is named.
    bool named = true;
    // The holding object's number among the visited members.
    uint32_t member = NO_DATAFILE_PARENT;
};

std::string PathOf(const ListPlace& place);

// How messages name the `index`th object of a list (from 0) whose name is
// not known.
std::string ObjectPlace(const ListPlace& list, uint32_t index) {
    return "object " + std::to_string(index + 1) + " of " +
           (list.parent == nullptr ? std::string("its top list") : PathOf(list));
}

// How messages name the object `name` of the list `list`.
std::string NamedPlace(const ListPlace& list, const std::string& name) {
    return list.parent == nullptr ? PrintableName(name) : PathOf(list) + "/" + PrintableName(name);
}

// The path of the object holding the list: its names as written from the
// top list down ("resources.dat/sounds.dat"), an unnamed one by its place.
std::string PathOf(const ListPlace& place) {
    return place.hasName ? NamedPlace(*place.parent, place.name)
                         : ObjectPlace(*place.parent, place.index);
}

// The first name of each key in one list.
typedef std::unordered_map<std::u32string, std::string> ListNames;

// One walk through object lists: whom it tells of the objects it passes,
// what they have taken of the bounds, and the first fault it finds.
class Walk {
public:
    explicit Walk(const DatafileVisitor& visit) : visit(visit) {}

    const DatafileFault& Fault() const { return fault; }

    // The file's header: an uncompressed datafile.
    bool Header(Cursor& file) {
        uint32_t packing = 0;
        uint32_t magic = 0;
        if (!file.Read32(packing) || packing != uint32_t(F_NOPACK_MAGIC) || !file.Read32(magic) ||
            magic != uint32_t(DAT_MAGIC)) {
            return Damaged("in its header");
        }
        return true;
    }

    // The library looks for an object by reading on to the end of its parent,
    // not by the count, so the objects must fill the list exactly. The count
    // is held to the bound on objects before any object is walked.
    bool ObjectList(Cursor& list, const ListPlace& place, int depth) {
        uint32_t count = 0;
        if (depth > MAX_DEPTH || !list.Read32(count) || count > MAX_DATAFILE_OBJECTS - objects) {
            return Damaged(ListWhere(place));
        }
        objects += count;
        ListNames names;
        for (uint32_t index = 0; index < count; ++index) {
            if (!Object(list, place, index, names, depth)) {
                return false;
            }
        }
        return list.AtEnd() || Damaged(ListWhere(place));
    }

private:
    static std::string ListWhere(const ListPlace& place) {
        return place.parent == nullptr ? "in its top list" : "in the objects of " + PathOf(place);
    }

    static std::string ObjectWhere(const ListPlace& place) {
        return (place.hasName ? "in the object " : "in ") + PathOf(place);
    }

    bool Object(Cursor& list, const ListPlace& parent, uint32_t index, ListNames& names,
                int depth) {
        ListPlace place;
        place.parent = &parent;
        place.index = index;
        uint32_t type = 0;
        if (!list.Read32(type)) {
            return Damaged("in " + ObjectPlace(parent, index));
        }
        while (type == DAT_PROPERTY) {
            if (!Property(list, place) || !list.Read32(type)) {
                return Damaged("in " + ObjectPlace(parent, index));
            }
        }
        place.named = place.hasName && parent.named;
        std::u32string key;
        if (place.hasName && !Name(parent, index, names, place.name, key)) {
            return false;
        }
        uint32_t stored = 0;
        uint32_t unpacked = 0;
        Cursor body;
        // Equal sizes mark an object stored uncompressed.
        if (!list.Read32(stored) || !list.Read32(unpacked) || stored != unpacked ||
            stored > uint32_t(INT32_MAX) || (type == DAT_FONT && stored > MAX_FONT_BYTES) ||
            !list.Take(stored, body)) {
            return Damaged(ObjectWhere(place));
        }
        if (place.named) {
            DatafileMember member;
            member.type = type;
            member.offset = body.Position();
            member.size = stored;
            member.parent = parent.member;
            member.name = place.name;
            visit(key, member);
            place.member = visited++;
        }
        switch (type) {
            case DAT_FILE:
                return ObjectList(body, place, depth + 1);
            case DAT_FONT:
            case DAT_SAMPLE:
            case DAT_DATA:
            case TOOL_INFORMATION:
                return true;
            default:
                return Damaged(ObjectWhere(place));
        }
    }

    // The name must be one the library reads as written, and no other in the
    // list one that it takes for the same: else a lookup could find another
    // object than the one the game checked. Gives the name its key.
    bool Name(const ListPlace& parent, uint32_t index, ListNames& names, const std::string& name,
              std::u32string& key) {
        if (!DatafileNameKey(name, key)) {
            return Damaged("in the name \"" + PrintableName(name) + "\" of " +
                           ObjectPlace(parent, index));
        }
        const auto first = names.emplace(key, name);
        if (!first.second) {
            fault.kind = DatafileFault::REPEATED_NAME;
            fault.where =
                NamedPlace(parent, first.first->second) + " and " + NamedPlace(parent, name);
            return false;
        }
        return true;
    }

    // The library takes an object for any of its names; the build gives each
    // object exactly one, and a second would make its path ambiguous. A name
    // is held to the bound on names' bytes before it is read.
    bool Property(Cursor& object, ListPlace& place) {
        uint32_t type = 0;
        uint32_t size = 0;
        if (!object.Read32(type) || !object.Read32(size)) {
            return false;
        }
        if (type != DAT_NAME) {
            // Skipped unread, but counted with the objects: each is one more
            // header for the walk to read.
            if (objects == MAX_DATAFILE_OBJECTS) {
                return false;
            }
            ++objects;
            Cursor skipped;
            return object.Take(size, skipped);
        }
        if (place.hasName || size > MAX_NAME_LENGTH || size > MAX_DATAFILE_NAME_BYTES - nameBytes ||
            !object.ReadText(size, place.name)) {
            return false;
        }
        nameBytes += size;
        place.hasName = true;
        return true;
    }

    // Keeps the first fault: the innermost place, found first.
    bool Damaged(const std::string& where) {
        if (fault.kind == DatafileFault::NONE) {
            fault.kind = DatafileFault::DAMAGED;
            fault.where = where;
        }
        return false;
    }

    const DatafileVisitor& visit;
    DatafileFault fault;
    // Objects counted in the lists so far with the properties other than
    // names read, and bytes of names read.
    uint32_t objects = 0;
    uint64_t nameBytes = 0;
    uint32_t visited = 0;
};

}  // namespace

bool MemoryDatafileSource::Fetch(uint64_t position, size_t count, uint8_t* out) {
    if (position > size || count > size - position) {
        return false;
    }
    std::copy(data + position, data + position + count, out);
    return true;
}

DatafileFault WalkDatafileIndex(DatafileSource& source, const DatafileVisitor& visit) {
    Cursor file(source, 0, source.Size());
    Walk walk(visit);
    if (walk.Header(file)) {
        walk.ObjectList(file, ListPlace(), 0);
    }
    return walk.Fault();
}

bool IsSoundMember(uint32_t type, const uint8_t* data, size_t size) {
    MemoryDatafileSource source(data, size);
    Cursor body(source, 0, size);
    switch (type) {
        case DAT_FONT:
            return WalkFont(body);
        case DAT_SAMPLE:
            return WalkSample(body);
        default:
            return true;
    }
}

}  // namespace orvel
