#include "platform/atomic_file_write.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// Makes the rename itself durable. Failing to open the folder is not an
// error: the file content is already safe.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Creates the temporary file anew, never opening what already stands at its
// name: a FIFO there would block the open, and a symlink would send the
// content to its target. An entry left by an earlier save is removed first
// (unlink takes away a link or FIFO itself, never what it points to); a
// folder there is not removed, so the create fails and the save with it.
// O_EXCL admits only a regular file made by this call, so the open cannot
// block. Returns the descriptor, or -1.
int CreateTemporaryFile(const std::string& temporary) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(temporary.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0) {
        fd = open(temporary.c_str(), flags, 0644);
    }
    return fd;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".tmp";
    const int fd = CreateTemporaryFile(temporary);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, content) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}
