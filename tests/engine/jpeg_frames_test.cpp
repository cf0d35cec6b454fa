/*
 * Tests the JPEG frame loader. It decodes colour and greyscale pictures into 24-bit RGB frames
 * with padded rows, and stacks them with BBQ frames of the same size and depth. It refuses CMYK,
 * corrupt, oversized or too-many-scan pictures with a fixed error text and leaves the sheet and
 * buffer as they were. Each test writes its input file, then loads it into the fixture's
 * FrameSheet and PixelBuffer. Those keep their contents between loads within a test, so a later
 * load adds a frame to the earlier ones.
 */
#include "engine/resources/jpeg_frames.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/resources/frame_sheet.h"
#include "engine/resources/picture_limits.h"
#include "tests/engine/damaged_images.h"
#include "tests/engine/error_text.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

using orvel::FrameSheet;
using orvel::PixelBuffer;

// Repeats one pixel's bytes width × height times, so the size of pixel sets the channel count:
// Filled(8, 8, {150}) gives 64 one-byte grey pixels, and {10, 20, 30, 40} gives 256 bytes of CMYK.
std::vector<uint8_t> Filled(int width, int height, std::vector<uint8_t> pixel) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), pixel.begin(), pixel.end());
    }
    return pixels;
}

// A picture whose left half is red and right half blue.
std::string RedBlueJpeg(int width, int height) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For width 20, columns 0 to 9 are red and 10 to 19 blue; for an odd width such as 7,
            // 7 / 2 is 3, so only three columns are red.
            const bool left = x < width / 2;
            pixels.push_back(left ? 220 : 20);
            pixels.push_back(20);
            pixels.push_back(left ? 20 : 220);
        }
    }
    return EncodeJpeg(width, height, 3, JCS_RGB, pixels);
}

class JpegFramesTest : public ::testing::Test {
protected:
    // Points at the first of the three bytes of pixel (x, y), stepping rows by the sheet's padded
    // stride, so padding columns past the picture's width can be read too; it assumes a 24-bit
    // sheet.
    const uint8_t* Pixel(size_t x, size_t y) const {
        return &buffer[y * orvel::RowStride(sheet) + x * 3];
    }

    TempFolder folder;
    FrameSheet sheet;
    PixelBuffer buffer;
};

MATCHER_P3(IsNearRgb, r, g, b, "") {
    // Allows each channel to be off by 8 for the JPEG's lossy encoding; the uint8_t channels are
    // promoted to int, so the subtraction can go negative before abs.
    return std::abs(arg[0] - r) <= 8 && std::abs(arg[1] - g) <= 8 && std::abs(arg[2] - b) <= 8;
}

TEST_F(JpegFramesTest, DecodesColourIntoPaddedRows) {
    WriteFile("picture.jpg", RedBlueJpeg(20, 10));
    orvel::LoadImageByExtension(sheet, "picture.jpg", buffer);
    orvel::PadFrameSheetHeight(sheet, buffer);
    EXPECT_EQ(sheet.bpp, 24);
    EXPECT_EQ(sheet.width, 20u);
    EXPECT_EQ(sheet.frameHeight, 10u);
    EXPECT_EQ(sheet.paddedWidth, 32u);
    EXPECT_EQ(sheet.paddedHeight, 16u);
    // 32 × 16 × 3 = 1536 bytes: the padding is stored in the buffer, not only recorded in the
    // sheet.
    ASSERT_EQ(buffer.size(), 32u * 16 * 3);
    // (2, 1) is left of column 10, so red; (17, 9) is right of it, on the last real row, so blue.
    EXPECT_THAT(Pixel(2, 1), IsNearRgb(220, 20, 20));
    EXPECT_THAT(Pixel(17, 9), IsNearRgb(20, 20, 220));
    // Column 25 lies past the real width of 20 and row 12 past the real height of 10; both padding
    // pixels must be black.
    EXPECT_THAT(Pixel(25, 3), IsNearRgb(0, 0, 0));
    EXPECT_THAT(Pixel(3, 12), IsNearRgb(0, 0, 0));
}

TEST_F(JpegFramesTest, GreyscaleIsDecodedToRgb) {
    WriteFile("grey.jpeg", EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, Filled(8, 8, {150})));
    orvel::LoadImageByExtension(sheet, "grey.jpeg", buffer);
    // A one-channel picture still gives a 24-bit sheet, its grey copied into all three channels.
    EXPECT_EQ(sheet.bpp, 24);
    EXPECT_THAT(Pixel(4, 4), IsNearRgb(150, 150, 150));
}

TEST_F(JpegFramesTest, CmykAndCorruptDataAreRefusedWithTheSheetUnchanged) {
    WriteFile("first.jpg", RedBlueJpeg(8, 8));
    orvel::ReadJpegFrame(sheet, "first.jpg", buffer);
    // A copy of the good frame, so a failed decode that wrote anything into the shared buffer is
    // caught.
    const PixelBuffer before = buffer;

    const std::string jpeg = RedBlueJpeg(8, 8);
    const std::pair<std::string, std::string> cases[] = {
        {"cmyk.jpg", EncodeJpeg(8, 8, 4, JCS_CMYK, Filled(8, 8, {10, 20, 30, 40}))},
        {"text.jpg", "this is no picture at all"},
        {"empty.jpg", ""},
        {"header-cut.jpg", jpeg.substr(0, 100)},
    };
    // The same sheet and buffer go through every case, so each refusal must leave them exactly as
    // the first load did.
    for (const auto& c : cases) {
        WriteFile(c.first, c.second);
        EXPECT_EQ(ErrorText([&] { orvel::ReadJpegFrame(sheet, c.first, buffer); }),
                  "Invalid File Format.\nFile: " + c.first);
        EXPECT_EQ(sheet.frameCount, 1u);
        EXPECT_EQ(buffer, before);
    }
}

TEST_F(JpegFramesTest, APictureCutShortStillGivesAWholeFrame) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64 * 64; ++i) {
        pixels.insert(pixels.end(), {uint8_t(i * 7), uint8_t(i * 13), 200});
    }
    const std::string jpeg = EncodeJpeg(64, 64, 3, JCS_RGB, pixels);
    // Keeps only the first half of the bytes; the decoder must still hand back a full frame rather
    // than fail.
    WriteFile("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    orvel::ReadJpegFrame(sheet, "cut.jpg", buffer);
    EXPECT_EQ(sheet.frameCount, 1u);
    EXPECT_EQ(sheet.frameHeight, 64u);
    // 64 × 64 × 3 = 12288 bytes, the whole frame.
    EXPECT_EQ(buffer.size(), 64u * 64 * 3);
}

TEST_F(JpegFramesTest, StacksWithBbqFramesOfTheSameSizeAndDepth) {
    WriteFile("a.jpg", RedBlueJpeg(6, 4));
    WriteFile("b.bbq", BbqBytes(CountingBbq(6, 4, 24)));
    WriteFile("c.bbq", BbqBytes(CountingBbq(6, 4, 32)));
    // The JPEG sets the sheet to 24 bits, so the 24-bit BBQ of the same 6 × 4 size becomes frame
    // two and the 32-bit one is refused.
    orvel::LoadImageByExtension(sheet, "a.jpg", buffer);
    orvel::LoadImageByExtension(sheet, "b.bbq", buffer);
    EXPECT_EQ(sheet.frameCount, 2u);
    EXPECT_EQ(ErrorText([&] { orvel::LoadImageByExtension(sheet, "c.bbq", buffer); }),
              "Sprite colour depth inconsistent. \nExpected: 24\nFound: 32\nIn file: c.bbq\n"
              "In Sprite file: unknown_sprite");

    // A second sheet starting from the BBQ: a JPEG one column wider, 7 × 4, breaks the rule that
    // all frames share their dimensions.
    FrameSheet other;
    PixelBuffer pixels;
    orvel::LoadImageByExtension(other, "b.bbq", pixels);
    WriteFile("wide.jpg", RedBlueJpeg(7, 4));
    EXPECT_EQ(ErrorText([&] { orvel::LoadImageByExtension(other, "wide.jpg", pixels); }),
              "Frames from the sprite do not all have the same dimensions.\nSprite: wide.jpg");
}

// Without a GL context the largest texture side is 4096.
TEST_F(JpegFramesTest, AClaimedSizeBeyondTheLargestTextureIsRefusedBeforeAllocating) {
    std::string jpeg = RedBlueJpeg(8, 8);
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // Height, then width, after the marker, its length and the precision.
    jpeg.replace(frame + 5, 4, "\xFF\xDC\xFF\xDC");
    WriteFile("huge.jpg", jpeg);
    EXPECT_EQ(ErrorText([&] { orvel::ReadJpegFrame(sheet, "huge.jpg", buffer); }),
              "Picture Too Large: 65500x65500 pixels; the most is 4096x4096 and 4194304 pixels "
              "in all.\nFile: huge.jpg");
    // No frame was added and the buffer stays empty, so the refusal came before any allocation.
    EXPECT_EQ(sheet.frameCount, 0u);
    EXPECT_TRUE(buffer.empty());

    WriteFile("tall.bbq", BbqBytes(CountingBbq(2, 2048, 24)));
    // Two 2 × 2048 frames stack to 2 × 4096, which fits; a third would make the sheet 2 × 8192, so
    // it is refused and the count stays at 2.
    orvel::LoadImageByExtension(sheet, "tall.bbq", buffer);
    orvel::LoadImageByExtension(sheet, "tall.bbq", buffer);
    EXPECT_EQ(ErrorText([&] { orvel::LoadImageByExtension(sheet, "tall.bbq", buffer); }),
              "Error: Picture too large for a texture: tall.bbq\nSize: 2x8192\nLargest: 4096");
    EXPECT_EQ(sheet.frameCount, 2u);
}

// Pictures beyond the limits for any picture, each refused alike from its
// header alone (as a level's pictures are checked) and by the decoder before
// it allocates or passes over the blocks again; pictures at the limits load.
// The sizes are claimed by a small picture's header, its rows cut short.
TEST_F(JpegFramesTest, PicturesBeyondTheLimitsAreRefusedFromTheirHeader) {
    // A small picture whose header WithJpegSize rewrites, so a large size is claimed without a
    // large file.
    const std::string small = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, Filled(8, 8, {90}));
    const auto tooLarge = [](const std::string& size) {
        return "Picture Too Large: " + size +
               " pixels; the most is 4096x4096 and 4194304 pixels in all.\nFile: x.jpg";
    };
    const struct {
        const char* label;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"too wide", WithJpegSize(small, 4097, 8), tooLarge("4097x8")},
        {"too tall", WithJpegSize(small, 8, 4097), tooLarge("8x4097")},
        {"too many pixels", WithJpegSize(small, 2048, 2049), tooLarge("2048x2049")},
        {"too many scans", ProgressiveGreyJpeg(16, 16, 101),
         "Picture Has Too Many Scans: more than 100, the most the game decodes of a "
         "progressive JPEG.\nFile: x.jpg"},
        {"as wide as any", WithJpegSize(small, 4096, 8), ""},
        {"as tall as any", WithJpegSize(small, 8, 4096), ""},
        {"as many pixels as any", WithJpegSize(small, 4096, 1024), ""},
        {"as many scans as any", ProgressiveGreyJpeg(16, 16, 100), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("x.jpg", c.bytes);
        // A fresh sheet and buffer for each case, so every case starts with no frames.
        FrameSheet fresh;
        PixelBuffer pixels;
        // An empty error marks a case at the limits: the header check must pass and the full load
        // must give one frame.
        if (c.error.empty()) {
            orvel::CheckPicture("x.jpg", orvel::ANY_PICTURE_LIMITS);
            orvel::LoadImageByExtension(fresh, "x.jpg", pixels);
            EXPECT_EQ(fresh.frameCount, 1u);
            continue;
        }
        // The header check and the full load must both refuse the picture with the same text, and
        // the load must leave the sheet and buffer empty.
        EXPECT_EQ(ErrorText([&] { orvel::CheckPicture("x.jpg", orvel::ANY_PICTURE_LIMITS); }),
                  c.error);
        EXPECT_EQ(ErrorText([&] { orvel::LoadImageByExtension(fresh, "x.jpg", pixels); }), c.error);
        EXPECT_EQ(fresh.frameCount, 0u);
        EXPECT_TRUE(pixels.empty());
    }
}

// The scans are counted from the markers as the decoder meets them: a 0xFF
// byte of the entropy-coded data or of a marker segment is no marker.
TEST_F(JpegFramesTest, ScansAreCountedAsTheDecoderMeetsThem) {
    std::vector<uint8_t> noise;
    // A fixed seed, so the noise and its encoding are the same on every run.
    std::mt19937 random(3012026);
    for (int i = 0; i < 64 * 64 * 3; ++i) {
        noise.push_back(uint8_t(random()));
    }
    const std::string baseline = EncodeJpeg(64, 64, 3, JCS_RGB, noise);
    // Random pixels make the entropy-coded data hold 0xFF bytes, which the JPEG standard stuffs as
    // FF 00; the test needs at least one of them.
    ASSERT_NE(baseline.find("\xFF\x00"), std::string::npos);
    // A comment holding a start-of-scan marker's bytes, after the image start.
    const std::string comment = std::string("\xFF\xFE\x00\x06\xFF\xDA\xFF\xDA", 8);
    const struct {
        const char* label;
        std::string bytes;
        uint32_t scans;
    } cases[] = {
        {"baseline", baseline, 1},
        {"a comment of marker bytes", baseline.substr(0, 2) + comment + baseline.substr(2), 1},
        {"progressive", ProgressiveGreyJpeg(16, 16, 37), 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("x.jpg", c.bytes);
        // The header reader's scan count must match what the decoder would meet: one for both
        // baseline cases, 37 for the progressive picture.
        EXPECT_EQ(orvel::ReadPictureHeader("x.jpg").scans, c.scans);
    }
}

TEST_F(JpegFramesTest, DamagedFilesNeverCrashTheDecoder) {
    LoadDamagedCopies(RedBlueJpeg(24, 16), "damaged.jpg", 12102026,
                      [](const FrameSheet& fresh, const PixelBuffer& pixels) {
                          // Each damaged copy's buffer must match its padded size exactly, three
                          // bytes a pixel; casting to size_t first makes the product in size_t.
                          EXPECT_EQ(pixels.size(),
                                    size_t(fresh.paddedWidth) * fresh.paddedHeight * 3);
                      });
}

}  // namespace
