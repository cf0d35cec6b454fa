/*
 * Builds a sprite sheet by stacking frames into one pixel buffer, and sends each image file to the
 * JPEG or .bbq reader that its extension chooses. Readers call CheckFrameFitsTexture once they
 * know a frame's size. They then call AddFrame, which checks the frame against earlier ones, grows
 * the buffer and returns where the frame's rows go. LoadFrames decodes each distinct name once and
 * copies repeated frames. PadFrameSheetHeight runs after the last frame and rounds the sheet's
 * height up to a power of two.
 */
#include "engine/resources/frame_sheet.h"

#include <cstring>
#include <map>

#include "engine/core/exception.h"
#include "engine/resources/bbq_image.h"
#include "engine/resources/jpeg_frames.h"
#include "engine/resources/picture_limits.h"
#include "engine/resources/resource.h"
#include "engine/resources/texture.h"

namespace orvel {

namespace {

// The tallest sheet the padding accepts, in rows.
const uint64_t MAX_PADDED_HEIGHT = uint64_t(1) << 31;
// The widest frame accepted; its padded width must still fit the sheet's fields.
const uint64_t MAX_WIDTH = uint64_t(1) << 31;

// The comparison is case-sensitive, so ".JPG" matches nothing. The size test comes first so that
// the subtraction cannot wrap when the text is shorter than the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsJpegName(const std::string& name) {
    return EndsWith(name, ".jpg") || EndsWith(name, ".jpeg");
}

bool IsBbqName(const std::string& name) { return EndsWith(name, ".bbq"); }

ExceptionFile NoPictureName(const std::string& name) {
    return ExceptionFile(name, "Filename must end in either .jpg .jpeg or .bbq");
}

// Bytes of `rows` rows of the sheet, or throws when that cannot be addressed.
size_t SheetBytes(const FrameSheet& sheet, uint64_t rows, const std::string& name) {
    uint64_t bytes = 0;
    // The product is refused both when it overflows 64 bits and when it exceeds what a PixelBuffer
    // can hold, so the narrowing to size_t at the return loses nothing.
    if (__builtin_mul_overflow(uint64_t(RowStride(sheet)), rows, &bytes) ||
        bytes > uint64_t(PixelBuffer().max_size())) {
        throw InvalidResourceFormat(name);
    }
    return size_t(bytes);
}

}  // namespace

uint64_t PadToPowerOfTwo(uint64_t size) {
    // Starting at 2 means that sizes 0, 1 and 2 all give 2, 3 gives 4, and 100 gives 128.
    uint64_t padded = 2;
    while (padded < size) {
        padded *= 2;
    }
    return padded;
}

// bpp is only ever 24 or 32 once a frame is accepted, so the division is exact. For example, width
// 100 pads to 128, which at 24 bpp gives 384 bytes per row.
size_t RowStride(const FrameSheet& sheet) { return size_t(sheet.paddedWidth) * sheet.bpp / 8; }

void LoadImageByExtension(FrameSheet& sheet, const std::string& name, PixelBuffer& buffer) {
    if (IsJpegName(name)) {
        ReadJpegFrame(sheet, name, buffer);
    } else if (IsBbqName(name)) {
        ReadBbqFrame(sheet, name, buffer);
    } else {
        throw NoPictureName(name);
    }
}

uint64_t MaxImageFileBytes(const std::string& name) {
    if (IsJpegName(name)) {
        return MAX_JPEG_FILE_BYTES;
    }
    if (IsBbqName(name)) {
        return MAX_BBQ_FILE_BYTES;
    }
    throw NoPictureName(name);
}

PictureHeader ReadPictureHeader(const std::string& name) {
    if (IsJpegName(name)) {
        return ReadJpegHeader(name);
    }
    if (IsBbqName(name)) {
        return ReadBbqHeader(name);
    }
    throw NoPictureName(name);
}

PictureHeader CheckPicture(const std::string& name, const PictureLimits& limits) {
    const PictureHeader header = ReadPictureHeader(name);
    CheckPictureHeader(name, header, limits);
    return header;
}

// The map is keyed by the exact name string, so two different spellings of one file are decoded
// twice.
void LoadFrames(FrameSheet& sheet, const std::vector<std::string>& names, PixelBuffer& buffer) {
    // Each file's first frame and frame count in the sheet.
    std::map<std::string, std::pair<uint32_t, uint32_t>> read;
    for (const std::string& name : names) {
        const auto found = read.find(name);
        if (found == read.end()) {
            const uint32_t first = sheet.frameCount;
            LoadImageByExtension(sheet, name, buffer);
            // The count is however many frames the reader appended, so a file that added several
            // frames is replayed whole when its name comes again.
            read[name] = {first, sheet.frameCount - first};
            continue;
        }
        // Every frame takes the same number of full-stride rows, so frame i starts at byte i *
        // frameBytes.
        const size_t frameBytes = size_t(sheet.frameHeight) * RowStride(sheet);
        for (uint32_t frame = 0; frame < found->second.second; ++frame) {
            // AddFrame may reallocate the buffer, so the source is indexed through buffer[] after
            // the call rather than through a pointer taken before it.
            const size_t offset =
                AddFrame(sheet, name, sheet.width, sheet.frameHeight, sheet.bpp, buffer);
            std::memcpy(&buffer[offset], &buffer[(found->second.first + frame) * frameBytes],
                        frameBytes);
        }
    }
}

void CheckFrameFitsTexture(const FrameSheet& sheet, const std::string& name, uint32_t width,
                           uint32_t height) {
    // An empty sheet has no width yet, so the new frame's own width is used. Otherwise the sheet's
    // width applies, since AddFrame refuses a different one. rows counts the frame being added:
    // with 3 frames of 160 rows, this gives 640 rows, which pads to 1024.
    const uint64_t frameWidth = sheet.frameCount == 0 ? width : sheet.width;
    const uint64_t rows = uint64_t(height) * (sheet.frameCount + 1);
    CheckTextureSize(PadToPowerOfTwo(frameWidth), PadToPowerOfTwo(rows), name);
    // Pixels are counted without padding, as width times all frames' rows.
    CheckSheetPixels(name, frameWidth * rows);
}

size_t AddFrame(FrameSheet& sheet, const std::string& name, uint32_t width, uint32_t height,
                uint16_t bpp, PixelBuffer& buffer) {
    // The width bound keeps PadToPowerOfTwo(width) within uint32_t for paddedWidth.
    if ((bpp != 24 && bpp != 32) || width == 0 || height == 0 || width > MAX_WIDTH) {
        throw InvalidResourceFormat(name);
    }
    if (sheet.bpp != 0 && sheet.bpp != bpp) {
        throw ExceptionSpriteColourDepthInconsistent("unknown_sprite", name, sheet.bpp, bpp);
    }
    if (sheet.frameCount > 0 && (sheet.width != width || sheet.frameHeight != height)) {
        throw ExceptionSpriteDimensionsInconsistent(name);
    }

    // All changes go to a copy that is assigned back only at the end, so any throw below leaves
    // the caller's sheet untouched.
    FrameSheet grown = sheet;
    if (grown.frameCount == 0) {
        grown.bpp = bpp;
        grown.width = width;
        grown.paddedWidth = uint32_t(PadToPowerOfTwo(width));
        grown.frameHeight = height;
    }
    const uint64_t rows = uint64_t(grown.frameHeight) * (grown.frameCount + 1);
    if (rows > MAX_PADDED_HEIGHT) {
        throw ExceptionGeneral("BBQ_MAX_PADDED_HEIGHT exceeded.");
    }
    // This passes the sheet as it was before growth, because CheckFrameFitsTexture itself adds one
    // frame to the count.
    CheckFrameFitsTexture(sheet, name, width, height);
    // The offset is the bytes of the rows already held. With a 384-byte stride, 32-row frames and
    // 2 frames, it is 24576.
    const size_t offset = SheetBytes(grown, uint64_t(grown.frameHeight) * grown.frameCount, name);
    const size_t bytes = SheetBytes(grown, rows, name);
    // Room up to the texture's padded height at once: the next frames and the
    // final padding then never move the pixels again, where growing frame by
    // frame copied the whole sheet several times per sprite. The check above
    // bounds that height by the largest texture and the sheet's pixels.
    if (bytes > buffer.capacity()) {
        buffer.reserve(SheetBytes(grown, PadToPowerOfTwo(rows), name));
    }
    // The new bytes are zeroed, so the padding columns of each row start at zero before a reader
    // writes the frame.
    buffer.resize(bytes, 0);
    grown.frameCount++;
    sheet = grown;
    return offset;
}

void PadFrameSheetHeight(FrameSheet& sheet, PixelBuffer& buffer) {
    const uint64_t rows = uint64_t(sheet.frameHeight) * sheet.frameCount;
    // An empty sheet has 0 rows and still pads to 2.
    const uint64_t padded = PadToPowerOfTwo(rows);
    if (padded > MAX_PADDED_HEIGHT) {
        throw ExceptionGeneral("BBQ_MAX_PADDED_HEIGHT exceeded.");
    }
    sheet.paddedHeight = uint32_t(padded);
    // Rows past the last frame are zero-filled. AddFrame's reserve usually leaves room for this
    // without moving the pixels.
    buffer.resize(RowStride(sheet) * sheet.paddedHeight, 0);
}

}  // namespace orvel
