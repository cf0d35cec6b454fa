#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// A file opened for reading the way the game opens every file it reads:
// without blocking, so that a FIFO or a device in a file's place never holds
// the game up; kept only when it is a regular file; and measured on the
// opened file itself, so that what was measured is what is read even when
// the path is swapped for another file in between.
class RegularFile {
public:
    // Throws ExceptionFileNotFound when nothing is at `path`,
    // ExceptionFileNotRegular when what is there is a folder, a FIFO, a
    // device or a socket, and ExceptionFile when it cannot be opened.
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The size the file had when it was opened.
    uint64_t GetSize() const { return size; }

    // Reads up to `count` bytes from `offset` into `out` and returns how many
    // it read: fewer only where the file ends, or has shrunk since it was
    // opened.
    size_t ReadAt(uint64_t offset, size_t count, char* out) const;

private:
    int descriptor;
    uint64_t size;
};

// The bytes of the regular file at `path`, opened as RegularFile opens it.
// A file larger than `maxBytes` is ExceptionFileTooLarge before a byte of it
// is read, and no more than the size measured on opening is read: a file
// that grows meanwhile is read as it was.
std::vector<char> ReadRegularFile(const std::string& path, uint64_t maxBytes);

// Refuses the file at `path` as ReadRegularFile does, and reads none of it.
// Returns its size.
uint64_t CheckRegularFile(const std::string& path, uint64_t maxBytes);

}  // namespace orvel
