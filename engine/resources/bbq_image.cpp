/*
 * Reads and writes the little-endian .bbq picture format. Each reader first runs ParseBbqFields,
 * which reads the 36-byte header and checks its fields against each other. ParseBbqImage and
 * ReadBbqFrame then use CheckBbqPixelBytes to compare the promised pixel bytes with what the file
 * holds. ParseBbqImage copies the pixels into the image, ReadBbqFrame copies them row by row into
 * a frame sheet, and ReadBbqHeader reads only the header to report the size and any shortfall.
 * Writing checks the image before any byte goes out.
 */
#include "engine/resources/bbq_image.h"

#include <cstring>
#include <fstream>

#include "engine/core/exception.h"
#include "engine/resources/picture_limits.h"
#include "engine/resources/resource.h"

namespace orvel {

namespace {

// sizeof gives 20, so the terminating zero byte is compared on read and written on save.
const char BBQ_MAGIC[20] = "BBQ Graphics Format";
const uint32_t BBQ_NEWEST_VERSION = 1;

// Little-endian: the byte at the lowest address is the least significant, whatever the host order.
uint32_t ReadU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

uint16_t ReadU16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

void WriteU32(std::ostream& stream, uint32_t value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    stream.write(bytes, 4);
}

void WriteU16(std::ostream& stream, uint16_t value) {
    const char bytes[2] = {char(value), char(value >> 8)};
    stream.write(bytes, 2);
}

// Bytes of pixel data that a picture of this size and depth holds.
uint64_t PixelBytes(uint32_t width, uint32_t height, uint16_t bpp) {
    // Computed in 64 bits so that width * height cannot wrap. bpp / 8 gives 3 for 24 and 4 for 32,
    // e.g. 1024 x 512 x 4 = 2,097,152.
    return uint64_t(width) * height * (bpp / 8);
}

uint64_t PixelBytes(const BbqImage& image) {
    return PixelBytes(image.width, image.height, image.bpp);
}

// The fields of a .bbq header, checked against each other; `size` is at
// least the header's. The image it returns has no pixels yet.
BbqImage ParseBbqFields(const uint8_t* bytes, size_t size, const std::string& name) {
    if (size < sizeof(BBQ_MAGIC) || std::memcmp(bytes, BBQ_MAGIC, sizeof(BBQ_MAGIC)) != 0) {
        throw InvalidResourceFormat(name);
    }
    if (size < BBQ_HEADER_SIZE) {
        throw InvalidResourceFormat(name);
    }
    BbqImage image;
    image.version = ReadU32(&bytes[20]);
    if (image.version > BBQ_NEWEST_VERSION) {
        throw ExceptionFileFormatUnknownVersion(name, int(image.version));
    }
    image.tag = ReadU16(&bytes[24]);
    image.bpp = ReadU16(&bytes[26]);
    image.width = ReadU32(&bytes[28]);
    image.height = ReadU32(&bytes[32]);
    if ((image.bpp != 24 && image.bpp != 32) || image.width == 0 || image.height == 0) {
        throw InvalidResourceFormat(name);
    }
    return image;
}

// Refuses a whole .bbq file of `size` bytes that holds fewer pixel bytes
// than its header says.
void CheckBbqPixelBytes(const BbqImage& image, size_t size, const std::string& name) {
    // The subtraction cannot underflow, because ParseBbqFields refused any size under the header's
    // 36 bytes. Example: a 2 x 2 picture at 24 bits needs 12 pixel bytes, so size must be at least
    // 48; bytes past that are allowed.
    if (PixelBytes(image) > size - BBQ_HEADER_SIZE) {
        throw InvalidResourceFormat(name);
    }
}

}  // namespace

BbqImage ParseBbqImage(const std::vector<uint8_t>& bytes, const std::string& name) {
    BbqImage image = ParseBbqFields(bytes.data(), bytes.size(), name);
    CheckBbqPixelBytes(image, bytes.size(), name);
    const auto pixels = bytes.begin() + BBQ_HEADER_SIZE;
    // Only the promised bytes are copied; anything after them in the file is dropped.
    image.pixels.assign(pixels, pixels + std::ptrdiff_t(PixelBytes(image)));
    return image;
}

void WriteBbqImage(std::ostream& stream, const BbqImage& image) {
    if ((image.bpp != 24 && image.bpp != 32) || image.width == 0 || image.height == 0 ||
        image.pixels.size() != PixelBytes(image.width, image.height, image.bpp)) {
        throw ExceptionGeneral(
            "A .bbq picture needs a size, 24 or 32 bits per pixel and "
            "width * height * bpp / 8 bytes of pixels.");
    }
    stream.write(BBQ_MAGIC, sizeof(BBQ_MAGIC));
    WriteU32(stream, image.version);
    WriteU16(stream, image.tag);
    WriteU16(stream, image.bpp);
    WriteU32(stream, image.width);
    WriteU32(stream, image.height);
    stream.write(reinterpret_cast<const char*>(image.pixels.data()),
                 std::streamsize(image.pixels.size()));
}

void SaveBbqImage(const std::string& path, const BbqImage& image) {
    std::ofstream stream(path, std::ios::out | std::ios::binary | std::ios::trunc);
    WriteBbqImage(stream, image);
    // Closing flushes the buffered bytes, so testing the stream after close also catches a failed
    // flush.
    stream.close();
    if (!stream) {
        throw ExceptionFile(path, "The file could not be written.");
    }
}

// The rows go straight from the resource's bytes into the sheet's buffer.
void ReadBbqFrame(FrameSheet& sheet, const std::string& name, PixelBuffer& buffer) {
    const std::vector<char> read = ReadResource(name, MAX_BBQ_FILE_BYTES);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(read.data());
    const BbqImage image = ParseBbqFields(bytes, read.size(), name);
    // The size is checked before AddFrame, so an oversized header never leads to an allocation.
    CheckPictureSize(name, image.width, image.height, ANY_PICTURE_LIMITS);
    CheckBbqPixelBytes(image, read.size(), name);
    const uint8_t* pixels = bytes + BBQ_HEADER_SIZE;

    const size_t offset = AddFrame(sheet, name, image.width, image.height, image.bpp, buffer);
    // The first frame with a non-zero tag gives the sheet its tag; later tags are ignored.
    if (sheet.tag == 0) {
        sheet.tag = image.tag;
    }
    const size_t rowBytes = size_t(image.width) * image.bpp / 8;
    // The sheet's stride need not equal this picture's row bytes, so each row is copied
    // separately.
    const size_t stride = RowStride(sheet);
    for (uint32_t row = 0; row < image.height; ++row) {
        std::memcpy(&buffer[offset + row * stride], &pixels[row * rowBytes], rowBytes);
    }
}

PictureHeader ReadBbqHeader(const std::string& name) {
    const ResourceFile file(name, MAX_BBQ_FILE_BYTES);
    uint8_t head[BBQ_HEADER_SIZE];
    // A file shorter than the header yields a smaller read, which ParseBbqFields refuses.
    const size_t read = file.ReadAt(0, sizeof head, reinterpret_cast<char*>(head));
    const BbqImage image = ParseBbqFields(head, read, name);
    PictureHeader header;
    header.width = image.width;
    header.height = image.height;
    const uint64_t held = file.GetSize() - BBQ_HEADER_SIZE;
    // Example: a 4 x 4 picture at 32 bits promises 64 bytes; with 40 held after the header, 24 are
    // missing.
    header.missingBytes = PixelBytes(image) > held ? PixelBytes(image) - held : 0;
    return header;
}

}  // namespace orvel
