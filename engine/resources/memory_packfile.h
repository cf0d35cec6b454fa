#pragma once

#include <cstddef>
#include <vector>

struct PACKFILE;

namespace orvel {

// A read-only game-library file over bytes in memory, so that the library's
// own readers parse bytes that the game has already read (and checked)
// instead of reading a file again by themselves. The bytes must outlive it.
class MemoryPackfile {
public:
    explicit MemoryPackfile(const std::vector<char>& bytes);
    ~MemoryPackfile();
    MemoryPackfile(const MemoryPackfile&) = delete;
    MemoryPackfile& operator=(const MemoryPackfile&) = delete;

    // Null when the library could not make the file.
    PACKFILE* Get() const { return file; }

    // What the library's callbacks read from.
    struct Reader {
        const std::vector<char>* bytes;
        size_t position;
    };

private:
    Reader reader;
    PACKFILE* file;
};

}  // namespace orvel
