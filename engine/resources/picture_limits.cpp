/*
 * Defines the exceptions that refuse a picture or a sprite sheet, and the checks that throw them.
 * All of them share one category string, and each builds its message in What from the values it
 * kept. CheckPictureHeader tests size, then scans, then missing bytes, so a header that fails
 * several of these reports its size.
 */
#include "engine/resources/picture_limits.h"

namespace orvel {

namespace {

// This is the category that every exception in this file passes to ExceptionFile.
const char PICTURE_CATEGORY[] = "Picture Refused";

}  // namespace

ExceptionPictureTooLarge::ExceptionPictureTooLarge(const std::string& file, uint32_t width,
                                                   uint32_t height, const PictureLimits& limits)
    : ExceptionFile(file, PICTURE_CATEGORY), width(width), height(height), limits(limits) {}

std::string ExceptionPictureTooLarge::What() const {
    // The limits are kept by value in the exception, so the message shows the bounds that applied
    // when it was thrown.
    return "Picture Too Large: " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels; the most is " + std::to_string(limits.maxWidth) + "x" +
           std::to_string(limits.maxHeight) + " and " + std::to_string(limits.maxPixels) +
           " pixels in all.\nFile: " + file.string();
}

ExceptionPictureTooManyScans::ExceptionPictureTooManyScans(const std::string& file)
    : ExceptionFile(file, PICTURE_CATEGORY) {}

std::string ExceptionPictureTooManyScans::What() const {
    return "Picture Has Too Many Scans: more than " + std::to_string(MAX_JPEG_SCANS) +
           ", the most the game decodes of a progressive JPEG.\nFile: " + file.string();
}

ExceptionSheetTooLarge::ExceptionSheetTooLarge(const std::string& file, uint64_t pixels)
    : ExceptionFile(file, PICTURE_CATEGORY), pixels(pixels) {}

std::string ExceptionSheetTooLarge::What() const {
    return "Sprite Sheet Too Large: " + std::to_string(pixels) +
           " pixels in all its frames; the most is " + std::to_string(MAX_SHEET_PIXELS) +
           ".\nFile: " + file.string();
}

ExceptionPictureCutShort::ExceptionPictureCutShort(const std::string& file, uint64_t missingBytes)
    : ExceptionFile(file, PICTURE_CATEGORY), missingBytes(missingBytes) {}

std::string ExceptionPictureCutShort::What() const {
    return "Picture Cut Short: the file ends " + std::to_string(missingBytes) +
           " bytes before the end of the pixels that its header promises.\nFile: " + file.string();
}

void CheckPictureSize(const std::string& name, uint32_t width, uint32_t height,
                      const PictureLimits& limits) {
    // The product is taken in 64 bits. 4096x4096 passes the width and height bounds, but its
    // 16777216 pixels exceed 4194304 under ANY_PICTURE_LIMITS, so it throws.
    if (width > limits.maxWidth || height > limits.maxHeight ||
        uint64_t(width) * height > limits.maxPixels) {
        throw ExceptionPictureTooLarge(name, width, height, limits);
    }
}

void CheckPictureHeader(const std::string& name, const PictureHeader& header,
                        const PictureLimits& limits) {
    CheckPictureSize(name, header.width, header.height, limits);
    // A .bbq header carries 1 scan, so only a JPEG can fail here.
    if (header.scans > MAX_JPEG_SCANS) {
        throw ExceptionPictureTooManyScans(name);
    }
    // Only a header that counted missing bytes fails here; a JPEG header leaves this at 0.
    if (header.missingBytes > 0) {
        throw ExceptionPictureCutShort(name, header.missingBytes);
    }
}

void CheckSheetPixels(const std::string& name, uint64_t pixels) {
    // Exactly MAX_SHEET_PIXELS pixels is still accepted.
    if (pixels > MAX_SHEET_PIXELS) {
        throw ExceptionSheetTooLarge(name, pixels);
    }
}

}  // namespace orvel
