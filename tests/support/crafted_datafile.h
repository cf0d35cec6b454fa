#pragma once

// Datafiles written byte by byte, in the uncompressed form that the game
// takes: for tests that need a structure the datafile tool would not write.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine/byte_order.h"

// How the game's refusals of a datafile's names begin: a name the game
// library would read otherwise, and two names it would take for one.
const char DAMAGED_NAME_MESSAGE[] = "The game's data file is damaged in the name \"";
const char REPEATED_NAME_MESSAGE[] = "The game's data file holds two objects of one name: ";

inline std::string PropertyChunk(const std::string& type, const std::string& text) {
    return "prop" + type + BigEndian(uint32_t(text.size()), 4) + text;
}

// An object named `name`, of the four-letter `type`, stored uncompressed.
inline std::string DatafileObject(const std::string& name, const std::string& type,
                                  const std::string& body) {
    const std::string size = BigEndian(uint32_t(body.size()), 4);
    return PropertyChunk("NAME", name) + type + size + size + body;
}

inline std::string ObjectList(const std::vector<std::string>& objects) {
    std::string list = BigEndian(uint32_t(objects.size()), 4);
    for (const std::string& object : objects) {
        list += object;
    }
    return list;
}

// `count` empty objects of plain data without names: the fewest bytes an
// object takes.
inline std::vector<std::string> UnnamedObjects(uint32_t count) {
    return std::vector<std::string>(count, "DATA" + BigEndian(0, 4) + BigEndian(0, 4));
}

// Objects of plain data whose names take `nameBytes` bytes in all, each
// holding its name as its body. The names are the longest the library reads
// and numbered, but for the last, which is shorter: all differ.
inline std::vector<std::string> ObjectsOfNameBytes(uint64_t nameBytes) {
    const uint64_t longest = 255;
    std::vector<std::string> objects;
    for (uint64_t left = nameBytes; left > 0;) {
        const uint64_t length = std::min(left, longest);
        std::string name = std::to_string(objects.size()) + ".";
        name.resize(size_t(length), 'x');
        objects.push_back(DatafileObject(name, "DATA", name));
        left -= length;
    }
    return objects;
}

// A whole datafile of the top list `objects`.
inline std::string CraftedDatafile(const std::vector<std::string>& objects) {
    return "slh.ALL." + ObjectList(objects);
}

// A mono font of the two characters "A" and "B", each 8 x 2 pixels.
inline std::string FontBody() {
    const std::string glyph = BigEndian(8, 2) + BigEndian(2, 2) + "\xFF\x81";
    return BigEndian(0, 2) + BigEndian(1, 2) + "\x01" + BigEndian('A', 4) + BigEndian('B', 4) +
           glyph + glyph;
}

// The same font with glyphs that claim 30000 x 30000 pixels in their few
// bytes: the library's font reader would read far past them.
inline std::string DamagedFontBody() {
    const std::string glyph = BigEndian(30000, 2) + BigEndian(30000, 2) + "\xFF\x81";
    return BigEndian(0, 2) + BigEndian(1, 2) + "\x01" + BigEndian('A', 4) + BigEndian('B', 4) +
           glyph + glyph;
}

// A mono font's range of `count` characters from `first`, each glyph
// `width` x `height` pixels of ink.
inline std::string FontRange(uint32_t first, uint32_t count, uint32_t width, uint32_t height) {
    const std::string glyph = BigEndian(width, 2) + BigEndian(height, 2) +
                              std::string(size_t((width + 7) / 8) * height, '\xFF');
    std::string range = "\x01" + BigEndian(first, 4) + BigEndian(first + count - 1, 4);
    range.reserve(range.size() + glyph.size() * count);
    for (uint32_t i = 0; i < count; ++i) {
        range += glyph;
    }
    return range;
}

// A mono font of the ranges `ranges` (see FontRange).
inline std::string FontOfRanges(const std::vector<std::string>& ranges) {
    std::string font = BigEndian(0, 2) + BigEndian(uint32_t(ranges.size()), 2);
    for (const std::string& range : ranges) {
        font += range;
    }
    return font;
}
