#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// What an attacker can put in a file's place: things that are no regular
// file, which a plain open or read blocks on or reads without end, and a
// file larger than the reader allows, sparse so that making it costs no disk.
enum class HostileFile { FIFO, LINK_TO_DEV_ZERO, FOLDER, SPARSE_OVER_LIMIT };

struct HostileFileCase {
    const char* label;
    HostileFile kind;
};

const HostileFileCase HOSTILE_FILES[] = {
    {"a FIFO", HostileFile::FIFO},
    {"a link to /dev/zero", HostileFile::LINK_TO_DEV_ZERO},
    {"a folder", HostileFile::FOLDER},
    {"a sparse file over the limit", HostileFile::SPARSE_OVER_LIMIT},
};

// Puts `kind` at `path` (relative to the working folder), replacing what is
// there and making its folders. A sparse file is one byte over `maxBytes`.
// False when the file system refuses.
inline bool MakeHostileFile(const std::string& path, HostileFile kind, uint64_t maxBytes) {
    const std::filesystem::path file(path);
    std::error_code error;
    std::filesystem::remove_all(file, error);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
    }
    switch (kind) {
        case HostileFile::FIFO:
            return mkfifo(path.c_str(), 0600) == 0;
        case HostileFile::LINK_TO_DEV_ZERO:
            return symlink("/dev/zero", path.c_str()) == 0;
        case HostileFile::FOLDER:
            return std::filesystem::create_directory(file, error) && !error;
        case HostileFile::SPARSE_OVER_LIMIT:
            std::ofstream(path, std::ios::binary | std::ios::trunc).close();
            return truncate(path.c_str(), off_t(maxBytes + 1)) == 0;
    }
    return false;
}
