#include "engine/resources/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/exception.h"

namespace orvel {

namespace {

// Opening a FIFO for reading waits for a writer unless O_NONBLOCK is given;
// a regular file reads the same either way.
int OpenWithoutBlocking(const std::string& path) {
    int descriptor;
    do {
        descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

void RefuseLarger(const RegularFile& file, const std::string& path, uint64_t maxBytes) {
    if (file.GetSize() > maxBytes) {
        throw ExceptionFileTooLarge(path, maxBytes);
    }
}

}  // namespace

RegularFile::RegularFile(const std::string& path) : descriptor(OpenWithoutBlocking(path)), size(0) {
    if (descriptor < 0) {
        const int openError = errno;
        // A folder opens; a socket does not.
        struct stat status;
        if (openError == ENXIO || (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))) {
            throw ExceptionFileNotRegular(path);
        }
        if (openError == ENOENT || openError == ENOTDIR) {
            throw ExceptionFileNotFound(path);
        }
        // A file that is there but cannot be opened (no permission, say) is
        // not reported missing: a caller could take its place for it.
        throw ExceptionFile(path,
                            std::string("The file cannot be opened: ") + std::strerror(openError));
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        throw ExceptionFileNotRegular(path);
    }
    size = uint64_t(status.st_size);
}

RegularFile::~RegularFile() { close(descriptor); }

size_t RegularFile::ReadAt(uint64_t offset, size_t count, char* out) const {
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(descriptor, out + done, count - done, off_t(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += size_t(got);
    }
    return done;
}

std::vector<char> ReadRegularFile(const std::string& path, uint64_t maxBytes) {
    const RegularFile file(path);
    RefuseLarger(file, path, maxBytes);
    std::vector<char> bytes(size_t(file.GetSize()));
    bytes.resize(file.ReadAt(0, bytes.size(), bytes.data()));
    return bytes;
}

uint64_t CheckRegularFile(const std::string& path, uint64_t maxBytes) {
    const RegularFile file(path);
    RefuseLarger(file, path, maxBytes);
    return file.GetSize();
}

}  // namespace orvel
