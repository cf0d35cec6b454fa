#include "engine/resources/datafile_name.h"

#include <cstdint>
#include <cstdio>

#include <allegro.h>

namespace orvel {

namespace {

uint8_t ByteAt(const std::string& text, size_t at) {
    return at < text.size() ? static_cast<uint8_t>(text[at]) : 0;
}

bool InRange(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte
// there starts none: a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate or a code point above U+10FFFF.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    const uint8_t lead = ByteAt(text, at);
    if (lead < 0x80) {
        return 1;
    }
    // The range of the second byte depends on the lead byte; the bytes after
    // it are plain continuation bytes.
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!InRange(ByteAt(text, at + 1), low, high)) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!InRange(ByteAt(text, at + i), 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

// Whether the character at `at` is a control character (C0, DEL or C1),
// which a terminal may act on instead of showing; its bytes are shown
// escaped.
bool IsControl(const std::string& text, size_t at) {
    const uint8_t byte = ByteAt(text, at);
    return byte < 0x20 || byte == 0x7F ||
           (byte == 0xC2 && InRange(ByteAt(text, at + 1), 0x80, 0x9F));
}

void AppendEscaped(std::string& text, char c) {
    char escaped[5];
    std::snprintf(escaped, sizeof(escaped), "\\x%02X", static_cast<unsigned char>(c));
    text += escaped;
}

}  // namespace

bool DatafileNameKey(const std::string& name, std::u32string& key) {
    key.clear();
    // The library's own reader and case folding for its current text
    // format, which the game leaves at UTF-8. The reader never passes the
    // NUL that ends the text; a NUL byte inside the name, or a sequence read
    // as NUL, is where the library's name would end.
    const char* text = name.c_str();
    const char* const end = text + name.size();
    if (text == end) {
        return false;
    }
    while (text < end) {
        const int character = ugetxc(&text);
        if (character == 0 || character == '/' || character == '#') {
            return false;
        }
        key += char32_t(utolower(character));
    }
    return true;
}

std::string PrintableName(const std::string& name) {
    std::string printable;
    size_t at = 0;
    while (at < name.size()) {
        const size_t length = Utf8SequenceLength(name, at);
        if (length == 0 || IsControl(name, at)) {
            AppendEscaped(printable, name[at]);
            ++at;
        } else {
            printable.append(name, at, length);
            at += length;
        }
    }
    return printable;
}

}  // namespace orvel
