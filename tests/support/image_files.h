#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "engine/resources/bbq_image.h"

// A .bbq picture whose pixel bytes count up from `seed`, so that every byte
// tells where it came from.
inline orvel::BbqImage CountingBbq(uint32_t width, uint32_t height, uint16_t bpp, int seed = 1) {
    orvel::BbqImage image;
    image.bpp = bpp;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * bpp / 8);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = uint8_t(seed + i);
    }
    return image;
}

inline std::string BbqBytes(const orvel::BbqImage& image) {
    std::ostringstream stream;
    orvel::WriteBbqImage(stream, image);
    return stream.str();
}

// Encodes a picture with libjpeg. `pixels` holds width * height * components
// bytes in `space` (RGB, greyscale or CMYK). A `script` of scans makes a
// progressive picture of those scans; without one it is baseline.
inline std::string EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                              const std::vector<uint8_t>& pixels,
                              const std::vector<jpeg_scan_info>& script = {}) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (!script.empty()) {
        info.scan_info = script.data();
        info.num_scans = int(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(
            &pixels[size_t(info.next_scanline) * size_t(width) * size_t(components)]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<char*>(output), size);
    std::free(output);
    return bytes;
}

// Writes the size into the frame header (SOF0 or SOF2) of an encoded JPEG,
// so that a few bytes can claim a picture of any size.
inline std::string WithJpegSize(std::string jpeg, uint16_t width, uint16_t height) {
    size_t frame = jpeg.find("\xFF\xC0");
    if (frame == std::string::npos) {
        frame = jpeg.find("\xFF\xC2");
    }
    if (frame == std::string::npos) {
        std::abort();
    }
    // After the marker, its length and the precision: height, then width.
    const char size[4] = {char(height >> 8), char(height), char(width >> 8), char(width)};
    jpeg.replace(frame + 5, 4, size, 4);
    return jpeg;
}

// A flat grey progressive JPEG of `scans` scans, 2 to 127: the DC scan, a
// first scan of each AC coefficient on its own at half precision, and then
// refinement scans of the coefficients in order, each a pass over all of
// the picture's blocks.
inline std::string ProgressiveGreyJpeg(int width, int height, int scans) {
    if (scans < 2 || scans > 127) {
        std::abort();
    }
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k < 64 && int(script.size()) < scans; ++k) {
        script.push_back({1, {0, 0, 0, 0}, k, k, 0, 1});
    }
    for (int k = 1; k < 64 && int(script.size()) < scans; ++k) {
        script.push_back({1, {0, 0, 0, 0}, k, k, 1, 0});
    }
    const std::vector<uint8_t> pixels(size_t(width) * size_t(height), 128);
    return EncodeJpeg(width, height, 1, JCS_GRAYSCALE, pixels, script);
}
