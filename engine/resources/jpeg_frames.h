#pragma once

#include <cstdint>
#include <string>

#include "engine/resources/frame_sheet.h"

namespace orvel {

// The most bytes of a JPEG picture read: many times our largest, a story
// picture of about 120 KB. A larger file is ExceptionFileTooLarge.
const uint64_t MAX_JPEG_FILE_BYTES = 8 << 20;

// Appends the picture of JPEG resource `name` to the sheet as one 24-bit RGB
// frame. Colour and greyscale pictures are decoded to RGB; CMYK pictures and
// corrupt data raise ExceptionFileFormatInvalid, leaving the sheet as it was.
void ReadJpegFrame(FrameSheet& sheet, const std::string& name, PixelBuffer& buffer);

}  // namespace orvel
