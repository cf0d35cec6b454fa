#pragma once

#include <cstdint>
#include <string>

// The lowest `bytes` bytes of `value` as a binary file stores them: lowest
// first (little-endian) or highest first (big-endian).

inline std::string LittleEndian(uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text += char((value >> (8 * i)) & 0xFF);
    }
    return text;
}

inline std::string BigEndian(uint32_t value, int bytes) {
    std::string text;
    for (int i = bytes - 1; i >= 0; --i) {
        text += char((value >> (8 * i)) & 0xFF);
    }
    return text;
}
