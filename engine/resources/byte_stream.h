#pragma once

#include <istream>
#include <streambuf>
#include <vector>

namespace orvel {

namespace detail {
// The bytes and the stream buffer over them, made before the stream that
// reads through it.
class OwnedBytesBuffer : public std::streambuf {
public:
    explicit OwnedBytesBuffer(std::vector<char> bytes);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::vector<char> bytes;
};
}  // namespace detail

// An input stream over bytes it owns: a resource read whole is handed out as
// a stream without being copied again. Seeks anywhere within the bytes.
class ByteStream : private detail::OwnedBytesBuffer, public std::istream {
public:
    explicit ByteStream(std::vector<char> bytes);
};

}  // namespace orvel
