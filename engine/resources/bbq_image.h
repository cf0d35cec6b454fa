#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/resources/frame_sheet.h"
#include "engine/resources/picture_limits.h"

namespace orvel {

// The engine's own uncompressed picture format, little-endian:
//   0  20 bytes  "BBQ Graphics Format" and a zero byte
//   20 u32       version (0 or 1)
//   24 u16       tag, carried along and never interpreted
//   26 u16       bits per pixel: 24 (RGB) or 32 (RGBA)
//   28 u32       width
//   32 u32       height
//   36           rows top first, width * bpp / 8 bytes each, no row padding
struct BbqImage {
    uint32_t version = 1;
    uint16_t tag = 0;
    uint16_t bpp = 24;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

const size_t BBQ_HEADER_SIZE = 36;
// The most bytes of a .bbq picture read: eight times our largest, a
// mountain layer of 1024x512 at 32 bits. A larger file is
// ExceptionFileTooLarge.
const uint64_t MAX_BBQ_FILE_BYTES = 16 << 20;

// Parses a whole .bbq file. A bad magic, a version of 2 or more, a depth other
// than 24 or 32, a zero size or a file shorter than its header says raise the
// engine's file exceptions for `name`.
BbqImage ParseBbqImage(const std::vector<uint8_t>& bytes, const std::string& name);

// Writes `image` in the .bbq format; its pixels must hold width * height * bpp / 8
// bytes and its depth must be 24 or 32 (ExceptionGeneral otherwise).
void WriteBbqImage(std::ostream& stream, const BbqImage& image);
// Writes `image` to the file `path`; ExceptionFile when the file cannot be written.
void SaveBbqImage(const std::string& path, const BbqImage& image);

// Appends the picture of .bbq resource `name` to the sheet as one frame. A
// picture beyond ANY_PICTURE_LIMITS is ExceptionPictureTooLarge before
// anything is allocated for its pixels.
void ReadBbqFrame(FrameSheet& sheet, const std::string& name, PixelBuffer& buffer);

// The size of .bbq resource `name`, from its header alone: only those bytes
// of a loose file are read. A header that ParseBbqImage would refuse is
// refused alike; pixels that it promises beyond the file's end are told in
// the header's missingBytes.
PictureHeader ReadBbqHeader(const std::string& name);

}  // namespace orvel
