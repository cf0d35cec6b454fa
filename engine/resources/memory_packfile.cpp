/*
 * Gives Allegro's PACKFILE readers a byte vector in memory through a table of callbacks. Each
 * callback works on the Reader, a pointer to the bytes plus a read position. The constructor
 * passes the table and the Reader's address to pack_fopen_vtable, which is why the object cannot
 * be copied. Writing always fails, and closing the PACKFILE leaves the bytes alone.
 */
#include "engine/resources/memory_packfile.h"

#include <algorithm>
#include <cstring>

#include <allegro.h>

namespace orvel {

namespace {

MemoryPackfile::Reader& ReaderOf(void* userdata) {
    return *static_cast<MemoryPackfile::Reader*>(userdata);
}

int MemoryClose(void*) { return 0; }

int MemoryGetc(void* userdata) {
    MemoryPackfile::Reader& reader = ReaderOf(userdata);
    if (reader.position >= reader.bytes->size()) {
        return EOF;
    }
    // The cast to unsigned char makes byte 0xFF return 255 rather than -1, which is EOF.
    return static_cast<unsigned char>((*reader.bytes)[reader.position++]);
}

int MemoryUngetc(int c, void* userdata) {
    MemoryPackfile::Reader& reader = ReaderOf(userdata);
    // Stepping back only moves the position; the byte read next is the buffer's own byte, not c.
    if (reader.position == 0) {
        return EOF;
    }
    --reader.position;
    return c;
}

long MemoryRead(void* destination, long count, void* userdata) {
    MemoryPackfile::Reader& reader = ReaderOf(userdata);
    // The position never passes the size, since every callback that advances it bounds the
    // advance, so this subtraction cannot wrap.
    const size_t left = reader.bytes->size() - reader.position;
    // A negative count reads nothing.
    const size_t n = std::min(left, static_cast<size_t>(std::max(count, 0L)));
    // An empty vector may have no storage at all to copy from.
    if (n == 0) {
        return 0;
    }
    std::memcpy(destination, reader.bytes->data() + reader.position, n);
    reader.position += n;
    return static_cast<long>(n);
}

int MemoryPutc(int, void*) { return EOF; }

long MemoryWrite(const void*, long, void*) { return 0; }

// The library seeks forward only, by `offset` bytes from the current place.
int MemorySeek(void* userdata, int offset) {
    MemoryPackfile::Reader& reader = ReaderOf(userdata);
    // The offset is compared with the bytes left. With 10 left, an offset of 11 returns -1 and
    // leaves the position unchanged.
    if (offset < 0 || static_cast<size_t>(offset) > reader.bytes->size() - reader.position) {
        return -1;
    }
    reader.position += static_cast<size_t>(offset);
    return 0;
}

int MemoryEof(void* userdata) {
    const MemoryPackfile::Reader& reader = ReaderOf(userdata);
    return reader.position >= reader.bytes->size() ? 1 : 0;
}

int MemoryError(void*) { return 0; }

// The entries follow the field order of PACKFILE_VTABLE.
PACKFILE_VTABLE MEMORY_VTABLE = {MemoryClose, MemoryGetc, MemoryUngetc, MemoryRead, MemoryPutc,
                                 MemoryWrite, MemorySeek, MemoryEof,    MemoryError};

}  // namespace

MemoryPackfile::MemoryPackfile(const std::vector<char>& bytes)
    : reader{&bytes, 0}, file(pack_fopen_vtable(&MEMORY_VTABLE, &reader)) {}

MemoryPackfile::~MemoryPackfile() {
    if (file != nullptr) {
        pack_fclose(file);
    }
}

}  // namespace orvel
