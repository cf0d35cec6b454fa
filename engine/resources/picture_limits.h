#pragma once

#include <cstdint>
#include <string>

#include "engine/core/exception.h"

namespace orvel {

// A picture's bytes are bounded by its reader (MaxImageFileBytes), but a few
// bytes may claim a picture of gigabytes, and a progressive JPEG may make
// every few bytes another pass over all of its pixels. So the size and the
// scans of a picture are read from its header and bounded before anything
// is allocated for its pixels.

// What a picture's header says: its size and, for a JPEG, the scans that
// its decoding passes over (1 for a .bbq).
struct PictureHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t scans = 1;
    // Bytes of pixels that the header promises beyond the file's end: a
    // .bbq cut short, which its reader refuses.
    uint64_t missingBytes = 0;
};

// The largest picture of a kind: its width, its height and its pixels in all.
struct PictureLimits {
    uint32_t maxWidth;
    uint32_t maxHeight;
    uint64_t maxPixels;
};

// Any picture the game decodes. Our largest are 1024x512 (skies and
// mountains) and 800x600 (screens and story pictures); four times as wide or
// as tall and eight times their pixels leave room for any picture a player
// makes for the game.
const PictureLimits ANY_PICTURE_LIMITS = {4096, 4096, uint64_t(1) << 22};

// The most scans of a progressive JPEG decoded. Encoders make about ten;
// each scan is a pass over the picture's blocks, so a bounded count with
// the bounded size bounds the time a picture takes.
const uint32_t MAX_JPEG_SCANS = 100;

// The most pixels of one sprite sheet, all its frames together. A sheet's
// frames are bounded each by the limits of their kind, and their rows by
// the largest texture, which still lets a sheet of many large frames take
// hundreds of megabytes. Our largest sheets are 1024x512 (a sky, a single
// frame) and 12 frames of 192x160 (the factory's fall); eight times the
// first leaves room for any sprite a player makes, and lets a sheet hold
// one picture of the most pixels of ANY_PICTURE_LIMITS.
const uint64_t MAX_SHEET_PIXELS = uint64_t(1) << 22;

// A picture larger than the limits of its kind.
class ExceptionPictureTooLarge : public ExceptionFile {
public:
    ExceptionPictureTooLarge(const std::string& file, uint32_t width, uint32_t height,
                             const PictureLimits& limits);
    std::string What() const override;

private:
    uint32_t width;
    uint32_t height;
    PictureLimits limits;
};

// A progressive JPEG of more than MAX_JPEG_SCANS scans.
class ExceptionPictureTooManyScans : public ExceptionFile {
public:
    explicit ExceptionPictureTooManyScans(const std::string& file);
    std::string What() const override;
};

// A sprite sheet whose frames hold more than MAX_SHEET_PIXELS pixels in all.
class ExceptionSheetTooLarge : public ExceptionFile {
public:
    ExceptionSheetTooLarge(const std::string& file, uint64_t pixels);
    std::string What() const override;

private:
    uint64_t pixels;
};

// A picture whose file ends before the pixels that its header promises.
class ExceptionPictureCutShort : public ExceptionFile {
public:
    ExceptionPictureCutShort(const std::string& file, uint64_t missingBytes);
    std::string What() const override;

private:
    uint64_t missingBytes;
};

// Throws ExceptionPictureTooLarge for picture `name` when a size of
// `width` x `height` exceeds `limits`.
void CheckPictureSize(const std::string& name, uint32_t width, uint32_t height,
                      const PictureLimits& limits);

// Throws when the header exceeds `limits` (ExceptionPictureTooLarge) or
// MAX_JPEG_SCANS (ExceptionPictureTooManyScans), or promises pixels beyond
// the file's end (ExceptionPictureCutShort).
void CheckPictureHeader(const std::string& name, const PictureHeader& header,
                        const PictureLimits& limits);

// Throws ExceptionSheetTooLarge for `name` when a sprite sheet of `pixels`
// pixels in all its frames exceeds MAX_SHEET_PIXELS.
void CheckSheetPixels(const std::string& name, uint64_t pixels);

}  // namespace orvel
