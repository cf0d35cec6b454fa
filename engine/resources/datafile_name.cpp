#include "engine/resources/datafile_name.h"

#include <cstdio>

#include <allegro.h>

namespace orvel {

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
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            printable += escaped;
        } else {
            printable += c;
        }
    }
    return printable;
}

}  // namespace orvel
