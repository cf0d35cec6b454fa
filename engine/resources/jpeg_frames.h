#pragma once

#include <cstdint>
#include <string>

#include "engine/resources/frame_sheet.h"
#include "engine/resources/picture_limits.h"

namespace orvel {

// The most bytes of a JPEG picture read: many times our largest, a story
// picture of about 120 KB. A larger file is ExceptionFileTooLarge.
const uint64_t MAX_JPEG_FILE_BYTES = 8 << 20;

// Appends the picture of JPEG resource `name` to the sheet as one 24-bit RGB
// frame. Colour and greyscale pictures are decoded to RGB; CMYK pictures and
// corrupt data raise ExceptionFileFormatInvalid, a picture beyond
// ANY_PICTURE_LIMITS ExceptionPictureTooLarge before anything is allocated
// for its pixels, and a progressive picture of more than MAX_JPEG_SCANS
// scans ExceptionPictureTooManyScans as soon as the decoder meets the next
// scan; the sheet is left as it was.
void ReadJpegFrame(FrameSheet& sheet, const std::string& name, PixelBuffer& buffer);

// The size and the scans of JPEG resource `name`, read from its markers
// without decoding it; bytes without a readable header raise
// ExceptionFileFormatInvalid.
PictureHeader ReadJpegHeader(const std::string& name);

}  // namespace orvel
