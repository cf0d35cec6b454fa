/*
 * Gives ByteStream a read area over a vector it owns, so reads come straight from those bytes and
 * seeks only move the read position. The buffer base is constructed before std::istream, which is
 * handed `this` as its buffer.
 */
#include "engine/resources/byte_stream.h"

#include <utility>

namespace orvel {

namespace detail {

OwnedBytesBuffer::OwnedBytesBuffer(std::vector<char> owned) : bytes(std::move(owned)) {
    char* start = bytes.data();
    setg(start, start, start + bytes.size());
}

OwnedBytesBuffer::pos_type OwnedBytesBuffer::seekoff(off_type offset,
                                                     std::ios_base::seekdir direction,
                                                     std::ios_base::openmode which) {
    const off_type size = off_type(bytes.size());
    off_type base = 0;
    if (direction == std::ios_base::cur) {
        base = gptr() - eback();
    } else if (direction == std::ios_base::end) {
        base = size;
    }
    const off_type target = base + offset;
    // A seek without `in`, or one that lands outside 0 to the size, returns -1 and leaves the
    // position alone. For example, with size 10, position 4 and offset 7 from `cur`, the target is
    // 11 and the seek is refused.
    if ((which & std::ios_base::in) == 0 || target < 0 || target > size) {
        return pos_type(off_type(-1));
    }
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

OwnedBytesBuffer::pos_type OwnedBytesBuffer::seekpos(pos_type position,
                                                     std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace detail

ByteStream::ByteStream(std::vector<char> bytes)
    : detail::OwnedBytesBuffer(std::move(bytes)), std::istream(this) {}

}  // namespace orvel
